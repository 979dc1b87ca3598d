// What every volume drawn in one OpenGL context shares: the two programs, the framebuffer of
// the entry and exit passes, the four scratch textures the size of the drawn window region
// (the copies of the scene's colour and depth, the entry and exit positions) and the screen
// quad. The scratch textures hold nothing from one Render call to the next, so one set serves
// all the volumes of a context; each volume keeps only its own 3-D textures and transfer
// table. The set lives as long as a volume renderer of its context holds it: the last one to
// go (deleted, or released because the context is going away) frees it, with the context
// current, and the next renderer made in a context makes a new set there.
#pragma once

#include <GL/gl.h>

#include <cstdint>
#include <memory>

#include "VisGL.h"

class VolumeContextResources {
public:
    // The set of the current context, made on the first call there: both programs built once
    // (a failure is kept, not retried per volume) and the targets allocated at width x height.
    // Null without a current context or without the OpenGL entry points.
    static std::shared_ptr<VolumeContextResources> ForCurrentContext(int width, int height);
    // Sets alive in the process (for tests).
    static int LiveSets();

    // Frees the OpenGL objects when the set's context is current; when it is not (or is
    // gone, taking its objects with it) the names are only given up.
    ~VolumeContextResources();
    VolumeContextResources(const VolumeContextResources&) = delete;
    VolumeContextResources& operator=(const VolumeContextResources&) = delete;

    // Both programs linked, the framebuffer and the quad made.
    bool IsReady() const { return m_ready; }
    // The context the set was made in (CurrentContextSerial).
    uint64_t ContextSerial() const { return m_contextSerial; }
    // Targets that hold at least width x height (the window from its origin to the viewport's
    // far corner, so that window coordinates address their texels). They only grow: a smaller
    // request uses the corner of the ones there, and a larger one makes them the larger of the
    // two sizes in each direction.
    void ResizeTargets(int width, int height);
    // The size the targets have (0 x 0 until the first frame sizes them).
    int TargetWidth() const { return targetWidth; }
    int TargetHeight() const { return targetHeight; }
    // Allocations of the four targets so far (the first one at set-up included).
    int TargetAllocations() const { return m_targetAllocations; }

    GLuint entryExitProgram = 0;
    GLuint rayCastProgram = 0;
    vis_gl::Texture2D sceneColorTexture;
    vis_gl::Texture2D sceneDepthTexture;
    GLuint framebuffer = 0;
    vis_gl::Texture2D entryTexture;
    vis_gl::Texture2D exitTexture;
    GLuint quadVertexArray = 0;

private:
    explicit VolumeContextResources(uint64_t contextSerial);
    bool Build(int width, int height);
    bool CreateRenderTargets(int width, int height);
    bool AllocateTargets(int width, int height);
    bool BuildQuadVertexArray();

    uint64_t m_contextSerial;
    GLuint quadVertexBuffer = 0;
    int targetWidth = 0;  // 0 x 0 until the first frame sizes them
    int targetHeight = 0;
    bool m_ready = false;
    int m_targetAllocations = 0;
};

// A number naming the current OpenGL context for the whole run: a context made later at the
// same address gets another one. 0 without a current context.
uint64_t CurrentContextSerial();
