// Particle records for the walker's fixtures and the fuzz seeds: a small valid record of each
// particle kind, and the hostile particle records every reader must refuse or load without
// reading past them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ParticleRecords.h"
#include "SceneWriter.h"

// Writes a "PTCL", "PTC2" or "PTC3" record with the writer's defaults (a "PTCL" record in the
// legacy layout whatever the file's version). Returns false for other tags.
bool AddParticleObject(scenewriter::SceneWriter& writer, const std::string& tag,
                       const scenewriter::CommonFields& common);

// Two particles of three steps each, with distinct colours, in each kind's record.
scenewriter::ParticleRecord SmallParticles();
scenewriter::ParticleTrailRecord SmallTrails();
scenewriter::GlyphParticleRecord SmallGlyphs(int32_t glyphType);

// One hostile record in a scene file of its own.
struct HostileParticleScene {
    std::string name;
    int version;
    bool refused;  // whether the walker must refuse the file as malformed
    std::vector<uint8_t> bytes;
};
std::vector<HostileParticleScene> HostileParticleScenes();

// Particle scenes for the fuzz seeds: those the walker loads named "valid-...", those it must
// refuse "hostile-...".
void AddParticleSeeds(std::vector<std::pair<std::string, std::vector<uint8_t>>>& seeds);
