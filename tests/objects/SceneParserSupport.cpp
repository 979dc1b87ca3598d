/*
 * Support for the scene parser tests and fuzzer: a host that opens a scene file through the parser
 * and reloads it per cycle, a helper that writes one record per object tag, a temporary folder for
 * scene files, the fuzz driver and its seed inputs. FuzzParseScene splits an input into a scene
 * file and an optional viewpoint file and opens the scene with FakeSceneHost. It then runs
 * window-free draw preparation and steps through a few cycles, preparing again after each.
 * SceneSeeds builds named byte images with SceneWriter and ByteSink: valid scenes first, then
 * framing a reader must refuse or survive.
 */
#include "SceneParserSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "GLObjectBTN.h"
#include "GLObjectPOLY.h"
#include "LineSeedSupport.h"
#include "ParticleSeedsSupport.h"
#include "SceneRecordsBTN.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsLIGH.h"
#include "SceneRecordsLOGO.h"
#include "SceneRecordsSKY.h"
#include "SceneRecordsUFO.h"
#include "SurfaceRecords.h"
#include "SurfaceSeedSupport.h"
#include "TextSeeds.h"
#include "ViewpointFile.h"
#include "VolumeSeedSupport.h"

using scenewriter::ByteSink;
using scenewriter::CommonFields;
using scenewriter::ItemBlock;
using scenewriter::SceneWriter;
using scenewriter::TreeNode;

// Clears the parser's per-file state before the first load; generation stays 0 while that load
// runs and becomes 1 afterwards, even when the load fails.
int FakeSceneHost::Open(const std::wstring& scenePath) {
    path = scenePath;
    parser.ResetForNewFile();
    generation = 0;
    const int ok = Load(0);
    ++generation;
    return ok;
}

// The parser's current cycle is set only after the parse of that cycle, and it is set even when
// the parse fails; generation counts every load attempt.
int FakeSceneHost::Step(int cycle) {
    const int ok = Load(cycle);
    parser.SetCurrentCycle(cycle);
    ++generation;
    return ok;
}

// The file-read flag and the tree flag are set only on a successful parse, and a failed parse
// leaves them as they were.
int FakeSceneHost::Load(int cycle) {
    const int ok = parser.ParseScene(path.c_str(), cycle);
    if (ok) {
        // The load operation overwrites the tree flag from the version after every parse.
        parser.SetHasTree(parser.Header().version >= 2);
        parser.SetFileRead(true);
    }
    return ok;
}

// Compares the whole wide tag, so a trailing space matters: the kind table lists L"PNT" without
// one and L"BTN " with one.
std::vector<CGLObject*> FakeSceneHost::WithTag(const std::wstring& tag) const {
    std::vector<CGLObject*> found;
    for (CGLObject* object : parser.Objects()) {
        if (object->tag == tag) {
            found.push_back(object);
        }
    }
    return found;
}

std::vector<std::wstring> FakeSceneHost::Tags() const {
    std::vector<std::wstring> tags;
    for (CGLObject* object : parser.Objects()) {
        tags.push_back(object->tag);
    }
    return tags;
}

// Pairs each four-byte record tag with the wide tag the tests search for; EveryKind gives ids in
// this order, 1 for LIGH up to 18 for LOGO.
const std::vector<ObjectKind>& ObjectKinds() {
    static const std::vector<ObjectKind> kinds = {
        {"LIGH", L"LIGH"}, {"POLY", L"POLY"}, {"POL2", L"POL2"}, {"LINE", L"LINE"}, {"LIN2", L"LIN2"},
        {"PNT ", L"PNT"},  {"PTCL", L"PTCL"}, {"PTC2", L"PTC2"}, {"PTC3", L"PTC3"}, {"BTN ", L"BTN "},
        {"UFO ", L"UFO "}, {"STR ", L"STR "}, {"GLDC", L"GLDC"}, {"FLD ", L"FLD "}, {"SKY ", L"SKY "},
        {"FAN ", L"FAN "}, {"TEX ", L"TEX "}, {"LOGO", L"LOGO"},
    };
    return kinds;
}

