// The embedded sample scene: what a viewer user sees before dropping a file of their own. It
// is a small CFD result written with the scene writer: potential flow past a sphere, the
// sphere coloured by its pressure coefficient and the wall below it by the flow speed, in
// colour bands as a post-processor exports them, seen through three field cameras
// (perspective, from above, from the side) with two lights over a gradient background and an
// object tree. Each object kind is added by a function of its own, so a new kind adds one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scenewriter {
class SceneWriter;
}

namespace sample {

// Ids of the objects, as the tree's nodes name them. Field f (1, 2, 3) shows the sphere as
// kSphereId + f and the wall as kWallId + f: surface pieces of equal id and colour are merged
// into one surface when the scene is read, so each field needs its own ids.
constexpr int32_t kFieldCount = 3;
constexpr int32_t kSphereId = 10;
constexpr int32_t kWallId = 20;
constexpr int32_t kLightId = 30;
// Colour bands of the two scalar fields.
constexpr int kBands = 10;

// The sample scene file (tagged layout, version 2).
std::vector<uint8_t> BuildSampleScene();

// The viewpoint text written beside the sample in the VR modes: eye, look-at point and up
// vector, one line of three numbers each.
std::string SampleViewpointText();

// Colour of band b of kBands on a blue-cyan-green-yellow-red scale, as a colour word (red
// in the lowest byte).
uint32_t BandColor(int band);

// Pressure coefficient on a sphere in potential flow along +x: 1 at the stagnation points,
// -1.25 at the equator. x is the surface point's coordinate along the flow, radius 1.
double SpherePressureCoefficient(double x);

// The toggle buttons: one per sphere and per wall of every field (SampleSceneButtons.cpp).
void AddButtons(scenewriter::SceneWriter& writer);

}  // namespace sample
