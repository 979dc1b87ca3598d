/*
 * Renders field-level objects into a 200 by 200 OpenGL frame and checks the pixels or GL state
 * they leave. The fixture sets up a perspective view with a -1..1 window and clears the frame. It
 * also offers projection helpers, a reader of the channel-sum range in a rectangle, and a triad
 * draw with an identity matrix. The tests cover the triad's placement and colour for each pass and
 * background, the triad under a camera whose eye is its centre, and the background quads. They
 * also cover the camera path's GL state and camera move, and how a light's values reach OpenGL.
 */
#include <GL/gl.h>

#include <QImage>
#include <algorithm>

#include "CameraObjectsSupport.h"
#include "GLFixture.h"
#include "GLObjectFLD.h"
#include "GLObjectLIGH.h"
#include "GLObjectSKY.h"
#include "GLObjectUFO.h"
#include "Matrix4.h"

using namespace fieldtest;

namespace {

struct Rect {
    int x0, y0, x1, y1;  // inclusive, top-left origin
};

class FieldObjectsGL : public GLFixture {
protected:
    void SetUp() override {
        m_width = 200;
        m_height = 200;
        GLFixture::SetUp();
        view.perspective = 1;
        view.viewSize = 1.0;
        view.viewport.xmin = view.viewport.ymin = -1.0;
        view.viewport.xmax = view.viewport.ymax = 1.0;
        Clear(0.0f);
    }
    void Clear(float grey) {
        // Scissoring is switched off so the clear covers the whole frame.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(grey, grey, grey, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    void Frustum() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glFrustum(-1, 1, -1, 1, 1, 100);
        glMatrixMode(GL_MODELVIEW);
    }
    void IdentityMatrices() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    // The brightest and darkest channel sums in a rectangle.
    std::pair<int, int> Range(const Rect& r) {
        // glFinish completes the drawing before the frame is grabbed.
        glFinish();
        const QImage image = Grab();
        int hi = 0;
        // lo starts at the largest possible sum, 765, so any pixel can only lower it.
        int lo = 3 * 255;
        for (int y = r.y0; y <= r.y1; ++y) {
            for (int x = r.x0; x <= r.x1; ++x) {
                const QRgb p = image.pixel(x, y);
                const int sum = qRed(p) + qGreen(p) + qBlue(p);
                hi = std::max(hi, sum);
                lo = std::min(lo, sum);
            }
        }
        return {hi, lo};
    }
    void DrawTriad(CGLObjectFLD& field, int transparentPass) {
        // Draws with a fixed frustum, and hands the field an identity matrix.
        Frustum();
        double identity[16];
        IdentityMatrix4(identity);
        field.SetMatrix(identity);
        field.DrawInPass(POINT{}, &view.viewport, transparentPass, 1);
    }

    FakeChildView view;
};

// Along the triad's x axis when the triad stands 80 % of the way to the lower-left corner
// (origin at pixel (20, 180)), and when it stands at the model origin (the centre).
const Rect kLowerLeftAxis = {24, 178, 32, 182};
const Rect kCentreAxis = {104, 98, 112, 102};

}  // namespace

