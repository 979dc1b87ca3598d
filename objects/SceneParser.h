// The scene walker: turns a scene file into the view's list of scene objects. The view owns
// one parser and hands it the two interfaces it implements: the objects' host interface
// (given to every object; also the load generation, button sync and context bracketing) and
// ISceneParserHost for the few things only the walker asks of the view.
//
// The first call for a file reads the whole file into memory and walks it once for the
// environment record, the animation cycle blocks and the object tree; every call then creates
// the objects of the file, or of one cycle block, through ObjectFactory. Objects of a newer
// load replace older ones of equal tag and id; button states, field cameras and the tree's
// check marks survive the replacement.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "FileImage.h"
#include "GLObject.h"
#include "IChildView.h"
#include "LookAtCamera.h"
#include "SceneTypes.h"

// What the walker needs of the view beyond IChildView.
class ISceneParserHost {
public:
    virtual ~ISceneParserHost() = default;
    // 0 buttons drawn in the scene, 1 buttons hidden, 2 buttons shown with the tree pane.
    virtual int GetButtonLayoutMode() = 0;
    // The data (object ids) of the checked nodes of the object tree pane.
    virtual std::vector<int> GetCheckedTreeIds() = 0;
    // Shows the objects whose id is among ids and hides the others (buttons and logos keep
    // their visibility).
    virtual void SetVisibleObjects(const std::vector<int>& ids) = 0;
};

class SceneParser {
public:
    // Both references must outlive the parser.
    SceneParser(IChildView& view, ISceneParserHost& host);
    SceneParser(const SceneParser&) = delete;
    SceneParser& operator=(const SceneParser&) = delete;
    // Frees objects still listed without calling the view (which may be half destroyed):
    // the view calls ClearObjects while its context can still be made current.
    ~SceneParser();

    // Parses the file at path (read from disk on the first call for a file only) and, for a
    // file with animation cycles, the cycle block cycleIndex. Returns 1 when the scene was
    // parsed, 0 when the file cannot be opened or read whole (a nonexistent path leaves the
    // object list as it was). Raises VersionMismatchError for a version-2 file dated after
    // kNewestAcceptedDate, and SceneFormatError for a file of 2^31 bytes or more, a record
    // with a negative length or one that runs past the file or its cycle block, a malformed
    // object record, or a cycle index outside the cycle list.
    int ParseScene(const wchar_t* path, int cycleIndex);

    // The header ("OSFF", version, date; left as it is without the magic) and the text
    // encoding (0 unless an "ENCD" record follows the header). Returns false only when the
    // file cannot be opened. Raises SceneFormatError when the magic is followed by fewer than
    // eight bytes.
    static bool ReadFilePrologue(const wchar_t* path, SceneFileHeader* header, int* textEncoding);

    // Reads the nodes of a "TREE" payload starting at offset; image ends at the payload end.
    // Names are decoded with the file's text encoding. On success the list holds exactly the
    // payload's nodes; on SceneFormatError it is left as it was. Returns 1.
    int ReadTree(const FileImage& image, int64 offset, std::vector<TreeItem>& tree) const;

    // Deletes every object (with the view's context current) and empties the list.
    void ClearObjects();

    // What opening another file resets: file-read flag, header, current cycle (-1) and tree.
    void ResetForNewFile();

    // --- State that the view reads (and the load operation partly writes).
    bool FileRead() const { return m_fileRead; }
    // Set by the load operation after the first successful parse of a file.
    void SetFileRead(bool read) { m_fileRead = read; }
    SceneFileHeader& Header() { return m_header; }
    int TextEncoding() const { return m_textEncoding; }
    // The file in memory; empty before the first read.
    FileImage Image() const { return FileImage{m_image.Data(), m_image.Size()}; }
    int CycleCount() const { return m_cycleCount; }
    const std::vector<int64>& CycleOffsets() const { return m_cycleOffsets; }
    const std::vector<int>& CycleSizes() const { return m_cycleSizes; }
    int CurrentCycle() const { return m_currentCycle; }
    void SetCurrentCycle(int cycle) { m_currentCycle = cycle; }
    // The scene objects, owned by the parser. While a cycle step's records are read (by an
    // object reading its record, or deleted in its destructor) the slots of the objects
    // replaced so far are null.
    const std::vector<CGLObject*>& Objects() const { return m_objects; }
    // Raised whenever an object enters or leaves the list, before a leaving one is deleted.
    unsigned ObjectListRevision() const { return m_objectListRevision; }
    const std::vector<TreeItem>& Tree() const { return m_tree; }
    bool HasTree() const { return m_hasTree; }
    // The load operation overwrites the tree flag after each parse.
    void SetHasTree(bool hasTree) { m_hasTree = hasTree; }

private:
    struct SavedButton {
        int id;
        int pressed;
        int state;
        bool enabled;
    };
    struct SavedField {
        int id;
        LookAtCamera camera;
    };

