// The GLSL sources of the ray caster: the entry/exit pass writes the object-space position of
// the box surface; the ray-casting pass walks 100 samples from entry to exit over a copy of
// the scene.
#pragma once

namespace volume_shaders {

extern const char* const EntryExitVertexShader;
extern const char* const EntryExitFragmentShader;
extern const char* const RayCastVertexShader;
extern const char* const RayCastFragmentShader;

}  // namespace volume_shaders
