/*
 * Builds particle scenes for the walker's tests and the fuzz seeds. AddParticleObject maps a
 * four-character tag to a default record of that kind. SmallParticles, SmallTrails and SmallGlyphs
 * build two-particle, three-step records from the shared Point track. HostileParticleScenes alters
 * those records with huge or negative counts, short lists, odd intervals, truncated mesh fields
 * and omitted tagged items, and writes each one alone into a scene file, mostly at both version 0
 * and version 2. Each scene carries a flag saying whether the walker must refuse it, and
 * AddParticleSeeds uses that flag to name the scenes it appends after two fully valid ones.
 */
#include "ParticleSeedsSupport.h"

#include <limits>

using scenewriter::CommonFields;
using scenewriter::Float3;
using scenewriter::GlyphParticleRecord;
using scenewriter::ParticleRecord;
using scenewriter::ParticleTrailRecord;
using scenewriter::SceneWriter;
using scenewriter::TrackPoint;

// Each known tag writes a default-constructed record with the caller's common fields. An unknown
// tag writes nothing and returns false, so the caller can try other object kinds with the same
// tag.
bool AddParticleObject(SceneWriter& writer, const std::string& tag, const CommonFields& common) {
    if (tag == "PTCL") {
        ParticleRecord().Write(writer, common);
    } else if (tag == "PTC2") {
        ParticleTrailRecord().Write(writer, common);
    } else if (tag == "PTC3") {
        GlyphParticleRecord().Write(writer, common);
    } else {
        return false;
    }
    return true;
}

namespace {

// Track point for particle i at step j. The first field is -1 only at particle 1, step 1, and 0
// otherwise; the rest are 0.25 j, 0.5 i and 0. For example, Point(1, 2) is {0, 0.5, 0.5, 0}.
TrackPoint Point(int i, int j) {
    return TrackPoint{j == 1 && i == 1 ? -1 : 0, 0.25f * static_cast<float>(j), 0.5f * static_cast<float>(i),
                      0.0f};
}

// Default common fields except the object id.
CommonFields Id(int id) {
    CommonFields common;
    common.id = id;
    return common;
}

}  // namespace

ParticleRecord SmallParticles() {
    ParticleRecord rec;
    // Two particles of three steps, each point taken from Point.
    rec.Fill(2, 3, Point);
    return rec;
}

ParticleTrailRecord SmallTrails() {
    ParticleTrailRecord rec;
    rec.Fill(2, 3, Point);
    // One colour per particle, so the colour list is as long as the particle count.
    rec.colors = {0x0000FF, 0x00FF00};
    return rec;
}

GlyphParticleRecord SmallGlyphs(int32_t glyphType) {
    GlyphParticleRecord rec;
    rec.glyphType = glyphType;
    rec.particles = 2;
    rec.steps = 3;
    rec.trailStep = 1;
    rec.flags = 0x800 | 0x40;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 3; ++j) {
            const TrackPoint p = Point(i, j);
            // The loops are particle-major, so each list holds particle 0's three steps and then
            // particle 1's. Particle 0 takes 0x0000FF and particle 1 takes 0xFF0000. Every step
            // uses Point's state and position and the direction (0, 1, 0).
            rec.Add(i == 0 ? 0x0000FFu : 0xFF0000u, p.state, {p.x, p.y, p.z}, {0.0f, 1.0f, 0.0f});
        }
    }
    // Only glyph type 7 gets a mesh, which is one triangle. Every other type leaves the mesh lists
    // empty.
    if (glyphType == 7) {
        rec.meshVertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 1}};
    }
    return rec;
}

