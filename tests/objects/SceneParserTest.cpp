#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>

#include "FifoHangGuard.h"
#include "GLObjectBTN.h"
#include "GLObjectFLD.h"
#include "GLObjectPOLY.h"
#include "GLObjectStandIn.h"
#include "HostServices.h"
#include "NativePath.h"
#include "ObjectFactory.h"
#include "SceneParserSupport.h"
#include "SurfaceRecords.h"
#include "SurfaceSeedSupport.h"

using scenewriter::ByteSink;
using scenewriter::CommonFields;
using scenewriter::ItemBlock;
using scenewriter::SceneWriter;
using scenewriter::TreeNode;

namespace {

std::vector<int> Ids(const std::vector<CGLObject*>& objects) {
    std::vector<int> ids;
    for (const CGLObject* object : objects) {
        ids.push_back(object->id);
    }
    return ids;
}

LookAtCamera MovedCamera() {
    LookAtCamera camera;
    camera.eye[0] = 7.0;
    camera.center[1] = -3.0;
    return camera;
}

class SceneParserLayout : public ::testing::TestWithParam<int> {
protected:
    int Version() const { return GetParam(); }
    ScratchFolder folder;
    FakeSceneHost host;
};

// One object per object record in file order after the environment; unknown records, an
// encoding record out of place and spare bytes inside a record (every legacy record here
// carries more than its reader takes) are stepped over by length.
TEST_P(SceneParserLayout, EveryKindInFileOrderAfterTheEnvironment) {
    SceneWriter writer(Version());
    writer.Record("ABCD", std::vector<uint8_t>{9, 9, 9});
    int id = 1;
    for (const ObjectKind& kind : ObjectKinds()) {
        AddObject(writer, kind.recordTag, WithId(id++));
    }
    AddObject(writer, "ENV ", WithId(-1));
    ByteSink encoding;
    encoding.I32(500).I32(4).I32(1);
    writer.Record("ENCD", encoding);

    ASSERT_EQ(host.Open(folder.Write("kinds.Orbiscope", writer)), 1);
    std::vector<std::wstring> expected = {L"ENV "};
    std::vector<int> expectedIds = {-1};
    id = 1;
    for (const ObjectKind& kind : ObjectKinds()) {
        expected.push_back(kind.objectTag);
        expectedIds.push_back(id++);
    }
    EXPECT_EQ(host.Tags(), expected);
    EXPECT_EQ(Ids(host.parser.Objects()), expectedIds);
    EXPECT_EQ(host.parser.TextEncoding(), 0) << "an encoding record counts only right after the header";
    EXPECT_EQ(host.parser.CycleCount(), 0);
    EXPECT_EQ(host.parser.CurrentCycle(), -1);
}

// Two matching surfaces end up in the first; the second stays listed, empty; a surface of
// another id keeps its own mesh.
TEST_P(SceneParserLayout, SurfacePiecesMergeIntoTheFirstSurface) {
    SceneWriter writer(Version());
    auto addTriangle = [&writer](int id, float z) {
        scenewriter::PolyRecord poly;
        poly.surfaceFlags = 0x4;
        poly.color = scenewriter::SurfaceMesh::Rgb(200, 10, 10);
        const int a = poly.AddVertex(0, 0, z, 0, 0, 1);
        const int b = poly.AddVertex(1, 0, z, 0, 0, 1);
        const int c = poly.AddVertex(0, 1, z, 0, 0, 1);
        poly.AddPolygon({a, b, c});
        writer.Object("POLY", WithId(id), poly.Tagged(), poly.Legacy());
    };
    addTriangle(4, 0.0f);
    AddObject(writer, "LINE", WithId(4));
    addTriangle(4, 0.5f);
    addTriangle(8, 0.0f);

    ASSERT_EQ(host.Open(folder.Write("surfaces.Orbiscope", writer)), 1);
    const std::vector<CGLObject*> surfaces = host.WithTag(L"POLY");
    ASSERT_EQ(surfaces.size(), 3u);
    auto polygons = [](CGLObject* object) {
        return static_cast<CGLObjectPOLY*>(object)->polygonSizes.GetSize();
    };
    EXPECT_EQ(polygons(surfaces[0]), 2);
    EXPECT_EQ(polygons(surfaces[1]), 0);
    EXPECT_EQ(polygons(surfaces[2]), 1);
}

// Index lists that run on past what their polygons use: the merged surface keeps only the
// used indices, so the appended polygon starts right after the first one and every index
// names one of the six vertices (an unused INT_MAX once overflowed when shifted).
TEST(SceneParser, MergedSurfacesKeepOnlyTheIndicesTheirPolygonsUse) {
    ScratchFolder folder;
    for (const SurfaceScene& scene : MergingSurfaceScenes()) {
        SCOPED_TRACE(scene.name);
        FakeSceneHost host;
        ASSERT_EQ(host.Open(folder.Write("surfaces.Orbiscope", scene.bytes)), 1);
        const std::vector<CGLObject*> surfaces = host.WithTag(L"POLY");
        ASSERT_EQ(surfaces.size(), 2u);
        const auto* merged = static_cast<CGLObjectPOLY*>(surfaces[0]);
        EXPECT_EQ(merged->vertices.GetSize(), 6);
        EXPECT_EQ(std::vector<int>(merged->polygonSizes.begin(), merged->polygonSizes.end()),
                  (std::vector<int>{3, 3}));
        EXPECT_EQ(std::vector<int>(merged->indices.begin(), merged->indices.end()),
                  (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_TRUE(static_cast<CGLObjectPOLY*>(surfaces[1])->indices.IsEmpty());
        std::vector<size_t> order;
        std::vector<int> starts;
        merged->ComputePolygonOrder(order, starts);
        EXPECT_EQ(starts, (std::vector<int>{0, 3}));
    }
}

// Pieces with polygons of fewer than three vertices merge as others do: the merged surface
// holds the polygons that draw, the appended ones naming the appended vertices, and it counts
// the short polygons of both pieces.
TEST(SceneParser, MergedPiecesTakeTheirShortPolygonsAlong) {
    ScratchFolder folder;
    std::vector<uint8_t> bytes;
    for (const SurfaceScene& scene : DegeneratePolygonScenes()) {
        if (scene.name == "valid-surface-short-polygons-merged") {
            bytes = scene.bytes;
        }
    }
    ASSERT_FALSE(bytes.empty());
    FakeSceneHost host;
    ASSERT_EQ(host.Open(folder.Write("surfaces.Orbiscope", bytes)), 1);
    const std::vector<CGLObject*> surfaces = host.WithTag(L"POLY");
    ASSERT_EQ(surfaces.size(), 2u);
    const auto* merged = static_cast<CGLObjectPOLY*>(surfaces[0]);
    const auto* piece = static_cast<CGLObjectPOLY*>(surfaces[1]);
    EXPECT_EQ(merged->vertices.GetSize(), 14);
    EXPECT_EQ(std::vector<int>(merged->polygonSizes.begin(), merged->polygonSizes.end()),
              (std::vector<int>{3, 4, 3, 4}));
    EXPECT_EQ(std::vector<int>(merged->indices.begin(), merged->indices.end()),
              (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(merged->LeftOutPolygons(), 6) << "three around the two polygons of each piece";
    EXPECT_EQ(piece->LeftOutPolygons(), 0);
    EXPECT_TRUE(piece->polygonSizes.IsEmpty());
}

// The first load makes the objects outside the cycle blocks and those of block 0; a step
// replaces each object of the new block's tag and id and keeps the button state and the
// field camera of its predecessor.
TEST_P(SceneParserLayout, CycleStepReplacesByTagAndIdAndCarriesState) {
    SceneWriter writer(Version());
    AddObject(writer, "ENV ", WithId(-1));
    AddObject(writer, "FLD ", WithId(3));
    AddObject(writer, "LINE", WithId(-1));
    AddObject(writer, "PNT ", WithId(4));
    AddObject(writer, "LINE", WithId(6));
    AddObject(writer, "STR ", WithId(7));
    AddObject(writer, "STR ", WithId(7));  // both go when a label of id 7 comes
    for (int cycle = 0; cycle < 3; ++cycle) {
        writer.BeginCycle();
        AddObject(writer, "BTN ", WithId(5));
        AddObject(writer, "FLD ", WithId(2));
        if (cycle == 1) {
            AddObject(writer, "LINE", WithId(-1));  // id -1 replaces id -1 as well
            AddObject(writer, "LINE", WithId(4));   // the point of id 4 is another tag: it stays
            AddObject(writer, "STR ", WithId(7));
        }
        writer.EndCycle();
    }
    AddObject(writer, "LOGO", WithId(9));

    ASSERT_EQ(host.Open(folder.Write("cycles.Orbiscope", writer)), 1);
    EXPECT_EQ(host.parser.CycleCount(), 3);
    EXPECT_EQ(host.parser.CurrentCycle(), 0);
    ASSERT_EQ(host.Tags(), (std::vector<std::wstring>{L"ENV ", L"FLD ", L"LINE", L"PNT", L"LINE", L"STR ",
                                                      L"STR ", L"LOGO", L"BTN ", L"FLD "}));
    const std::vector<CGLObject*> first = host.parser.Objects();

    auto* button = dynamic_cast<CGLObjectBTN*>(first[8]);
    auto* field = dynamic_cast<CGLObjectFLD*>(first[9]);
    ASSERT_TRUE(button && field);
    button->state = 0;
    button->pressed = 1;
    button->SetEnabled(false);
    field->currentCamera = MovedCamera();
    const LookAtCamera home = field->homeCamera;

    ASSERT_EQ(host.Step(1), 1);
    const std::vector<CGLObject*> after = host.parser.Objects();
    ASSERT_EQ(host.Tags(), (std::vector<std::wstring>{L"ENV ", L"FLD ", L"PNT", L"LINE", L"LOGO", L"BTN ",
                                                      L"FLD ", L"LINE", L"LINE", L"STR "}));
    EXPECT_EQ(Ids(after), (std::vector<int>{-1, 3, 4, 6, 9, 5, 2, -1, 4, 7}));
    // Objects that were not replaced are the same objects.
    EXPECT_EQ(after[0], first[0]);
    EXPECT_EQ(after[1], first[1]);
    EXPECT_EQ(after[2], first[3]);
    EXPECT_EQ(after[3], first[4]);
    EXPECT_EQ(after[4], first[7]);
    for (size_t i = 5; i < after.size(); ++i) {
        EXPECT_EQ(after[i]->generation, 1) << i;
    }
    auto* newButton = dynamic_cast<CGLObjectBTN*>(after[5]);
    auto* newField = dynamic_cast<CGLObjectFLD*>(after[6]);
    ASSERT_TRUE(newButton && newField);
    EXPECT_EQ(newButton->state, 0);
    EXPECT_EQ(newButton->pressed, 1);
    EXPECT_FALSE(newButton->enabled);
    EXPECT_EQ(newField->currentCamera, MovedCamera());
    EXPECT_EQ(newField->homeCamera, home);
    EXPECT_EQ(host.makeCurrentCalls, host.releaseCurrentCalls);
    EXPECT_FALSE(host.current);

    // Back round to block 0: the objects of block 1 go, the rest stays.
    ASSERT_EQ(host.Step(0), 1);
    EXPECT_EQ(Ids(host.parser.Objects()), (std::vector<int>{-1, 3, 4, 6, 9, -1, 4, 7, 5, 2}));
}

// Buttons and fields that share an id all take over what the first of their id had before
// the step, whatever the others had.
TEST_P(SceneParserLayout, CycleStepCarriesTheFirstStateOfEachId) {
    SceneWriter writer(Version());
    for (int cycle = 0; cycle < 2; ++cycle) {
        writer.BeginCycle();
        for (int i = 0; i < 2; ++i) {
            AddObject(writer, "BTN ", WithId(5));
            AddObject(writer, "FLD ", WithId(2));
        }
        writer.EndCycle();
    }
    ASSERT_EQ(host.Open(folder.Write("same-ids.Orbiscope", writer)), 1);
    std::vector<CGLObjectBTN*> buttons;
    std::vector<CGLObjectFLD*> fields;
    for (CGLObject* object : host.parser.Objects()) {
        if (auto* button = dynamic_cast<CGLObjectBTN*>(object)) {
            buttons.push_back(button);
        } else if (auto* field = dynamic_cast<CGLObjectFLD*>(object)) {
            fields.push_back(field);
        }
    }
    ASSERT_EQ(buttons.size(), 2u);
    ASSERT_EQ(fields.size(), 2u);
    buttons[0]->state = 0;
    buttons[1]->pressed = 1;
    fields[0]->currentCamera = MovedCamera();
    const LookAtCamera second = fields[1]->currentCamera;

    ASSERT_EQ(host.Step(1), 1);
    int newButtons = 0;
    int newFields = 0;
    for (CGLObject* object : host.parser.Objects()) {
        if (auto* button = dynamic_cast<CGLObjectBTN*>(object)) {
            ++newButtons;
            EXPECT_EQ(button->state, 0);
            EXPECT_EQ(button->pressed, 0);
        } else if (auto* field = dynamic_cast<CGLObjectFLD*>(object)) {
            ++newFields;
            EXPECT_EQ(field->currentCamera, MovedCamera());
        }
    }
    EXPECT_EQ(newButtons, 2);
    EXPECT_EQ(newFields, 2);
    EXPECT_FALSE(second == MovedCamera());
}

// The length word of a cycle record is not read: the blocks are found by their block sizes
// whatever it holds (0, negative, only the block-size word, far past the end), so the objects
// outside the blocks are made once and each block only on its own step.
TEST_P(SceneParserLayout, CycleRecordLengthWordIsNotRead) {
    for (int32_t lengthWord : {0, -1, 4, 1 << 30}) {
        SCOPED_TRACE(lengthWord);
        SceneWriter writer(Version());
        AddObject(writer, "ENV ", WithId(-1));
        AddObject(writer, "LINE", WithId(1));
        writer.BeginCycle();
        AddObject(writer, "STR ", WithId(7));
        AddObject(writer, "BTN ", WithId(5));
        writer.EndCycle(lengthWord);
        writer.BeginCycle();
        AddObject(writer, "STR ", WithId(7));
        AddObject(writer, "PNT ", WithId(8));
        writer.EndCycle(lengthWord);
        AddObject(writer, "LOGO", WithId(9));

        FakeSceneHost cycleHost;
        ASSERT_EQ(cycleHost.Open(folder.Write("length-word.Orbiscope", writer)), 1);
        EXPECT_EQ(cycleHost.parser.CycleCount(), 2);
        EXPECT_EQ(Ids(cycleHost.parser.Objects()), (std::vector<int>{-1, 1, 9, 7, 5}));
        ASSERT_EQ(cycleHost.Step(1), 1);
        EXPECT_EQ(cycleHost.Tags(),
                  (std::vector<std::wstring>{L"ENV ", L"LINE", L"LOGO", L"BTN ", L"STR ", L"PNT"}));
        EXPECT_EQ(Ids(cycleHost.parser.Objects()), (std::vector<int>{-1, 1, 9, 5, 7, 8}));
    }
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, SceneParserLayout, ::testing::Values(0, 2),
                         [](const auto& info) { return "Version" + std::to_string(info.param); });

// The header decides the layout and where records start; a version-2 file dated after the
// newest accepted date is refused, later versions are not checked.
TEST(SceneParser, HeaderVersionsAndDates) {
    struct Case {
        int version;
        int date;
        bool accepted;
    };
    const Case cases[] = {
        {0, 0, true},         // no header: legacy layout from offset 0
        {1, 20991231, true},  // a header below version 2: legacy layout after it
        {2, kNewestAcceptedDate, true},
        {2, kNewestAcceptedDate + 1, false},
        {3, 20991231, true},  // read like version 2
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + " " + std::to_string(c.date));
        SceneWriter writer(c.version, c.date);
        AddObject(writer, "LINE", WithId(7));
        FakeSceneHost host;
        const std::wstring path = folder.Write("header.Orbiscope", writer);
        if (!c.accepted) {
            try {
                host.Open(path);
                ADD_FAILURE() << "accepted";
            } catch (const VersionMismatchError& error) {
                EXPECT_STREQ(error.what(), "Version Missmatch !");
            }
            continue;
        }
        ASSERT_EQ(host.Open(path), 1);
        EXPECT_EQ(host.parser.Header().version, c.version);
        EXPECT_EQ(host.parser.Header().date, c.date);
        EXPECT_EQ(Ids(host.parser.Objects()), std::vector<int>{7});
    }
}

TEST(SceneParser, TextEncodingFromTheRecordRightAfterTheHeader) {
    ByteSink otherItem;
    otherItem.I32(501).I32(4).I32(1);
    struct Case {
        const char* name;
        SceneWriter writer;
        int expected;
    };
    std::vector<Case> cases;
    cases.push_back({"utf16", SceneWriter(2), 1});
    cases.back().writer.Encoding(1);
    cases.push_back({"multibyte", SceneWriter(2), 0});
    cases.back().writer.Encoding(0);
    cases.push_back({"other item id", SceneWriter(2), 0});
    cases.back().writer.Record("ENCD", otherItem);
    cases.push_back({"second record", SceneWriter(2), 0});
    AddObject(cases.back().writer, "LINE", WithId(1));
    cases.back().writer.Encoding(1);
    ScratchFolder folder;
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSceneHost host;
        ASSERT_EQ(host.Open(folder.Write("encoding.Orbiscope", c.writer)), 1);
        EXPECT_EQ(host.parser.TextEncoding(), c.expected);
    }
}

// Tree names in UTF-16 and in the code page (through the platform's decoder); node fields
// in file order; a count of 0 gives an empty tree.
TEST(SceneParser, TreeNodesInBothTextEncodings) {
    host::SetDecodeMultibyte([](const char* bytes, int count) {
        std::wstring out;
        for (int i = 0; i < count; ++i) {
            out.push_back(static_cast<wchar_t>(0x3000 + static_cast<unsigned char>(bytes[i])));
        }
        return out;
    });
    struct Case {
        int encoding;
        std::wstring firstName;
    };
    const Case cases[] = {{1, L"mani_43.fld"}, {0, std::wstring(L"\x3061\x3062")}};
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        SceneWriter writer(2);
        writer.Encoding(c.encoding);
        TreeNode first{u"mani_43.fld", 2, 4, -1, 1, "ab"};
        TreeNode second{u"\u9762", -1, 5, 4, 0, "c"};
        writer.Tree({first, second});
        FakeSceneHost host;
        ASSERT_EQ(host.Open(folder.Write("tree.Orbiscope", writer)), 1);
        const std::vector<TreeItem>& tree = host.parser.Tree();
        ASSERT_EQ(tree.size(), 2u);
        EXPECT_EQ(tree[0].name, c.firstName);
        EXPECT_EQ(tree[0].data, 2);
        EXPECT_EQ(tree[0].id, 4);
        EXPECT_EQ(tree[0].parent, -1);
        EXPECT_EQ(tree[0].icon, 1);
        EXPECT_EQ(tree[1].name, c.encoding == 1 ? std::wstring(L"\u9762") : std::wstring(L"\x3063"));
        EXPECT_EQ(tree[1].parent, 4);
    }
    host::SetDecodeMultibyte(nullptr);

    SceneWriter empty(2);
    empty.Tree({});
    FakeSceneHost host;
    ASSERT_EQ(host.Open(folder.Write("empty-tree.Orbiscope", empty)), 1);
    EXPECT_TRUE(host.parser.Tree().empty());
}

// Button sync follows the button layout (buttons drawn or shown with the tree); the tree's
// check marks are taken before a cycle step of a scene with a tree and given back after it.
TEST(SceneParser, ButtonSyncAndTreeChecksAroundAStep) {
    struct Case {
        int version;
        int layoutMode;
        int expectedSyncs;      // over the open and one step
        bool expectTreeChecks;  // restored after the step
    };
    const Case cases[] = {
        {2, 0, 2, true},
        {2, 1, 0, true},
        {2, 2, 2, true},
        {0, 0, 2, false},
    };
    ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version * 10 + c.layoutMode);
        SceneWriter writer(c.version);
        for (int cycle = 0; cycle < 2; ++cycle) {
            writer.BeginCycle();
            AddObject(writer, "LINE", WithId(1));
            writer.EndCycle();
        }
        FakeSceneHost host;
        host.buttonLayoutMode = c.layoutMode;
        host.checkedTreeIds = {1, 7};
        ASSERT_EQ(host.Open(folder.Write("checks.Orbiscope", writer)), 1);
        EXPECT_EQ(host.checkedIdsCalls, 0) << "the first load keeps no check marks";
        ASSERT_EQ(host.Step(1), 1);
        EXPECT_EQ(host.syncButtonsToTreeCalls, c.expectedSyncs);
        if (c.expectTreeChecks) {
            EXPECT_EQ(host.visibleObjectsCalls, (std::vector<std::vector<int>>{{1, 7}}));
        } else {
            EXPECT_TRUE(host.visibleObjectsCalls.empty());
        }
    }
}

