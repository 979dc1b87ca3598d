/*
 * Tests that drive a ProbeView through whole frames and check what each drawn object saw.
 * RecordingProbe objects are added to the view and, when drawn, either append a DrawRecord (name,
 * transparent pass, depth test, attribute stack depth, viewport, scissor, projection) to a vector
 * the test owns, or run an onDraw callback that reads GL state directly. CGLObjectFLD fields hand
 * linked probes a viewport fraction, a projection and a camera, and CGLObjectLIGH objects set
 * lights. Other tests cover the clear and gradient, the font's display lists, context handling and
 * failure, the slow-frame button switch, OpenVR pass hooks, frame requests and scene bounds.
 */
#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QPaintEvent>
#include <QTest>
#include <cfloat>
#include <cmath>

#include "AppState.h"
#include "GLObjectFLD.h"
#include "GLObjectLIGH.h"
#include "Matrix4.h"
#include "MessageBox.h"
#include "ViewTestSupport.h"
#include "VrFrameHooks.h"

namespace {

// Fixture for the TEST_F cases below; SetUp runs before each of them, against state that is shared
// by the whole process.
class ViewRender : public ::testing::Test {
protected:
    void SetUp() override {
        // Static call, so the flag stays set across every view each test creates.
        CChildView::SetSampleTried(true);
        // GetAppState() is global, so each test starts from an empty startup file whatever an
        // earlier test left there.
        GetAppState().startupFile.clear();
    }
};

// Compares red, green and blue separately and ignores alpha; with the default tolerance 3,
// qRgb(2,198,1) matches qRgb(0,200,0) but qRgb(0,204,0) does not.
bool Near(QRgb a, QRgb b, int tolerance = 3) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// Packs red into the low byte and blue into bits 16 to 23, the order the view's colour setters
// take here; QRgb is the other way round, so Rgb(0,200,0) is 0x00C800 and must match qRgb(0,200,0)
// in the image.
uint32_t Rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r | (g << 8) | (b << 16));
}

}  // namespace

TEST_F(ViewRender, PassesDrawEachLayerInItsOwnPassWithItsDepthTest) {
    // Run with and without the volume so that adding the volume's pass is shown not to shift or
    // split the passes of the other layers.
    for (bool withVolume : {true, false}) {
        SCOPED_TRACE(withVolume ? "with a volume" : "without a volume");
        ProbeView view;
        std::vector<DrawRecord> log;
        view.Add<RecordingProbe>("background", &log)->layer = kLayerBackground;
        view.Add<RecordingProbe>("scene", &log)->layer = kLayerScene;
        if (withVolume) {
            view.Add<RecordingProbe>("volume", &log, L"VOLR");
        }
        view.Add<RecordingProbe>("foreground", &log)->layer = kLayerForeground;
        view.Frame();

        struct Expected {
            const char* name;
            int transparentPass;
            bool depthTest;
            GLint attribDepth;
        };
        // Background and foreground draw with the depth test off, the scene with it on, and each
        // of these layers runs both its opaque (0) and transparent (1) pass before the next layer
        // starts; attribDepth 0 means no attribute push is open.
        std::vector<Expected> expected = {
            {"background", 0, false, 0}, {"background", 1, false, 0}, {"scene", 0, true, 0},
            {"scene", 1, true, 0},       {"foreground", 0, false, 0}, {"foreground", 1, false, 0},
        };
        if (withVolume) {
            // Only the volume pass runs inside a push of every attribute group.
            expected.insert(expected.begin() + 4, {"volume", 0, true, 1});
        }
        // ASSERT rather than EXPECT, so the indexed loop below never reads past the end of either
        // vector.
        ASSERT_EQ(log.size(), expected.size());
        for (size_t i = 0; i < log.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(log[i].name, expected[i].name);
            EXPECT_EQ(log[i].transparentPass, expected[i].transparentPass);
            EXPECT_EQ(log[i].depthTest, expected[i].depthTest);
            EXPECT_EQ(log[i].attribDepth, expected[i].attribDepth);
        }
    }
}

