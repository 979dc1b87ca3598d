#include "SampleScene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "SceneRecordsENV.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsLIGH.h"
#include "SceneWriter.h"
#include "SurfaceRecords.h"

namespace sample {

namespace {

using scenewriter::CommonFields;
using scenewriter::PolyRecord;
using scenewriter::SceneWriter;

constexpr double kPi = 3.14159265358979323846;

// Surface switches: both faces filled in the opaque pass, the sphere lit; the wall in its flat
// colours, which read exactly as the legend's from any side and under any light, with its
// mesh lines, as a solver's grid.
constexpr int32_t kLitFill = 0x2 | 0x4 | 0x800;
constexpr int32_t kFlatFillWithMesh = 0x2 | 0x4 | 0x80;

// The wall below the sphere: the plane y = kWallY over x in [kWallX0, kWallX1], z in +-kWallZ.
constexpr float kWallY = -1.3f;
constexpr float kWallX0 = -3.0f;
constexpr float kWallX1 = 5.0f;
constexpr float kWallZ = 2.5f;

struct FieldView {
    const char16_t* name;
    std::array<float, 9> camera;    // from, to, ref
    std::array<float, 4> viewport;  // x0, y0, x1, y1 of the window
};

// Perspective on the left, from above at the top right, from the side at the bottom right.
const FieldView kFields[kFieldCount] = {
    {u"Field 1: perspective",
     {-6.0f, 5.0f, 9.5f, 0.8f, -0.5f, 0.0f, 0.0f, 1.0f, 0.0f},
     {0.0f, 0.0f, 0.62f, 1.0f}},
    {u"Field 2: from above",
     {1.0f, 14.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f},
     {0.62f, 0.5f, 1.0f, 1.0f}},
    {u"Field 3: from the side",
     {1.0f, 3.0f, 16.0f, 1.0f, -0.3f, 0.0f, 0.0f, 1.0f, 0.0f},
     {0.62f, 0.0f, 1.0f, 0.5f}},
};

void AddEnvironment(SceneWriter& writer) {
    scenewriter::EnvironmentRecord env;
    env.aspectMode = 2;
    env.perspective = 1;
    env.halfSize = kViewHalfSize;
    env.windowSize = std::pair<int32_t, int32_t>{kWindowWidth, kWindowHeight};
    env.brightBackground = 0;
    env.gradient = 1;
    env.backgroundColor = scenewriter::SurfaceMesh::Rgb(20, 24, 40);
    env.gradientTopColor = scenewriter::SurfaceMesh::Rgb(18, 26, 60);
    env.gradientBottomColor = scenewriter::SurfaceMesh::Rgb(120, 130, 150);
    env.labelDeclutter = 10;
    env.Write(writer, Common(-1, -1));
}

void AddLights(SceneWriter& writer) {
    scenewriter::LightRecord key;  // behind the viewer, a little up and right
    key.Write(writer, Common(kLightId, -1));
    scenewriter::LightRecord fill;  // dim, from the left
    fill.ambient = {0.0f, 0.0f, 0.0f};
    fill.diffuse = {0.35f, 0.35f, 0.4f};
    fill.specular = {0.0f, 0.0f, 0.0f};
    fill.specularPercent = 0.0f;
    fill.position = std::array<float, 3>{-3.0f, 0.5f, 1.0f};
    fill.spotDirection = std::array<float, 3>{3.0f, -0.5f, -1.0f};
    fill.Write(writer, Common(kLightId + 1, -1));
}

void AddFields(SceneWriter& writer) {
    for (int f = 0; f < kFieldCount; ++f) {
        scenewriter::FieldRecord field;
        const float box[6] = {kWallX0, kWallX1, kWallY, 1.0f, -kWallZ, kWallZ};
        std::copy(std::begin(box), std::end(box), field.bbox);
        field.axisAutoColor = 1;
        field.camera = kFields[f].camera;
        field.viewport = kFields[f].viewport;
        field.Write(writer, Common(f + 1, f + 1));
    }
}

// The unit sphere split into one surface per pressure band.
void AddSphere(SceneWriter& writer, int32_t id, int32_t fieldId) {
    constexpr int kLon = 48;
    constexpr int kLat = 48;
    std::array<PolyRecord, kBands> bands;
    std::array<std::vector<int32_t>, kBands> vertexIds;  // per band: grid index -> vertex
    for (int b = 0; b < kBands; ++b) {
        bands[b].color = BandColor(b);
        bands[b].surfaceFlags = kLitFill;
        std::fill(std::begin(bands[b].min), std::end(bands[b].min), -1.0f);
        std::fill(std::begin(bands[b].range), std::end(bands[b].range), 2.0f);
        vertexIds[b].assign((kLat + 1) * (kLon + 1), -1);
    }
    // Rings around the flow axis: the pressure depends on x alone, so every ring lies in one
    // band and the band edges come out as smooth circles.
    auto point = [](int i, int j, float p[3]) {
        const double theta = kPi * i / kLat;  // from +x
        const double phi = 2.0 * kPi * j / kLon;
        p[0] = static_cast<float>(std::cos(theta));
        p[1] = static_cast<float>(std::sin(theta) * std::cos(phi));
        p[2] = static_cast<float>(std::sin(theta) * std::sin(phi));
    };
    auto vertex = [&](int b, int i, int j) {
        int32_t& slot = vertexIds[b][i * (kLon + 1) + j];
        if (slot < 0) {
            float p[3];
            point(i, j, p);
            slot = bands[b].AddVertex(p[0], p[1], p[2], p[0], p[1], p[2]);
        }
        return slot;
    };
    for (int i = 0; i < kLat; ++i) {
        for (int j = 0; j < kLon; ++j) {
            float c[3];
            point(i, j, c);
            float d[3];
            point(i + 1, j + 1, d);
            const double cx = 0.5 * (c[0] + d[0]);
            const int b = kPressureScale.Band(SpherePressureCoefficient(std::clamp(cx, -1.0, 1.0)));
            // Counter-clockwise seen from outside, so that the lit side is the outer one.
            bands[b].AddPolygon(
                {vertex(b, i, j), vertex(b, i + 1, j), vertex(b, i + 1, j + 1), vertex(b, i, j + 1)});
        }
    }
    for (const PolyRecord& band : bands) {
        if (!band.polygonSizes.empty()) {
            writer.Object("POLY", Common(id, fieldId), band.Tagged(), band.Legacy());
        }
    }
}

// The wall under the sphere, one surface per speed band.
void AddWall(SceneWriter& writer, int32_t id, int32_t fieldId) {
    constexpr int kNx = 48;
    constexpr int kNz = 30;
    std::array<PolyRecord, kBands> bands;
    std::array<std::vector<int32_t>, kBands> vertexIds;
    for (int b = 0; b < kBands; ++b) {
        bands[b].color = BandColor(b);
        bands[b].surfaceFlags = kFlatFillWithMesh;
        bands[b].min[0] = kWallX0;
        bands[b].min[1] = kWallY;
        bands[b].min[2] = -kWallZ;
        bands[b].range[0] = kWallX1 - kWallX0;
        bands[b].range[1] = 0.0f;
        bands[b].range[2] = 2.0f * kWallZ;
        vertexIds[b].assign((kNx + 1) * (kNz + 1), -1);
    }
    auto x = [](int i) { return kWallX0 + (kWallX1 - kWallX0) * i / kNx; };
    auto z = [](int k) { return -kWallZ + 2.0f * kWallZ * k / kNz; };
    auto vertex = [&](int b, int i, int k) {
        int32_t& slot = vertexIds[b][i * (kNz + 1) + k];
        if (slot < 0) {
            slot = bands[b].AddVertex(x(i), kWallY, z(k), 0.0f, 1.0f, 0.0f);
        }
        return slot;
    };
    for (int i = 0; i < kNx; ++i) {
        for (int k = 0; k < kNz; ++k) {
            const double speed = FlowSpeed(0.5 * (x(i) + x(i + 1)), kWallY, 0.5 * (z(k) + z(k + 1)));
            const int b = kSpeedScale.Band(speed);
            // Facing +y (up), counter-clockwise seen from above.
            bands[b].AddPolygon(
                {vertex(b, i, k), vertex(b, i, k + 1), vertex(b, i + 1, k + 1), vertex(b, i + 1, k)});
        }
    }
    for (const PolyRecord& band : bands) {
        if (!band.polygonSizes.empty()) {
            writer.Object("POLY", Common(id, fieldId), band.Tagged(), band.Legacy());
        }
    }
}

void AddSurfaces(SceneWriter& writer) {
    for (int f = 1; f <= kFieldCount; ++f) {
        AddSphere(writer, kSphereId + f, f);
        AddWall(writer, kWallId + f, f);
    }
}

void AddTree(SceneWriter& writer) {
    std::vector<scenewriter::TreeNode> nodes;
    auto node = [&](std::u16string name, int32_t data, int32_t id, int32_t parent, int32_t icon) {
        scenewriter::TreeNode n;
        n.name = std::move(name);
        n.data = data;
        n.id = id;
        n.parent = parent;
        n.icon = icon;
        nodes.push_back(n);
    };
    node(u"Flow past a sphere", -1, 0, -1, kIconScene);
    for (int f = 1; f <= kFieldCount; ++f) {
        const int32_t fieldNode = 10 * f;
        node(kFields[f - 1].name, f, fieldNode, 0, kIconField);
        node(u"Sphere: pressure coefficient", kSphereId + f, fieldNode + 1, fieldNode, kIconSurface);
        node(u"Wall: flow speed", kWallId + f, fieldNode + 2, fieldNode, kIconSurface);
        AddStreamlineTreeNode(nodes, f, fieldNode);
        AddParticleTreeNode(nodes, f, fieldNode);
    }
    node(u"Volume: flow speed", kVolumeId, 10 * kFieldCount + 6, 10 * kFieldCount, kIconVolume);
    AppendTextTreeNodes(nodes);
    // Last among each field's nodes: siblings are shown in list order.
    for (int f = 1; f <= kFieldCount; ++f) {
        AddLegendTreeNodes(nodes, f, 10 * f);
    }
    writer.Tree(nodes);
}

}  // namespace

uint32_t BandColor(int band) {
    // Blue, cyan, green, yellow, red at t = 0, 0.25, 0.5, 0.75, 1.
    const double t = (band + 0.5) / kBands;
    const double r = std::clamp(std::min(4.0 * t - 1.5, -4.0 * t + 4.5), 0.0, 1.0);
    const double g = std::clamp(std::min(4.0 * t - 0.5, -4.0 * t + 3.5), 0.0, 1.0);
    const double b = std::clamp(std::min(4.0 * t + 0.5, -4.0 * t + 2.5), 0.0, 1.0);
    auto byte = [](double v) { return static_cast<uint8_t>(std::lround(v * 255.0)); };
    return scenewriter::SurfaceMesh::Rgb(byte(r), byte(g), byte(b));
}

const ColorScale kPressureScale = {u"Pressure coefficient Cp", u"Cp", -1.5, 1.0, 0.5, 0.0};
const ColorScale kSpeedScale = {
    u"Flow speed / free-stream speed", u"Speed / free stream", 0.6, 1.6, 0.2, 1.0};

int ColorScale::Band(double value) const {
    const double band = std::floor((value - lo) / (hi - lo) * kBands);
    // Compared before the conversion: far-off values (and NaN) must not overflow the int.
    if (!(band >= 0.0)) {
        return 0;
    }
    return band >= kBands - 1 ? kBands - 1 : static_cast<int>(band);
}

const std::array<float, 9>& FieldCamera(int field) {
    return kFields[std::clamp(field, 1, kFieldCount) - 1].camera;
}

CommonFields Common(int32_t id, int32_t fieldId) {
    CommonFields common;
    common.id = id;
    common.fieldId = fieldId;
    return common;
}

double FlowSpeed(double x, double y, double z) {
    const double r2 = x * x + y * y + z * z;
    const double r = std::sqrt(r2);
    const double r5 = r2 * r2 * r;
    const double a = 1.0 + 1.0 / (2.0 * r2 * r);
    const double b = 3.0 * x / (2.0 * r5);
    const double u = a - b * x;
    const double v = -b * y;
    const double w = -b * z;
    return std::sqrt(u * u + v * v + w * w);
}

double SpherePressureCoefficient(double x) {
    const double sin2 = 1.0 - x * x;
    return 1.0 - 2.25 * sin2;
}

std::vector<uint8_t> BuildSampleScene() {
    SceneWriter writer(2, 20120727);
    AddEnvironment(writer);
    AddLights(writer);
    AddFields(writer);
    AddSurfaces(writer);
    AddStreamlines(writer);
    AddTexts(writer);
    AddParticles(writer);
    AddFlowSpeedVolume(writer);
    AddLegends(writer);
    AddButtons(writer);
    AddTree(writer);
    return writer.Bytes();
}

std::string SampleViewpointText() {
    const std::array<float, 9>& c = kFields[0].camera;
    std::string text;
    char line[128];
    for (int row = 0; row < 3; ++row) {
        std::snprintf(line, sizeof line, "%e %e %e \n", c[3 * row], c[3 * row + 1], c[3 * row + 2]);
        text += line;
    }
    return text;
}

}  // namespace sample