// Paths that cannot be opened return 0 and leave the scene as it was; a path outside ASCII
// is opened through its UTF-8 form.
TEST(SceneParser, FilesThatCannotBeOpened) {
    ScratchFolder folder;
    SceneWriter writer(2);
    AddObject(writer, "LINE", WithId(1));
    FakeSceneHost host;
    ASSERT_EQ(host.Open(folder.Write("scene.Orbiscope", writer)), 1);
    const std::vector<CGLObject*> before = host.parser.Objects();

    for (const std::wstring& path :
         {WidePath(folder.Path() + "/missing.Orbiscope"), WidePath(folder.Path()), std::wstring()}) {
        EXPECT_EQ(host.Open(path), 0);
        EXPECT_EQ(host.parser.Objects(), before);
    }

    folder.Write("sz\xc3\xa9ne.Orbiscope", writer);
    EXPECT_EQ(host.Open(WidePath(folder.Path() + "/sz") + L"\u00e9ne.Orbiscope"), 1);
}

// A FIFO or device named as a scene is refused at once, leaving the scene as it was: opening
// a FIFO for reading would otherwise wait for a writer for ever.
TEST(SceneParser, SpecialFilesAreRefusedWithoutWaiting) {
    ScratchFolder folder;
    SceneWriter writer(2);
    AddObject(writer, "LINE", WithId(1));
    FakeSceneHost host;
    ASSERT_EQ(host.Open(folder.Write("scene.Orbiscope", writer)), 1);
    const std::vector<CGLObject*> before = host.parser.Objects();

    const std::string fifo = folder.Path() + "/fifo.Orbiscope";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = folder.Path() + "/link.Orbiscope";
    ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);
    FifoHangGuard guard({fifo});
    for (const std::string& path : {fifo, link, std::string("/dev/null"), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(host.Open(WidePath(path)), 0);
        EXPECT_EQ(host.parser.Objects(), before);
    }
    EXPECT_FALSE(guard.Stop()) << "a FIFO was waited on";
}

