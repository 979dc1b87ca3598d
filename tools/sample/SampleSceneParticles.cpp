// Particles released upstream of the sphere and carried past it by the flow, each drawn as
// the particle glyph coloured by its speed, with a trail of its earlier positions.
#include <algorithm>
#include <cmath>

#include "ParticleRecords.h"
#include "SampleScene.h"

namespace sample {

namespace {

// Integration: time step and number of stored steps (a release upstream at x = kReleaseX
// reaches the end of the wall at about step 130).
constexpr double kDt = 0.065;
constexpr int32_t kSteps = 140;
constexpr double kReleaseX = -3.4;
constexpr float kWallEndX = 5.0f;
// Every kTrailStep-th earlier step is shown behind each particle.
constexpr int32_t kTrailStep = 4;

struct Velocity {
    double u, v, w;
};

// Potential flow of unit speed along +x past the unit sphere.
Velocity FlowAt(double x, double y, double z) {
    const double r2 = std::max(x * x + y * y + z * z, 1.0);
    const double r = std::sqrt(r2);
    const double a = 1.0 + 1.0 / (2.0 * r2 * r);
    const double b = 3.0 * x / (2.0 * r2 * r2 * r);
    return {a - b * x, -b * y, -b * z};
}

scenewriter::GlyphParticleRecord Streamers() {
    scenewriter::GlyphParticleRecord rec;
    rec.glyphType = 3;
    rec.flags = 0x800;  // lit
    rec.glyphSize = 2.2f;
    rec.trailStep = kTrailStep;
    rec.steps = kSteps;
    // Released on rings about the flow axis, off the axis itself (where the flow stalls at
    // the front of the sphere).
    for (double radius : {0.4, 0.8, 1.2}) {
        const int around = static_cast<int>(std::lround(radius * 12));
        for (int k = 0; k < around; ++k) {
            const double angle = 2.0 * 3.14159265358979323846 * (k + 0.5 * radius) / around;
            double x = kReleaseX, y = radius * std::cos(angle), z = radius * std::sin(angle);
            for (int32_t step = 0; step < kSteps; ++step) {
                const Velocity at = FlowAt(x, y, z);
                const double speed = std::sqrt(at.u * at.u + at.v * at.v + at.w * at.w);
                // Past the end of the wall the particle has left the scene.
                const int32_t state = x > kWallEndX ? -1 : 0;
                rec.Add(kSpeedScale.Color(speed), state,
                        {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)});
                // Midpoint step.
                const Velocity mid = FlowAt(x + 0.5 * kDt * at.u, y + 0.5 * kDt * at.v, z + 0.5 * kDt * at.w);
                x += kDt * mid.u;
                y += kDt * mid.v;
                z += kDt * mid.w;
            }
            ++rec.particles;
        }
    }
    return rec;
}

}  // namespace

void AddParticles(scenewriter::SceneWriter& writer) {
    const scenewriter::GlyphParticleRecord rec = Streamers();
    for (int32_t f = 1; f <= kFieldCount; ++f) {
        rec.Write(writer, Common(kParticleId + f, f));
    }
}

void AddParticleTreeNode(std::vector<scenewriter::TreeNode>& nodes, int32_t field, int32_t parentNode) {
    scenewriter::TreeNode node;
    node.name = u"Particles: flow speed";
    node.data = kParticleId + field;
    node.id = parentNode + 5;
    node.parent = parentNode;
    node.icon = kIconGlyphParticles;
    nodes.push_back(node);
}

}  // namespace sample
