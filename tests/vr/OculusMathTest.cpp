#include <gtest/gtest.h>

#include <cmath>

#include "GLFunctionContext.h"
#include "OculusMath.h"

namespace {

using oculus::Matrix4f;

// m * (x, y, z, 1), divided by w: normalised device coordinates.
void Project(const Matrix4f& m, const float p[3], float ndc[3]) {
    float c[4];
    for (int r = 0; r < 4; ++r) {
        c[r] = m.m[4 * r] * p[0] + m.m[4 * r + 1] * p[1] + m.m[4 * r + 2] * p[2] + m.m[4 * r + 3];
    }
    for (int i = 0; i < 3; ++i) ndc[i] = c[i] / c[3];
}

TEST(OculusMathTest, ProjectionIsTheFrustumOfTheTangents) {
    // Left eye of an asymmetric headset: the frustum's sides at -1.2 n, 0.8 n, -0.5 n, 1.5 n.
    const ovrFovPort fov{1.5f, 0.5f, 1.2f, 0.8f};
    const Matrix4f p = oculus::ovrMatrix4f_Projection(fov, 0.01f, 10000.0f);
    const float corners[][3] = {{-1.2f, -0.5f, -1.0f}, {0.8f, 1.5f, -1.0f}, {0.0f, 0.0f, -3.0f}};
    float ndc[3];
    Project(p, corners[0], ndc);
    EXPECT_NEAR(ndc[0], -1.0f, 1e-5);
    EXPECT_NEAR(ndc[1], -1.0f, 1e-5);
    Project(p, corners[1], ndc);
    EXPECT_NEAR(ndc[0], 1.0f, 1e-5);
    EXPECT_NEAR(ndc[1], 1.0f, 1e-5);
    // The eye's axis lands off centre by the asymmetry.
    Project(p, corners[2], ndc);
    EXPECT_NEAR(ndc[0], (1.2f - 0.8f) / 2.0f, 1e-5);
    EXPECT_NEAR(ndc[1], (0.5f - 1.5f) / 2.0f, 1e-5);
    // Near and far planes at depth -1 and +1.
    const float nearPoint[3] = {0, 0, -0.01f}, farPoint[3] = {0, 0, -10000.0f};
    Project(p, nearPoint, ndc);
    EXPECT_NEAR(ndc[2], -1.0f, 1e-4);
    Project(p, farPoint, ndc);
    EXPECT_NEAR(ndc[2], 1.0f, 1e-4);
    // No field of view (no runtime answer): no projection built from zero tangents.
    const Matrix4f none = oculus::ovrMatrix4f_Projection(ovrFovPort{0, 0, 0, 0}, 0.01f, 10000.0f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(none.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
}

TEST(OculusMathTest, InverseByAdjugate) {
    Matrix4f t{};
    t.m[0] = t.m[5] = t.m[10] = t.m[15] = 1;
    t.m[3] = 0.5f;
    t.m[7] = -2.0f;
    t.m[11] = 3.0f;
    const Matrix4f inv = oculus::Inverse4(t);
    EXPECT_FLOAT_EQ(inv.m[3], -0.5f);
    EXPECT_FLOAT_EQ(inv.m[7], 2.0f);
    EXPECT_FLOAT_EQ(inv.m[11], -3.0f);
    const Matrix4f product = oculus::Multiply(t, inv);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-6);
    // A general matrix and its inverse.
    const Matrix4f a{{2, 1, 0, 1, 0, 3, 1, 0, 1, 0, 4, 2, 0, 1, 0, 1}};
    const Matrix4f check = oculus::Multiply(a, oculus::Inverse4(a));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(check.m[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5);
    // A singular matrix gives the identity, never infinities.
    const Matrix4f singular{};
    const Matrix4f id = oculus::Inverse4(singular);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(id.m[i], (i % 5 == 0) ? 1.0f : 0.0f);
}

TEST(OculusMathTest, EyeViewProjectionUndoesTheEyePoseAndShiftsTheSceneHalfAUnit) {
    const ovrFovPort fov{1, 1, 1, 1};
    // The eye turned 90 degrees left (about +y), standing at (1, 2, 3).
    const float s = std::sqrt(0.5f);
    const ovrPosef pose{{0, s, 0, s}, {1, 2, 3}};
    const Matrix4f m = oculus::EyeViewProjection(fov, pose, 0.01f, 100.0f);
    // Straight ahead of the eye is -x in tracking space; the scene point p appears at
    // tracking p + (0, 0, -0.5), so p = eye - x * d - (0, 0, -0.5).
    const float p[3] = {1 - 2.0f, 2, 3 + 0.5f};
    float ndc[3];
    Project(m, p, ndc);
    EXPECT_NEAR(ndc[0], 0.0f, 1e-5);
    EXPECT_NEAR(ndc[1], 0.0f, 1e-5);
    // The untransformed scene origin with an eye at the origin looking down -z: straight
    // ahead, half a unit away.
    const ovrPosef home{{0, 0, 0, 1}, {0, 0, 0}};
    const Matrix4f h = oculus::EyeViewProjection(fov, home, 0.25f, 100.0f);
    const float origin[3] = {0, 0, 0};
    Project(h, origin, ndc);
    EXPECT_NEAR(ndc[0], 0.0f, 1e-6);
    EXPECT_NEAR(ndc[1], 0.0f, 1e-6);
    EXPECT_NEAR(h.m[15], 0.5f, 1e-6);  // the origin's clip w: half a unit away
}

TEST(GLFunctionContextTest, VersionStrings) {
    const struct {
        const char* text;
        bool found;
        int major, minor;
        bool gles;
    } rows[] = {
        {"4.6.0 NVIDIA 537.13", true, 4, 6, false},
        {"OpenGL ES 3.2 Mesa 22.3.6", true, 3, 2, true},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", true, 4, 5, false},
        {"no numbers here", false, 0, 0, false},
        {"", false, 0, 0, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        int major = 0, minor = 0;
        bool gles = true;
        EXPECT_EQ(GLFunctionContext::ParseVersionString(row.text, &major, &minor, &gles), row.found);
        EXPECT_EQ(gles, row.gles);
        if (row.found) {
            EXPECT_EQ(major, row.major);
            EXPECT_EQ(minor, row.minor);
        }
    }
}

TEST(GLFunctionContextTest, ExtensionListMatchesWholeTokensUpTo63Characters) {
    const std::string long63 = "GL_" + std::string(60, 'a');
    const std::string long64 = "GL_" + std::string(61, 'b');
    const char* names[] = {"GL_ARB_framebuffer_object", "GL_EXT_framebuffer_object", "GL_ARB_timer_query",
                           long63.c_str(), long64.c_str()};
    const int flagOf[] = {0, 0, 1, 2, 3};
    bool flags[4] = {};
    const std::string text = "  GL_EXT_framebuffer_object   GL_ARB_timer_query_x GL_ARB_TIMER_QUERY " +
                             long63 + " " + long64 + "  ";
    GLFunctionContext::ParseExtensionList(names, flagOf, 5, flags, text.c_str());
    EXPECT_TRUE(flags[0]);   // the EXT name shares the framebuffer-object flag
    EXPECT_FALSE(flags[1]);  // neither a longer token nor another case
    EXPECT_TRUE(flags[2]);
    EXPECT_FALSE(flags[3]);  // 64 characters: skipped
    // Flags are only ever set.
    GLFunctionContext::ParseExtensionList(names, flagOf, 5, flags, "");
    EXPECT_TRUE(flags[0]);
}

TEST(GLFunctionContextTest, TableHoldsEveryGroupOnce) {
    const auto& names = GLFunctionContext::GLNames();
    // 215 of OpenGL 1.2 to 2.1, 58 of 3.0, 13 of 3.1 to 4.0, 34 of the extensions, 38 after them.
    EXPECT_EQ(names.size(), 215u + 58u + 13u + 34u + 38u);
    EXPECT_EQ(GLFunctionContext::WGLNames().size(), 57u);
    for (const char* name : {"glBindFramebuffer", "glBlitFramebuffer", "glGenerateMipmap", "glGetStringi",
                             "glFramebufferRenderbuffer", "glBindVertexArray", "glBlendColor"}) {
        EXPECT_GE(GLFunctionContext::GLSlot(name), 0) << name;
    }
    EXPECT_EQ(GLFunctionContext::GLSlot("glMapBufferRange"), -1);
}

}  // namespace
