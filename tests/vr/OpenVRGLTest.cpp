// The OpenVR output against the simulated runtime: eye pictures to the compositor and the
// window, the exported matrices, the controller report, the controller navigation and the
// start-up failures that leave the desktop view.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <cmath>
#include <memory>

#include "AppState.h"
#include "GLObjectFLD.h"
#include "Matrix4.h"
#include "MessageBox.h"
#include "OpenVRHooks.h"
#include "OpenVROutput.h"
#include "SimOpenVRHooks.h"
#include "VrTestSupport.h"

namespace {

// Five axis values per device, all at rest; the controller report's axis arrays use the same
// stride of five per device, as the ax[5 + 1] check further down relies on.
const float kStill[5] = {0, 0, 0, 0, 0};

// Fills whatever viewport it is drawn in with one colour.
void FillViewport(int transparentPass) {
    // Only the opaque pass draws, so the quad is filled once per view.
    if (transparentPass != 0)
        return;
    // Both matrices go back to the identity so the quad's corners at -1 and 1 sit on the
    // viewport's edges, whatever projection the output set up for an eye or the window.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // With lighting, depth and texturing off, the vertex colour reaches each covered pixel
    // unchanged, and (255, 128, 0) is what every check below compares.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glColor3ub(255, 128, 0);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
}

// A pose at (x, y, z) without rotation, row-major 3 x 4.
std::vector<float> At(float x, float y, float z) {
    // Row-major 3 x 4 puts the translation at indices 3, 7 and 11: At(1, 2, 3) holds 1 at index 3,
    // 2 at 7 and 3 at 11.
    return {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z};
}

class OpenVRGLTest : public ::testing::Test {
protected:
    // Each test starts from a fresh AppState that asks for OpenVR, with message boxes caught by
    // the recorder so the tests can count and read them.
    void SetUp() override {
        ASSERT_TRUE(m_sim.Load(SIM_OPENVR_DIR));
        GetAppState() = AppState();
        GetAppState().openVR = true;
        m_boxes = std::make_unique<platform::ScopedMessageBoxRecorder>();
        CChildView::SetSampleTried(true);
        openvr::SetProcGetter(nullptr);
    }
    // The recorder goes first, then the output and the app state are reset, so no test sees
    // another's session or boxes.
    void TearDown() override {
        m_boxes.reset();
        openvr::SetProcGetter(nullptr);
        openvr::Reset();
        GetAppState() = AppState();
    }
    SimOpenVRHooks m_sim;
    std::unique_ptr<platform::ScopedMessageBoxRecorder> m_boxes;
};

TEST_F(OpenVRGLTest, OneColourSceneReachesBothEyesAndTheWindow) {
    ProbeView view;
    view.Add<RecordingProbe>("fill", nullptr)->onDraw = FillViewport;
    openvr::AttachToView(&view);
    view.Frame();
    const QImage window = view.LastFrame();
    EXPECT_TRUE(m_boxes->shown.empty());
    ASSERT_TRUE(GetAppState().openVR);
    for (int eye = 0; eye < 2; ++eye) {
        SCOPED_TRACE(eye);
        const unsigned texture = m_sim.LastSubmittedTexture(eye);
        ASSERT_NE(texture, 0u);
        // 120 x 100 is the eye buffer size the simulated runtime reports; OpenVR_Init returns the
        // same numbers in the next test.
        const auto pixels = ReadTexture(view, texture, 120, 100);
        // The first pixel, one in the middle and the last one; size() - 4 is where the last RGBA
        // quadruple starts.
        for (size_t i : {size_t{0}, pixels.size() / 2, pixels.size() - 4}) {
            EXPECT_EQ(pixels[i], 255);
            EXPECT_EQ(pixels[i + 1], 128);
            EXPECT_EQ(pixels[i + 2], 0);
        }
    }
    // Each eye's picture fills its half of the window.
    for (int x : {2, 30, 34, 61}) {
        EXPECT_EQ(window.pixel(x, 32), qRgb(255, 128, 0)) << x;
    }
    // Submitted as OpenGL textures in the gamma colour space, left eye first.
    const auto submits = m_sim.Lines("Submit");
    ASSERT_EQ(submits.size(), 2u);
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(submits[0].rfind("Submit 0 ", 0), 0u);
    EXPECT_NE(submits[0].find("type 1 colour 1"), std::string::npos);
    EXPECT_EQ(submits[1].rfind("Submit 1 ", 0), 0u);
}

TEST_F(OpenVRGLTest, ExportedMatricesHoldTheRuntimesNumbers) {
    ProbeView view;
    view.Frame();
    view.MakeCurrent();
    // Before the first valid head pose an eye's view matrix is its inverse eye-to-head alone.
    float head[12];
    m_sim.DefaultHeadPose(head);
    m_sim.SetHeadPose(head, false);
    // A non-zero result means the runtime started; the low 32 bits carry the eye buffer width and
    // the high 32 bits its height, 120 x 100 here.
    ASSERT_NE(OpenVR_Init(), 0u);
    EXPECT_EQ(OpenVR_Init() & 0xFFFFFFFFu, 120u);
    EXPECT_EQ(OpenVR_Init() >> 32, 100u);
    OpenVR_UpdateHMDMatrixPose();
    for (int eye = 0; eye < 2; ++eye) {
        float projection[16], eyeToHead[12];
        m_sim.EyeMatrices(eye, 0.01f, 10000.0f, projection, eyeToHead);
        const double* p = OpenVR_GetEyeProjectionMatrix(eye);
        // The simulated runtime gives row-major matrices and the export is column-major, hence
        // p[4c + r] against projection[4r + c].
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(p[4 * c + r], projection[4 * r + c], 1e-5) << eye;
        const double* v = OpenVR_GetHmdInverseMatrix(eye);
        // The eye-to-head transform is a translation: its inverse moves by the negated offset.
        EXPECT_NEAR(v[12], -eyeToHead[3], 1e-6) << eye;
        EXPECT_NEAR(v[14], -eyeToHead[11], 1e-6) << eye;
    }
    // Out-of-range eyes: the identity.
    for (const double* m : {OpenVR_GetEyeProjectionMatrix(2), OpenVR_GetHmdInverseMatrix(-1)}) {
        for (int i = 0; i < 16; ++i) EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0 : 0.0);
    }

