// Fuzz seeds of the screen-text, label and point-marker records.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Appends scenes holding the three kinds in both layouts and encodings ("valid-": read, with
// tagged lengths that are negative or run past their text pool cut at the pool), and legacy
// records whose lengths or counts run past the record ("hostile-": refused).
void AddTextObjectSeeds(std::vector<std::pair<std::string, std::vector<uint8_t>>>& seeds);
