// Several volumes in one context: they share one set of programs, framebuffer and window-sized
// textures and draw what each would draw with a set of its own; the rays are cast only over
// the rectangle the box can cover, with the pixels of a pass over the whole viewport.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <cmath>
#include <functional>
#include <memory>

#include "FakeChildView.h"
#include "GLEntryPoints.h"
#include "GLFixture.h"
#include "GLObjectVOLR.h"
#include "SceneRecordsVOLR.h"
#include "SurfaceFormat.h"
#include "ViewSettings.h"
#include "VisGL.h"
#include "VolumeContextResources.h"
#include "VolumeFixture.h"

using scenewriter::ByteSink;
using scenewriter::CommonFields;
using scenewriter::SceneWriter;
using scenewriter::VolumeRecordFields;

namespace {

constexpr int kSize = 96;
const QRgb kBackground = qRgb(0, 0, 200);

// A half-transparent volume of varying values in the box centred at (cx, cy, cz) with half
// side h: colours of the whole bar show, and rays pass through to the scene behind.
VolumeRecordFields Cloud(double cx, double cy, double cz, double h) {
    VolumeRecordFields fields =
        VolumeRecordFields::Grid(4, 4, 4, [](int x, int y, int z) { return (x + 2 * y + 3 * z) / 18.0; });
    fields.bounds = std::vector<double>{cx - h, cx + h, cy - h, cy + h, cz - h, cz + h};
    fields.opacityX = std::vector<double>{0, 1};
    fields.opacityY = std::vector<double>{0.3, 1};
    fields.opacityStep = 0.08;
    return fields;
}

// Pixel of the point (x, y) of the orthographic window -1..1 in an image, top row first.
int PixelX(double x) {
    return static_cast<int>((x + 1.0) / 2.0 * kSize);
}
int PixelY(double y) {
    return kSize - 1 - static_cast<int>((y + 1.0) / 2.0 * kSize);
}

// How many pixels differ, for the failure message.
int Differing(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

class VolumeShared : public VolumeFixture {
protected:
    void SetUp() override {
        VolumeFixture::SetUp();
        Resize(kSize, kSize);
        InitGLOnce();
    }

    // The scene before the volumes: the background and a red square at z = 0 across the
    // middle, depth-tested, so that the depth copy ends rays inside the boxes.
    static void DrawScene() {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 200 / 255.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glColor3f(1.0f, 0.0f, 0.0f);
        glBegin(GL_QUADS);
        glVertex3d(-0.9, -0.15, 0.0);
        glVertex3d(0.9, -0.15, 0.0);
        glVertex3d(0.9, 0.15, 0.0);
        glVertex3d(-0.9, 0.15, 0.0);
        glEnd();
    }

    // One pass: the matrices (set by place), then the volumes in order inside saved state.
    static void DrawVolumes(const std::vector<CGLObjectVOLR*>& volumes, bool limit) {
        glPushAttrib(0xFFFFF);
        for (CGLObjectVOLR* volume : volumes) {
            if (volume->Renderer()) {
                volume->Renderer()->limitToBoxRect = limit;
            }
            volume->Draw(POINT{}, nullptr, 0);
            // A renderer made in this draw takes the setting from the next frame on.
            if (volume->Renderer() && volume->Renderer()->limitToBoxRect != limit) {
                ADD_FAILURE() << "renderer was made again during the frame";
            }
        }
        glPopAttrib();
    }

    QImage Frame(const std::vector<CGLObjectVOLR*>& volumes, const std::function<void()>& place, bool limit) {
        glViewport(0, 0, kSize, kSize);
        DrawScene();
        place();
        DrawVolumes(volumes, limit);
        return m_target ? m_target->toImage() : Grab();
    }

    QOpenGLFramebufferObject* m_target = nullptr;  // another context's framebuffer, when set
};

void Ortho(double yaw, double pitch) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(pitch, 1, 0, 0);
    glRotated(yaw, 0, 1, 0);
}

void Perspective(double distance, double yaw) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-0.5, 0.5, -0.5, 0.5, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslated(0, 0, -distance);
    glRotated(yaw, 0, 1, 0);
}

}  // namespace

