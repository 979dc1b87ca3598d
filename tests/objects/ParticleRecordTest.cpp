// Particle, particle trail and glyph particle records read through the real walker in both
// layouts, the glyphs each frame visits, and hostile records (refused, or loaded and visited
// without reading past their lists; the sanitizer build runs these).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "GLObjectPTC2.h"
#include "GLObjectPTC3.h"
#include "GLObjectPTCL.h"
#include "ParticleSeedsSupport.h"
#include "SceneParserSupport.h"

using namespace scenewriter;

namespace {

// The single object carrying tag, cast to T; null when there are none, several, or it has another
// type.
template <class T>
T* Loaded(FakeSceneHost& host, const wchar_t* tag) {
    const std::vector<CGLObject*> found = host.WithTag(tag);
    return found.size() == 1 ? dynamic_cast<T*>(found.front()) : nullptr;
}

// Scale and fixed are set away from their defaults so the tests can see they are read from the
// common block.
CommonFields Common(int id) {
    CommonFields common;
    common.id = id;
    common.scale = 2.0f;
    common.fixed = true;
    return common;
}

// A record of every particle and step apart from the others: x from the step, y from the
// particle, z from both.
TrackPoint Distinct(int i, int j) {
    // E.g. particle 1, step 2 gives (2, 10, 102); no two pairs share a point.
    return TrackPoint{0, static_cast<float>(j), static_cast<float>(10 * i), static_cast<float>(100 * i + j)};
}

// Six floats as min and max pairs per axis: x, then y, then z.
std::vector<float> Box(const CGLObject& object) {
    return std::vector<float>(object.bbox, object.bbox + 6);
}

// Each test runs once per file version given by the parameter.
class ParticleRecords : public ::testing::TestWithParam<int> {
protected:
    int Version() const { return GetParam(); }
    int Open(const SceneWriter& writer) { return host.Open(folder.Write("particles.Orbiscope", writer)); }

    ScratchFolder folder;
    FakeSceneHost host;
};

// Versions below 2 write the legacy layout and 2 and 3 the tagged one, as the glyph test's check
// on Version() >= 2 shows.
INSTANTIATE_TEST_SUITE_P(Layouts, ParticleRecords, ::testing::Values(0, 2, 3));

}  // namespace

// The particle record has the legacy layout in files of every version; its records are
// particle-major, an absent record widens no box, and the frame runs 0, 2, 4, ... past the
// last step.
TEST_P(ParticleRecords, ParticleRecordIsLegacyInEveryVersion) {
    ParticleRecord rec;
    rec.Fill(3, 4, Distinct);
    rec.glyphSize = 7.5f;
    // Index 2 * 4 + 3 = 11 is particle 2, step 3; state -1 marks it absent, and its far-out point
    // would show in the box if it were counted.
    rec.points[2 * 4 + 3] = TrackPoint{-1, 500.0f, -500.0f, 900.0f};  // absent, far out
    SceneWriter writer(Version());
    rec.Write(writer, Common(7));
    ASSERT_EQ(Open(writer), 1);
    auto* ptcl = Loaded<CGLObjectPTCL>(host, L"PTCL");
    ASSERT_NE(ptcl, nullptr);
    EXPECT_EQ(ptcl->id, 7);
    EXPECT_EQ(ptcl->scale, 2.0f);
    EXPECT_TRUE(ptcl->fixed);
    EXPECT_EQ(ptcl->fieldId, -1) << "the legacy common block has no field id";
    EXPECT_EQ(ptcl->m_nParticles, 3);
    EXPECT_EQ(ptcl->m_nSteps, 4);
    EXPECT_EQ(ptcl->m_fGlyphSize, 7.5f);
    ASSERT_EQ(ptcl->m_aState.GetSize(), 12);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 4; ++j) {
            const int k = i * 4 + j;
            // The absent record has its own checks below.
            if (k == 11) {
                continue;
            }
            EXPECT_EQ(ptcl->m_aState[k], 0);
            EXPECT_EQ(ptcl->m_aX[k], Distinct(i, j).x);
            EXPECT_EQ(ptcl->m_aY[k], Distinct(i, j).y);
            EXPECT_EQ(ptcl->m_aZ[k], Distinct(i, j).z);
        }
    }
    EXPECT_EQ(ptcl->m_aState[11], -1);
    // Only present points count: x spans steps 0..3, y reaches 10 * 2, and z tops out at 202
    // (particle 2, step 2), not 203 from the absent one.
    EXPECT_EQ(Box(*ptcl), (std::vector<float>{0, 3, 0, 20, 0, 202}));

    // The frame is recorded before each advance, so the values are 0, 2, 4 and 6, with 6 already
    // past step 3.
    std::vector<int> frames;
    for (int tick = 0; tick < 4; ++tick) {
        frames.push_back(ptcl->anim.frame);
        ptcl->AdvanceFrame();
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 2, 4, 6})) << "not bounded by the step count";
    // The count sets no bound, so the frame never wraps.
    EXPECT_EQ(ptcl->anim.count, INT_MAX);
}

