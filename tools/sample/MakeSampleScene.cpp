// Writes the sample scene and its viewpoint text into a folder; the build embeds both.
//   orbiscope_make_sample <output folder>
#include <cstdio>
#include <fstream>
#include <string>

#include "SampleScene.h"

// Returns 2 on a wrong argument count, 1 when either file fails and 0 otherwise; the folder must
// already exist, and both files in it are replaced.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const std::vector<uint8_t> scene = sample::BuildSampleScene();
    std::ofstream sceneFile(folder + "/OrbiscopeSample.Orbiscope", std::ios::binary | std::ios::trunc);
    sceneFile.write(reinterpret_cast<const char*>(scene.data()), static_cast<std::streamsize>(scene.size()));
    const std::string viewpoint = sample::SampleViewpointText();
    std::ofstream viewpointFile(folder + "/OrbiscopeSample.Orbiscope_opt",
                                std::ios::binary | std::ios::trunc);
    viewpointFile << viewpoint;
    // Closing flushes the buffered bytes, so the check below also catches errors that only surface
    // when the data reaches the files.
    sceneFile.close();
    viewpointFile.close();
    // Both files are attempted before this check, so a failed scene file still leaves the
    // viewpoint file written.
    if (!sceneFile || !viewpointFile) {
        std::fprintf(stderr, "cannot write the sample scene into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
