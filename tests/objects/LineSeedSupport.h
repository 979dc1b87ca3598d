// Fuzz seeds of the line, oscillating vector and fan readers.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Seed scenes for the walker's fuzzer: every mode in both layouts, and bad counts (bounded in
// the tagged layout, refused in the legacy one). Appended to seeds; names start with "valid-"
// or "hostile-" like the walker's own.
void AppendLineSeeds(std::vector<std::pair<std::string, std::vector<uint8_t>>>& seeds);