// Only the first four characters of recordTag are read, so it must hold at least four. Kinds with
// their own record builder are written by that builder. Particle kinds go to AddParticleObject,
// which returns true when it wrote a record. Any other tag falls through to 512 zero bytes.
void AddObject(SceneWriter& writer, const char* recordTag, const CommonFields& common) {
    const std::string tag(recordTag, 4);
    if (tag == "ENV ") {
        scenewriter::EnvironmentRecord().Write(writer, common);
        return;
    }
    if (tag == "FLD ") {
        scenewriter::FieldRecord().Write(writer, common);
        return;
    }
    if (tag == "LIGH") {
        scenewriter::LightRecord().Write(writer, common);
        return;
    }
    if (tag == "SKY ") {
        scenewriter::BackgroundRecord().Write(writer, common);
        return;
    }
    if (tag == "UFO ") {
        scenewriter::CameraPathRecord().Write(writer, common);
        return;
    }
    if (tag == "POLY") {
        const scenewriter::PolyRecord poly;
        writer.Object(recordTag, common, poly.Tagged(), poly.Legacy());
        return;
    }
    if (tag == "POL2") {
        const scenewriter::Pol2Record pol2;
        writer.Object(recordTag, common, pol2.Tagged(), pol2.Legacy());
        return;
    }
    if (AddParticleObject(writer, tag, common)) {
        return;
    }
    if (tag == "TEX ") {
        const scenewriter::TexRecord tex;
        writer.Object(recordTag, common, tex.Tagged(), tex.Legacy());
        return;
    }
    if (tag == "BTN ") {
        // A 5 by 3 picture whose colour grows with x + y; pixel (2, 1) gives 0x102030 * 3 =
        // 0x306090.
        scenewriter::ButtonRecord::Picture(5, 3, [](int x, int y) {
            return 0x102030u * (x + y);
        }).Write(writer, common);
        return;
    }
    if (tag == "LOGO") {
        scenewriter::LogoRecord().Write(writer, common);
        return;
    }
    // Fallback for kinds without a builder: an empty item block followed by 512 zero bytes.
    ByteSink zeros;
    zeros.Raw(std::vector<uint8_t>(512, 0).data(), 512);
    writer.Object(recordTag, common, ItemBlock(), zeros);
}

CommonFields WithId(int id) {
    CommonFields common;
    common.id = id;
    return common;
}

// mkdtemp replaces the trailing XXXXXX in the buffer, so pattern holds the created folder's name
// once the call succeeds.
ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "orbiscope-scene-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    m_path = pattern;
}

// The error_code overload of remove_all reports failure without throwing, so a leftover folder
// cannot throw out of the destructor.
ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

// Writes with trunc, so writing the same name twice keeps only the second content; a failed open
// or write throws.
std::wstring ScratchFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string file = m_path + "/" + name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file);
    }
    return WidePath(file);
}

// Each char becomes one wchar_t by its value, so only single-byte characters come through
// unchanged.
std::wstring WidePath(const std::string& asciiPath) {
    return std::wstring(asciiPath.begin(), asciiPath.end());
}

// --- Fuzzing.