// A file name that is not UTF-8 (written by a program in another locale) is opened by its
// bytes, as the view holds them (NativePath.h).
TEST(SceneParser, NamesThatAreNotUtf8OpenByTheirBytes) {
    ScratchFolder folder;
    SceneWriter writer(2);
    AddObject(writer, "LINE", WithId(4));
    for (const char* name : {"caf\xe9.Orbiscope", "\xff\xfe.Orbiscope", "\xed\xb2\x80.Orbiscope", "a\xc3"}) {
        SCOPED_TRACE(name);
        folder.Write(name, writer);
        FakeSceneHost host;
        ASSERT_EQ(host.Open(nativepath::FromBytes(folder.Path() + "/" + name)), 1);
        EXPECT_EQ(Ids(host.parser.Objects()), std::vector<int>{4});
    }
}

// The fuzz body hands what follows the marker to the fields as the scene's viewpoint file,
// and an input without marker leaves no viewpoint file behind.
TEST(SceneParser, FuzzInputCarriesTheViewpointFile) {
    ScratchFolder folder;
    const std::string scratch = folder.Path() + "/fuzz.Orbiscope";
    std::map<std::string, std::vector<uint8_t>> seeds;
    for (auto& [name, bytes] : SceneSeeds()) {
        seeds[name] = bytes;
    }
    struct Case {
        const char* seed;
        double eyeX;
    };
    for (const Case& c :
         {Case{"valid-viewpoint-written-v2", 1.5}, Case{"valid-viewpoint-short-lines-v0", 0.0},
          Case{"valid-viewpoint-written-v0", 1.5}}) {
        SCOPED_TRACE(c.seed);
        const std::vector<uint8_t>& bytes = seeds.at(c.seed);
        int fields = 0;
        FuzzParseScene(bytes.data(), bytes.size(), scratch, [&](FakeSceneHost& host) {
            for (CGLObject* object : host.WithTag(L"FLD ")) {
                ++fields;
                EXPECT_EQ(static_cast<CGLObjectFLD*>(object)->homeCamera.eye[0], c.eyeX);
            }
        });
        EXPECT_EQ(fields, 2);
    }
    // The scene alone: the file written by the last input is gone.
    const std::vector<uint8_t>& empty = seeds.at("valid-viewpoint-empty-v2");
    const std::vector<uint8_t> scene(empty.begin(), empty.end() - 4);
    FuzzParseScene(scene.data(), scene.size(), scratch);
    EXPECT_FALSE(std::ifstream(scratch + "_opt").good());
}

