// The volume object drawn for real in the GL fixture: a volume record written by the scene
// writer, read by the object, ray-cast over a cleared background and read back as pixels.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "FakeChildView.h"
#include "GLEntryPoints.h"
#include "GLFixture.h"
#include "GLObjectVOLR.h"
#include "ProxyGeometry.h"
#include "SceneRecordsVOLR.h"
#include "ViewSettings.h"
#include "VolumeFixture.h"

using scenewriter::ByteSink;
using scenewriter::CommonFields;
using scenewriter::SceneWriter;
using scenewriter::VolumeRecordFields;

namespace {

constexpr int kSize = 96;
const QRgb kBackground = qRgb(0, 0, 200);

bool Near(QRgb p, int r, int g, int b, int tolerance = 6) {
    return std::abs(qRed(p) - r) <= tolerance && std::abs(qGreen(p) - g) <= tolerance &&
           std::abs(qBlue(p) - b) <= tolerance;
}

std::string Hex(QRgb p) {
    char text[16];
    std::snprintf(text, sizeof text, "#%06x", p & 0xFFFFFF);
    return text;
}

// A uniform volume in the box [-0.5, 0.5]^3 of normalised value v.
VolumeRecordFields Uniform(double v) {
    VolumeRecordFields fields = VolumeRecordFields::Grid(4, 4, 4, [v](int, int, int) { return v; });
    fields.bounds = std::vector<double>{-0.5, 0.5, -0.5, 0.5, -0.5, 0.5};
    return fields;
}

int32_t Rgb(int r, int g, int b) {
    return r | (g << 8) | (b << 16);
}

class VolumeObject : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        Resize(kSize, kSize);
    }

    // Clears to the background and draws the object with an orthographic projection over
    // [-1, 1] (depth -10..10) and the model-view rotated by the given angles in degrees.
    QImage Draw(CGLObjectVOLR* object, double yaw = 0.0, double pitch = 0.0) {
        glClearColor(0.0f, 0.0f, 200 / 255.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glRotated(pitch, 1, 0, 0);
        glRotated(yaw, 0, 1, 0);
        glPushAttrib(0xFFFFF);
        object->Draw(POINT{}, nullptr, 0);
        glPopAttrib();
        return Grab();
    }

    // Clears to a dark grey and draws the object through the view's perspective planes (or a
    // parallel projection between the same planes), with the near clip as given and the
    // model-view that placeEye sets up.
    template <class PlaceEye>
    QImage DrawInPerspective(CGLObjectVOLR* object, bool nearClip, float position, PlaceEye placeEye,
                             bool parallel = false) {
        GetViewSettings().nearClipEnabled = nearClip ? 1 : 0;
        GetViewSettings().nearClipPosition = position;
        glClearColor(20 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        if (parallel) {
            glOrtho(-0.5, 0.5, -0.5, 0.5, 1.0, 100.0);
        } else {
            glFrustum(-0.5, 0.5, -0.5, 0.5, 1.0, 100.0);
        }
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        placeEye();
        glPushAttrib(0xFFFFF);
        object->Draw(POINT{}, nullptr, 0);
        glPopAttrib();
        return Grab();
    }
};

// Blocks of two values, half transparent: every ray shows where it starts.
VolumeRecordFields Blocks() {
    VolumeRecordFields fields = VolumeRecordFields::Grid(
        16, 16, 16, [](int x, int y, int z) { return (x / 4 + y / 4 + z / 4) % 2 ? 0.8 : 0.3; });
    fields.opacityX = std::vector<double>{0, 1};
    fields.opacityY = std::vector<double>{0.2, 1};
    fields.opacityStep = 0.05;
    return fields;
}

// Pixels of two pictures of DrawInPerspective that differ, and those of the first that show
// more than the background.
struct PictureComparison {
    int differing = 0;
    int shown = 0;
};

PictureComparison Compare(const QImage& picture, const QImage& reference) {
    PictureComparison result;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const QRgb a = picture.pixel(x, y);
            const QRgb b = reference.pixel(x, y);
            result.differing += Near(a, qRed(b), qGreen(b), qBlue(b), 2) ? 0 : 1;
            result.shown += (a & 0xFFFFFF) != 0x14141E ? 1 : 0;
        }
    }
    return result;
}