namespace {

// The work of a first draw that needs no window: the polygon order of every surface, and the
// texture image of every button whose picture fits a texture (llvmpipe allows 16384 texels a
// side; a larger picture goes into a window instead).
void PrepareWithoutWindow(FakeSceneHost& host) {
    constexpr int kMaxTextureSize = 16384;
    for (CGLObject* object : host.parser.Objects()) {
        if (auto* surface = dynamic_cast<CGLObjectPOLY*>(object)) {
            std::vector<size_t> order;
            std::vector<int> starts;
            // The order and starts are discarded; only the computation is exercised.
            surface->ComputePolygonOrder(order, starts);
        } else if (auto* button = dynamic_cast<CGLObjectBTN*>(object)) {
            if (button->HasPicture() && CGLObjectBTN::NextPowerOfTwo(button->width) <= kMaxTextureSize &&
                CGLObjectBTN::NextPowerOfTwo(button->height) <= kMaxTextureSize) {
                int w2 = 0;
                int h2 = 0;
                // The texture sizes are discarded; only the image building is exercised.
                button->MakeTextureImage(w2, h2);
            }
        }
    }
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

// The input is split at the first marker. The bytes before it become the scene file, and the bytes
// after it become the viewpoint file scenePath + "_opt". With no marker the whole input is the
// scene and any viewpoint file left by an earlier input is removed.
FuzzOutcome FuzzParseScene(const uint8_t* data, size_t size, const std::string& scenePath,
                           const std::function<void(FakeSceneHost&)>& afterLoad) {
    const std::string viewpointPath = scenePath + "_opt";
    const uint8_t* end = data + size;
    const size_t markerLength = sizeof(kViewpointMarker) - 1;
    const uint8_t* marker = std::search(data, end, kViewpointMarker, kViewpointMarker + markerLength);
    const size_t sceneSize = static_cast<size_t>(marker - data);
    WriteFile(scenePath, data, sceneSize);
    if (marker != end) {
        WriteFile(viewpointPath, marker + markerLength, static_cast<size_t>(end - marker - markerLength));
    } else {
        std::remove(viewpointPath.c_str());
    }
    FakeSceneHost host;
    // The first byte past the header picks the button layout, so both the sync and the
    // tree-check paths are reached.
    host.buttonLayoutMode = sceneSize > 12 ? data[12] % 3 : 0;
    // Tree ids the host checks against the scene's tree, -1 among them.
    host.checkedTreeIds = {1, 2, -1};
    auto prepare = [&] {
        PrepareWithoutWindow(host);
        if (afterLoad) {
            afterLoad(host);
        }
    };
    try {
        if (!host.Open(WidePath(scenePath))) {
            return FuzzOutcome::kNotOpened;
        }
        prepare();
        // With 3 cycles the steps load cycles 1, 2 and then 0; with 0 cycles the loop does not
        // run, so i % cycles is never taken with a zero divisor.
        const int cycles = host.parser.CycleCount();
        // A few steps round the cycle list and back to its start.
        const int steps = cycles < 4 ? cycles : 4;
        for (int i = 1; i <= steps; ++i) {
            host.Step(i % cycles);
            prepare();
        }
        return FuzzOutcome::kParsed;
    } catch (const SceneFormatError&) {
        return FuzzOutcome::kRefused;
    } catch (const VersionMismatchError&) {
        return FuzzOutcome::kRefused;
    }
}

namespace {

using Seed = std::pair<std::string, std::vector<uint8_t>>;

// A scene with the environment, every object kind (ids 1, 2, ...), an unknown record, an
// encoding record out of place and a record with spare bytes.
SceneWriter EveryKind(int version) {
    // The environment takes id -1, and the kinds take ids 1 to 18 in table order; the unknown ABCD
    // record and the ENCD record come after all objects.
    SceneWriter writer(version);
    AddObject(writer, "ENV ", WithId(-1));
    int id = 1;
    for (const ObjectKind& kind : ObjectKinds()) {
        AddObject(writer, kind.recordTag, WithId(id++));
    }
    writer.Record("ABCD", std::vector<uint8_t>{1, 2, 3});
    ByteSink encoding;
    encoding.I32(500).I32(4).I32(1);
    writer.Record("ENCD", encoding);
    return writer;
}

SceneWriter TreeScene(int version, int encoding) {
    SceneWriter writer(version);
    // Encoding 0 leaves the writer's default encoding in place.
    if (encoding != 0) {
        writer.Encoding(encoding);
    }
    AddObject(writer, "LINE", WithId(2));
    TreeNode root{u"mani_43.fld", 2, 4, -1, 1, {}};
    // A non-ASCII name, so the encoding chosen above affects how the tree names are stored.
    TreeNode child{u"Fläche", 3, 5, 4, 0, {}};
    writer.Tree({root, child});
    return writer;
}

// Field id 2 appears both before the cycles and inside each of the three cycle blocks, and every
// block repeats ids 1, 5 and 2.
SceneWriter CycleScene(int version) {
    SceneWriter writer(version);
    AddObject(writer, "ENV ", WithId(-1));
    AddObject(writer, "FLD ", WithId(2));
    AddObject(writer, "LOGO", WithId(9));
    for (int cycle = 0; cycle < 3; ++cycle) {
        writer.BeginCycle();
        AddObject(writer, "LINE", WithId(1));
        AddObject(writer, "BTN ", WithId(5));
        AddObject(writer, "FLD ", WithId(2));
        writer.EndCycle();
    }
    writer.Tree({TreeNode{u"lines", 1, 1, -1, 0, {}}});
    return writer;
}

// Buttons and logos: pictures of odd widths (row padding), a picture larger than its texture
// would be, and pictures whose size and rows disagree or overflow, in both layouts.
void AddButtonAndLogoSeeds(std::vector<Seed>& seeds) {
    using scenewriter::ButtonRecord;
    for (int version : {0, 2}) {
        const std::string v = std::to_string(version);
        SceneWriter valid(version);
        AddObject(valid, "LOGO", WithId(9));
        int id = 1;
        // Width 79 is odd and 1 by 1 is the smallest picture; ids run 1 to 3.
        for (const auto& [w, h] : std::vector<std::pair<int, int>>{{79, 56}, {1, 1}, {6, 2}}) {
            ButtonRecord::Picture(w, h, [](int x, int y) {
                return 0x0105FFu * static_cast<uint32_t>(x ^ y);
            }).Write(valid, WithId(id++));
        }
        valid.Tree({TreeNode{u"group", 1, 1, -1, 0, {}}});
        seeds.emplace_back("valid-buttons-logo-v" + v, valid.Bytes());

        struct Spoil {
            const char* name;
            int32_t width;
            int32_t height;
            size_t dropBytes;
        };
        // rows-short drops one byte from a 6 by 2 picture's rows. size-overflow sets both sides to
        // 0x7fffffff, so their product overflows 32 bits. negative-size gives a width of -6.
        for (const Spoil& spoil :
             {Spoil{"rows-short", 6, 2, 1}, Spoil{"size-overflow", 0x7fffffff, 0x7fffffff, 0},
              Spoil{"negative-size", -6, 2, 0}}) {
            ButtonRecord record = ButtonRecord::Picture(6, 2, [](int, int) { return 0xFFFFFFu; });
            record.width = spoil.width;
            record.height = spoil.height;
            // dropBytes 0 leaves the rows at their written length.
            record.rows.resize(record.rows.size() - spoil.dropBytes);
            SceneWriter writer(version);
            record.Write(writer, WithId(1));
            seeds.emplace_back(std::string("valid-button-unusable-picture-") + spoil.name + "-v" + v,
                               writer.Bytes());
        }
    }
}

// A scene with two fields, followed by the fuzz inputs' marker and a viewpoint file's text:
// one the viewer wrote, and texts it must read without trouble (short lines, tokens that are
// no numbers, quotes left open, no line ends, an empty text).
void AddViewpointSeeds(std::vector<Seed>& seeds) {
    ViewpointFile written;
    written.camera.eye[0] = 1.5;
    written.camera.center[2] = -2.0;
    written.polygonCount = 12;
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"written", written.ToText()},
        {"short-lines", "1 2\n3\n4 5 6\n"},
        {"not-numbers", "nan inf 1e999\n0x10 -- +-1\n\"1 2\" 3 4\n"},
        {"open-quote", "\"1 2 3\n4 5 6\n7 8 9"},
        {"no-line-ends", "1 2 3 4 5 6 7 8 9"},
        {"empty", ""},
    };
    for (const auto& [name, text] : texts) {
        for (int version : {0, 2}) {
            SceneWriter writer(version);
            AddObject(writer, "FLD ", WithId(1));
            AddObject(writer, "FLD ", WithId(2));
            // The marker goes right after the scene bytes, and FuzzParseScene splits the input
            // there again.
            std::vector<uint8_t> bytes = writer.Bytes();
            bytes.insert(bytes.end(), kViewpointMarker, kViewpointMarker + sizeof(kViewpointMarker) - 1);
            bytes.insert(bytes.end(), text.begin(), text.end());
            seeds.emplace_back("valid-viewpoint-" + name + "-v" + std::to_string(version), bytes);
        }
    }
}

// A version-2 file of raw records, for framing the writer's record calls cannot express.
ByteSink Raw() {
    ByteSink sink;
    // The 12-byte version-2 header that LoadRecords skips; the raw records are appended after it.
    sink.Tag("OSFF").I32(2).I32(20120727);
    return sink;
}

}  // namespace

