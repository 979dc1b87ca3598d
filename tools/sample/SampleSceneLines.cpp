// The sample's streamlines: potential flow past the sphere traced from a ring of seeds
// upstream, drawn as dashes that travel downstream along the lines as the animation runs.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "SampleScene.h"
#include "SceneRecordsLINE.h"
#include "SceneWriter.h"

namespace sample {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Seeds on rings around the flow axis at x = kSeedX; tracing ends at x = kEndX.
constexpr double kSeedX = -3.0;
constexpr double kEndX = 4.8;
constexpr double kStep = 0.09;      // path length between points, sphere radii
constexpr double kWallTop = -1.25;  // just above the wall: lines stop before they reach it

using Point = std::array<double, 3>;

// Velocity of potential flow (unit speed along +x) past the unit sphere.
Point Velocity(const Point& p) {
    const double r2 = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    const double r = std::sqrt(r2);
    const double a = 1.0 + 1.0 / (2.0 * r2 * r);
    const double b = 3.0 * p[0] / (2.0 * r2 * r2 * r);
    return {a - b * p[0], -b * p[1], -b * p[2]};
}

Point Along(const Point& p, const Point& v, double distance) {
    const double speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const double s = speed > 0.0 ? distance / speed : 0.0;
    return {p[0] + s * v[0], p[1] + s * v[1], p[2] + s * v[2]};
}

// One streamline from seed, midpoint steps of fixed path length.
std::vector<Point> Trace(const Point& seed) {
    std::vector<Point> line{seed};
    Point p = seed;
    while (p[0] < kEndX && line.size() < 400) {
        const Point mid = Along(p, Velocity(p), 0.5 * kStep);
        p = Along(p, Velocity(mid), kStep);
        if (p[1] < kWallTop) {
            break;
        }
        line.push_back(p);
    }
    return line;
}

std::vector<std::vector<Point>> Streamlines() {
    std::vector<std::vector<Point>> lines;
    for (double radius : {0.3, 0.65, 1.0}) {
        for (int k = 0; k < 8; ++k) {
            const double angle = 2.0 * kPi * (k + 0.5 * (radius > 0.5)) / 8.0;
            const Point seed{kSeedX, radius * std::cos(angle), radius * std::sin(angle)};
            if (seed[1] > kWallTop) {
                lines.push_back(Trace(seed));
            }
        }
    }
    return lines;
}

}  // namespace

void AddStreamlines(scenewriter::SceneWriter& writer) {
    const std::vector<std::vector<Point>> lines = Streamlines();
    scenewriter::LineRecord rec;
    rec.flags = 0x10003;  // both facings, display mode on
    rec.mode = 4;         // travelling dashes
    rec.color = scenewriter::SurfaceMesh::Rgb(150, 220, 255);
    rec.lineWidth = 2.0f;
    Point lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (const auto& line : lines) {
        for (const Point& p : line) {
            for (int i = 0; i < 3; ++i) {
                lo[i] = std::min(lo[i], p[i]);
                hi[i] = std::max(hi[i], p[i]);
            }
        }
    }
    for (int i = 0; i < 3; ++i) {
        rec.min[i] = static_cast<float>(lo[i]);
        rec.range[i] = static_cast<float>(hi[i] - lo[i]);
    }
    // The directions only decide facing: point them up and towards +z, where every field's
    // camera looks from.
    for (const auto& line : lines) {
        int32_t previous = -1;
        for (const Point& p : line) {
            const int32_t index = rec.AddPoint(static_cast<float>(p[0]), static_cast<float>(p[1]),
                                               static_cast<float>(p[2]), 0.0f, 1.0f, 1.0f);
            if (previous >= 0) {
                rec.AddSegment(previous, index);
            }
            previous = index;
        }
    }
    for (int f = 1; f <= kFieldCount; ++f) {
        rec.Write(writer, Common(kStreamlineId + f, f));
    }
}

void AddStreamlineTreeNode(std::vector<scenewriter::TreeNode>& nodes, int field, int32_t fieldNode) {
    scenewriter::TreeNode node;
    node.name = u"Streamlines: flow direction";
    node.data = kStreamlineId + field;
    node.id = kStreamlineNodeId + field;
    node.parent = fieldNode;
    node.icon = kIconLine;
    nodes.push_back(node);
}

}  // namespace sample