    bool ReadWholeFile(const wchar_t* path);
    void FirstPass();
    // Creates the objects of the records in [begin, end). Cycle blocks met on the way are
    // skipped whole.
    void CreateObjects(int64 begin, int64 end, int generation);
    // Lists the new object and lets it read its record (record ends at the payload end);
    // an object whose reader throws is taken out again and deleted before the error goes on.
    CGLObject& AppendAndRead(std::unique_ptr<CGLObject> created, const FileImage& record, int64 payloadStart,
                             int length);
    // Indexes the listed objects older than generation by tag and id, for ReplaceOlder.
    void IndexOlderObjects(int generation);
    // Deletes the objects older than generation with the tag and id of added, last listed
    // first, and takes them out of the list before deleting them: their slots are left empty
    // (null) until the walk ends, so that a replacement does not move the rest of the list.
    void ReplaceOlder(const CGLObject& added, int generation);
    // Closes the slots ReplaceOlder emptied, keeping the order of the rest.
    void CloseEmptySlots();
    void SaveCarriedState(int generation);
    void RestoreCarriedState();
    void MergeSurfaces();
    // Gives every surface its texture object from one index of the list.
    void LinkSurfaceTextures();

    IChildView& m_view;
    ISceneParserHost& m_host;

    bool m_fileRead = false;
    SceneFileHeader m_header;
    int m_textEncoding = 0;
    // Records start after the 12-byte header when the file has one, else at 0.
    int64 m_recordsStart = 0;
    // The bytes of the file. Large images sit in memory mapped with transparent huge pages
    // where the system offers them: a file of hundreds of megabytes is then read and walked
    // with a fraction of the page faults and TLB misses of 4 kB pages.
    class ImageBuffer {
    public:
        ImageBuffer() = default;
        // size bytes, not initialised; throws std::bad_alloc when there is no memory.
        explicit ImageBuffer(int64 size);
        ImageBuffer(ImageBuffer&& other) noexcept;
        ImageBuffer& operator=(ImageBuffer&& other) noexcept;
        ~ImageBuffer();
        unsigned char* Data() const { return m_data; }
        int64 Size() const { return m_size; }

    private:
        void Release();
        unsigned char* m_data = nullptr;
        int64 m_size = 0;
        bool m_mapped = false;
    };
    ImageBuffer m_image;
    std::vector<int64> m_cycleOffsets;  // first inner record of each cycle block
    std::vector<int> m_cycleSizes;      // block sizes in bytes
    int m_cycleCount = 0;
    int m_currentCycle = -1;
    std::vector<CGLObject*> m_objects;
    unsigned m_objectListRevision = 0;
    std::vector<TreeItem> m_tree;
    bool m_hasTree = false;

    // The list positions of the objects of earlier loads by tag and id, in list order. Built
    // before the objects of a later load are created, so that a replacement costs one hash
    // lookup instead of a walk over the list. A key's tag views the tag of an indexed object,
    // which lives until the key's entry is taken out.
    struct ObjectKey {
        int id;
        std::wstring_view tag;
        bool operator==(const ObjectKey& o) const { return id == o.id && tag == o.tag; }
    };
    struct ObjectKeyHash {
        size_t operator()(const ObjectKey& key) const;
    };
    std::unordered_map<ObjectKey, std::vector<size_t>, ObjectKeyHash> m_olderObjects;
    // Slots of m_objects that ReplaceOlder emptied during the walk.
    size_t m_emptySlots = 0;

    // Carried over one parse.
    std::vector<SavedButton> m_savedButtons;
    std::vector<SavedField> m_savedFields;
    std::optional<std::vector<int>> m_savedTreeChecks;
};