// Every way a file can break the framing is refused with the format message, and the walker
// stays usable: nothing half read is listed and the next file loads.
TEST(SceneParser, HostileFilesAreRefused) {
    ScratchFolder folder;
    const std::string scratch = folder.Path() + "/fuzz.Orbiscope";
    for (const auto& [name, bytes] : SceneSeeds()) {
        SCOPED_TRACE(name);
        const bool valid = name.rfind("valid-", 0) == 0;
        EXPECT_EQ(FuzzParseScene(bytes.data(), bytes.size(), scratch),
                  valid ? FuzzOutcome::kParsed : FuzzOutcome::kRefused);
    }

    SceneWriter bad(2);
    AddObject(bad, "LINE", WithId(1));
    ByteSink payload = SceneWriter::TaggedPayload(WithId(2), ItemBlock());
    payload.PatchI32(0, 1);
    bad.Record("PNT ", payload);
    FakeSceneHost host;
    try {
        host.Open(folder.Write("bad.Orbiscope", bad));
        ADD_FAILURE() << "accepted";
    } catch (const SceneFormatError& error) {
        EXPECT_STREQ(error.what(), "File format is invalid!");
    }
    EXPECT_EQ(Ids(host.parser.Objects()), std::vector<int>{1}) << "the point that failed is not listed";

    SceneWriter good(0);
    AddObject(good, "STR ", WithId(3));
    EXPECT_EQ(host.Open(folder.Write("good.Orbiscope", good)), 1);
    EXPECT_EQ(Ids(host.parser.Objects()), std::vector<int>{3});
}