// Limited to the box's rectangle or cast over the whole viewport, every pixel is the same:
// turned, in perspective, cut by the viewport's edge, cut by the near plane, in a field's
// scissor box, with the eye inside the box (where the whole viewport is cast anyway).
TEST_F(VolumeShared, RaysOverTheBoxRectangleDrawTheSamePixels) {
    const struct {
        const char* name;
        VolumeRecordFields fields;
        std::function<void()> place;
        bool nearClip;
        bool limited;  // the rectangle is smaller than the viewport
    } cases[] = {
        {"turned", Cloud(0.1, 0.05, 0, 0.3), [] { Ortho(35, 25); }, false, true},
        {"perspective", Cloud(0, 0, 0, 0.4), [] { Perspective(3, 30); }, false, true},
        {"cut by the viewport", Cloud(0.85, -0.8, 0, 0.3), [] { Ortho(20, 10); }, false, true},
        {"near clip", Cloud(0, 0, 0, 0.4), [] { Ortho(30, 20); }, true, true},
        {"field's scissor box", Cloud(0, 0, 0, 0.4),
         [] {
             Ortho(30, 20);
             glViewport(8, 16, 64, 72);
             glEnable(GL_SCISSOR_TEST);
             glScissor(8, 16, 64, 72);
         },
         false, true},
        {"eye inside the box", Cloud(0, 0, -1, 2.5), [] { Perspective(0, 10); }, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GetViewSettings().nearClipEnabled = c.nearClip ? 1 : 0;
        GetViewSettings().nearClipPosition = 0.5f;
        CGLObjectVOLR* volume = Make(c.fields);
        const QImage whole = Frame({volume}, c.place, false);
        const QImage limited = Frame({volume}, c.place, true);
        EXPECT_EQ(Differing(limited, whole), 0);
        EXPECT_NE(Differing(whole, Frame({}, c.place, true)), 0) << "the volume shows";
        const int* rect = volume->Renderer()->LastDrawnRect();
        EXPECT_EQ(rect[2] * rect[3] < kSize * kSize / 2, c.limited) << rect[2] << " x " << rect[3];
        // What the view meters a frame's volumes by, asked without drawing: that rectangle.
        c.place();
        EXPECT_EQ(volume->DrawPixelArea(), static_cast<int64>(rect[2]) * rect[3]);
    }
}

// A box wholly outside the viewport casts nothing and leaves the scene as it was.
TEST_F(VolumeShared, BoxOutsideTheViewportDrawsNothing) {
    CGLObjectVOLR* volume = Make(Cloud(3.0, 0, 0, 0.3));
    const QImage image = Frame(
        {volume}, [] { Ortho(0, 0); }, true);
    EXPECT_EQ(volume->Renderer()->LastDrawnRect()[2], 0);
    EXPECT_EQ(volume->DrawPixelArea(), 0);
    EXPECT_EQ(Differing(image, Frame(
                                   {}, [] { Ortho(0, 0); }, true)),
              0);
}

// Volumes drawn one after another through the shared targets: apart, each shows as it does
// alone; overlapping, the second composites over the first exactly as with the whole viewport
// cast for each.
TEST_F(VolumeShared, SeveralVolumesDrawAsEachWouldAlone) {
    auto place = [] { Ortho(25, 15); };
    CGLObjectVOLR* left = Make(Cloud(-0.5, 0, 0, 0.25));
    CGLObjectVOLR* right = Make(Cloud(0.5, 0.1, 0, 0.25));
    const QImage scene = Frame({}, place, true);
    const QImage leftAlone = Frame({left}, place, true);
    const QImage rightAlone = Frame({right}, place, true);
    const QImage both = Frame({left, right}, place, true);
    ASSERT_EQ(left->Renderer()->Shared(), right->Renderer()->Shared());
    int leftPixels = 0;
    int rightPixels = 0;
    QImage expected = scene;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const bool inLeft = leftAlone.pixel(x, y) != scene.pixel(x, y);
            const bool inRight = rightAlone.pixel(x, y) != scene.pixel(x, y);
            ASSERT_FALSE(inLeft && inRight) << "the boxes are apart";
            leftPixels += inLeft ? 1 : 0;
            rightPixels += inRight ? 1 : 0;
            expected.setPixel(x, y, inLeft ? leftAlone.pixel(x, y) : rightAlone.pixel(x, y));
        }
    }
    EXPECT_GT(leftPixels, 100);
    EXPECT_GT(rightPixels, 100);
    EXPECT_EQ(Differing(both, expected), 0);

    CGLObjectVOLR* front = Make(Cloud(0.1, 0.1, 0.2, 0.3));
    const std::vector<CGLObjectVOLR*> overlapping = {left, front, right};
    const QImage whole = Frame(overlapping, place, false);
    EXPECT_EQ(Differing(Frame(overlapping, place, true), whole), 0);
    EXPECT_NE(Differing(whole, both), 0) << "the third volume shows";
}