// Each case sets a projection mode, aspect mode and half size; xmax is the half-width the left
// field's projection must end up with, checked through element 0 being 1 / xmax (case two: 1 / 5 =
// 0.2).
TEST_F(ViewRender, FieldsGetTheirViewportScissorAndProjection) {
    struct Case {
        int perspective;
        int aspectMode;
        double halfSize;
        double xmax;  // of the 100 x 100 field
    } const cases[] = {{1, 0, 1.0, 1.0}, {0, 0, 1.0, 5.0}, {1, 2, 0.5, 0.5}, {0, 1, 0.2, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "perspective " << c.perspective << " half size " << c.halfSize);
        ProbeView view;
        // A 200 x 100 client makes each half-width field a 100 x 100 square.
        view.ResizeClient(200, 100);
        view.SetPerspective(c.perspective);
        view.SetAspectMode(c.aspectMode);
        view.SetHalfSize(c.halfSize);
        std::vector<DrawRecord> log;
        auto* left = view.Add<CGLObjectFLD>();
        left->id = 1;
        left->visible = 0;
        // The fraction is {x0, y0, x1, y1} of the client area: {0, 0, 0.5, 1} of 200 x 100 gives
        // the box {0, 0, 100, 100}.
        const float leftHalf[4] = {0.0f, 0.0f, 0.5f, 1.0f};
        std::copy(leftHalf, leftHalf + 4, left->viewportFraction);
        auto* right = view.Add<CGLObjectFLD>();
        right->id = 2;
        right->visible = 0;
        const float rightHalf[4] = {0.5f, 0.0f, 1.0f, 1.0f};
        std::copy(rightHalf, rightHalf + 4, right->viewportFraction);
        // A probe takes its field's viewport through the field pointer; "whole" has none and keeps
        // the full client box.
        view.Add<RecordingProbe>("left", &log)->field = left;
        view.Add<RecordingProbe>("right", &log)->field = right;
        view.Add<RecordingProbe>("whole", &log);
        view.Frame();

        ASSERT_EQ(log.size(), 6u);  // opaque and transparent scene passes
        // Boxes are {x, y, width, height}; log[0..2] are the opaque passes in the order the probes
        // were added.
        const GLint expected[3][4] = {{0, 0, 100, 100}, {100, 0, 100, 100}, {0, 0, 200, 100}};
        for (int i = 0; i < 3; ++i) {
            for (int k = 0; k < 4; ++k) {
                EXPECT_EQ(log[i].viewport[k], expected[i][k]) << log[i].name;
                EXPECT_EQ(log[i].scissor[k], expected[i][k]) << log[i].name;
            }
        }
        // glFrustum(-x, x, ...) has 1 / x in element 0 (near plane 1); glOrtho has 1 / x too,
        // but no -1 in element 11.
        EXPECT_NEAR(log[0].projection[0], 1.0 / c.xmax, 1e-6);  // GL keeps floats
        // In the column-major matrix, element 11 is -1 for a frustum and 0 for an orthographic
        // projection.
        EXPECT_EQ(log[0].projection[11], c.perspective ? -1.0 : 0.0);
        // The projection each field stores is exactly what its linked probe had loaded while
        // drawing.
        for (int k = 0; k < 16; ++k) {
            EXPECT_EQ(left->projection[k], log[0].projection[k]);
            EXPECT_EQ(right->projection[k], log[1].projection[k]);
        }
        // After the frame the view's viewport is the whole client area again.
        EXPECT_EQ(view.GetViewport().right, 200);
    }
}