// A step refused part way (a malformed record after replacements) leaves a list without the
// replaced objects and without holes, in list order, and the next step works on it.
TEST(SceneParser, StepRefusedPartWayLeavesAWholeList) {
    ScratchFolder folder;
    SceneWriter writer(2);
    AddObject(writer, "LINE", WithId(1));
    AddObject(writer, "PNT ", WithId(2));
    AddObject(writer, "LINE", WithId(3));
    for (int cycle = 0; cycle < 2; ++cycle) {
        writer.BeginCycle();
        AddObject(writer, "STR ", WithId(10 + cycle));
        if (cycle == 1) {
            AddObject(writer, "LINE", WithId(3));
            AddObject(writer, "LINE", WithId(1));
            ByteSink payload = SceneWriter::TaggedPayload(WithId(4), ItemBlock());
            payload.PatchI32(0, 1);  // a tagged payload must start with 0
            writer.Record("PNT ", payload);
        }
        writer.EndCycle();
    }
    FakeSceneHost host;
    ASSERT_EQ(host.Open(folder.Write("refused.Orbiscope", writer)), 1);
    EXPECT_EQ(Ids(host.parser.Objects()), (std::vector<int>{1, 2, 3, 10}));
    EXPECT_THROW(host.Step(1), SceneFormatError);
    const std::vector<CGLObject*> after = host.parser.Objects();
    ASSERT_EQ(std::count(after.begin(), after.end(), nullptr), 0);
    EXPECT_EQ(Ids(after), (std::vector<int>{2, 10, 11, 3, 1}));
    EXPECT_EQ(host.makeCurrentCalls, host.releaseCurrentCalls);
    EXPECT_EQ(host.Step(0), 1);
    EXPECT_EQ(Ids(host.parser.Objects()), (std::vector<int>{2, 11, 3, 1, 10}));
}

