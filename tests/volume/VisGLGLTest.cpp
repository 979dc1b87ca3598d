// The OpenGL wrappers and the capability query on the test context (llvmpipe, OpenGL 4.5
// compatibility profile).
#include <gtest/gtest.h>

#include "GLEntryPoints.h"
#include "GLFixture.h"
#include "VisGL.h"

namespace {

// Each test gets the context from GLFixture::SetUp before InitGLOnce runs, so the entry points
// load against a current context; the call's result is ignored because only the first test in the
// process loads anything.
class VisGL : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        InitGLOnce();
    }
};

// A query that writes nothing leaves the 0 set here.
GLint Bound(GLenum query) {
    GLint value = 0;
    glGetIntegerv(query, &value);
    return value;
}

}  // namespace

// The second argument of IsGLVersionAtLeast accepts 0 and 1 on this context, while 2 and -1 give
// false even for version "1.0", so any other value fails whatever the version.
TEST_F(VisGL, CapabilityQueryReadsTheContext) {
    const GLInfo& info = GetGLInfo();
    EXPECT_TRUE(info.queried);
    EXPECT_EQ(info.glVersion, reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    EXPECT_GT(info.max3DTextureSize, 0);
    EXPECT_TRUE(IsGLVersionAtLeast("4.0", 0));
    EXPECT_TRUE(IsGLVersionAtLeast("4.0", 1));
    EXPECT_FALSE(IsGLVersionAtLeast("99.0", 0));
    EXPECT_FALSE(IsGLVersionAtLeast("1.0", 2));
    EXPECT_FALSE(IsGLVersionAtLeast("1.0", -1));
    EXPECT_FALSE(InitGLOnce()) << "a second initialisation loads nothing";
    EXPECT_NE(GL().CreateProgram, nullptr);
    EXPECT_NE(GL().TexImage3D, nullptr);
}

// Allocate refuses a texture that already has a name and keeps that name; only after Release sets
// the id back to 0 does a new allocation succeed.
TEST_F(VisGL, TexturesAreCheckedBeforeTheyAreMade) {
    vis_gl::Texture2D empty;
    empty.SetFormat(GL_RGBA32F, GL_RGBA, GL_FLOAT);
    EXPECT_TRUE(empty.Allocate(0, 0)) << "storage of size 0 is accepted";
    const GLuint first = empty.id;
    EXPECT_NE(first, 0u);
    EXPECT_FALSE(empty.Allocate(4, 4)) << "a texture that has a name is released first";
    EXPECT_EQ(empty.id, first);
    empty.Release();
    EXPECT_EQ(empty.id, 0u);
    EXPECT_TRUE(empty.Allocate(4, 4));

    vis_gl::Texture2D tooWide;
    tooWide.SetFormat(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    // Sizes past the context's limit, or negative ones, are refused before any name is made, so
    // the id stays 0.
    EXPECT_FALSE(tooWide.Allocate(GetGLInfo().maxTextureSize + 1, 1));
    EXPECT_FALSE(tooWide.Allocate(-1, 1));
    EXPECT_EQ(tooWide.id, 0u);

    vis_gl::Texture3D grid;
    grid.SetFormat(GL_R32F, GL_RED, GL_FLOAT);
    // Null data is refused even for a size within the limit.
    EXPECT_FALSE(grid.Upload(2, 2, 2, nullptr));
    const float values[8] = {};
    EXPECT_FALSE(grid.Upload(2, 2, GetGLInfo().max3DTextureSize + 1, values));
    EXPECT_TRUE(grid.Upload(2, 2, 2, values));

    vis_gl::Texture1D ramp;
    ramp.SetFormat(GL_RGBA32F, GL_RGBA, GL_FLOAT);
    const float texels[8] = {};
    EXPECT_FALSE(ramp.Upload(-1, texels));
    EXPECT_TRUE(ramp.Upload(2, texels));
    // The upload leaves the binding it found.
    EXPECT_EQ(Bound(GL_TEXTURE_BINDING_1D), 0);
}

// A guard binds and restores only when another texture is bound; around its own texture it
// changes nothing.
TEST_F(VisGL, BindingGuardsRestoreWhatWasBound) {
    vis_gl::Texture2D a;
    vis_gl::Texture2D b;
    a.SetFormat(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    b.SetFormat(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    ASSERT_TRUE(a.Allocate(1, 1));
    ASSERT_TRUE(b.Allocate(1, 1));
    // With a bound first, each guard's exit shows whether it put a back.
    a.Bind();
    {
        vis_gl::TextureBindingGuard guard(b);
        EXPECT_TRUE(b.IsBound());
    }
    EXPECT_TRUE(a.IsBound());
    {
        vis_gl::TextureBindingGuard guard(a);
        EXPECT_TRUE(a.IsBound());
    }
    EXPECT_TRUE(a.IsBound());
    {
        // The unit guard makes unit 3 active and binds b there.
        vis_gl::TextureUnitGuard unit(b, 3);
        EXPECT_EQ(Bound(GL_ACTIVE_TEXTURE), GL_TEXTURE3);
        EXPECT_TRUE(b.IsBound());
    }
    EXPECT_EQ(Bound(GL_TEXTURE_BINDING_2D), 0) << "unit 3 is left empty";
    // The guard leaves unit 3 active, which is why the 2-D binding read above is 0 rather than a's
    // name; switching back returns to unit 0.
    GL().ActiveTexture(GL_TEXTURE0);
}

TEST_F(VisGL, FramebuffersAndAttachments) {
    // The fixture's own framebuffer: every step below is checked against it, and it is bound again
    // at the end.
    const GLint fixture = Bound(GL_FRAMEBUFFER_BINDING);
    EXPECT_FALSE(vis_gl::BindFramebuffer(0));
    EXPECT_EQ(Bound(GL_FRAMEBUFFER_BINDING), fixture) << "nothing bound";
    GLuint fbo = 0;
    ASSERT_TRUE(vis_gl::CreateFramebuffer(fbo));
    EXPECT_FALSE(vis_gl::UnbindFramebuffer(fbo)) << "not bound yet";
    vis_gl::Texture2D target;
    target.SetFormat(GL_RGBA32F, GL_RGBA, GL_FLOAT);
    ASSERT_TRUE(target.Allocate(4, 4));
    // Valid colour attachments run from 0 to limit - 1, so limit and -1 are refused and the last
    // valid index succeeds.
    const int limit = Bound(GL_MAX_COLOR_ATTACHMENTS);
    EXPECT_FALSE(vis_gl::AttachTexture2D(fbo, target, limit));
    EXPECT_FALSE(vis_gl::AttachTexture2D(fbo, target, -1));
    EXPECT_TRUE(vis_gl::AttachTexture2D(fbo, target, limit - 1));
    EXPECT_EQ(Bound(GL_FRAMEBUFFER_BINDING), fixture) << "the attachment restores the binding";
    {
        // The guard binds fbo and, on leaving, puts the fixture's framebuffer back.
        vis_gl::FramebufferBindingGuard guard(fbo);
        EXPECT_TRUE(vis_gl::IsFramebufferBound(fbo));
    }
    EXPECT_EQ(Bound(GL_FRAMEBUFFER_BINDING), fixture);
    EXPECT_TRUE(vis_gl::BindFramebuffer(fbo));
    // CreateFramebuffer refuses an id that is not 0, so an existing name is not overwritten.
    EXPECT_FALSE(vis_gl::CreateFramebuffer(fbo)) << "the id already names one";
    EXPECT_TRUE(vis_gl::UnbindFramebuffer(fbo));
    // Deleting clears the caller's id to 0.
    vis_gl::DeleteFramebuffer(fbo);
    EXPECT_EQ(fbo, 0u);
    // Binds the fixture's framebuffer again after the unbind, so drawing that follows in the
    // fixture lands where it expects.
    GL().BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(fixture));
}

TEST_F(VisGL, ProgramsReportCompileAndLinkFailures) {
    const char* vertex =
        "#version 400\nin vec3 VertexPosition;\nvoid main() { gl_Position = vec4(VertexPosition, 1.0); }\n";
    const char* fragment = "#version 400\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
    const char* broken = "#version 400\nvoid main() { this is not glsl }\n";
    GLuint program = 0;
    // A shader that fails to compile leaves program at 0, whichever of the two stages it is.
    EXPECT_FALSE(vis_gl::BuildProgram(program, broken, fragment));
    EXPECT_EQ(program, 0u) << "no program without two compiled shaders";
    EXPECT_FALSE(vis_gl::BuildProgram(program, vertex, broken));
    EXPECT_EQ(program, 0u);
    ASSERT_TRUE(vis_gl::BuildProgram(program, vertex, fragment));
    EXPECT_NE(program, 0u);
    // An unknown uniform name gives -1, and the setter below skips that location without raising a
    // GL error.
    EXPECT_EQ(vis_gl::GetUniformLocation(program, "absent"), -1);
    vis_gl::UseProgram(program);
    vis_gl::SetUniformFloat(program, "absent", 1.0f);  // skipped, no error
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    vis_gl::UnuseProgram();
    vis_gl::DeleteProgram(program);
    EXPECT_EQ(program, 0u);

    // A shader compiled on its own keeps its info log, which is readable after a failure.
    vis_gl::FragmentShader shader;
    EXPECT_FALSE(shader.Compile(broken));
    const std::string log = shader.GetInfoLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), '\0') << "the log is returned with its terminating zero";
}
