// Helpers of the scene walker's tests, its fuzz target and its benchmark: a view fake that
// owns a parser and plays the view's open and cycle-step operations, scene files in a scratch
// folder, minimal object records of every kind in both layouts, and the fuzz body with its
// seed scenes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "FakeChildView.h"
#include "SceneParser.h"
#include "SceneWriter.h"

// The view as the walker sees it: IChildView with the walker's state behind the header,
// object and encoding queries, plus ISceneParserHost.
class FakeSceneHost : public FakeChildView, public ISceneParserHost {
public:
    FakeSceneHost() : parser(*this, *this) {}
    ~FakeSceneHost() override { parser.ClearObjects(); }

    SceneFileHeader* GetFileHeader() override { return &parser.Header(); }
    std::vector<CGLObject*> GetObjects() override { return parser.Objects(); }
    unsigned GetObjectListRevision() override { return parser.ObjectListRevision(); }
    int GetTextEncoding() override { return parser.TextEncoding(); }
    std::wstring GetFilePath() override { return path; }
    void MakeCurrent() override {
        ++makeCurrentCalls;
        current = true;
    }
    // Releases for real (the view keeps its context; this fake does not), so that work done
    // outside a bracket shows.
    void ReleaseCurrent() override {
        ++releaseCurrentCalls;
        current = false;
    }

    int GetButtonLayoutMode() override { return buttonLayoutMode; }
    std::vector<int> GetCheckedTreeIds() override {
        ++checkedIdsCalls;
        return checkedTreeIds;
    }
    void SetVisibleObjects(const std::vector<int>& ids) override { visibleObjectsCalls.push_back(ids); }

    // The view's open: new path, generation 0, header zeroed, tree emptied, then a load of
    // cycle 0 and the generation raised. Returns the walker's result.
    int Open(const std::wstring& scenePath);
    // One cycle-timer step: a load of the cycle, then the generation raised.
    int Step(int cycle);

    // Objects with this object tag, in list order.
    std::vector<CGLObject*> WithTag(const std::wstring& tag) const;
    // Object tags in list order.
    std::vector<std::wstring> Tags() const;

    bool current = false;
    int buttonLayoutMode = 0;
    std::vector<int> checkedTreeIds;
    int checkedIdsCalls = 0;
    std::vector<std::vector<int>> visibleObjectsCalls;
    std::wstring path;
    SceneParser parser;

private:
    int Load(int cycle);
};

// Record tag and the object tag its class carries, for every kind the walker creates in its
// object pass, in the factory's order.
struct ObjectKind {
    const char* recordTag;
    const wchar_t* objectTag;
};
const std::vector<ObjectKind>& ObjectKinds();

// A record of the kind with the given common fields and empty class data: in the tagged
// layout every class item is absent; in the legacy layout the class fields are zeros (counts
// of 0), more than any kind's fixed fields need. Kinds that have a record builder of their
// own are written by it with its defaults.
void AddObject(scenewriter::SceneWriter& writer, const char* recordTag,
               const scenewriter::CommonFields& common);
scenewriter::CommonFields WithId(int id);

// A folder of scene files that is removed with its contents at the end of the test.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Writes bytes to a file of this name in the folder and returns its path.
    std::wstring Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::wstring Write(const std::string& name, const scenewriter::SceneWriter& writer) const {
        return Write(name, writer.Bytes());
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

std::wstring WidePath(const std::string& asciiPath);

// --- Fuzzing.

// What one fuzz input did: parsed (every cycle stepped through), refused with a scene error,
// or not opened.
enum class FuzzOutcome { kParsed, kRefused, kNotOpened };

// Marks the end of the scene in a fuzz input: what follows it is the scene's viewpoint file.
constexpr char kViewpointMarker[] = "_opt";

// Writes data to scenePath (up to the first kViewpointMarker; what follows it, if anything,
// becomes the viewpoint file beside the scene, which the fields read on the first load) and
// runs the view's open, then steps through the cycles with the tree checks and both button
// layouts exercised. After each load the window-free part of the first draw runs: the
// surfaces' polygon order and the buttons' texture images; then afterLoad, when given (the
// fuzzer draws there when it has a context). Errors other than the two scene errors
// propagate (the fuzzer reports them).
FuzzOutcome FuzzParseScene(const uint8_t* data, size_t size, const std::string& scenePath,
                           const std::function<void(FakeSceneHost&)>& afterLoad = {});

// The seed scenes of the fuzzer, written by the writer: every object kind in both layouts,
// encodings, trees, cycles; and the hostile files the walker must refuse. Names start with
// "valid-" or "hostile-".
std::vector<std::pair<std::string, std::vector<uint8_t>>> SceneSeeds();
