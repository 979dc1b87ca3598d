// The GLSL sources of the ray caster: the entry/exit pass writes the object-space position of
// the box surface; the ray-casting pass walks 100 samples from entry to exit over a copy of
// the scene.
#pragma once

namespace volume_shaders {

extern const char* const EntryExitVertexShader;
extern const char* const EntryExitFragmentShader;
extern const char* const RayCastVertexShader;
extern const char* const RayCastFragmentShader;

// Pieces of the ray-casting fragment shader for other casters that must sample, map and
// composite exactly as it does: the sampling and transfer helpers (they read the same
// uniforms), and the march from `start` to `end` that ends main (it reads depth0 and color0
// and writes FragColor and gl_FragDepth).
extern const char* const RayCastFunctions;
extern const char* const RayMarch;

}  // namespace volume_shaders