// Several passes of one frame in different viewports and without a scissor box (the eye
// passes of a head-mounted display, then a spectator pass of another extent): the shared
// targets hold the largest extent and each pass draws in its corner of them, so that frames
// after the first allocate nothing; each part of the window shows what that pass draws alone.
TEST_F(VolumeShared, PassesInDifferentViewportsShareTheTargets) {
    CGLObjectVOLR* a = Make(Cloud(-0.2, 0, 0, 0.45));
    CGLObjectVOLR* b = Make(Cloud(0.3, 0.2, 0.1, 0.35));
    const std::vector<CGLObjectVOLR*> volumes = {a, b};
    const int half = kSize / 2;
    const int passes[3][4] = {{0, 0, half, half}, {half, 0, half, half}, {0, half, kSize, half}};
    auto pass = [&](const int* viewport, double yaw) {
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        Ortho(yaw, 20);
        DrawVolumes(volumes, true);
    };
    // Each pass alone over the scene, cut to its viewport.
    std::vector<QImage> alone;
    for (int p = 0; p < 3; ++p) {
        glViewport(0, 0, kSize, kSize);
        DrawScene();
        pass(passes[p], 15.0 * p);
        alone.push_back(Grab());
    }
    int allocations = 0;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        glViewport(0, 0, kSize, kSize);
        DrawScene();
        for (int p = 0; p < 3; ++p) {
            pass(passes[p], 15.0 * p);
        }
        if (frame == 0) {
            allocations = a->Renderer()->TargetAllocations();
        }
        EXPECT_EQ(a->Renderer()->TargetAllocations(), allocations);
        const QImage image = Grab();  // top row first
        for (int p = 0; p < 3; ++p) {
            const int* v = passes[p];
            int differing = 0;
            for (int y = v[1]; y < v[1] + v[3]; ++y) {
                for (int x = v[0]; x < v[0] + v[2]; ++x) {
                    differing += image.pixel(x, kSize - 1 - y) !=
                                 alone[static_cast<size_t>(p)].pixel(x, kSize - 1 - y);
                }
            }
            EXPECT_EQ(differing, 0) << "pass " << p;
        }
    }
}