// Objects of the other layers between them (drawn in passes of their own) leave each object
// its own field's viewport, scissor box and projection, in every pass.
TEST_F(ViewRender, ObjectsOfOtherLayersLeaveEachObjectItsFieldsViewport) {
    ProbeView view;
    view.ResizeClient(200, 100);
    auto* left = view.Add<CGLObjectFLD>();
    left->visible = 0;
    const float leftHalf[4] = {0.0f, 0.0f, 0.5f, 1.0f};
    std::copy(leftHalf, leftHalf + 4, left->viewportFraction);
    auto* right = view.Add<CGLObjectFLD>();
    right->visible = 0;
    const float rightHalf[4] = {0.5f, 0.0f, 1.0f, 1.0f};
    std::copy(rightHalf, rightHalf + 4, right->viewportFraction);
    std::vector<DrawRecord> log;
    auto* background = view.Add<RecordingProbe>("background", &log);
    background->layer = kLayerBackground;
    background->field = right;
    view.Add<RecordingProbe>("left", &log)->field = left;
    auto* foreground = view.Add<RecordingProbe>("foreground", &log);
    foreground->layer = kLayerForeground;
    foreground->field = right;
    view.Add<RecordingProbe>("whole", &log);
    view.Frame();

    // Background and foreground probes use the right field while the scene probes between them use
    // the left field or none, so a box or projection left over from a neighbour would show.
    const GLint leftBox[4] = {0, 0, 100, 100}, rightBox[4] = {100, 0, 100, 100},
                wholeBox[4] = {0, 0, 200, 100};
    // Background and foreground run both of their passes together; the scene runs its opaque pass
    // for all of its objects ("left", "whole") before its transparent pass.
    const struct {
        const char* name;
        const GLint* box;
    } expected[] = {{"background", rightBox}, {"background", rightBox}, {"left", leftBox},
                    {"whole", wholeBox},      {"left", leftBox},        {"whole", wholeBox},
                    {"foreground", rightBox}, {"foreground", rightBox}};
    ASSERT_EQ(log.size(), std::size(expected));
    for (size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log[i].name, expected[i].name);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(log[i].viewport[k], expected[i].box[k]);
            EXPECT_EQ(log[i].scissor[k], expected[i].box[k]);
        }
        // For "whole" entries the right field's projection is picked here but never compared,
        // because the check below skips the whole-client box.
        const double* projection = (expected[i].box == leftBox ? left : right)->projection;
        if (expected[i].box != wholeBox) {
            for (int k = 0; k < 16; ++k) {
                EXPECT_EQ(log[i].projection[k], projection[k]);
            }
        }
    }
}

TEST_F(ViewRender, ObjectsTakeTheCameraOfTheirFieldOrOfTheLastFieldInOldFiles) {
    // Version 2 is a tagged file and version 0 an old one; the same object list must give
    // different cameras.
    for (int version : {2, 0}) {
        SCOPED_TRACE(version);
        ProbeView view;
        view.GetFileHeader()->version = version;
        auto* first = view.Add<CGLObjectFLD>();
        // Different eyes (z = 2 against x = 3) give the two fields different view matrices, so
        // taking the wrong camera shows up.
        first->currentCamera.eye[2] = 2.0;
        first->visible = 0;
        auto* linked = view.Add<RecordingProbe>("linked", nullptr);
        linked->field = first;
        auto* unlinked = view.Add<RecordingProbe>("unlinked", nullptr);
        auto* second = view.Add<CGLObjectFLD>();
        second->currentCamera.eye[0] = 3.0;
        second->visible = 0;
        auto* other = view.Add<RecordingProbe>("other", nullptr);
        other->field = second;
        view.Frame();

        double firstView[16];
        double secondView[16];
        // GetViewMatrix returns 1 on success; ASSERT so the arrays are filled before being
        // compared.
        ASSERT_EQ(first->currentCamera.GetViewMatrix(firstView), 1);
        ASSERT_EQ(second->currentCamera.GetViewMatrix(secondView), 1);
        // Tagged files: each run of objects takes the camera of the nearest linked object
        // before it. Old files: everything takes the last field's camera.
        const double* expectLinked = version >= 2 ? firstView : secondView;
        for (int k = 0; k < 16; ++k) {
            EXPECT_DOUBLE_EQ(linked->cameraMatrix[k], expectLinked[k]);
            EXPECT_DOUBLE_EQ(unlinked->cameraMatrix[k], expectLinked[k]);
            EXPECT_DOUBLE_EQ(other->cameraMatrix[k], secondView[k]);
        }
    }
}