QRgb Centre(const QImage& image) {
    return image.pixel(kSize / 2, kSize / 2);
}

}  // namespace

// A fixed number of samples along every ray: a uniform volume looks the same where the box
// is thin (near its silhouette) as where it is thick, and no ray ends early at this opacity.
TEST_F(VolumeObject, OpacityOfAUniformVolumeDoesNotDependOnItsThickness) {
    VolumeRecordFields fields = Uniform(0.5);
    fields.colors = std::vector<int32_t>{Rgb(0, 255, 0)};
    fields.opacityX = std::vector<double>{0, 1};
    fields.opacityY = std::vector<double>{0.5, 0.5};
    fields.opacityStep = 0.02;  // 1 - (1 - 0.01)^100 = 0.634 over 100 samples
    CGLObjectVOLR* volume = Make(fields);
    const QImage image = Draw(volume, 35.0, 25.0);
    const QRgb centre = Centre(image);
    EXPECT_TRUE(Near(centre, 0, 162, 73, 8)) << Hex(centre);
    // Walk in from the left edge along the middle row to the silhouette.
    int edge = 0;
    while (edge < kSize / 2 && image.pixel(edge, kSize / 2) == kBackground) {
        ++edge;
    }
    ASSERT_LT(edge, kSize / 2 - 4) << "the box is drawn";
    const QRgb rim = image.pixel(edge + 2, kSize / 2);
    EXPECT_TRUE(Near(rim, qRed(centre), qGreen(centre), qBlue(centre), 3))
        << Hex(rim) << " vs " << Hex(centre);
    EXPECT_EQ(image.pixel(1, 1), kBackground) << "pixels off the box show the scene unchanged";
}

// A volume drawn in one part of the framebuffer (a head-mounted-display pass sets no scissor
// box) leaves the pixels outside its viewport as they were.
TEST_F(VolumeObject, PixelsOutsideTheViewportAreLeftAlone) {
    VolumeRecordFields fields = Uniform(0.5);
    fields.colors = std::vector<int32_t>{Rgb(0, 255, 0)};
    CGLObjectVOLR* volume = Make(fields);
    glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);  // as the frame left it: another colour than the scene's
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, kSize / 2, kSize, kSize / 2);  // the upper half
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushAttrib(0xFFFFF);
    volume->Draw(POINT{}, nullptr, 0);
    glPopAttrib();
    const QImage image = Grab();  // top row first
    EXPECT_EQ(image.pixel(kSize / 2, kSize - 4), qRgb(255, 255, 0)) << "lower half untouched";
    EXPECT_NE(image.pixel(kSize / 2, kSize / 4), qRgb(255, 255, 0)) << "the volume in the upper half";
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
}

