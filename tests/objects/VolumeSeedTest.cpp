// The volume seeds through the walker with the volume record read for real (window-free).
#include <gtest/gtest.h>

#include "ObjectFactory.h"
#include "SceneParserSupport.h"
#include "VolumeSeedSupport.h"

TEST(VolumeSeeds, EveryVolumeRecordIsReadAndTheSurfaceStays) {
    // The reader has to be registered before parsing, so that each VOLR record is read by
    // VolumeRecordReader.
    RegisterVolumeRecordReader();
    ScratchFolder folder;
    const std::string scratch = folder.Path() + "/volume.Orbiscope";
    std::vector<std::pair<std::string, std::vector<uint8_t>>> seeds;
    AddVolumeSceneSeeds(seeds);
    ASSERT_FALSE(seeds.empty());
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FuzzParseScene(bytes.data(), bytes.size(), scratch), FuzzOutcome::kParsed);
        FakeSceneHost host;
        ASSERT_EQ(host.Open(folder.Write("seed.Orbiscope", bytes)), 1);
        EXPECT_EQ(host.Tags(), (std::vector<std::wstring>{L"POLY", L"VOLR"}));
    }
    ObjectFactory::RegisterVolumeObject(nullptr, nullptr);
}