// The field leaves the lower-left quarter as viewport and scissor box; after the resize to 128 x
// 128, pixels at x = 120 lie outside that quarter and stay unpainted unless the clear and the
// gradient cover the whole window.
TEST_F(ViewRender, ClearAndGradientCoverAWindowThatGrew) {
    for (int gradient : {0, 1}) {
        SCOPED_TRACE(gradient);
        ProbeView view;
        view.SetBackgroundColor(Rgb(0, 200, 0));
        view.SetGradient(gradient);
        view.SetGradientTopColor(Rgb(255, 0, 0));
        view.SetGradientBottomColor(Rgb(0, 0, 255));
        // A field in the lower-left quarter leaves its viewport and scissor box behind.
        auto* field = view.Add<CGLObjectFLD>();
        field->visible = 0;
        const float quarter[4] = {0.0f, 0.0f, 0.5f, 0.5f};
        std::copy(quarter, quarter + 4, field->viewportFraction);
        view.Add<RecordingProbe>("probe", nullptr)->field = field;
        view.Frame();
        // The resize itself paints the first frame at the new size.
        view.ResizeClient(128, 128);
        const QImage image = view.LastFrame();
        ASSERT_EQ(image.width(), 128);
        // Row 2 lies near the top, where the gradient is red; row 125 lies near the bottom, where
        // it is blue. Without a gradient both show the green background.
        const QRgb top = image.pixel(120, 2);
        const QRgb bottom = image.pixel(120, 125);
        if (gradient) {
            EXPECT_GT(qRed(top), 240);
            EXPECT_LT(qBlue(top), 15);
            EXPECT_GT(qBlue(bottom), 240);
            EXPECT_LT(qRed(bottom), 15);
        } else {
            EXPECT_TRUE(Near(top, qRgb(0, 200, 0)));
            EXPECT_TRUE(Near(bottom, qRgb(0, 200, 0)));
        }
    }
}

TEST_F(ViewRender, TexturingLeftOnDoesNotTintGradientOrFieldFrames) {
    ProbeView view;
    view.SetGradient(1);
    view.SetGradientTopColor(Rgb(255, 255, 255));
    view.SetGradientBottomColor(Rgb(255, 255, 255));
    auto* field = view.Add<CGLObjectFLD>();
    field->visible = 0;
    // The field covers 0.27 to 0.73 of the 64 x 64 view, so pixel (5, 5) lies outside it, in the
    // white gradient.
    const float inner[4] = {0.27f, 0.27f, 0.73f, 0.73f};
    std::copy(inner, inner + 4, field->viewportFraction);
    GLuint texture = 0;
    auto* textured = view.Add<RecordingProbe>("textured", nullptr);
    // A textured surface that leaves its black texture bound and enabled, as surfaces do.
    textured->onDraw = [&](int) {
        // The texture is created only on the first draw and rebound on every later one.
        if (!texture) {
            glGenTextures(1, &texture);
            glBindTexture(GL_TEXTURE_2D, texture);
            const GLubyte black[4] = {0, 0, 0, 255};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        }
        glBindTexture(GL_TEXTURE_2D, texture);
        glEnable(GL_TEXTURE_2D);
    };
    view.Frame();
    // The first frame creates and enables the texture; this second frame draws the gradient and
    // the field frame while it is still bound and enabled from the first, which would turn them
    // black.
    const QImage image = view.Frame();
    EXPECT_TRUE(Near(image.pixel(5, 5), qRgb(255, 255, 255)));
    // The left edge of the field's frame: x = 0.27 x 64 = 17.28, a grey line.
    EXPECT_TRUE(Near(image.pixel(17, 32), qRgb(128, 128, 128), 2)) << std::hex << image.pixel(17, 32);
    // Deleting the texture is a GL call, so the view's context must be current.
    view.MakeCurrent();
    glDeleteTextures(1, &texture);
}

