// The Oculus output against the simulated runtime: frames reach the eye buffers with each
// eye's projection, the frame index runs through poses and submission, the mirror is flipped
// into the window, and every failure leaves a working desktop view.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <memory>

#include "AppState.h"
#include "GLFunctionContext.h"
#include "MessageBox.h"
#include "OculusHooks.h"
#include "OculusOutput.h"
#include "SimOculusHooks.h"
#include "VrTestSupport.h"

namespace {

// An unlit red square of half size 0.5 straight ahead, 5 units down the view's axis.
void DrawMarker(int transparentPass) {
    if (transparentPass != 0)
        return;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColor3ub(255, 0, 0);
    glBegin(GL_QUADS);
    glVertex3f(-0.5f, -0.5f, -5);
    glVertex3f(0.5f, -0.5f, -5);
    glVertex3f(0.5f, 0.5f, -5);
    glVertex3f(-0.5f, 0.5f, -5);
    glEnd();
}

class OculusGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_sim.Load(SIM_OCULUS_DIR));
        GetAppState() = AppState();
        GetAppState().oculus = true;
        GetAppState().mirrorWidth = 64;
        GetAppState().mirrorHeight = 64;
        m_boxes = std::make_unique<platform::ScopedMessageBoxRecorder>();
        CChildView::SetSampleTried(true);
        oculus::SetProcGetter(nullptr);
    }
    void TearDown() override {
        m_boxes.reset();
        oculus::SetProcGetter(nullptr);
        GetAppState() = AppState();
    }
    SimOculusHooks m_sim;
    std::unique_ptr<platform::ScopedMessageBoxRecorder> m_boxes;
};

TEST_F(OculusGLTest, EachEyeSeesTheSceneThroughItsOwnProjectionAndTheFrameIndexRuns) {
    m_sim.SetHeadPose(0, 0, 0, 1, 0, 0, 0);
    m_sim.SetEyeOffset(0);
    ASSERT_TRUE(oculus::InitOculusSession());
    ProbeView view;
    view.Add<RecordingProbe>("marker", nullptr)->onDraw = DrawMarker;
    oculus::AttachToView(&view);
    for (int frame = 0; frame < 3; ++frame) {
        view.Frame();
    }
    EXPECT_TRUE(m_boxes->shown.empty());
    ASSERT_TRUE(oculus::Ready());

    // Poses and submission carry the same index, one more each frame.
    const auto poses = m_sim.Lines("ovr_GetEyePoses");
    const auto submits = m_sim.Lines("ovr_SubmitFrame");
    ASSERT_EQ(poses.size(), 3u);
    ASSERT_EQ(submits.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(poses[i], "ovr_GetEyePoses " + std::to_string(i));
        // One eye-field-of-view layer whose textures start at the bottom left.
        EXPECT_EQ(submits[i], "ovr_SubmitFrame " + std::to_string(i) + " layers 1 flags 2");
    }

    // The eye buffers are 200 x 200 (100 pixels per unit tangent). The left eye sees 1.2 to
    // the left and 0.8 to the right, so the point straight ahead lies at x = 1.2 / 2 of the
    // width; the right eye's field is mirrored.
    const int expectedX[2] = {120, 80};
    for (int eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye);
        const unsigned texture = m_sim.LastCommittedTexture(eye);
        ASSERT_NE(texture, 0u);
        const auto pixels = ReadTexture(view, texture, 200, 200);
        auto red = [&](int x, int y) { return pixels[(static_cast<size_t>(y) * 200 + x) * 4]; };
        EXPECT_EQ(red(expectedX[eye], 100), 255);
        EXPECT_EQ(red(expectedX[1 - eye], 100), 0);
        EXPECT_EQ(red(100, 100), 0);
    }
}

TEST_F(OculusGLTest, TheWindowShowsTheMirrorUpsideDown) {
    ASSERT_TRUE(oculus::InitOculusSession());
    ProbeView view;
    view.Add<RecordingProbe>("marker", nullptr)->onDraw = DrawMarker;
    oculus::AttachToView(&view);
    view.Frame();
    const QImage image = view.LastFrame();  // top row first
    ASSERT_EQ(image.height(), 64);
    // The mirror's lowest rows are a blue band: after the flip they are the window's top rows,
    // and the eye images below them stand upright.
    for (int x : {2, 30, 61}) {
        EXPECT_EQ(image.pixel(x, 3), qRgb(0, 0, 255));
    }
    auto redIn = [&](int x0, int x1) {
        for (int y = 8; y < 64; ++y)
            for (int x = x0; x < x1; ++x)
                if (image.pixel(x, y) == qRgb(255, 0, 0))
                    return true;
        return false;
    };
    EXPECT_TRUE(redIn(0, 32)) << "left eye";
    EXPECT_TRUE(redIn(32, 64)) << "right eye";
    int width = 0, height = 0;
    m_sim.MirrorSize(&width, &height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 64);
}