TEST_P(ParticleRecords, TrailRecordFieldsColoursAndTracks) {
    ParticleTrailRecord rec;
    rec.Fill(2, 5, Distinct);
    rec.colors = {0x00112233u, 0x00445566u};
    rec.translucent = 1;
    rec.glyphSize = 3.0f;
    rec.trailInterval = 2;
    // Index 4 is particle 0, step 4; its state -3 keeps x = -50 out of the box, whose x minimum
    // stays 0.
    rec.points[4] = TrackPoint{-3, -50.0f, 0.0f, 0.0f};
    SceneWriter writer(Version());
    rec.Write(writer, Common(4));
    ASSERT_EQ(Open(writer), 1);
    auto* ptc2 = Loaded<CGLObjectPTC2>(host, L"PTC2");
    ASSERT_NE(ptc2, nullptr);
    EXPECT_EQ(ptc2->id, 4);
    EXPECT_EQ(ptc2->m_bTranslucent, 1);
    EXPECT_EQ(ptc2->m_nParticles, 2);
    EXPECT_EQ(ptc2->m_nSteps, 5);
    EXPECT_EQ(ptc2->m_fGlyphSize, 3.0f);
    EXPECT_EQ(ptc2->m_nTrailInterval, 2);
    ASSERT_EQ(ptc2->m_aColors.GetSize(), 2);
    EXPECT_EQ(ptc2->m_aColors[0], 0x00112233u);
    EXPECT_EQ(ptc2->m_aColors[1], 0x00445566u);
    ASSERT_EQ(ptc2->m_aPositions.GetSize(), 10);
    // Index 7 is particle 1, step 2, i.e. Distinct(1, 2).
    EXPECT_EQ(ptc2->m_aPositions[7], (VGTL::Math::Vector3_T<float>(2, 10, 102)));
    EXPECT_EQ(ptc2->m_aState[4], -3);
    // The x and z maxima come from particle 1, step 4: x 4, z 104.
    EXPECT_EQ(Box(*ptc2), (std::vector<float>{0, 4, 0, 10, 0, 104}));
    // The count is the step count, so five advances bring the frame back to 0.
    EXPECT_EQ(ptc2->anim.count, 5);
    for (int tick = 0; tick < 5; ++tick) {
        ptc2->AdvanceFrame();
    }
    EXPECT_EQ(ptc2->anim.frame, 0) << "wraps after the last step";
}

