// An OpenGL compatibility context without a window or a display (EGL on Mesa's surfaceless
// platform), so that the fuzzer can compile display lists and run the objects' drawing code.
// There is no framebuffer: the drawing reaches no pixel, but every vertex, index and texel
// the objects hand to OpenGL is read as in a real frame.
#pragma once

namespace headlessgl {

// Creates the context and makes it current on the calling thread; false (with a note on
// stderr) when the system has none.
bool MakeContextCurrent();

}  // namespace headlessgl