// Surfaces get their texture objects from the walker once per load: a step that replaces the
// textures of surfaces standing outside the blocks links them to the new ones (the first of
// their id, or the one of their key), and whether a surface animates follows its texture.
TEST(SceneParser, StepLinksSurfacesToTheTexturesOfTheStep) {
    ScratchFolder folder;
    SceneWriter writer(2);
    scenewriter::PolyRecord any;
    any.AddPolygon(
        {any.AddVertex(0, 0, 0, 0, 0, 1), any.AddVertex(1, 0, 0, 0, 0, 1), any.AddVertex(0, 1, 0, 0, 0, 1)});
    writer.Object("POLY", WithId(8), any.Tagged(), any.Legacy());
    scenewriter::PolyRecord keyed = any;
    keyed.textureFilter = 7;
    writer.Object("POLY", WithId(9), keyed.Tagged(), keyed.Legacy());
    for (int cycle = 0; cycle < 2; ++cycle) {
        writer.BeginCycle();
        auto texture = [&](int id, int key, bool scrolls) {
            scenewriter::TexRecord tex;
            tex.SetImage(1, {0xFFFFFFFFu});
            tex.textureKey = key;
            tex.scrollMode = scrolls ? 1 : 0;
            tex.scrollVector[1] = 0.25f;
            writer.Object("TEX ", WithId(id), tex.Tagged(), tex.Legacy());
        };
        texture(8, 1, cycle == 0);
        texture(8, 2, cycle == 1);  // not the first of id 8: never taken
        texture(9, 3, true);        // not key 7
        texture(9, 7, cycle == 1);
        writer.EndCycle();
    }
    FakeSceneHost host;
    ASSERT_EQ(host.Open(folder.Write("textures.Orbiscope", writer)), 1);
    const int cycles[] = {0, 1, 0};
    for (size_t step = 0; step < 3; ++step) {
        const int cycle = cycles[step];
        SCOPED_TRACE(step);
        if (step > 0) {
            ASSERT_EQ(host.Step(cycle), 1);
        }
        const std::vector<CGLObject*> surfaces = host.WithTag(L"POLY");
        const std::vector<CGLObject*> textures = host.WithTag(L"TEX ");
        ASSERT_EQ(surfaces.size(), 2u);
        ASSERT_EQ(textures.size(), 4u);
        auto* plain = dynamic_cast<CGLObjectPOLY*>(surfaces[0]);
        auto* filtered = dynamic_cast<CGLObjectPOLY*>(surfaces[1]);
        ASSERT_TRUE(plain && filtered);
        EXPECT_EQ(plain->FindTexture(), textures[0]);
        EXPECT_EQ(filtered->FindTexture(), textures[3]);
        EXPECT_EQ(plain->IsAnimated(), cycle == 0);
        EXPECT_EQ(filtered->IsAnimated(), cycle == 1);
    }
}