TEST_P(ParticleRecords, GlyphRecordFieldsListsAndMesh) {
    GlyphParticleRecord rec;
    rec.glyphType = 7;
    // Flags and wire colour are only written in the tagged layout; the legacy one reads flags 0
    // and wire colour 0x888888.
    rec.flags = 0x8C8;
    rec.wireColor = 0x00ABCDEF;
    rec.trailStep = 3;
    rec.glyphSize = 4.0f;
    rec.particles = 2;
    rec.steps = 3;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 3; ++j) {
            const TrackPoint p = Distinct(i, j);
            // Colour 0x010000 * i + j gives distinct colours; only particle 1, step 2 (index 5) is
            // absent; the direction is (0, i, j).
            rec.Add(0x010000u * i + j, i == 1 && j == 2 ? -1 : 0, {p.x, p.y, p.z},
                    {0.0f, static_cast<float>(i), static_cast<float>(j)});
        }
    }
    // Two triangles; no normals: each gets its own flat normal.
    rec.meshVertices = {{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 0}, {0, 0, 5}, {0, 4, 0}};
    SceneWriter writer(Version());
    rec.Write(writer, Common(3));
    ASSERT_EQ(Open(writer), 1);
    auto* ptc3 = Loaded<CGLObjectPTC3>(host, L"PTC3");
    ASSERT_NE(ptc3, nullptr);
    const bool tagged = Version() >= 2;
    EXPECT_EQ(ptc3->m_nFlags, tagged ? 0x8C8u : 0u) << "the legacy layout has no flags";
    EXPECT_EQ(ptc3->m_wireColor, tagged ? 0x00ABCDEFu : 0x888888u);
    EXPECT_EQ(ptc3->m_nGlyphType, 7);
    EXPECT_EQ(ptc3->m_nTrailStep, 3);
    EXPECT_EQ(ptc3->m_fGlyphSize, 4.0f);
    EXPECT_EQ(ptc3->m_nSteps, 3);
    EXPECT_EQ(ptc3->m_nParticles, 2);
    EXPECT_EQ(ptc3->m_colors, (std::vector<uint32_t>{0, 1, 2, 0x10000, 0x10001, 0x10002}));
    EXPECT_EQ(ptc3->m_states, (std::vector<int>{0, 0, 0, 0, 0, -1}));
    ASSERT_EQ(ptc3->m_positions.size(), 6u);
    // Index 4 is particle 1, step 1: (1, 10, 101).
    EXPECT_EQ(ptc3->m_positions[4], (CGLObjectPTC3::Vec3(1, 10, 101)));
    ASSERT_EQ(ptc3->m_directions.size(), 6u);
    EXPECT_EQ(ptc3->m_directions[5], (CGLObjectPTC3::Vec3(0, 1, 2)));
    // The absent index 5 at z 102 is left out, so z tops at 101; x reaches 2 from particle 0, step
    // 2.
    EXPECT_EQ(Box(*ptc3), (std::vector<float>{0, 2, 0, 10, 0, 101})) << "the absent record widens nothing";
    EXPECT_EQ(ptc3->anim.count, 3);
    ASSERT_EQ(ptc3->m_meshVertices.size(), 6u);
    ASSERT_EQ(ptc3->m_meshNormals.size(), 6u);
    // First triangle: (2, 0, 0) x (0, 3, 0) = (0, 0, 6), normalised (0, 0, 1); second: (0, 0, 5) x
    // (0, 4, 0) = (-20, 0, 0), normalised (-1, 0, 0).
    for (int v = 0; v < 3; ++v) {
        EXPECT_EQ(ptc3->m_meshNormals[v], (CGLObjectPTC3::Vec3(0, 0, 1)));
        EXPECT_EQ(ptc3->m_meshNormals[3 + v], (CGLObjectPTC3::Vec3(-1, 0, 0)));
    }
}