TEST_F(FieldObjectsGL, TriadPlacementAndColour) {
    struct Case {
        const char* name;
        int placement;
        int autoColor;
        uint8_t red;
        int bright;
        int transparentPass;
        const Rect* drawnAt;  // null: nothing drawn
    } cases[] = {
        {"default corner, white", 0, 1, 0, 0, 1, &kLowerLeftAxis},
        {"placement 1 is the corner too", 1, 1, 0, 0, 1, &kLowerLeftAxis},
        {"model origin", 3, 1, 0, 0, 1, &kCentreAxis},
        {"own colour", 0, 0, 255, 0, 1, &kLowerLeftAxis},
        {"black on a bright background", 0, 1, 0, 1, 1, &kLowerLeftAxis},
        {"opaque pass draws nothing", 0, 1, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bright cases clear to mid grey, so black lines stand out against it.
        const float background = c.bright ? 0.5f : 0.0f;
        Clear(background);
        view.brightBackground = c.bright;
        CGLObjectFLD field(&view);
        field.axisPlacement = c.placement;
        field.axisAutoColor = c.autoColor;
        field.axisColor[0] = c.red;
        DrawTriad(field, c.transparentPass);

        // The sum of an untouched pixel: 0 on black, or 3 × 128 = 384 on the grey.
        const int clear = 3 * static_cast<int>(background * 255.0f + 0.5f);
        for (const Rect* r : {&kLowerLeftAxis, &kCentreAxis}) {
            const auto [hi, lo] = Range(*r);
            // Rectangles the triad should miss must keep exactly the clear colour.
            if (r != c.drawnAt) {
                EXPECT_EQ(hi, clear);
                EXPECT_EQ(lo, clear);
            } else if (c.bright) {
                // Black lines pull the darkest sum below 384 − 150 = 234.
                EXPECT_LT(lo, clear - 150);  // black lines
            } else {
                // A white line sums above 300 even when smoothed. A red one reaches at most 255,
                // so its bar is 100.
                EXPECT_GT(hi, c.red ? 100 : 300);  // a smoothed one-pixel line
            }
        }
        // The own-colour case must add no green or blue anywhere along the axis.
        if (c.red) {
            glFinish();
            const QImage image = Grab();
            int greenest = 0;
            for (int x = kLowerLeftAxis.x0; x <= kLowerLeftAxis.x1; ++x) {
                for (int y = kLowerLeftAxis.y0; y <= kLowerLeftAxis.y1; ++y) {
                    greenest = std::max(greenest, qGreen(image.pixel(x, y)) + qBlue(image.pixel(x, y)));
                }
            }
            EXPECT_EQ(greenest, 0);
        }
    }
}

TEST_F(FieldObjectsGL, EyeOnTheCentreDrawsTheTriadWhereTheIdentityCameraDoes) {
    CGLObjectFLD field(&view);
    field.axisAutoColor = 1;
    DrawTriad(field, 1);
    glFinish();
    const QImage identityCamera = Grab();

    Clear(0.0f);
    LookAtCamera degenerate;
    degenerate.eye[0] = degenerate.center[0] = 3.0;
    degenerate.eye[2] = degenerate.center[2] = 3.0;
    // The same triad, with eye = centre = (3, 0, 3), must produce the very same image.
    field.SetView(degenerate);
    DrawTriad(field, 1);
    glFinish();
    EXPECT_EQ(Grab(), identityCamera);
    // The triad really is drawn in the corner, not missing from both images.
    EXPECT_GT(Range(kLowerLeftAxis).first, 300);
}

TEST_F(FieldObjectsGL, BackgroundDrawsWholeFrontFacingQuadsUnlit) {
    CGLObjectSKY sky(&view);
    auto add = [&sky](float x, float y, uint32_t color) {
        sky.m_aVertices.Add({x, y, 0.0f});
        sky.m_aVertexColors.Add(color);
    };
    // Left half, counter-clockwise (front facing), red by its lowest byte.
    add(-1, -1, 0x0000FF);
    add(0, -1, 0x0000FF);
    add(0, 1, 0x0000FF);
    add(-1, 1, 0x0000FF);
    // Right top quarter, clockwise: its back faces the viewer.
    add(0, 0, 0x00FF00);
    add(0, 1, 0x00FF00);
    add(1, 1, 0x00FF00);
    add(1, 0, 0x00FF00);
    // Three more vertices (right bottom quarter) do not make a quadrilateral.
    add(0, -1, 0xFF0000);
    add(1, -1, 0xFF0000);
    add(1, 0, 0xFF0000);

    // With identity matrices, the coordinates map straight onto the frame. Pixel (50, 100) lies in
    // the left half, (150, 50) in the right top quarter and (170, 170) in the right bottom
    // quarter.
    IdentityMatrices();
    glEnable(GL_LIGHTING);  // the background turns it off itself
    sky.Draw(POINT{}, &view.viewport, 1);
    glFinish();
    EXPECT_EQ(PixelAt(50, 100), qRgb(0, 0, 0)) << "the transparent pass draws nothing";

    // Pure red shows that lighting is off and that the colour's lowest byte gives the red.
    sky.Draw(POINT{}, &view.viewport, 0);
    glFinish();
    EXPECT_EQ(PixelAt(50, 100), qRgb(255, 0, 0));
    EXPECT_EQ(PixelAt(150, 50), qRgb(0, 0, 0)) << "back face culled";
    EXPECT_EQ(PixelAt(170, 170), qRgb(0, 0, 0)) << "incomplete quadrilateral drawn";
}

TEST_F(FieldObjectsGL, CameraPathSetsItsStateAndMovesTheFieldInTheOpaquePassOnly) {
    CGLObjectFLD field(&view);
    CGLObjectUFO path(&view);
    // One view with the eye at z = 7. The count is set by hand because no record is read.
    path.views.Add(CGLObjectUFO::ufoview{{0, 0, 7}, {0, 0, 0}, {0, 1, 0}});
    path.anim.count = 1;
    path.field = &field;
    glEnable(GL_BLEND);

    // In pass 1 the path neither moves the field nor changes the blend state.
    path.Draw(POINT{}, &view.viewport, 1);
    EXPECT_EQ(field.currentCamera, LookAtCamera());
    EXPECT_TRUE(glIsEnabled(GL_BLEND));

    // Pass 0 moves the field and leaves blending off, lighting and culling on, and a material with
    // diffuse blue 238/255 and alpha 0.5.
    path.Draw(POINT{}, &view.viewport, 0);
    EXPECT_EQ(field.currentCamera.eye[2], 7.0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLfloat diffuse[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    EXPECT_FLOAT_EQ(diffuse[2], 238.0f / 255.0f);
    EXPECT_FLOAT_EQ(diffuse[3], 0.5f);
}

TEST_F(FieldObjectsGL, LightValuesReachOpenGL) {
    CGLObjectLIGH light(&view);
    light.spotCutoff = 180.0f;
    light.diffuse[0] = 1.0f;  // a red light
    light.specularPercent = 50.0f;
    light.specular[1] = 1.0f;
    light.position[2] = 1.0f;

    IdentityMatrices();
    glEnable(GL_LIGHTING);
    // All eight lights are switched off first, so only light 1, enabled by ApplyTo, can light the
    // quad.
    for (GLenum l = GL_LIGHT0; l <= GL_LIGHT7; ++l) glDisable(l);
    light.ApplyTo(GL_LIGHT1);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    GLfloat value[4];
    glGetLightfv(GL_LIGHT1, GL_SPECULAR, value);
    // specularPercent 50 scales the green specular of 1 down to 0.5, and alpha stays 1.
    EXPECT_FLOAT_EQ(value[1], 0.5f);
    EXPECT_FLOAT_EQ(value[3], 1.0f);
    glGetLightfv(GL_LIGHT1, GL_POSITION, value);
    // A position z of 1 arrives as 10, with w = 1.
    EXPECT_FLOAT_EQ(value[2], 10.0f);
    EXPECT_FLOAT_EQ(value[3], 1.0f);

    // A white surface facing the light shows its colour.
    glDisable(GL_CULL_FACE);
    glNormal3f(0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(-1, -1, 0);
    glVertex3f(1, -1, 0);
    glVertex3f(1, 1, 0);
    glVertex3f(-1, 1, 0);
    glEnd();
    glFinish();
    const QRgb centre = PixelAt(100, 100);
    // The red diffuse light gives strong red at the centre and little green.
    EXPECT_GT(qRed(centre), 150);
    EXPECT_LT(qGreen(centre), 40);
}