TEST_F(ViewRender, LightsAndShininessSurviveAnEarlierGLError) {
    ProbeView view;
    auto* key = view.Add<CGLObjectLIGH>();
    // A cutoff of 180 makes the key light a plain point light rather than a spot.
    key->spotCutoff = 180.0f;
    std::fill(key->ambient, key->ambient + 3, 0.2f);
    std::fill(key->diffuse, key->diffuse + 3, 1.0f);
    std::fill(key->specular, key->specular + 3, 1.0f);
    // Specular 1.0 at 20 percent gives the 0.2 read back for red, green and blue below; alpha
    // stays 1.
    key->specularPercent = 20.0f;
    key->shininessDivisor = 1.0f;
    const float position[3] = {0.1f, 0.1f, 3.0f};
    std::copy(position, position + 3, key->position);
    // Each light sets the material shininess; the last one's 14 / 2 stays.
    view.Add<CGLObjectLIGH>()->shininessDivisor = 2.0f;
    bool enabled[8] = {};
    GLfloat lightPosition[4] = {};
    GLfloat specular[4] = {};
    GLfloat shininess = -1;
    // Reads the lighting state as the scene sees it during the draw, so the values checked are the
    // ones in force for objects.
    view.Add<RecordingProbe>("probe", nullptr)->onDraw = [&](int) {
        for (int i = 0; i < 8; ++i) {
            enabled[i] = glIsEnabled(GL_LIGHT0 + i);
        }
        glGetLightfv(GL_LIGHT0, GL_POSITION, lightPosition);
        glGetLightfv(GL_LIGHT0, GL_SPECULAR, specular);
        glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
    };
    view.Frame();  // creates the context
    // The shininess maximum is reset so that the frame after the planted error finds it again, and
    // must still find 128.
    CChildView::ResetShininessProbe();
    view.MakeCurrent();
    glEnable(0x1234);  // an error nobody has read yet
    view.Frame();

    EXPECT_EQ(CChildView::MaxShininess(), 128);
    EXPECT_FLOAT_EQ(shininess, 7.0f);
    EXPECT_TRUE(enabled[0] && enabled[1]);
    for (int i = 2; i < 8; ++i) {
        EXPECT_FALSE(enabled[i]) << "light " << i;
    }
    // GL returns light positions in eye coordinates, so the position carries the modelview in
    // force when it was set: {0.1, 0.1, 3} comes back ten times larger, with w = 1 for a
    // positional light.
    const GLfloat expectedPosition[4] = {1.0f, 1.0f, 30.0f, 1.0f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(lightPosition[k], expectedPosition[k], 1e-5);
        EXPECT_NEAR(specular[k], k < 3 ? 0.2f : 1.0f, 1e-6);
    }
}

TEST_F(ViewRender, ViewFontCoversAll256CodesAndDrawsText) {
    ProbeView view;
    bool lists[3] = {};
    // The lists are checked in both passes, but the text is drawn only in the opaque one.
    view.Add<RecordingProbe>("text", nullptr)->onDraw = [&](int transparentPass) {
        lists[0] = glIsList(10);
        lists[1] = glIsList(10 + 'X');
        lists[2] = glIsList(265);  // glyph 255 is the view's own
        if (transparentPass) {
            return;
        }
        glDisable(GL_LIGHTING);
        // Identity projection and modelview let the raster position be given directly in clip
        // coordinates.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor3f(1, 1, 1);
        glRasterPos2f(-0.9f, -0.5f);
        // With base 10, each byte c calls list 10 + c, so "XXXX" calls list 98 four times.
        glListBase(10);
        glCallLists(4, GL_UNSIGNED_BYTE, "XXXX");
    };
    const QImage image = view.Frame();
    EXPECT_TRUE(lists[0] && lists[1] && lists[2]);
    int lit = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Counts pixels with green above 128; the white text raises this count, and more than
            // 20 of them show that the glyphs were drawn.
            lit += qGreen(image.pixel(x, y)) > 128 ? 1 : 0;
        }
    }
    EXPECT_GT(lit, 20);
}

