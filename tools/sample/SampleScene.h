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
struct CommonFields;
struct TreeNode;
}  // namespace scenewriter

namespace sample {

// Ids of the objects, as the tree's nodes name them. Field f (1, 2, 3) shows the sphere as
// kSphereId + f and the wall as kWallId + f: surface pieces of equal id and colour are merged
// into one surface when the scene is read, so each field needs its own ids.
constexpr int32_t kFieldCount = 3;
constexpr int32_t kSphereId = 10;
constexpr int32_t kWallId = 20;
constexpr int32_t kLightId = 30;
// The title, and per field f the probe labels (kProbeLabelId + f) and markers (kProbeMarkerId + f).
constexpr int32_t kTitleId = 90;
constexpr int32_t kProbeLabelId = 40;
constexpr int32_t kProbeMarkerId = 50;
// Particles carried past the sphere: one glyph particle record per field, id kParticleId + f.
constexpr int32_t kParticleId = 70;
// The flow-speed volume, shown in field 3 (from the side) only.
constexpr int32_t kVolumeId = 100;
// Colour bands of the two scalar fields.
constexpr int kBands = 10;

// Streamlines of each field: object kStreamlineId + f, tree node kStreamlineNodeId + f.
constexpr int32_t kStreamlineId = 60;
constexpr int32_t kStreamlineNodeId = 600;
// Writes the streamline objects of every field.
void AddStreamlines(scenewriter::SceneWriter& writer);
// Appends field's streamline node under the field's node.
void AddStreamlineTreeNode(std::vector<scenewriter::TreeNode>& nodes, int field, int32_t fieldNode);
// The title, probe labels and probe markers (SampleSceneTexts.cpp), and their tree nodes.
void AddTexts(scenewriter::SceneWriter& writer);
void AppendTextTreeNodes(std::vector<scenewriter::TreeNode>& nodes);
// The particles of every field, and the tree node of field's particles under parentNode.
void AddParticles(scenewriter::SceneWriter& writer);
void AddParticleTreeNode(std::vector<scenewriter::TreeNode>& nodes, int32_t field, int32_t parentNode);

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

// The common fields of object id in field fieldId (-1: in no field).
scenewriter::CommonFields Common(int32_t id, int32_t fieldId);

// Speed of potential flow (unit speed along +x) past the unit sphere at the point (x, y, z),
// which must lie off the sphere's centre.
double FlowSpeed(double x, double y, double z);

// Adds the volume of the flow speed around the sphere (a "VOLR" record).
void AddFlowSpeedVolume(scenewriter::SceneWriter& writer);
// The toggle buttons: one per sphere and per wall of every field (SampleSceneButtons.cpp).
void AddButtons(scenewriter::SceneWriter& writer);

}  // namespace sample