// Mesh normals: kept when they pair with the vertices one for one, else flat; a partial
// triangle at the end is dropped; a degenerate triangle keeps a zero normal.
TEST_P(ParticleRecords, MeshNormalsPairWithWholeTriangles) {
    using V = CGLObjectPTC3::Vec3;
    struct Case {
        const char* name;
        std::vector<Float3> vertices;
        std::vector<Float3> normals;
        bool legacyWritable;  // the legacy layout has room for no normals or one per vertex
        std::vector<V> expectedNormals;
    };
    const std::vector<Float3> triangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const std::vector<Case> cases = {
        {"given", triangle, {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, true, {V(1, 0, 0), V(0, 1, 0), V(0, 0, -1)}},
        {"absent", triangle, {}, true, {V(0, 0, 1), V(0, 0, 1), V(0, 0, 1)}},
        {"too few", triangle, {{1, 0, 0}}, false, {V(0, 0, 1), V(0, 0, 1), V(0, 0, 1)}},
        {"degenerate", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {}, true, {V(), V(), V()}},
        {"partial triangle",
         {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {9, 9, 9}},
         {},
         true,
         {V(0, 0, 1), V(0, 0, 1), V(0, 0, 1)}},
    };
    for (const Case& c : cases) {
        // Cases whose normal count the legacy layout cannot hold are only written in the tagged
        // layouts.
        if (Version() < 2 && !c.legacyWritable) {
            continue;
        }
        SCOPED_TRACE(c.name);
        GlyphParticleRecord rec = SmallGlyphs(7);
        rec.meshVertices = c.vertices;
        rec.meshNormals = c.normals;
        SceneWriter writer(Version());
        rec.Write(writer, Common(1));
        ASSERT_EQ(Open(writer), 1);
        auto* ptc3 = Loaded<CGLObjectPTC3>(host, L"PTC3");
        ASSERT_NE(ptc3, nullptr);
        // Every case keeps one whole triangle; the fourth vertex of the partial case is dropped,
        // and the collinear vertices of the degenerate case give a zero cross product, hence zero
        // normals.
        EXPECT_EQ(ptc3->m_meshVertices.size(), 3u);
        EXPECT_EQ(ptc3->m_meshNormals, c.expectedNormals);
    }
}

// Which steps of which particles a frame draws, in drawing order, for the trail settings.
TEST(ParticleTrails, EachFrameVisitsTheCurrentStepAndItsTrail) {
    using Visits = std::vector<std::pair<int, int>>;  // particle, step
    struct Case {
        int steps;
        int interval;
        int frame;
        Visits trails;  // particle-first order
        Visits glyphs;  // step-first order
    };
    const std::vector<Case> cases = {
        {6,
         2,
         5,
         {{0, 5}, {0, 3}, {0, 1}, {1, 5}, {1, 3}, {1, 1}},
         {{0, 5}, {1, 5}, {0, 3}, {1, 3}, {0, 1}, {1, 1}}},
        {6,
         1,
         2,
         {{0, 2}, {0, 1}, {0, 0}, {1, 2}, {1, 1}, {1, 0}},
         {{0, 2}, {1, 2}, {0, 1}, {1, 1}, {0, 0}, {1, 0}}},
        {6, 6, 5, {{0, 5}, {1, 5}}, {{0, 5}, {1, 5}}},
        {6, 999999, 4, {{0, 4}, {1, 4}}, {{0, 4}, {1, 4}}},
        {6, 0, 3, {{0, 3}, {1, 3}}, {{0, 3}, {1, 3}}},
        {6, -2, 3, {{0, 3}, {1, 3}}, {{0, 3}, {1, 3}}},
        {6, INT_MAX, 5, {{0, 5}, {1, 5}}, {{0, 5}, {1, 5}}},
        {6, 4, 0, {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.interval) + " at frame " + std::to_string(c.frame));
        // Built without a view and filled by hand; each list holds 2 * steps entries, so every
        // visit lands inside.
        CGLObjectPTC2 trails(nullptr);
        trails.m_nParticles = 2;
        trails.m_nSteps = c.steps;
        trails.m_nTrailInterval = c.interval;
        trails.m_aColors.SetSize(2);
        trails.m_aState.SetSize(2 * c.steps);
        trails.m_aPositions.SetSize(2 * c.steps);
        trails.anim.frame = c.frame;
        Visits visited;
        trails.ForEachGlyph(
            [&](int i, int64 k) { visited.emplace_back(i, static_cast<int>(k - i * c.steps)); });
        EXPECT_EQ(visited, c.trails);

        CGLObjectPTC3 glyphs(nullptr);
        glyphs.m_nGlyphType = 3;
        glyphs.m_nParticles = 2;
        glyphs.m_nSteps = c.steps;
        glyphs.m_nTrailStep = c.interval;
        glyphs.m_colors.resize(2 * c.steps);
        glyphs.m_states.resize(2 * c.steps);
        glyphs.m_positions.resize(2 * c.steps);
        glyphs.anim.frame = c.frame;
        visited.clear();
        // Here the third argument is the step itself; the glyphs visit every particle at one step
        // before moving to the next.
        glyphs.ForEachGlyph(false, [&](int i, size_t, int b) { visited.emplace_back(i, b); });
        EXPECT_EQ(visited, c.glyphs);
    }
}

// The most steps a record can give, with no trail interval: nothing is reckoned past them
// (the sanitizer build catches an overflow), and only records the lists hold are visited.
TEST(ParticleTrails, MostStepsWithoutIntervalVisitOnlyWhatTheListsHold) {
    struct Case {
        int particles;
        int interval;
        int frame;
        std::vector<int64> visited;
    };
    // E.g. interval 6 at frame 5: 5 - 6 is below step 0, so only step 5 shows; INT_MAX at frame 5
    // likewise reaches no earlier step.
    const std::vector<Case> cases = {
        {0, 0, 0, {}},  {0, -1, 5, {}},          {0, 0, INT_MAX - 1, {}}, {1, 0, 0, {0}},
        {1, -7, 1, {}}, {1, 0, INT_MAX - 1, {}}, {1, INT_MAX, 0, {0}},    {1, 1, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.particles) + " particles, interval " + std::to_string(c.interval) +
                     ", frame " + std::to_string(c.frame));
        CGLObjectPTC2 trails(nullptr);
        trails.m_nParticles = c.particles;
        // The step count claims INT_MAX steps while each list holds one entry per particle, so
        // only step 0 of particle 0 can be visited: frame 1 or INT_MAX - 1 points past the lists
        // and gives nothing.
        trails.m_nSteps = INT_MAX;
        trails.m_nTrailInterval = c.interval;
        trails.m_aColors.SetSize(c.particles);
        trails.m_aState.SetSize(c.particles);  // one step of each track
        trails.m_aPositions.SetSize(c.particles);
        trails.anim.frame = c.frame;
        std::vector<int64> visited;
        trails.ForEachGlyph([&](int, int64 k) { visited.push_back(k); });
        EXPECT_EQ(visited, c.visited);
    }
}