std::vector<Seed> SceneSeeds() {
    std::vector<Seed> seeds;
    for (int version : {0, 2}) {
        const std::string v = std::to_string(version);
        seeds.emplace_back("valid-every-kind-v" + v, EveryKind(version).Bytes());
        seeds.emplace_back("valid-cycles-v" + v, CycleScene(version).Bytes());
        seeds.emplace_back("valid-tree-v" + v, TreeScene(version, 0).Bytes());
    }
    seeds.emplace_back("valid-tree-utf16", TreeScene(2, 1).Bytes());
    // Zero bytes, with no header at all.
    seeds.emplace_back("valid-empty", std::vector<uint8_t>{});
    seeds.emplace_back("valid-header-only", SceneWriter(3, 20991231).Bytes());
    AddTextObjectSeeds(seeds);
    AddParticleSeeds(seeds);
    AddVolumeSceneSeeds(seeds);
    AddButtonAndLogoSeeds(seeds);
    AddSurfaceSeeds(seeds);
    AddViewpointSeeds(seeds);

    const std::vector<uint8_t> whole = CycleScene(2).Bytes();
    // Drops the last 7 bytes, which cuts into the final record.
    seeds.emplace_back("hostile-truncated", std::vector<uint8_t>(whole.begin(), whole.end() - 7));
    // The header's second word is one above the one Raw writes.
    seeds.emplace_back("hostile-version-date", SceneWriter(2, 20120728).Bytes());
    {
        ByteSink s = Raw();
        // A negative length with no payload following.
        s.Tag("LINE").I32(-8);
        seeds.emplace_back("hostile-negative-length", s.Bytes());
    }
    {
        ByteSink s = Raw();
        // Declares 1000 payload bytes but only 4 follow.
        s.Tag("LINE").I32(1000).I32(0);
        seeds.emplace_back("hostile-length-past-end", s.Bytes());
    }
    {
        ByteSink s = Raw();
        s.Tag("CYC ").I32(0).I32(-4);
        seeds.emplace_back("hostile-cycle-negative", s.Bytes());
    }
    {
        // A record inside a cycle block that ends after the block.
        ByteSink s = Raw();
        // The CYC payload is 12 bytes: an 8, then an ABCD frame whose length 4 puts its payload,
        // the trailing 0, outside the block.
        s.Tag("CYC ").I32(12).I32(8).Tag("ABCD").I32(4).I32(0);
        seeds.emplace_back("hostile-record-past-block", s.Bytes());
    }
    {
        std::vector<uint8_t> bytes = EveryKind(2).Bytes();
        bytes.insert(bytes.end(), {1, 2, 3});  // fewer bytes than a record header
        seeds.emplace_back("hostile-trailing-bytes", bytes);
    }
    {
        ByteSink s = Raw();
        s.Tag("CYC ").I32(0).I32(64).Tag("ABCD").I32(0);
        seeds.emplace_back("hostile-cycle-past-end", s.Bytes());
    }
    {
        SceneWriter writer(0);
        writer.Record("LINE", std::vector<uint8_t>(100, 0));  // shorter than the common block
        seeds.emplace_back("hostile-legacy-short-common", writer.Bytes());
    }
    {
        ByteSink s = Raw();
        s.Tag("TREE").I32(12).I32(1).I32(5).Raw("ab", 2).I32(0);  // the name runs past the payload
        seeds.emplace_back("hostile-tree-name-past-payload", s.Bytes());
    }
    {
        ByteSink s = Raw();
        s.Tag("TREE").I32(8).I32(1).I32(-1);
        seeds.emplace_back("hostile-tree-negative-name", s.Bytes());
    }
    {
        ByteSink s = Raw();
        // A count of 0x7fffffff in an 8-byte payload that cannot hold that many entries.
        s.Tag("TREE").I32(8).I32(0x7fffffff).I32(0);
        seeds.emplace_back("hostile-tree-count", s.Bytes());
    }
    {
        SceneWriter writer(2);
        ByteSink payload = SceneWriter::TaggedPayload(WithId(1), ItemBlock());
        payload.PatchI32(0, 1);  // the leading word of a tagged object must be 0
        writer.Record("LINE", payload);
        seeds.emplace_back("hostile-object-lead", writer.Bytes());
    }
    {
        ByteSink s;
        // Only 8 header bytes, short of the 12 a version-2 header takes.
        s.Tag("OSFF").I32(2);
        seeds.emplace_back("hostile-short-header", s.Bytes());
    }
    // Line seeds are appended last, after the hostile inputs.
    AppendLineSeeds(seeds);
    return seeds;
}