TEST_F(ViewRender, MakeCurrentBindsOnlyWhenAnotherContextIsCurrent) {
    ProbeView view;
    view.Add<RecordingProbe>("probe", nullptr);
    view.Frame();
    view.MakeCurrent();
    ASSERT_EQ(QOpenGLContext::currentContext(), view.context());
    // Making current again must not rebind the widget's framebuffer over one bound since.
    QOpenGLFramebufferObject other(8, 8);
    other.bind();
    view.MakeCurrent();
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), other.handle());
    other.release();

    // A separate context made current on an offscreen surface; MakeCurrent must switch back to the
    // view's own.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext elsewhere;
    ASSERT_TRUE(elsewhere.create());
    ASSERT_TRUE(elsewhere.makeCurrent(&surface));
    view.MakeCurrent();
    EXPECT_EQ(QOpenGLContext::currentContext(), view.context());
    view.ReleaseCurrent();  // the view keeps its context current
    EXPECT_EQ(QOpenGLContext::currentContext(), view.context());
}

TEST_F(ViewRender, SlowFramesMoveOpenGLButtonsToWindowsUnlessExempt) {
    struct Case {
        uint32_t frameMs;
        bool exempt;
        int expectedMode;
    } const cases[] = {{301, false, 1}, {300, false, 0}, {301, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameMs);
        ManualClock clock;
        ProbeView view;
        // The clock is advanced only in the opaque pass, so the frame measures frameMs exactly
        // once.
        view.Add<RecordingProbe>("slow", nullptr)->onDraw = [&](int transparentPass) {
            if (transparentPass == 0) {
                clock.now += c.frameMs;
                if (c.exempt) {
                    view.SetSkipSlowFrameCheck(1);
                }
            }
        };
        // Starting from mode 0 makes any switch to 1 visible.
        view.SetButtonMode(0);
        view.Frame();
        EXPECT_EQ(view.GetButtonMode(), c.expectedMode);
    }
}

TEST_F(ViewRender, EmptyViewShowsTheDropHint) {
    ProbeView view;
    view.ResizeClient(400, 120);
    const QImage image = view.Frame();
    ASSERT_EQ(image.width(), 400);
    // With no objects, pixel (0, 0) is black and (5, 5) white; more than 100 dark pixels in rows
    // 50 to 69 show the hint text.
    EXPECT_TRUE(Near(image.pixel(0, 0), qRgb(0, 0, 0)));
    EXPECT_TRUE(Near(image.pixel(5, 5), qRgb(255, 255, 255)));
    int dark = 0;  // the text across the middle
    for (int x = 0; x < 400; ++x) {
        for (int y = 50; y < 70; ++y) {
            dark += qRed(image.pixel(x, y)) < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 100);
}

TEST_F(ViewRender, HostCountsPolygonsAndCopiesTheObjectList) {
    ProbeView view;
    // AddPolygonCount returns the total before the addition: 0, then 3, and the total afterwards
    // is 8.
    EXPECT_EQ(view.AddPolygonCount(3), 0);
    EXPECT_EQ(view.AddPolygonCount(5), 3);
    EXPECT_EQ(view.GetPolygonCount(), 8);
    EXPECT_TRUE(view.GetObjects().empty());
    view.Add<RecordingProbe>("probe", nullptr);
    // GetObjects returns a copy, so clearing it leaves the view's own list with its one object.
    std::vector<CGLObject*> copy = view.GetObjects();
    copy.clear();
    EXPECT_EQ(view.GetObjects().size(), 1u);
}

TEST_F(ViewRender, HostHandsOutTheViewWindowAndItsDeviceContext) {
    ProbeView view;
    ASSERT_NE(view.GetWnd(), nullptr);
    // The view's window wrapper reports the view itself as its handle.
    EXPECT_EQ(view.GetWnd()->GetSafeHwnd(), &view);
    view.Frame();  // the device context comes with the OpenGL context
    CClientDC* dc = view.GetClientDC();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->GetWindow(), view.GetWnd());
    // The client rectangle objects size their drawing by follows the view.
    view.ResizeClient(100, 50);
    RECT client;
    view.GetWnd()->GetClientRect(&client);
    EXPECT_EQ(client.right, 100);
    EXPECT_EQ(client.bottom, 50);
    // The device context's image follows the resize, as well as the client rectangle.
    EXPECT_EQ(dc->Image().width(), 100);
}

