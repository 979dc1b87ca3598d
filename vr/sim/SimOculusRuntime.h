// Test hooks of the simulated Oculus runtime, besides the runtime entry points of OculusApi.h.
// A test that loads the library (dlopen of the same path the program uses gives the same
// instance) looks these up by name. The simulation never blocks.
//
// Its headset: eyes with asymmetric fields of view (left eye: tangents up 1, down 1, left
// 1.2, right 0.8; the right eye mirrored), eye buffers of 100 pixels per unit tangent
// (200 x 200), eye offsets of +-0.032 along x, a head turned 10 degrees about y and standing
// at (0, 1.6, 0) until a test sets another pose. Swap chains hold three textures in the
// caller's context. The mirror texture starts pure green with its lowest eighth of rows (the
// first rows in OpenGL's order) pure blue; each submitted frame copies the two eye images
// side by side above that band, top row first, as the real runtime's mirror holds them.
#pragma once

extern "C" {

// Back to the start: no session, no failure, the default head, an empty call log.
void simovr_Reset();
// The named runtime entry point fails from now on ("ovr_Create", "ovr_CreateTextureSwapChainGL").
void simovr_FailCall(const char* function);
void simovr_SetHeadPose(float qx, float qy, float qz, float qw, float px, float py, float pz);
void simovr_SetEyeOffset(float halfDistance);
// The next session status asks for a recentre.
void simovr_RequestRecenter();
// One line per runtime call with the values that matter ("ovr_SubmitFrame 3"), in order.
const char* simovr_CallLog();
// The texture of the eye's swap chain that was committed last (0 before any).
unsigned simovr_LastCommittedTexture(int eye);
// Size of the mirror texture asked for.
void simovr_MirrorSize(int* width, int* height);
}