// Values beyond the colour bar's range: grey (mode 0), the end colours (any other mode) or
// nothing (mode 2), at the opacity of the transfer texture's end texel.
TEST_F(VolumeObject, OutOfRangeModes) {
    const struct {
        const char* name;
        double colorMin, colorMax;
        int mode;
        QRgb expected;
    } cases[] = {
        {"above, grey", 0.0, 0.5, 0, qRgb(195, 195, 195)},
        {"above, end colour", 0.0, 0.5, 1, qRgb(255, 0, 0)},
        {"above, other mode", 0.0, 0.5, 7, qRgb(255, 0, 0)},
        {"above, hidden", 0.0, 0.5, 2, kBackground},
        {"below, grey", 2.0, 3.0, 0, qRgb(195, 195, 195)},
        {"below, first colour", 2.0, 3.0, 1, qRgb(0, 0, 255)},
        {"below, hidden", 2.0, 3.0, 2, kBackground},
        {"inside", 0.0, 2.0, 0, qRgb(2, 255, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeRecordFields fields = Uniform(1.0);  // real value 1 with the value range 0..1
        fields.colors = DefaultColorBarColors();   // blue ... red
        fields.colorRange = std::vector<double>{c.colorMin, c.colorMax};
        fields.outOfRangeMode = c.mode;
        fields.opacityStep = 1.0;
        const QRgb p = Centre(Draw(Make(fields)));
        EXPECT_TRUE(Near(p, qRed(c.expected), qGreen(c.expected), qBlue(c.expected), 3)) << Hex(p);
    }
}

// A colour bar of width 0 maps every value to its first colour.
TEST_F(VolumeObject, ColourBarOfWidthZeroShowsTheFirstColour) {
    for (double value : {0.1, 0.5, 0.9}) {
        SCOPED_TRACE(value);
        VolumeRecordFields fields = Uniform(value);
        fields.colors = std::vector<int32_t>{Rgb(0, 255, 0), Rgb(255, 0, 0)};
        fields.colorRange = std::vector<double>{0.5, 0.5};
        fields.outOfRangeMode = 0;
        fields.opacityStep = 1.0;
        const QRgb p = Centre(Draw(Make(fields)));
        EXPECT_TRUE(Near(p, 0, 255, 0, 3)) << Hex(p);
    }
}

// The opacity of each texel is the curve at that texel's colour-bar position: a curve that
// rises between the texels but is 0 at them leaves the volume invisible; a third colour at
// the peak makes it show.
TEST_F(VolumeObject, OpacityIsTakenAtTheColourTexels) {
    const struct {
        const char* name;
        std::vector<int32_t> colors;
        bool visible;
    } cases[] = {
        {"texels at 0 and 1", {Rgb(0, 255, 0), Rgb(0, 255, 0)}, false},
        {"texels at 0, 0.5 and 1", {Rgb(0, 255, 0), Rgb(0, 255, 0), Rgb(0, 255, 0)}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeRecordFields fields = Uniform(0.5);
        fields.colors = c.colors;
        fields.opacityX = std::vector<double>{0, 0.5, 1};
        fields.opacityY = std::vector<double>{0, 1, 0};
        fields.opacityStep = 1.0;
        const QRgb p = Centre(Draw(Make(fields)));
        EXPECT_EQ(p != kBackground, c.visible) << Hex(p);
    }
}

// A colour bar of one colour has no spread of positions; its texel takes the curve at 0
// instead of a position of 0 / 0.
TEST_F(VolumeObject, ColourBarOfOneColourIsDrawn) {
    VolumeRecordFields fields = Uniform(0.5);
    fields.colors = std::vector<int32_t>{Rgb(0, 255, 0)};
    fields.opacityX = std::vector<double>{0, 1};
    fields.opacityY = std::vector<double>{1, 0};
    fields.opacityStep = 1.0;
    const QRgb p = Centre(Draw(Make(fields)));
    EXPECT_TRUE(Near(p, 0, 255, 0, 3)) << Hex(p);
}

// States an earlier object leaves behind (a mesh in line mode, a stencil or alpha test) do not
// reach the ray caster's passes.
TEST_F(VolumeObject, StatesLeftByEarlierObjectsDoNotReachThePasses) {
    VolumeRecordFields fields = Uniform(0.5);
    fields.colors = std::vector<int32_t>{Rgb(0, 255, 0)};
    fields.opacityStep = 1.0;
    CGLObjectVOLR* volume = Make(fields);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glFrontFace(GL_CW);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_NEVER, 0, 0xFF);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_NEVER, 0.0f);
    const QRgb p = Centre(Draw(volume));
    EXPECT_TRUE(Near(p, 0, 255, 0, 3)) << Hex(p);
}

// A context going away takes the renderer's objects with it; the next frame makes them again.
TEST_F(VolumeObject, ReleasedObjectsAreMadeAgainOnTheNextFrame) {
    VolumeRecordFields fields = Uniform(0.5);
    fields.colors = std::vector<int32_t>{Rgb(0, 255, 0)};
    fields.opacityStep = 1.0;
    CGLObjectVOLR* volume = Make(fields);
    EXPECT_TRUE(Near(Centre(Draw(volume)), 0, 255, 0, 3));
    volume->ReleaseGL();
    EXPECT_EQ(volume->Renderer(), nullptr);
    EXPECT_TRUE(Near(Centre(Draw(volume)), 0, 255, 0, 3));
}

// A renderer whose set-up did not happen (or failed) draws nothing at all: it must not clear
// the viewport it would have painted the scene back into.
TEST_F(VolumeObject, RendererWithoutItsProgramsLeavesTheSceneAlone) {
    InitGLOnce();
    VolumeRenderer renderer;
    VolumeData data;
    data.boundsMinMax[0] = data.boundsMinMax[2] = data.boundsMinMax[4] = -0.5;
    data.boundsMinMax[1] = data.boundsMinMax[3] = data.boundsMinMax[5] = 0.5;
    data.voxelCounts[0] = data.voxelCounts[1] = data.voxelCounts[2] = 2;
    data.values.assign(8, 0.5f);
    data.validMask.assign(8, true);
    renderer.SetVolume(data);
    glClearColor(0.0f, 0.0f, 200 / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glPushAttrib(0xFFFFF);
    renderer.Render(identity);
    glPopAttrib();
    EXPECT_EQ(Centre(Grab()), kBackground);
}

// Rays through invalid voxels leave the scene as it is; a valid half still shows.
TEST_F(VolumeObject, InvalidVoxelsAreTransparent) {
    VolumeRecordFields fields = Uniform(0.5);
    std::vector<int8_t> mask(64, 0);
    for (int i = 0; i < 64; ++i) {
        mask[static_cast<size_t>(i)] = (i % 4) >= 2 ? 1 : 0;  // the half with x > 0
    }
    fields.mask = mask;
    fields.colors = std::vector<int32_t>{Rgb(0, 255, 0)};
    fields.opacityStep = 1.0;
    const QImage image = Draw(Make(fields));
    EXPECT_EQ(image.pixel(kSize / 2 - 12, kSize / 2), kBackground);
    EXPECT_TRUE(Near(image.pixel(kSize / 2 + 12, kSize / 2), 0, 255, 0, 3))
        << Hex(image.pixel(kSize / 2 + 12, kSize / 2));
}

// A ball of values in the middle of a box whose other values are transparent, seen at a
// slant from (4, 3, 5) over a dark background: nothing but the ball may show. A ray runs only
// between the box's own entry and exit at its pixel; a pixel beside the box's outline (whose
// scratch texels keep the cleared value, or which only one face pass reached) casts none,
// whatever the background colour would mean as a position in the box.
TEST_F(VolumeObject, OnlyTheBallShowsAroundTheBoxOutline) {
    constexpr int n = 16;
    // Voxel centres from -1 to 1; values 1 within four voxels of the middle, 0 elsewhere.
    VolumeRecordFields fields = VolumeRecordFields::Grid(n, n, n, [](int x, int y, int z) {
        const double c = (n - 1) / 2.0;
        return std::sqrt((x - c) * (x - c) + (y - c) * (y - c) + (z - c) * (z - c)) < 4.0 ? 1.0 : 0.0;
    });
    fields.opacityX = std::vector<double>{0, 1};
    fields.opacityY = std::vector<double>{0, 1};
    fields.opacityStep = 0.2;
    // Where the filtered values can be above 0: four voxels and a voxel's diagonal out, and a
    // pixel more.
    const double ballRadius = (4.0 + std::sqrt(3.0)) * 2.0 / (n - 1) + 0.05;
    const struct {
        const char* name;
        int width, height;
        QRgb background;
        float clearAlpha;  // the view clears with 0.5
        bool nearClip;
        double farPlane;  // the box's far corner is 8.8 from the eye
    } cases[] = {
        {"dark", 150, 110, qRgb(20, 20, 30), 0.5f, false, 100.0},
        {"dark, near clip", 150, 110, qRgb(20, 20, 30), 0.5f, true, 100.0},
        {"dark, other size", 203, 157, qRgb(20, 20, 30), 1.0f, true, 100.0},
        {"black", 150, 110, qRgb(0, 0, 0), 0.0f, true, 100.0},
        {"light", 150, 110, qRgb(200, 200, 210), 0.5f, true, 100.0},
        // Behind the ball the far plane cuts the box's back faces away: no exit there.
        {"far plane through the box", 150, 110, qRgb(20, 20, 30), 0.5f, true, 8.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GetViewSettings().nearClipEnabled = c.nearClip ? 1 : 0;
        CGLObjectVOLR* volume = Make(fields);
        Resize(c.width, c.height);
        glClearColor(qRed(c.background) / 255.0f, qGreen(c.background) / 255.0f, qBlue(c.background) / 255.0f,
                     c.clearAlpha);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(35.0, static_cast<double>(c.width) / c.height, 1.0, c.farPlane);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(4, 3, 5, 0, 0, 0, 0, 1, 0);
        double modelview[16];
        double projection[16];
        int viewport[4];
        glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
        glGetDoublev(GL_PROJECTION_MATRIX, projection);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glPushAttrib(0xFFFFF);
        volume->Draw(POINT{}, nullptr, 0);
        glPopAttrib();
        // The colour channels as drawn, bottom row first (the clear's alpha stays where no ray
        // was cast).
        std::vector<uint8_t> pixels(static_cast<size_t>(c.width) * c.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

        int stray = 0;
        int ball = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                // The pixel's line of sight and its distance from the ball's centre.
                double nearPoint[3];
                double farPoint[3];
                ASSERT_TRUE(
                    UnProjectWindowPoint(x + 0.5, y + 0.5, 0.0, modelview, projection, viewport, nearPoint));
                ASSERT_TRUE(
                    UnProjectWindowPoint(x + 0.5, y + 0.5, 1.0, modelview, projection, viewport, farPoint));
                double d[3];
                double cross[3];
                for (int i = 0; i < 3; ++i) {
                    d[i] = farPoint[i] - nearPoint[i];
                }
                cross[0] = nearPoint[1] * d[2] - nearPoint[2] * d[1];
                cross[1] = nearPoint[2] * d[0] - nearPoint[0] * d[2];
                cross[2] = nearPoint[0] * d[1] - nearPoint[1] * d[0];
                const double distance =
                    std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]) /
                    std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                const uint8_t* p = &pixels[(static_cast<size_t>(y) * c.width + x) * 4];
                const bool shown = qRgb(p[0], p[1], p[2]) != c.background;
                if (distance > ballRadius) {
                    stray += shown ? 1 : 0;
                } else {
                    ball += shown ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(stray, 0) << "pixels off the ball's projection that are not the background";
        EXPECT_GT(ball, 500) << "the ball shows";
    }
}

// The near clip follows the view settings at every frame: switched on, the part in front of
// the plane goes; switched off, the next frame shows it again without a reload.
TEST_F(VolumeObject, NearClipFollowsTheSettingsFrameByFrame) {
    // Values 1 (red) in the front half z > 0, 0 (green) behind it; opaque.
    VolumeRecordFields fields =
        VolumeRecordFields::Grid(4, 4, 4, [](int, int, int z) { return z >= 2 ? 1.0 : 0.0; });
    fields.bounds = std::vector<double>{-0.5, 0.5, -0.5, 0.5, -0.5, 0.5};
    fields.colors = std::vector<int32_t>{Rgb(0, 255, 0), Rgb(255, 0, 0)};
    fields.opacityStep = 1.0;
    CGLObjectVOLR* volume = Make(fields);
    EXPECT_TRUE(Near(Centre(Draw(volume)), 255, 0, 0, 3));
    GetViewSettings().nearClipEnabled = 1;
    GetViewSettings().nearClipPosition = 0.51f;  // the plane z = -0.2
    const QRgb clipped = Centre(Draw(volume));
    EXPECT_TRUE(Near(clipped, 0, 255, 0, 3)) << Hex(clipped);
    GetViewSettings().nearClipEnabled = 0;
    EXPECT_TRUE(Near(Centre(Draw(volume)), 255, 0, 0, 3));
}

// A near clip at window depth 0 puts the plane, and the cap that closes the box, on the near
// plane itself. It removes nothing that shows, so the picture is the one of a plane just
// behind it (0.0001, the default): no seams where rounding would put parts of the cap in
// front of the near plane, no rays without an entry.
TEST_F(VolumeObject, NearClipAtTheNearPlaneDrawsAsJustBehindIt) {
    VolumeRecordFields fields = Blocks();
    const struct {
        const char* name;
        std::vector<double> bounds;
    } cases[] = {
        {"eye in the box", {-2, 2, -2, 2, -4, 1.5}},
        {"near plane through a corner", {-0.4, 0.6, -0.3, 0.7, -3, -0.8}},
    };
    auto turn = [] {
        glRotated(20.0, 1, 0, 0);
        glRotated(30.0, 0, 1, 0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fields.bounds = c.bounds;
        CGLObjectVOLR* volume = Make(fields);
        const QImage atNearPlane = DrawInPerspective(volume, true, 0.0f, turn);
        const QImage justBehind = DrawInPerspective(volume, true, 0.0001f, turn);
        EXPECT_EQ(Compare(atNearPlane, justBehind).differing, 0);
        EXPECT_GT(Compare(justBehind, atNearPlane).shown, kSize * kSize / 4) << "the volume shows";
    }
}

// With the near clip off the near plane cuts the volume as it cuts every other object: where
// the box's front lies between the eye and the near plane, or the eye is inside the box, the
// rays start at the near plane. The picture is the one of the near clip just behind the near
// plane (its default position), and nothing in front of the near plane shows.
TEST_F(VolumeObject, NearPlaneCutsTheVolumeWithTheNearClipOff) {
    const VolumeRecordFields blocks = Blocks();
    VolumeRecordFields opaque = Uniform(1.0);
    opaque.colors = std::vector<int32_t>{Rgb(255, 0, 0)};
    opaque.opacityStep = 1.0;
    const struct {
        const char* name;
        const VolumeRecordFields* fields;
        std::vector<double> bounds;
        double eyeZ;
        int minShown;  // pixels that show the volume
        bool parallel;
    } cases[] = {
        // The near plane (1 from the eye) is z = -0.5 inside the box: the whole view.
        {"eye in the box", &opaque, {-1, 1, -1, 1, -1, 1}, 0.5, kSize * kSize},
        {"eye in the box, blocks", &blocks, {-1, 1, -1, 1, -1, 1}, 0.5, kSize * kSize},
        // The box's front face z = 1 lies between the eye and the near plane z = 0.6.
        {"front in front of the near plane", &opaque, {-0.03, 0.03, -0.03, 0.03, -1, 1}, 1.6, 20},
        {"front in front of the near plane, blocks", &blocks, {-0.2, 0.3, -0.25, 0.2, -1, 1}, 1.6, 500},
        // Wholly between the eye and the near plane: nothing.
        {"box in front of the near plane", &opaque, {-0.2, 0.2, -0.2, 0.2, 1.0, 1.5}, 1.6, 0},
        // The same in a parallel projection, where faces behind the eye are drawn as well.
        {"parallel, eye in the box", &blocks, {-1, 1, -1, 1, -1, 1}, 0.5, kSize * kSize, true},
        {"parallel, front in front of the near plane",
         &blocks,
         {-0.2, 0.3, -0.25, 0.2, -1, 1},
         1.6,
         1500,
         true},
        {"parallel, box in front of the near plane", &opaque, {-0.2, 0.2, -0.2, 0.2, 1.0, 1.5}, 1.6, 0, true},
        {"parallel, box behind the eye", &opaque, {-0.2, 0.2, -0.2, 0.2, 1.7, 2.5}, 1.6, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeRecordFields fields = *c.fields;
        fields.bounds = c.bounds;
        CGLObjectVOLR* volume = Make(fields);
        auto lookAlongZ = [&c] { gluLookAt(0, 0, c.eyeZ, 0, 0, c.eyeZ - 1, 0, 1, 0); };
        // In a parallel projection window depth is linear in distance: the default position
        // lies a hundredth of a unit behind the near plane here, so the clip at the near plane
        // itself is the one to compare with.
        const float position = c.parallel ? 0.0f : 0.0001f;
        const QImage clipped = DrawInPerspective(volume, true, position, lookAlongZ, c.parallel);
        const QImage unclipped = DrawInPerspective(volume, false, 0.0001f, lookAlongZ, c.parallel);
        const PictureComparison comparison = Compare(unclipped, clipped);
        EXPECT_EQ(comparison.differing, 0);
        if (c.minShown == 0) {
            EXPECT_EQ(comparison.shown, 0);
        } else {
            EXPECT_GE(comparison.shown, c.minShown);
        }
    }
}

// Grids the object cannot draw, and a version-1 file: nothing is drawn and the scene stays.
TEST_F(VolumeObject, VolumesThatCannotBeDrawnLeaveTheSceneAlone) {
    VolumeRecordFields shortValues = Uniform(0.5);
    shortValues.values->pop_back();
    VolumeRecordFields wrapping = Uniform(0.5);
    wrapping.counts = std::vector<int32_t>{8, 536870915, 1};
    VolumeRecordFields nanBounds = Uniform(0.5);
    (*nanBounds.bounds)[3] = std::nan("");
    // Longer than the context's 3-D textures: the upload is refused, and with it the frame.
    QueryGLInfo();
    const int beyond = GetGLInfo().max3DTextureSize + 1;
    VolumeRecordFields beyondLimit = Uniform(0.5);
    beyondLimit.counts = std::vector<int32_t>{beyond, 1, 1};
    beyondLimit.values = std::vector<float>(static_cast<size_t>(beyond), 0.5f);
    beyondLimit.mask = std::vector<int8_t>(static_cast<size_t>(beyond), 1);
    const struct {
        const char* name;
        VolumeRecordFields fields;
    } cases[] = {{"values short by one", shortValues},
                 {"product wraps", wrapping},
                 {"bound not a number", nanBounds},
                 {"beyond the texture limit", beyondLimit}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeRecordFields fields = c.fields;
        fields.opacityStep = 1.0;
        const QImage image = Draw(Make(fields));
        EXPECT_EQ(Centre(image), kBackground);
    }
    m_view.header.version = 1;
    VolumeRecordFields fields = Uniform(0.5);
    fields.opacityStep = 1.0;
    CGLObjectVOLR* legacy = Make(fields);
    EXPECT_EQ(legacy->Renderer(), nullptr);
    EXPECT_EQ(Centre(Draw(legacy)), kBackground);
}

// Unchanged frames upload nothing and keep their targets. A smaller viewport draws in the
// corner of the targets there; a larger one makes them grow, once.
TEST_F(VolumeObject, SteadyFramesReuseTheirTextures) {
    VolumeRecordFields fields = Uniform(0.5);
    fields.opacityStep = 0.05;
    CGLObjectVOLR* volume = Make(fields);
    Draw(volume);
    const int uploads = volume->Renderer()->TransferUploads();
    const int allocations = volume->Renderer()->TargetAllocations();
    for (int i = 0; i < 5; ++i) {
        Draw(volume);
    }
    EXPECT_EQ(volume->Renderer()->TransferUploads(), uploads);
    EXPECT_EQ(volume->Renderer()->TargetAllocations(), allocations);
    auto drawIn = [volume](int width, int height) {
        glViewport(0, 0, width, height);
        glPushAttrib(0xFFFFF);
        volume->Draw(POINT{}, nullptr, 0);
        glPopAttrib();
    };
    drawIn(kSize / 2, kSize / 2);
    EXPECT_EQ(volume->Renderer()->TargetAllocations(), allocations);
    EXPECT_EQ(volume->Renderer()->TargetWidth(), kSize);
    Resize(kSize + 20, kSize - 10);
    for (int i = 0; i < 3; ++i) {
        drawIn(kSize + 20, kSize - 10);
        drawIn(kSize / 2, kSize / 2);
    }
    EXPECT_EQ(volume->Renderer()->TargetAllocations(), allocations + 1);
    EXPECT_EQ(volume->Renderer()->TargetWidth(), kSize + 20);
    EXPECT_EQ(volume->Renderer()->TargetHeight(), kSize);
}