// Oriented glyphs point along the track (ends use their one neighbour) and turn by the
// stored direction; the third axis is their cross product; points are translations only.
TEST(ParticleTrails, GlyphMatricesFollowTheTrack) {
    CGLObjectPTC3 glyphs(nullptr);
    glyphs.m_nGlyphType = 4;
    // Size 50 gives scale 1, so the axes below are unit length.
    glyphs.m_fGlyphSize = 50.0f;  // scale 1
    glyphs.m_nParticles = 1;
    glyphs.m_nSteps = 3;
    glyphs.m_positions = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}};
    glyphs.m_directions = {{0, 0, 5}, {0, 0, 1}, {0, 0, 2}};
    struct Case {
        int step;
        std::vector<double> columns;  // x axis, y axis, z axis, translation
    };
    // Step 0 looks ahead to (3, 0, 0): x axis (1, 0, 0); y is the direction (0, 0, 1) normalised;
    // z = x cross y = (0, -1, 0). Step 1 runs from step 0 to step 2, (3, 4, 0) / 5; step 2 looks
    // back to step 1, (0, 1, 0).
    const std::vector<Case> cases = {
        {0, {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 0, 0}},
        {1, {0.6, 0.8, 0, 0, 0, 1, 0.8, -0.6, 0, 3, 0, 0}},
        {2, {0, 1, 0, 0, 0, 1, 1, 0, 0, 3, 4, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        double m[16];
        // Particle 0; k and the step agree here because there is a single particle.
        glyphs.GlyphMatrix(0, static_cast<size_t>(c.step), c.step, m);
        for (int col = 0; col < 4; ++col) {
            for (int row = 0; row < 3; ++row) {
                // The matrix is column major: column col, row row sits at m[4 * col + row].
                EXPECT_NEAR(m[4 * col + row], c.columns[3 * col + row], 1e-6) << col << "," << row;
            }
        }
    }
    // Type 6 is a point glyph: an identity rotation with only the step's position as translation.
    glyphs.m_nGlyphType = 6;
    double m[16];
    glyphs.GlyphMatrix(0, 2, 2, m);
    EXPECT_EQ(std::vector<double>(m, m + 16),
              (std::vector<double>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 0, 1}));
}