    // With the head pose: view = inverse(eye-to-head) x inverse(head).
    m_sim.SetHeadPose(head, true);
    OpenVR_UpdateHMDMatrixPose();
    for (int eye = 0; eye < 2; ++eye) {
        float projection[16], eyeToHead[12];
        m_sim.EyeMatrices(eye, 0.01f, 10000.0f, projection, eyeToHead);
        double headMatrix[16], eyeMatrix[16], expected[16];
        IdentityMatrix4(headMatrix);
        IdentityMatrix4(eyeMatrix);
        // Both runtime transforms are row-major 3 x 4; they are written transposed into
        // column-major 4 x 4 matrices whose bottom row stays that of the identity.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                headMatrix[4 * c + r] = head[4 * r + c];
                eyeMatrix[4 * c + r] = eyeToHead[4 * r + c];
            }
        MultiplyMatrix4(expected, headMatrix, eyeMatrix);  // eye to tracking space
        // The inverse is written over the product it came from.
        ASSERT_TRUE(InvertMatrix4(expected, expected));
        const double* v = OpenVR_GetHmdInverseMatrix(eye);
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(v[i], expected[i], 1e-5) << "eye " << eye << " element " << i;
    }
}

TEST_F(OpenVRGLTest, ControllersAreReportedInDeviceOrderUnlessTheFocusIsElsewhere) {
    ProbeView view;
    view.Frame();
    view.MakeCurrent();
    const float axisX[5] = {0.1f, 0.9f, 0, 0, 0}, axisY[5] = {-0.5f, 0, 0, 0, 0};
    // Devices 7 and 3 share a device class; 5 has another and 9 has no valid pose, so only two are
    // reported, and in index order, 3 before 7, though 7 was set first.
    m_sim.SetDevice(7, 2, true, At(1, 2, 3).data(), 1ull << 2, axisX, axisY);
    m_sim.SetDevice(3, 2, true, At(4, 5, 6).data(), 0, kStill, kStill);
    m_sim.SetDevice(5, 4, true, At(0, 0, 0).data(), 0, kStill, kStill);   // a base station
    m_sim.SetDevice(9, 2, false, At(0, 0, 0).data(), 0, kStill, kStill);  // no valid pose
    ASSERT_NE(OpenVR_Init(), 0u);
    OpenVR_UpdateHMDMatrixPose();
    uint32_t indices[15], packets[15];
    double matrices[15 * 16];
    uint64_t pressed[15], touched[15];
    float ax[15 * 5], ay[15 * 5];
    // Room for up to 15 devices: 16 doubles of matrix and 5 floats of each axis per device.
    ASSERT_EQ(OpenVR_GetControlerMatrix(indices, matrices, packets, pressed, touched, ax, ay), 2);
    EXPECT_EQ(indices[0], 3u);
    EXPECT_EQ(indices[1], 7u);
    // matrices[12] is device 3's x (4), matrices[16 + 13] is device 7's y (2); ax[5 + 1] and ay[5
    // + 0] are axes of the second reported device, device 7.
    EXPECT_DOUBLE_EQ(matrices[12], 4.0);
    EXPECT_DOUBLE_EQ(matrices[16 + 13], 2.0);
    EXPECT_EQ(pressed[1], 1ull << 2);
    EXPECT_FLOAT_EQ(ax[5 + 1], 0.9f);
    EXPECT_FLOAT_EQ(ay[5 + 0], -0.5f);

    // With the focus elsewhere the call returns -1 and writes nothing; the 99 placed in indices[0]
    // shows it was left alone.
    m_sim.SetFocusCapturedElsewhere(true);
    indices[0] = 99;
    EXPECT_EQ(OpenVR_GetControlerMatrix(indices, matrices, packets, pressed, touched, ax, ay), -1);
    EXPECT_EQ(indices[0], 99u);
}

