// Volume records for the scene walker's seeds and fuzzing, and a window-free stand-in for the
// volume object that reads "VOLR" records with the volume object's own item reading, opacity
// curve and transfer texels (the real object needs an OpenGL 4 context to exist).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Scenes with volume records beside a surface: a whole grid and grids whose contents cannot
// be drawn (short lists, sizes that overflow, bounds that are not finite, absent items). Every
// one is well framed, so the walker accepts it; names start with "valid-volume-". Appended to
// seeds.
void AddVolumeSceneSeeds(std::vector<std::pair<std::string, std::vector<uint8_t>>>& seeds);

// Registers the stand-in as the factory's volume object, supported everywhere.
void RegisterVolumeRecordReader();
