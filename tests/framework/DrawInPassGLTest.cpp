/*
 * Renders through CGLObject::DrawInPass into a real GL context and reads back the centre pixel.
 * The test object draws a white square of half-size 0.01 around its origin under an orthographic
 * projection of -1 to 1, so the centre is lit only when the object is drawn and placed near the
 * origin. DrawInPass picks from the object's layer whether the given phase draws it, turns
 * texturing off and depth writes on, and loads a model-view built from the view size and the
 * object's placement before calling Draw.
 */
#include <GL/gl.h>

#include "FakeChildView.h"
#include "GLFixture.h"
#include "GLObject.h"
#include "Matrix4.h"

namespace {

// Draws a small white square around its origin and records the state it was drawn in.
class SquareObject : public CGLObject {
public:
    explicit SquareObject(IChildView* owner) : CGLObject(L"SQR ", owner) {}
    void ReadData(int64&, const FileImage&, int) override {}
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    // Records the pass argument, the texture state and the model-view as Draw saw them, so tests
    // can check what DrawInPass set up.
    void Draw(POINT, const ViewportRecord*, int transparentPass) override {
        ++draws;
        lastTransparentPass = transparentPass;
        texturingWasOn = glIsEnabled(GL_TEXTURE_2D);
        glGetDoublev(GL_MODELVIEW_MATRIX, modelView);
        glColor3f(1, 1, 1);
        glBegin(GL_QUADS);
        glVertex3f(-0.01f, -0.01f, 0);
        glVertex3f(0.01f, -0.01f, 0);
        glVertex3f(0.01f, 0.01f, 0);
        glVertex3f(-0.01f, 0.01f, 0);
        glEnd();
    }
    int draws = 0;
    int lastTransparentPass = -1;
    // Starts at GL_TRUE so a check of texturing fails if Draw never ran.
    GLboolean texturingWasOn = GL_TRUE;
    double modelView[16] = {};
};

class DrawInPassTest : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // The depth range of -100 to 100 keeps the square inside the clip volume after DrawInPass
        // moves it to z = -5.
        glOrtho(-1, 1, -1, 1, -100, 100);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    bool CentreLit() {
        // glFinish makes the drawing complete before the pixel is read.
        glFinish();
        return PixelAt(Width() / 2, Height() / 2) == qRgb(255, 255, 255);
    }
    FakeChildView view;
};

}  // namespace

TEST_F(DrawInPassTest, DrawsOnlyInTheLayersPhase) {
    SquareObject object(&view);
    object.layer = kLayerBackground;
    // The last argument is the phase: the background layer is skipped in phase 1 and drawn in
    // phase 0, where the third argument reaches Draw as the transparent pass.
    object.DrawInPass({}, nullptr, 1, 1);
    EXPECT_FALSE(CentreLit());
    EXPECT_EQ(object.draws, 0);
    object.DrawInPass({}, nullptr, 1, 0);
    EXPECT_TRUE(CentreLit());
    EXPECT_EQ(object.lastTransparentPass, 1);
}

TEST_F(DrawInPassTest, SetsViewScalingPlacementAndTurnsTexturingOff) {
    // A view size of 0.6 contributes a factor of 0.6 / 0.3 = 2 to the model-view.
    view.viewSize = 0.6;
    SquareObject object(&view);
    double camera[16];
    IdentityMatrix4(camera);
    camera[12] = 0.1;
    object.SetMatrix(camera);
    glEnable(GL_TEXTURE_2D);
    // Depth writes are turned off here so the check below shows DrawInPass turning them back on.
    glDepthMask(GL_FALSE);
    object.DrawInPass({}, nullptr, 0, 1);
    EXPECT_EQ(object.texturingWasOn, GL_FALSE);
    GLboolean depthMask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    EXPECT_EQ(depthMask, GL_TRUE);
    // translate(0, 0, -5) x scale(5) x scale(0.6 / 0.3) x camera
    EXPECT_NEAR(object.modelView[0], 10.0, 1e-9);
    EXPECT_NEAR(object.modelView[12], 1.0, 1e-9);
    EXPECT_NEAR(object.modelView[14], -5.0, 1e-9);
    // The square at x = 0.1 in camera space lands at x = 1.0: off the right edge.
    EXPECT_FALSE(CentreLit());

    object.fixed = true;  // fixed objects ignore the camera: back at the centre, 1/5 size
    object.DrawInPass({}, nullptr, 0, 1);
    // Fixed placement scales by 0.2 in place of the camera: 10 × 0.2 = 2 on the diagonal, with no
    // x offset.
    EXPECT_NEAR(object.modelView[0], 2.0, 1e-9);
    EXPECT_TRUE(CentreLit());
}