TEST_F(OculusGLTest, ARecentreRequestIsCarriedOut) {
    ASSERT_TRUE(oculus::InitOculusSession());
    ProbeView view;
    view.Add<RecordingProbe>("nothing", nullptr);
    oculus::AttachToView(&view);
    view.Frame();
    EXPECT_TRUE(m_sim.Lines("ovr_RecenterTrackingOrigin").empty());
    m_sim.RequestRecenter();
    view.Frame();
    EXPECT_EQ(m_sim.Lines("ovr_RecenterTrackingOrigin").size(), 1u);
}

TEST_F(OculusGLTest, NoSessionOrNoFramebuffersLeaveTheDesktopView) {
    const struct {
        const char* name;
        bool failSession;
        bool dropFramebuffers;
    } rows[] = {{"session refused", true, false}, {"no framebuffer entry points", false, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_sim.Reset();
        m_boxes->shown.clear();
        GetAppState().oculus = true;
        if (row.failSession) {
            m_sim.FailCall("ovr_Create");
        }
        if (row.dropFramebuffers) {
            oculus::SetProcGetter([](const char* name) -> void* {
                if (std::string(name).find("Framebuffer") != std::string::npos)
                    return nullptr;
                QOpenGLContext* context = QOpenGLContext::currentContext();
                return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
            });
        }
        const bool session = oculus::InitOculusSession();
        EXPECT_EQ(session, !row.failSession);
        ProbeView view;
        view.Add<RecordingProbe>("marker", nullptr)->onDraw = DrawMarker;
        oculus::AttachToView(&view);
        const QImage image = view.Frame();
        ASSERT_EQ(m_boxes->shown.size(), 1u);
        EXPECT_TRUE(m_boxes->shown[0].text == L"session is NULL!");
        EXPECT_FALSE(oculus::Ready());
        if (!row.failSession) {
            EXPECT_FALSE(GetAppState().oculus);
        }
        // Drawn as on the desktop: the marker in the middle of the window, no frame to the runtime.
        EXPECT_EQ(qRed(image.pixel(32, 32)), 255);
        EXPECT_TRUE(m_sim.Lines("ovr_GetEyePoses").empty());
        oculus::SetProcGetter(nullptr);
    }
}

TEST_F(OculusGLTest, FunctionContextReadsTheContextAndFallsBackToTheExtNames) {
    ProbeView view;
    view.Frame();
    view.MakeCurrent();
    // An error left pending by earlier code must not hide the extensions.
    glEnable(0xFFFF);
    GLFunctionContext gl;
    gl.Init();
    EXPECT_EQ(gl.majorVersion * 100 + gl.minorVersion, gl.version);
    EXPECT_GE(gl.version, 300);
    EXPECT_FALSE(gl.isCoreProfile);
    EXPECT_TRUE(gl.glExtensions[GLFunctionContext::ARB_depth_buffer_float]);
    EXPECT_TRUE(gl.glExtensions[GLFunctionContext::ARB_framebuffer_object]);
    EXPECT_NE(gl.glBindFramebuffer, nullptr);
    EXPECT_TRUE(gl.IsPlatformInitialized());
    // This window system has none of the Windows driver's entry points.
    EXPECT_EQ(gl.wglSwapIntervalEXT, nullptr);

    // A driver without the core framebuffer names: the slots take the EXT functions; the
    // blit keeps its core value.
    auto real = [](const char* name) {
        return reinterpret_cast<void*>(QOpenGLContext::currentContext()->getProcAddress(name));
    };
    GLFunctionContext ext([&](const char* name) -> void* {
        if (std::string(name) == "glBindFramebuffer" || std::string(name) == "glGenFramebuffers")
            return nullptr;
        return real(name);
    });
    ext.Init();
    EXPECT_EQ(reinterpret_cast<void*>(ext.glBindFramebuffer), real("glBindFramebufferEXT"));
    EXPECT_EQ(reinterpret_cast<void*>(ext.glGenFramebuffers), real("glGenFramebuffersEXT"));
    EXPECT_EQ(reinterpret_cast<void*>(ext.glBlitFramebuffer), real("glBlitFramebuffer"));
    GLFunctionContext::SetCurrent(nullptr);
}

}  // namespace
