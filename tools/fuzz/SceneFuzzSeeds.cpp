// Writes the scene walker's fuzz seeds into the folder given: tools/fuzz/scene_fuzz_seeds DIR
#include <cstdio>
#include <fstream>
#include <string>

#include "SceneParserSupport.h"

// Returns 2 on a wrong argument count, 1 at the first seed that cannot be written (seeds written
// before it remain) and 0 otherwise; each seed replaces FOLDER/name.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    for (const auto& [name, bytes] : SceneSeeds()) {
        std::ofstream out(std::string(argv[1]) + "/" + name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // The stream state after the write covers both a failed open and a failed write.
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", name.c_str());
            return 1;
        }
    }
    return 0;
}