// Mesa answers an impossible version with a core profile, in which nothing of the scene
// would draw: reported like a context that could not be created at all.
TEST_F(ViewRender, AContextThatCannotDrawTheSceneIsReported) {
    // The recorder collects message boxes during its scope instead of showing them, so the one
    // report can be counted.
    platform::ScopedMessageBoxRecorder boxes;
    CChildView view;
    view.resize(64, 64);
    QSurfaceFormat impossible = view.format();
    impossible.setVersion(9, 9);
    impossible.setProfile(QSurfaceFormat::CoreProfile);
    view.setFormat(impossible);
    QPaintEvent paint(QRect(0, 0, 64, 64));
    // sendEvent delivers the paint synchronously, so the context attempt and its report happen
    // before the checks.
    QCoreApplication::sendEvent(&view, &paint);
    EXPECT_TRUE(view.ContextFailed());
    EXPECT_FALSE(view.ContextReady());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find(L"OpenGL"), std::wstring::npos);
}

TEST_F(ViewRender, AViewWithoutAUsableContextStopsPainting) {
    platform::ScopedMessageBoxRecorder boxes;
    // Counts paintGL calls so a view that keeps repainting after its context failed would show
    // more than a handful.
    struct CountingView : CChildView {
        int paints = 0;
        void paintGL() override {
            ++paints;
            CChildView::paintGL();
        }
    } view;
    view.resize(64, 64);
    QSurfaceFormat impossible = view.format();
    impossible.setVersion(9, 9);
    impossible.setProfile(QSurfaceFormat::CoreProfile);
    view.setFormat(impossible);
    // An open waiting for a context that will never draw the scene.
    view.OpenFile(L"/nowhere/scene.Orbiscope");
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // 300 ms gives any repaint loop time to run many times; fewer than 5 paints means the painting
    // stopped.
    QTest::qWait(300);
    EXPECT_TRUE(view.ContextFailed());
    EXPECT_LT(view.paints, 5);
}

namespace {

// An OpenVR output without spectator that records the view's calls.
class RecordingVrHooks : public IVrFrameHooks {
public:
    bool IsOpenVR() const override { return true; }
    // Without a spectator, a frame has only the two eye passes.
    bool HasSpectator() const override { return spectator; }
    void BeginFrame() override { calls.push_back("begin"); }
    void ControllerStep() override { calls.push_back("controllers"); }
    void StartPass(int pass) override { calls.push_back("start " + std::to_string(pass)); }
    void EndPass(int pass) override { calls.push_back("end " + std::to_string(pass)); }
    // Records pass numbers apart from calls, since each viewport of a pass asks for a projection
    // and would clutter the order checked in calls.
    void LoadProjection(int pass, int, const ViewportRecord&) override { passes.push_back(pass); }
    void ClipPlanesOn() override { calls.push_back("clip"); }
    void DrawOverlays() override { calls.push_back("overlays"); }
    bool spectator = false;
    std::vector<std::string> calls;
    std::vector<int> passes;
};

}  // namespace

TEST_F(ViewRender, OpenVRFrameDrawsBothEyePassesInOrder) {
    ProbeView view;
    RecordingVrHooks vr;
    view.SetVrHooks(&vr);
    std::vector<int> drawnInPass;
    view.Add<RecordingProbe>("probe", nullptr)->onDraw = [&](int transparentPass) {
        if (transparentPass == 0) {
            // vrPass is global state the view sets for each pass; reading it in the opaque pass
            // records one entry per eye.
            drawnInPass.push_back(GetAppState().vrPass);
        }
    };
    view.Frame();
    // The view is declared before vr and so outlives it; unhooking leaves the view no pointer to
    // the destroyed hooks.
    view.SetVrHooks(nullptr);
    const std::vector<std::string> expected = {"begin", "controllers", "start 0", "clip",     "overlays",
                                               "end 0", "start 1",     "clip",    "overlays", "end 1"};
    EXPECT_EQ(vr.calls, expected);
    EXPECT_EQ(drawnInPass, (std::vector<int>{0, 1}));
    // After the frame vrPass is back to -1.
    EXPECT_EQ(GetAppState().vrPass, -1);
    // Every viewport of a pass asks the output for that pass's projection.
    ASSERT_FALSE(vr.passes.empty());
    EXPECT_EQ(vr.passes.front(), 0);
    EXPECT_EQ(vr.passes.back(), 1);
}

