// The offscreen picture in which the view finishes the volumes a frame had no time for: a
// framebuffer the size of the client area with a colour buffer and a depth buffer of the
// frame's own depth format, so that a volume drawn into it sees the scene's depth and colour
// exactly as it would in the frame. Every call needs the view's context current; the GL
// objects are made on the first capture and live until Release.
#pragma once

#include <GL/gl.h>

class VolumeCanvas {
public:
    VolumeCanvas() = default;
    VolumeCanvas(const VolumeCanvas&) = delete;
    VolumeCanvas& operator=(const VolumeCanvas&) = delete;
    // Gives the names up without deleting them: the owner releases with its context current.
    ~VolumeCanvas() = default;

    // Copies the colour and depth of the framebuffer `source` (width x height from the
    // origin) into the canvas, made (or made again at another size) first. False when the
    // canvas cannot be made or the copy fails (then nothing is kept). Leaves the framebuffer
    // bindings and the scissor test as they were.
    bool Capture(GLuint source, int width, int height);
    // Binds the canvas as the draw and the read framebuffer for as long as it lives (nothing
    // when there is no canvas); the bindings before come back at its end.
    class Target {
    public:
        explicit Target(const VolumeCanvas& canvas);
        ~Target();
        Target(const Target&) = delete;
        Target& operator=(const Target&) = delete;

    private:
        bool m_bound = false;
        GLint m_draw = 0;
        GLint m_read = 0;
    };
    // Copies the canvas colour into the framebuffer `target` at the same place; the bindings
    // and the scissor test stay as they were.
    void PaintColourInto(GLuint target) const;
    // Deletes the GL objects.
    void Release();
    // Gives the names up without deleting them (their context is gone or not current).
    void Forget();

    bool Exists() const { return m_framebuffer != 0; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    bool Allocate(GLuint source, int width, int height);

    GLuint m_framebuffer = 0;
    GLuint m_colour = 0;
    GLuint m_depth = 0;
    GLenum m_depthFormat = 0;  // 0: the source had no depth buffer
    int m_width = 0;
    int m_height = 0;
};
