// The embedded sample scene: what a viewer user sees before dropping a file of their own. It
// is a small CFD result written with the scene writer: potential flow past a sphere, the
// sphere coloured by its pressure coefficient and the wall below it by the flow speed, in
// colour bands as a post-processor exports them, with a colour legend for each quantity,
// seen through three field cameras (perspective, from above, from the side) with two lights
// over a gradient background and an object tree. Each object kind is added by a function of
// its own, so a new kind adds one.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace scenewriter {
class SceneWriter;
struct CommonFields;
struct TreeNode;
}  // namespace scenewriter

namespace sample {

// The environment's half size of the projection window: the view draws a field as seen from
// its look-at point + (eye - look-at point) / (kViewHalfSize / 0.3), so that the scene between
// the two fills the field.
constexpr float kViewHalfSize = 0.68f;
// The view size the environment asks for, in pixels.
constexpr int32_t kWindowWidth = 900;
constexpr int32_t kWindowHeight = 600;

// Ids of the objects, as the tree's nodes name them. Field f (1, 2, 3) shows the sphere as
// kSphereId + f and the wall as kWallId + f: surface pieces of equal id and colour are merged
// into one surface when the scene is read, so each field needs its own ids.
constexpr int32_t kFieldCount = 3;
constexpr int32_t kSphereId = 10;
constexpr int32_t kWallId = 20;
constexpr int32_t kLightId = 30;
// The title, and per field f the probe labels (kProbeLabelId + f) and markers (kProbeMarkerId + f).
constexpr int32_t kTitleId = 90;
// The title's line stands below the row of toggle buttons (when View > Button shows them) in
// every view at least this many pixels high (two thirds of the height the sample asks for).
constexpr int32_t kTitleLeastHeight = 400;
constexpr int32_t kProbeLabelId = 40;
constexpr int32_t kProbeMarkerId = 50;
// Particles carried past the sphere: one glyph particle record per field, id kParticleId + f.
constexpr int32_t kParticleId = 70;
// The flow-speed volume, shown in field 3 (from the side) only.
constexpr int32_t kVolumeId = 100;
// Colour bands of the two scalar fields.
constexpr int kBands = 10;
// Colour of band b of kBands on a blue-cyan-green-yellow-red scale, as a colour word (red
// in the lowest byte).
uint32_t BandColor(int band);
// The colour legends of field f: kPressureLegendId + f for the sphere's pressure coefficient,
// kSpeedLegendId + f for the flow speed (wall, particles and volume).
constexpr int32_t kPressureLegendId = 80;
constexpr int32_t kSpeedLegendId = 84;

// Image indexes of the tree pane's node pictures that the sample's nodes use, one per kind.
enum TreeIcon : int32_t {
    kIconField = 1,
    kIconSurface = 2,
    kIconLine = 4,
    kIconGlyphParticles = 9,
    kIconScreenText = 14,
    kIconTextLabel = 15,
    kIconPointMarker = 20,
    kIconVolume = 21,
    kIconColorLegend = 26,  // the contour picture: colour levels
    kIconScene = 28,
};

// A colour scale: the values lo..hi cut into kBands equal bands, band b shown in BandColor(b).
// Values outside take the end bands. Every object coloured by a quantity and that quantity's
// legend take their colours from one scale, so a colour read off the legend gives the value.
struct ColorScale {
    const char16_t* name;       // quantity and unit, as the large legend titles it
    const char16_t* shortName;  // the title of the legends of the small fields
    double lo;
    double hi;
    double labelStep;  // the large legend labels a value every labelStep from lo
    double reference;  // labelled on the small legends between the ends

    int Band(double value) const;
    uint32_t Color(double value) const { return BandColor(Band(value)); }
    // The value at position t of the bar (0 at lo, 1 at hi).
    double ValueAt(double t) const { return lo + t * (hi - lo); }
};
// The pressure coefficient on the sphere: -1.5 to 1, bands of 0.25; the reference is the
// free stream's pressure (0).
extern const ColorScale kPressureScale;
// The flow speed in units of the free stream's speed: 0.6 to 1.6, bands of 0.1. It holds
// every speed the wall, the particles and the volume show (0.7 to 1.5); the reference is the
// free stream (1).
extern const ColorScale kSpeedScale;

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

// Pressure coefficient on a sphere in potential flow along +x: 1 at the stagnation points,
// -1.25 at the equator. x is the surface point's coordinate along the flow, radius 1.
double SpherePressureCoefficient(double x);

// The camera of field f (1 to kFieldCount) as its record holds it: eye, look-at point, up.
const std::array<float, 9>& FieldCamera(int field);

// The common fields of object id in field fieldId (-1: in no field).
scenewriter::CommonFields Common(int32_t id, int32_t fieldId);

// Speed of potential flow (unit speed along +x) past the unit sphere at the point (x, y, z),
// which must lie off the sphere's centre.
double FlowSpeed(double x, double y, double z);

// Adds the volume of the flow speed around the sphere (a "VOLR" record).
void AddFlowSpeedVolume(scenewriter::SceneWriter& writer);
// The toggle buttons: one per sphere and per wall of every field (SampleSceneButtons.cpp),
// each picture kButtonSize pixels square. The view lays them out in a row along the top of
// the view at this size whatever the view's size.
constexpr int kButtonSize = 40;
void AddButtons(scenewriter::SceneWriter& writer);
// The colour legends of every field (SampleSceneLegends.cpp), and their tree nodes under the
// field's node.
void AddLegends(scenewriter::SceneWriter& writer);
// A legend's colour bar in legend units of its field: fixed surfaces and screen texts share
// them; the shorter side of a field runs from -1.5 to 1.5 and the origin is the field's
// middle. The bar runs from lo at x0 to hi at x0 + length.
struct LegendBar {
    double x0, y0, length, height;
};
enum class Legend { Pressure, Speed };
LegendBar LegendBarOf(int32_t field, Legend legend);
void AddLegendTreeNodes(std::vector<scenewriter::TreeNode>& nodes, int32_t field, int32_t fieldNode);

}  // namespace sample