TEST_F(OpenVRGLTest, StartFailuresShowTheirMessageOnceAndLeaveTheDesktopView) {
    const struct {
        const char* name;
        int initError;
        bool compositor;
        bool framebuffers;
        const wchar_t* message;
    } rows[] = {
        {"no headset", 108, true, true, L"Unable to init VR runtime: Hmd Not Found (108)"},
        {"no compositor", 0, false, true, L"VRCompositor error"},
        {"no framebuffer objects", 0, true, false,
         L"Unable to init VR runtime: OpenGL framebuffer objects are not available"},
    };
    // Each row resets the runtime, the output and the recorded boxes, and asks for OpenVR again
    // before arranging its one failure.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        m_sim.Reset();
        openvr::Reset();
        m_boxes->shown.clear();
        GetAppState().openVR = true;
        m_sim.SetInitError(row.initError);
        m_sim.SetCompositorAvailable(row.compositor);
        if (!row.framebuffers) {
            // Every lookup fails, so no framebuffer entry point is found.
            openvr::SetProcGetter([](const char*) -> void* { return nullptr; });
        }
        ProbeView view;
        view.Add<RecordingProbe>("fill", nullptr)->onDraw = FillViewport;
        openvr::AttachToView(&view);
        const QImage image = view.Frame();
        ASSERT_EQ(m_boxes->shown.size(), 1u);
        EXPECT_TRUE(m_boxes->shown[0].text == row.message);
        EXPECT_FALSE(GetAppState().openVR);
        // The desktop frame: the whole window drawn, nothing sent to the compositor.
        EXPECT_EQ(image.pixel(32, 32), qRgb(255, 128, 0));
        EXPECT_TRUE(m_sim.Lines("Submit").empty());
        // A second frame after the failure must not show the message again.
        view.Frame();
        EXPECT_EQ(m_boxes->shown.size(), 1u);
        // The default lookup comes back for the next row and for TearDown.
        openvr::SetProcGetter(nullptr);
    }
}

TEST_F(OpenVRGLTest, GripDragAndTouchpadScaleMoveTheFieldCamera) {
    ProbeView view;
    auto* field = view.Add<CGLObjectFLD>();
    field->id = 1;
    field->currentCamera.eye[2] = 2.0;  // centre at the origin, eye 2 units along z
    openvr::AttachToView(&view);
    view.Frame();
    // The drawing scale: 5 at a view size of 0.3, as in the controller-step tests.
    const double g = 5.0 * view.GetViewSize() / 0.3;

    // The controller appears (its pose becomes the slot's previous one), then drags by 0.1 in x.
    m_sim.SetDevice(4, 2, true, At(0.2f, 1.0f, -0.5f).data(), 0, kStill, kStill);
    view.Frame();
    EXPECT_EQ(GetAppState().controllerSlots[0], 4);
    // Grip held while the pose moves 0.1 in x: the camera moves the other way by eye distance 2
    // times 0.1 / g, and the eye distance stays 2.
    m_sim.SetDevice(4, 2, true, At(0.3f, 1.0f, -0.5f).data(), 1ull << 2, kStill, kStill);
    view.Frame();
    EXPECT_NEAR(field->currentCamera.center[0], -2.0 * 0.1 / g, 1e-5);
    EXPECT_NEAR(field->currentCamera.eye[2], 2.0, 1e-6);

    // Touchpad pressed with axis y = 1: the scene 1.1 times bigger, the eye 1.1 times closer.
    const float up[5] = {0, 0, 0, 0, 0}, pad[5] = {1, 0, 0, 0, 0};
    // Bit 32 is the touchpad button; axis 0's y of 1 scales by 1.1.
    m_sim.SetDevice(4, 2, true, At(0.3f, 1.0f, -0.5f).data(), 1ull << 32, up, pad);
    view.Frame();
    const LookAtCamera& c = field->currentCamera;
    // The eye-to-centre distance, 2 before the scaling.
    const double d = std::sqrt(std::pow(c.eye[0] - c.center[0], 2) + std::pow(c.eye[1] - c.center[1], 2) +
                               std::pow(c.eye[2] - c.center[2], 2));
    EXPECT_NEAR(d, 2.0 / 1.1, 1e-5);
}

TEST_F(OpenVRGLTest, TheEightFunctionsAreInTheDynamicSymbolTable) {
    for (const char* name : {"OpenVR_Init", "OpenVR_StartFrame", "OpenVR_EndFrame",
                             "OpenVR_UpdateHMDMatrixPose", "OpenVR_GetEyeProjectionMatrix",
                             "OpenVR_GetHmdInverseMatrix", "OpenVR_GetControlerMatrix", "VRredraw"}) {
        // RTLD_DEFAULT searches the global symbol table, so each name must be exported from the
        // test binary or a library it loaded.
        EXPECT_NE(::dlsym(RTLD_DEFAULT, name), nullptr) << name;
    }
}

}  // namespace