// Hostile particle records: refused as malformed, or loaded with every count that the
// record does not supply as 0, and every frame of both passes visiting only entries its
// lists hold.
TEST(ParticleRecordsHostile, RefusedOrVisitedWithinTheirLists) {
    ScratchFolder folder;
    for (const HostileParticleScene& scene : HostileParticleScenes()) {
        SCOPED_TRACE(scene.name);
        FakeSceneHost host;
        bool refused = false;
        try {
            // A refused file throws SceneFormatError instead of returning; the scene's own refused
            // flag says which is expected.
            host.Open(folder.Write("hostile.Orbiscope", scene.bytes));
        } catch (const SceneFormatError& error) {
            refused = true;
            EXPECT_STREQ(error.what(), "File format is invalid!");
        }
        ASSERT_EQ(refused, scene.refused);
        // A refused file leaves no objects; a loaded one leaves at least one.
        EXPECT_EQ(host.parser.Objects().empty(), refused);
        for (CGLObject* object : host.parser.Objects()) {
            if (auto* trails = dynamic_cast<CGLObjectPTC2*>(object)) {
                for (int frame = 0; frame < 8; ++frame) {
                    trails->anim.frame = frame;
                    // Every index handed to the callback must lie inside the colour, position and
                    // state lists.
                    trails->ForEachGlyph([&](int i, int64 k) {
                        ASSERT_LT(i, trails->m_aColors.GetSize());
                        ASSERT_LT(k, trails->m_aPositions.GetSize());
                        ASSERT_LT(k, trails->m_aState.GetSize());
                    });
                }
            }
            if (auto* glyphs = dynamic_cast<CGLObjectPTC3*>(object)) {
                for (int frame = 0; frame < 8; ++frame) {
                    glyphs->anim.frame = frame;
                    for (bool wire : {false, true}) {
                        glyphs->ForEachGlyph(wire, [&](int i, size_t k, int b) {
                            ASSERT_LT(k, glyphs->m_positions.size());
                            double m[16];
                            // The matrix is built for every visited glyph, so its neighbour
                            // lookups are exercised too.
                            glyphs->GlyphMatrix(i, k, b, m);
                        });
                    }
                }
                // Loaded meshes hold whole triangles, each vertex paired with a normal.
                EXPECT_EQ(glyphs->m_meshNormals.size(), glyphs->m_meshVertices.size());
                EXPECT_EQ(glyphs->m_meshVertices.size() % 3, 0u);
            }
        }
    }
}

TEST(ParticleRecordsHostile, AbsentItemsReadAsZero) {
    ScratchFolder folder;
    FakeSceneHost host;
    GlyphParticleRecord glyphs = SmallGlyphs(3);
    ParticleTrailRecord trails = SmallTrails();
    // Items 500 to 515 are left out of both records, so the reader falls back to its defaults for
    // each of them.
    for (int id = 500; id <= 515; ++id) {
        glyphs.omitItems.push_back(id);
        trails.omitItems.push_back(id);
    }
    SceneWriter writer(2);
    glyphs.Write(writer, CommonFields{});
    trails.Write(writer, CommonFields{});
    ASSERT_EQ(host.Open(folder.Write("empty.Orbiscope", writer)), 1);
    auto* ptc3 = Loaded<CGLObjectPTC3>(host, L"PTC3");
    auto* ptc2 = Loaded<CGLObjectPTC2>(host, L"PTC2");
    ASSERT_TRUE(ptc3 && ptc2);
    EXPECT_EQ(std::vector<int>({ptc3->m_nGlyphType, ptc3->m_nTrailStep, ptc3->m_nSteps, ptc3->m_nParticles,
                                static_cast<int>(ptc3->m_nFlags), static_cast<int>(ptc3->m_fGlyphSize)}),
              std::vector<int>(6, 0));
    // The missing wire colour reads as 0x888888 rather than 0.
    EXPECT_EQ(ptc3->m_wireColor, 0x888888u);
    EXPECT_EQ(std::vector<int>({ptc2->m_bTranslucent, ptc2->m_nParticles, ptc2->m_nSteps,
                                ptc2->m_nTrailInterval, static_cast<int>(ptc2->m_fGlyphSize)}),
              std::vector<int>(5, 0));
    EXPECT_EQ(ptc3->anim.count, 0);
    EXPECT_EQ(ptc2->anim.count, 0);
    // With a count of 0, advancing leaves the frame at 0.
    ptc3->AdvanceFrame();
    ptc2->AdvanceFrame();
    EXPECT_EQ(ptc3->anim.frame, 0);
    EXPECT_EQ(ptc2->anim.frame, 0);
}