TEST_F(ViewRender, OpenVRSpectatorPassDrawsIntoTheUpperHalfOfTheWindow) {
    ProbeView view;
    view.ResizeClient(64, 48);
    RecordingVrHooks vr;
    vr.spectator = true;
    view.SetVrHooks(&vr);
    std::vector<DrawRecord> log;
    view.Add<RecordingProbe>("probe", &log);
    view.Frame();
    view.SetVrHooks(nullptr);
    // Opaque and transparent scene pass for each of the three passes.
    ASSERT_EQ(log.size(), 6u);
    // The spectator pass runs clip and overlays like the eye passes but has no start or end call
    // of its own.
    EXPECT_EQ(vr.calls,
              (std::vector<std::string>{"begin", "controllers", "start 0", "clip", "overlays", "end 0",
                                        "start 1", "clip", "overlays", "end 1", "clip", "overlays"}));
    // The eye passes get their halves of the lower half (the runtime then binds the eye's own
    // framebuffer); the spectator pass has the upper half.
    const GLint expected[3][4] = {{0, 0, 32, 24}, {32, 0, 32, 24}, {0, 24, 64, 24}};
    // log[2 * pass] is the opaque entry of each pass, since every pass logs opaque then
    // transparent: eyes {0,0,32,24} and {32,0,32,24}, spectator {0,24,64,24} in the 64 x 48
    // window.
    for (int pass = 0; pass < 3; ++pass) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(log[2 * pass].viewport[k], expected[pass][k]) << "pass " << pass;
        }
    }
}

TEST_F(ViewRender, FrameRequestedWhileDrawingIsDropped) {
    ProbeView view;
    int requestsInside = -1;
    view.Add<RecordingProbe>("probe", nullptr)->onDraw = [&](int) {
        // A frame requested from inside a draw is not counted; the same request outside a frame
        // is.
        view.RenderFrame();
        requestsInside = view.FrameRequests();
    };
    view.Frame();
    EXPECT_EQ(requestsInside, 0);
    view.RenderFrame();
    EXPECT_EQ(view.FrameRequests(), 1);
}

TEST_F(ViewRender, SceneBoundsJoinVisibleObjectsThatAreNotFixed) {
    ProbeView view;
    float b[6];
    view.GetSceneBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
    // With no objects the bounds stay inverted, minimum FLT_MAX above maximum -FLT_MAX, so any
    // joined box replaces them.
    EXPECT_EQ(b[0], FLT_MAX);
    EXPECT_EQ(b[1], -FLT_MAX);
    const float boxes[3][6] = {{-1, 1, -2, 2, -3, 3}, {0, 5, 0, 5, 0, 5}, {-9, 9, -9, 9, -9, 9}};
    for (int i = 0; i < 3; ++i) {
        auto* probe = view.Add<RecordingProbe>("box", nullptr);
        // Boxes are {xmin, xmax, ymin, ymax, zmin, zmax}; the third is marked fixed.
        std::copy(boxes[i], boxes[i] + 6, probe->bbox);
        probe->fixed = i == 2;
    }
    auto* hidden = view.Add<RecordingProbe>("hidden", nullptr);
    std::fill(hidden->bbox, hidden->bbox + 6, 100.0f);
    hidden->visible = 0;
    view.GetSceneBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
    // The fixed box and the hidden one are left out, so the bounds join only the first two: x from
    // -1 to 5, y from -2 to 5, z from -3 to 5.
    const float expected[6] = {-1, 5, -2, 5, -3, 5};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(b[k], expected[k]) << k;
    }
}