std::vector<HostileParticleScene> HostileParticleScenes() {
    std::vector<HostileParticleScene> scenes;
    // Writes the record into a fresh scene of the given version with object id 1 and keeps the
    // whole file. Every scene made here therefore holds exactly one object.
    auto add = [&scenes](std::string name, int version, bool refused, const auto& record) {
        SceneWriter writer(version);
        record.Write(writer, Id(1));
        scenes.push_back({std::move(name), version, refused, writer.Bytes()});
    };
    constexpr int32_t kBig = 0x10000;  // kBig x kBig is 2^32: 0 in 32 bits
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // Each case in this loop is built for both the legacy layout (0) and the tagged layout (2),
    // and the name gets the suffix -v0 or -v2.
    for (int version : {0, 2}) {
        const std::string v = "-v" + std::to_string(version);
        {
            ParticleRecord rec = SmallParticles();
            rec.particles = kBig;
            rec.steps = kBig;
            // The point lists still hold six points. A reader that sizes its list by the 32-bit
            // product of the counts would expect none while the counts claim far more, so the file
            // must be refused.
            add("ptcl-count-product-wraps" + v, version, true, rec);
            rec.particles = kMax;
            rec.steps = kMax;
            // With both counts at the maximum, the product far exceeds the six stored points in
            // any integer width.
            add("ptcl-count-product-overflows" + v, version, true, rec);
            rec = SmallParticles();
            rec.points.pop_back();  // the last record ends early
            add("ptcl-records-end-early" + v, version, true, rec);
            rec = SmallParticles();
            rec.particles = kMax;
            rec.steps = 0;
            // Zero steps make the point count 0 however many particles there are, so this file
            // must load rather than be refused.
            add("ptcl-no-steps-many-particles" + v, version, false, rec);
            rec = SmallParticles();
            rec.particles = -2;
            add("ptcl-negative-particles" + v, version, true, rec);
        }
        {
            ParticleTrailRecord rec = SmallTrails();
            rec.particles = kBig;
            rec.steps = kBig;
            add("ptc2-count-product-wraps" + v, version, true, rec);
            rec.particles = 3;  // one particle more than the lists hold
            rec.steps = 3;
            // One particle more than the colour and point lists hold. The file must be refused
            // only in the legacy layout; at version 2 the expectation is that it loads.
            add("ptc2-more-particles-than-records" + v, version, version < 2, rec);
            rec = SmallTrails();
            rec.steps = -3;
            add("ptc2-negative-steps" + v, version, true, rec);
            // A zero, negative or maximal trail interval must not stop the file from loading. The
            // name carries the interval, for example "ptc2-trail-interval--4-v0".
            for (int32_t interval : {0, -4, kMax}) {
                rec = SmallTrails();
                rec.trailInterval = interval;
                add("ptc2-trail-interval-" + std::to_string(interval) + v, version, false, rec);
            }
            // No particle, the most steps and no trail interval: the draw once reckoned the
            // "interval" of T + 1 steps and overflowed.
            for (int32_t interval : {0, -1}) {
                rec = SmallTrails();
                rec.particles = 0;
                rec.steps = kMax;
                rec.trailInterval = interval;
                // Emptying both lists matches zero particles, so only the step count and the
                // interval are unusual.
                rec.colors.clear();
                rec.points.clear();
                add("ptc2-no-particles-most-steps-interval-" + std::to_string(interval) + v, version, false,
                    rec);
            }
        }
        {
            GlyphParticleRecord rec = SmallGlyphs(3);
            rec.particles = kBig;
            rec.steps = kBig;
            add("ptc3-count-product-wraps" + v, version, true, rec);
            // Zero, negative and maximal trail steps must all load, here with glyph type 6.
            for (int32_t step : {0, -1, kMax}) {
                rec = SmallGlyphs(6);
                rec.trailStep = step;
                add("ptc3-trail-step-" + std::to_string(step) + v, version, false, rec);
            }
            rec = SmallGlyphs(7);
            rec.meshNormals = {{0, 0, 1}};  // one normal for three vertices
            // One normal for three vertices: refused only at version 0.
            add("ptc3-mesh-normals-short" + v, version, version < 2, rec);
            rec = SmallGlyphs(7);
            rec.meshVertices.push_back({5, 5, 5});  // a partial triangle
            // A fourth vertex leaves a partial triangle. The file must load at both versions.
            add("ptc3-mesh-partial-triangle" + v, version, false, rec);
            rec = SmallGlyphs(4);
            rec.states.resize(4);  // the second particle's list ends after one step
            // Positions stop one step after the states, at 5 of 6 entries against 4 of 6. Refused
            // only at version 0.
            rec.positions.resize(5);
            add("ptc3-short-lists" + v, version, version < 2, rec);
            // Zero and negative glyph sizes must load. The size goes into the name as an integer,
            // so -3 gives "ptc3-point-size--3-v0".
            for (float size : {0.0f, -3.0f}) {
                rec = SmallGlyphs(6);
                rec.glyphSize = size;
                add("ptc3-point-size-" + std::to_string(static_cast<int>(size)) + v, version, false, rec);
            }
            // A glyph type outside 3 to 7 must still load.
            rec = SmallGlyphs(99);
            add("ptc3-unknown-type" + v, version, false, rec);
            // Found by fuzzing: no steps but two billion particles took the reader that long.
            rec = SmallGlyphs(3);
            rec.particles = kMax;
            rec.steps = 0;
            // Same shape as the PTCL case above: zero steps make the lists empty, so the file must
            // load.
            add("ptc3-no-steps-many-particles" + v, version, false, rec);
        }
    }
    {
        // A mesh whose triangle count runs far past the record.
        GlyphParticleRecord rec = SmallGlyphs(7);
        // These are the legacy PTC3 fields without the common block. For type 7 the mesh's three
        // vertices (3 × 12 = 36 bytes) come last. Once they are dropped, the final word is the
        // triangle count, which the next line overwrites.
        scenewriter::ByteSink fields = rec.Legacy();
        fields.Bytes().resize(fields.Size() - 36);  // drop the three vertices
        fields.PatchI32(fields.Size() - 4, kMax);   // triangle count
        SceneWriter writer(0);
        writer.Record("PTC3", SceneWriter::LegacyPayload(Id(1), fields));
        scenes.push_back({"ptc3-mesh-triangles-past-record-v0", 0, true, writer.Bytes()});
        // The same truncated fields, reused with a negative triangle count. These mesh cases are
        // built only at version 0.
        fields.PatchI32(fields.Size() - 4, -3);
        SceneWriter negative(0);
        negative.Record("PTC3", SceneWriter::LegacyPayload(Id(1), fields));
        scenes.push_back({"ptc3-mesh-negative-triangles-v0", 0, true, negative.Bytes()});
    }
    {
        // Tagged records without any class item: every count, size and type reads as 0.
        GlyphParticleRecord glyphs = SmallGlyphs(3);
        // Ids 500 to 515 are the sixteen class items a PTC3 record writes, so none of them is
        // written.
        for (int id = 500; id <= 515; ++id) {
            glyphs.omitItems.push_back(id);
        }
        add("ptc3-no-items-v2", 2, false, glyphs);
        ParticleTrailRecord trails = SmallTrails();
        // Ids 500 to 508 are all nine PTC2 items.
        trails.omitItems = {500, 501, 502, 503, 504, 505, 506, 507, 508};
        add("ptc2-no-items-v2", 2, false, trails);
        // Oriented glyphs without their directions; trails without colours.
        glyphs = SmallGlyphs(5);
        glyphs.omitItems = {513};
        add("ptc3-plate-without-directions-v2", 2, false, glyphs);
        trails = SmallTrails();
        trails.omitItems = {506};
        add("ptc2-without-colours-v2", 2, false, trails);
        // Huge counts over short lists.
        glyphs = SmallGlyphs(3);
        glyphs.particles = kMax;
        glyphs.steps = 1;
        // Only one step, but the maximal particle count still far exceeds the two particles' worth
        // of stored lists, so the file is refused.
        add("ptc3-particles-beyond-payload-v2", 2, true, glyphs);
    }
    return scenes;
}

void AddParticleSeeds(std::vector<std::pair<std::string, std::vector<uint8_t>>>& seeds) {
    // Two fully valid scenes, one per version. Each holds every kind: PTCL with id 1, PTC2 with id
    // 2, and glyph types 3 to 7 with ids 13 to 17.
    for (int version : {0, 2}) {
        SceneWriter writer(version);
        SmallParticles().Write(writer, Id(1));
        SmallTrails().Write(writer, Id(2));
        for (int32_t type = 3; type <= 7; ++type) {
            SmallGlyphs(type).Write(writer, Id(10 + type));
        }
        seeds.emplace_back("valid-particles-v" + std::to_string(version), writer.Bytes());
    }
    for (const HostileParticleScene& scene : HostileParticleScenes()) {
        // The walker's seed names say what it must do: refuse "hostile-" files, load the rest.
        seeds.emplace_back((scene.refused ? "hostile-" : "valid-") + scene.name, scene.bytes);
    }
}