// More volumes make no more programs, framebuffers or window-sized textures: each adds its
// own three textures (values, mask, transfer table). The last one to go frees the shared set,
// and the next volume makes it again.
TEST_F(VolumeShared, VolumesAddOnlyTheirOwnTextures) {
    const vis_gl::LiveObjects before = vis_gl::CountLiveObjects();
    const int setsBefore = VolumeContextResources::LiveSets();
    std::vector<CGLObjectVOLR*> volumes = {Make(Cloud(-0.8, -0.8, 0, 0.05))};
    Frame(
        volumes, [] { Ortho(0, 0); }, true);
    const vis_gl::LiveObjects one = vis_gl::CountLiveObjects();
    EXPECT_EQ(one.programs - before.programs, 2);
    EXPECT_EQ(one.framebuffers - before.framebuffers, 1);
    EXPECT_EQ(one.textures - before.textures, 4 + 3);
    for (int i = 1; i < 40; ++i) {
        volumes.push_back(Make(Cloud(-0.8 + 0.2 * (i % 8), -0.8 + 0.3 * (i / 8), 0, 0.05)));
    }
    const int allocations = volumes[0]->Renderer()->TargetAllocations();
    const QImage image = Frame(
        volumes, [] { Ortho(0, 0); }, true);
    const vis_gl::LiveObjects forty = vis_gl::CountLiveObjects();
    EXPECT_EQ(forty.programs, one.programs);
    EXPECT_EQ(forty.framebuffers, one.framebuffers);
    EXPECT_EQ(forty.textures - one.textures, 39 * 3);
    EXPECT_EQ(VolumeContextResources::LiveSets(), setsBefore + 1);
    EXPECT_EQ(volumes.back()->Renderer()->TargetAllocations(), allocations) << "no targets of its own";
    EXPECT_NE(image.pixel(PixelX(-0.8), PixelY(-0.8)), kBackground);
    EXPECT_NE(image.pixel(PixelX(0.6), PixelY(0.4)), kBackground);

    m_objects.clear();
    EXPECT_EQ(VolumeContextResources::LiveSets(), setsBefore);
    const vis_gl::LiveObjects after = vis_gl::CountLiveObjects();
    EXPECT_EQ(after.programs, before.programs);
    EXPECT_EQ(after.framebuffers, before.framebuffers);
    EXPECT_EQ(after.textures, before.textures);

    CGLObjectVOLR* again = Make(Cloud(0, 0, 0, 0.3));
    EXPECT_NE(Frame(
                  {again}, [] { Ortho(0, 0); }, true)
                  .pixel(kSize / 2, PixelY(0.25)),
              kBackground);
    EXPECT_EQ(VolumeContextResources::LiveSets(), setsBefore + 1);
}

// Each context has a set of its own. A volume drawn in another context than the one it was
// made in makes its renderer again there (the old names are given up, not deleted in the
// wrong context) and draws the same picture; back in the first context it does so again.
TEST_F(VolumeShared, EachContextHasASetOfItsOwn) {
    auto place = [] { Ortho(30, 20); };
    CGLObjectVOLR* volume = Make(Cloud(0, 0, 0, 0.4));
    const QImage first = Frame({volume}, place, true);
    const uint64_t firstContext = volume->Renderer()->ContextSerial();
    const int sets = VolumeContextResources::LiveSets();
    {
        QOffscreenSurface surface;
        surface.setFormat(platform::SceneSurfaceFormat());
        surface.create();
        QOpenGLContext context;
        context.setFormat(platform::SceneSurfaceFormat());
        ASSERT_TRUE(context.create());
        ASSERT_TRUE(context.makeCurrent(&surface));
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        QOpenGLFramebufferObject target(kSize, kSize, format);
        target.bind();
        m_target = &target;
        EXPECT_EQ(Differing(Frame({volume}, place, true), first), 0);
        EXPECT_NE(volume->Renderer()->ContextSerial(), firstContext);
        EXPECT_EQ(VolumeContextResources::LiveSets(), sets)
            << "the first context's set went with its only volume";
        CGLObjectVOLR* second = Make(Cloud(0, 0, 0, 0.4));
        EXPECT_EQ(second->Renderer()->Shared(), volume->Renderer()->Shared());
        EXPECT_EQ(Differing(Frame({second}, place, true), first), 0);
        m_target = nullptr;
    }
    ASSERT_TRUE(m_context->makeCurrent(m_surface.get()));
    m_fbo->bind();
    EXPECT_EQ(Differing(Frame({volume}, place, true), first), 0);
    EXPECT_EQ(volume->Renderer()->ContextSerial(), CurrentContextSerial());
}