TEST(SceneParser, CycleIndexOutsideTheListIsRefused) {
    ScratchFolder folder;
    SceneWriter writer(2);
    writer.BeginCycle();
    AddObject(writer, "LINE", WithId(1));
    writer.EndCycle();
    FakeSceneHost host;
    ASSERT_EQ(host.Open(folder.Write("one-cycle.Orbiscope", writer)), 1);
    EXPECT_THROW(host.Step(1), SceneFormatError);
    EXPECT_THROW(host.Step(-1), SceneFormatError);
    EXPECT_EQ(host.Step(0), 1);
}

// A file of 2^31 bytes is refused before it is read (the file is sparse: no disk is used).
TEST(SceneParser, FileOf2GiBIsRefused) {
    ScratchFolder folder;
    SceneWriter writer(2);
    const std::wstring wide = folder.Write("huge.Orbiscope", writer);
    const std::string path(wide.begin(), wide.end());
    ASSERT_EQ(truncate(path.c_str(), int64(1) << 31), 0);
    FakeSceneHost host;
    EXPECT_THROW(host.Open(wide), SceneFormatError);
}

// The image a cycled scene keeps for its blocks goes with the scene's objects when another
// file is opened, before that file is read: never both at once, and nothing of the old scene
// left when the new file is refused while it is read.
TEST(SceneParser, ImageOfACycledSceneGoesWithItsObjects) {
    ScratchFolder folder;
    SceneWriter cycled(2);
    for (int block = 0; block < 2; ++block) {
        cycled.BeginCycle();
        AddObject(cycled, "LINE", WithId(1));
        cycled.EndCycle();
    }
    FakeSceneHost host;
    ASSERT_EQ(host.Open(folder.Write("cycled.Orbiscope", cycled)), 1);
    ASSERT_GT(host.parser.Image().size, 0);

    const std::wstring wide = folder.Write("huge.Orbiscope", SceneWriter(2));
    const std::string path(wide.begin(), wide.end());
    ASSERT_EQ(truncate(path.c_str(), int64(1) << 31), 0);
    EXPECT_THROW(host.Open(wide), SceneFormatError);
    EXPECT_TRUE(host.parser.Objects().empty());
    EXPECT_EQ(host.parser.Image().size, 0);
    EXPECT_EQ(host.parser.Image().data, nullptr);
}

#if !defined(__SANITIZE_ADDRESS__)
// A file too large for the memory the process may have is a file that cannot be read: the
// walker returns 0 instead of ending the program with an allocation failure. Runs in a child
// with a small address-space limit; not built with the address sanitizer, which reserves far
// more address space than the limit.
TEST(SceneParser, FileLargerThanTheMemoryLimitCannotBeOpened) {
    ScratchFolder folder;
    SceneWriter writer(2);
    const std::wstring wide = folder.Write("large.Orbiscope", writer);
    const std::string path(wide.begin(), wide.end());
    ASSERT_EQ(truncate(path.c_str(), int64(1536) << 20), 0);  // sparse: no disk is used
    const auto openUnderLimit = [&wide] {
        rlimit limit;
        limit.rlim_cur = limit.rlim_max = rlim_t(1) << 30;
        setrlimit(RLIMIT_AS, &limit);
        FakeSceneHost host;
        std::exit(host.Open(wide) == 0 ? 0 : 1);
    };
    EXPECT_EXIT(openUnderLimit(), ::testing::ExitedWithCode(0), "");
}
#endif

// Volume records are made only when the volume module says the context can render them;
// otherwise the walk goes on with the next record.
TEST(SceneParser, VolumeRecordsNeedRenderingSupport) {
    struct Case {
        const char* name;
        bool registered;
        bool supported;
    };
    const Case cases[] = {
        {"nothing registered", false, false}, {"unsupported", true, false}, {"supported", true, true}};
    ScratchFolder folder;
    SceneWriter writer(2);
    AddObject(writer, "VOLR", WithId(1));
    AddObject(writer, "LINE", WithId(2));
    const std::wstring path = folder.Write("volume.Orbiscope", writer);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.registered) {
            ObjectFactory::RegisterVolumeObject(
                [](IChildView* owner) { return std::make_unique<CGLObjectStandIn>(L"VOLR", owner); },
                [&c](IChildView*) { return c.supported; });
        }
        FakeSceneHost host;
        ASSERT_EQ(host.Open(path), 1);
        const std::vector<int> expected = c.supported ? std::vector<int>{1, 2} : std::vector<int>{2};
        EXPECT_EQ(Ids(host.parser.Objects()), expected);
        ObjectFactory::RegisterVolumeObject(nullptr, nullptr);
    }
}

// Tags match byte for byte: case, the trailing blank and the structural records count.
TEST(ObjectFactory, TagsMatchByteForByte) {
    FakeChildView view;
    for (const ObjectKind& kind : ObjectKinds()) {
        const std::unique_ptr<CGLObject> object = ObjectFactory::Create(kind.recordTag, &view);
        ASSERT_TRUE(object) << kind.recordTag;
        EXPECT_EQ(object->tag, kind.objectTag);
    }
    for (const char* tag : {"line", "PNT\0", "PNT_", "ENV ", "CYC ", "TREE", "ENCD", "VOLR"}) {
        EXPECT_FALSE(ObjectFactory::Create(tag, &view)) << tag;
    }
}

}  // namespace
