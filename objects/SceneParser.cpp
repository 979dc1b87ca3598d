#include "SceneParser.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <unordered_map>

#include "GLObjectBTN.h"
#include "GLObjectFLD.h"
#include "GLObjectPOL2.h"
#include "GLObjectPOLY.h"
#include "HostServices.h"
#include "NativePath.h"
#include "ObjectFactory.h"

namespace {

// Record positions are reckoned in 32 bits, so a scene file must be shorter than this.
constexpr int64 kMaxSceneFileSize = int64(1) << 31;
// "OSFF", version, date.
constexpr int64 kHeaderSize = 12;

bool IsTag(const char* tag, const char* fourChars) {
    return std::memcmp(tag, fourChars, 4) == 0;
}

// A regular file open for reading, closed on scope exit.
class InputFile {
public:
    explicit InputFile(const wchar_t* path) {
        std::string native;
        if (path == nullptr || !nativepath::ToBytes(path, native)) {
            return;
        }
        // Without O_NONBLOCK, opening a FIFO waits for a writer for ever; the type check
        // below then refuses it (and every other file that is not a regular one).
        m_fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat info {};
        if (m_fd >= 0 && (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode))) {
            Close();
            return;
        }
        m_size = static_cast<int64>(info.st_size);
    }
    ~InputFile() { Close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool IsOpen() const { return m_fd >= 0; }
    int64 Size() const { return m_size; }

    // Reads up to n bytes; returns how many were read, or -1 on a read error.
    int64 ReadUpTo(unsigned char* dst, int64 n) {
        int64 done = 0;
        while (done < n) {
            const ssize_t got = ::read(m_fd, dst + done, static_cast<size_t>(n - done));
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return -1;
            }
            if (got == 0) {
                break;
            }
            done += got;
        }
        return done;
    }

private:
    void Close() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

    int m_fd = -1;
    int64 m_size = 0;
};

// The framing of one top-level record: tag, int32 length, payload.
struct RecordFrame {
    char tag[4];
    int length;
    int64 start;         // position of the tag
    int64 payloadStart;  // start + 8
    int64 payloadEnd;    // payloadStart + length
};

std::string At(int64 pos) {
    return " at " + std::to_string(pos);
}

// Reads the tag and length at pos; the eight bytes must lie before limit.
RecordFrame ReadFrame(const FileImage& image, int64 pos, int64 limit) {
    if (limit - pos < 8) {
        throw SceneFormatError("record header" + At(pos) + " runs past its end" + At(limit));
    }
    RecordFrame frame{};
    std::memcpy(frame.tag, image.data + pos, 4);
    std::memcpy(&frame.length, image.data + pos + 4, 4);
    frame.start = pos;
    frame.payloadStart = pos + 8;
    frame.payloadEnd = frame.payloadStart + frame.length;
    return frame;
}

// The payload must lie inside the record's file or cycle block.
void RequirePayload(const RecordFrame& frame, int64 limit) {
    if (frame.length >= 0 && frame.payloadEnd <= limit) {
        return;
    }
    const std::string tag(frame.tag, 4);
    if (frame.length < 0) {
        throw SceneFormatError("record '" + tag + "'" + At(frame.start) + " has negative length " +
                               std::to_string(frame.length));
    }
    throw SceneFormatError("record '" + tag + "'" + At(frame.start) + " of " + std::to_string(frame.length) +
                           " bytes runs past its end" + At(limit));
}

// A "CYC " record: its length word is not used; the int32 block size that follows it gives the
// extent of the block's records. Returns the position of the first inner record and sets
// blockEnd; the block must lie before limit.
int64 ReadCycleBlock(const FileImage& image, const RecordFrame& frame, int64 limit, int64& blockEnd) {
    if (limit - frame.payloadStart < 4) {
        throw SceneFormatError("cycle block" + At(frame.start) + " has no block size");
    }
    int blockSize = 0;
    std::memcpy(&blockSize, image.data + frame.payloadStart, 4);
    const int64 first = frame.payloadStart + 4;
    if (blockSize < 0 || blockSize > limit - first) {
        throw SceneFormatError("cycle block" + At(frame.start) + " of " + std::to_string(blockSize) +
                               " bytes runs past its end" + At(limit));
    }
    blockEnd = first + blockSize;
    return first;
}

// Deletes objects with the view's context current (their destructors free GL resources).
void DeleteObjects(IChildView& view, const std::vector<CGLObject*>& doomed) {
    if (doomed.empty()) {
        return;
    }
    view.MakeCurrent();
    for (CGLObject* object : doomed) {
        delete object;
    }
    view.ReleaseCurrent();
}

// Below this an image is ordinary heap memory.
constexpr int64 kMappedImageSize = int64(4) << 20;

}  // namespace

SceneParser::ImageBuffer::ImageBuffer(int64 size) : m_size(size) {
    if (size >= kMappedImageSize) {
        void* mapped = ::mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped != MAP_FAILED) {
            ::madvise(mapped, static_cast<size_t>(size), MADV_HUGEPAGE);  // a hint; failure is harmless
            m_data = static_cast<unsigned char*>(mapped);
            m_mapped = true;
            return;
        }
    }
    m_data = new unsigned char[static_cast<size_t>(size > 0 ? size : 1)];
}

SceneParser::ImageBuffer::ImageBuffer(ImageBuffer&& other) noexcept
    : m_data(other.m_data), m_size(other.m_size), m_mapped(other.m_mapped) {
    other.m_data = nullptr;
    other.m_size = 0;
}

SceneParser::ImageBuffer& SceneParser::ImageBuffer::operator=(ImageBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        m_data = other.m_data;
        m_size = other.m_size;
        m_mapped = other.m_mapped;
        other.m_data = nullptr;
        other.m_size = 0;
    }
    return *this;
}

SceneParser::ImageBuffer::~ImageBuffer() {
    Release();
}

void SceneParser::ImageBuffer::Release() {
    if (m_data == nullptr) {
        return;
    }
    if (m_mapped) {
        ::munmap(m_data, static_cast<size_t>(m_size));
    } else {
        delete[] m_data;
    }
    m_data = nullptr;
    m_size = 0;
}

SceneParser::SceneParser(IChildView& view, ISceneParserHost& host) : m_view(view), m_host(host) {}

SceneParser::~SceneParser() {
    for (CGLObject* object : m_objects) {
        delete object;
    }
}

void SceneParser::ResetForNewFile() {
    m_fileRead = false;
    m_header = SceneFileHeader{};
    m_currentCycle = -1;
    m_tree.clear();
}

void SceneParser::ClearObjects() {
    // Emptied before the deletions so that a destructor asking the view for its objects sees
    // none of the dying ones.
    std::vector<CGLObject*> doomed;
    doomed.swap(m_objects);
    ++m_objectListRevision;
    m_view.MakeCurrent();
    for (CGLObject* object : doomed) {
        delete object;
    }
    m_view.ReleaseCurrent();
}

bool SceneParser::ReadFilePrologue(const wchar_t* path, SceneFileHeader* header, int* textEncoding) {
    InputFile file(path);
    if (!file.IsOpen()) {
        return false;
    }
    // Header (12), then "ENCD", length, item id, item size, encoding.
    unsigned char bytes[32];
    const int64 n = file.ReadUpTo(bytes, sizeof(bytes));
    if (n < 0) {
        return false;
    }
    auto int32At = [&bytes](int64 at) {
        int value;
        std::memcpy(&value, bytes + at, 4);
        return value;
    };
    int64 probe = 4;  // without a header the probe looks at bytes 4 to 7
    if (n >= 4 && IsTag(reinterpret_cast<const char*>(bytes), "OSFF")) {
        if (n < kHeaderSize) {
            throw SceneFormatError("file header of " + std::to_string(n) + " bytes");
        }
        header->version = int32At(4);
        header->date = int32At(8);
        probe = kHeaderSize;
    }
    *textEncoding = 0;
    // A truncated encoding record is left to the record walk, which refuses it.
    if (n >= probe + 12 && IsTag(reinterpret_cast<const char*>(bytes + probe), "ENCD") &&
        int32At(probe + 8) == 500 && n >= probe + 20) {
        *textEncoding = int32At(probe + 16);
    }
    return true;
}

bool SceneParser::ReadWholeFile(const wchar_t* path) {
    InputFile file(path);
    if (!file.IsOpen()) {
        return false;
    }
    const int64 size = file.Size();
    if (size >= kMaxSceneFileSize) {
        throw SceneFormatError("file of " + std::to_string(size) +
                               " bytes; scene files are shorter than 2^31 bytes");
    }
    ImageBuffer image;
    try {
        image = ImageBuffer(size);
    } catch (const std::bad_alloc&) {
        return false;  // no memory for the whole file: it cannot be read
    }
    if (file.ReadUpTo(image.Data(), size) != size) {
        return false;  // a short read is a file that cannot be read
    }
    m_image = std::move(image);
    m_recordsStart =
        (size >= 4 && IsTag(reinterpret_cast<const char*>(m_image.Data()), "OSFF")) ? kHeaderSize : 0;
    return true;
}

int SceneParser::ReadTree(const FileImage& image, int64 offset, std::vector<TreeItem>& tree) const {
    ByteCursor cursor(image, offset);
    const int count = cursor.Read<int>("tree node count");
    std::vector<TreeItem> nodes;
    // Every node takes at least 20 bytes, so a count beyond the payload fails at the bytes,
    // never at an allocation.
    for (int i = 0; i < count; ++i) {
        TreeItem node;
        const int length = cursor.Read<int>("tree node name length");
        if (length < 0) {
            throw SceneFormatError("tree node name of negative length " + std::to_string(length));
        }
        const int64 nameBytes = m_textEncoding == kTextEncodingUtf16 ? int64(length) * 2 : int64(length);
        RequireBytes(image, cursor.pos(), nameBytes, "tree node name");
        node.name = host::DecodeSceneText(image.data + cursor.pos(), length, m_textEncoding);
        cursor.Skip(nameBytes, "tree node name");
        node.data = cursor.Read<int>("tree node");
        node.id = cursor.Read<int>("tree node");
        node.parent = cursor.Read<int>("tree node");
        node.icon = cursor.Read<int>("tree node");
        nodes.push_back(std::move(node));
    }
    tree.swap(nodes);
    return 1;
}

void SceneParser::FirstPass() {
    const FileImage image = Image();
    // Ends of the cycle blocks the walk is inside, innermost last: a record inside a block
    // must end inside it.
    std::vector<int64> openBlocks;
    int64 pos = m_recordsStart;
    while (pos < m_image.Size()) {
        while (!openBlocks.empty() && pos >= openBlocks.back()) {
            openBlocks.pop_back();
        }
        const int64 limit = openBlocks.empty() ? m_image.Size() : openBlocks.back();
        const RecordFrame frame = ReadFrame(image, pos, limit);
        if (IsTag(frame.tag, "CYC ")) {
            int64 blockEnd = 0;
            const int64 first = ReadCycleBlock(image, frame, limit, blockEnd);
            m_cycleOffsets.push_back(first);
            m_cycleSizes.push_back(static_cast<int>(blockEnd - first));
            ++m_cycleCount;
            m_currentCycle = 0;
            openBlocks.push_back(blockEnd);
            pos = first;  // the walk goes on inside the block
            continue;
        }
        RequirePayload(frame, limit);
        if (IsTag(frame.tag, "ENV ")) {
            AppendAndRead(ObjectFactory::CreateEnvironment(&m_view), image.Until(frame.payloadEnd),
                          frame.payloadStart, frame.length);
        } else if (IsTag(frame.tag, "TREE")) {
            ReadTree(image.Until(frame.payloadEnd), frame.payloadStart, m_tree);
            m_hasTree = true;
        }
        // Every record, the environment's too, ends at payload start + length whatever its
        // reader consumed.
        pos = frame.payloadEnd;
    }
}

CGLObject& SceneParser::AppendAndRead(std::unique_ptr<CGLObject> created, const FileImage& record,
                                      int64 payloadStart, int length) {
    // Listed before it reads: a field reading its record finds the field it replaces.
    m_objects.push_back(created.get());
    ++m_objectListRevision;
    CGLObject* object = created.release();
    int64 offset = payloadStart;
    try {
        object->ReadData(offset, record, length);
    } catch (...) {
        // Not left half read in the list.
        m_objects.pop_back();
        ++m_objectListRevision;
        DeleteObjects(m_view, {object});
        throw;
    }
    return *object;
}

void SceneParser::CreateObjects(int64 begin, int64 end, int generation) {
    const FileImage image = Image();
    int64 pos = begin;
    while (pos < end) {
        const RecordFrame frame = ReadFrame(image, pos, end);
        if (IsTag(frame.tag, "CYC ")) {
            int64 blockEnd = 0;
            ReadCycleBlock(image, frame, end, blockEnd);
            pos = blockEnd;
            continue;
        }
        RequirePayload(frame, end);
        std::unique_ptr<CGLObject> created = ObjectFactory::Create(frame.tag, &m_view);
        if (created) {
            ReplaceOlder(AppendAndRead(std::move(created), image.Until(frame.payloadEnd), frame.payloadStart,
                                       frame.length),
                         generation);
        }
        pos = frame.payloadEnd;
    }
}

size_t SceneParser::ObjectKeyHash::operator()(const ObjectKey& key) const {
    return std::hash<std::wstring_view>()(key.tag) * 31u + std::hash<int>()(key.id);
}

void SceneParser::IndexOlderObjects(int generation) {
    m_olderObjects.clear();
    if (generation <= 0) {
        return;  // the list holds only objects of this load
    }
    for (size_t slot = 0; slot < m_objects.size(); ++slot) {
        const CGLObject* object = m_objects[slot];
        if (object->generation < generation) {
            m_olderObjects[ObjectKey{object->id, object->tag}].push_back(slot);
        }
    }
}

void SceneParser::ReplaceOlder(const CGLObject& added, int generation) {
    if (generation <= 0 || m_olderObjects.empty()) {
        return;
    }
    const auto found = m_olderObjects.find(ObjectKey{added.id, added.tag});
    if (found == m_olderObjects.end()) {
        return;
    }
    const std::vector<size_t> slots = std::move(found->second);
    m_olderObjects.erase(found);
    // Out of the list first, so that no destructor sees a dying object listed; deleted from
    // the last listed to the first.
    std::vector<CGLObject*> doomed;
    doomed.reserve(slots.size());
    for (auto slot = slots.rbegin(); slot != slots.rend(); ++slot) {
        doomed.push_back(m_objects[*slot]);
        m_objects[*slot] = nullptr;
    }
    m_emptySlots += slots.size();
    ++m_objectListRevision;
    DeleteObjects(m_view, doomed);
}

void SceneParser::CloseEmptySlots() {
    if (m_emptySlots == 0) {
        return;
    }
    m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), nullptr), m_objects.end());
    m_emptySlots = 0;
}

void SceneParser::SaveCarriedState(int generation) {
    m_savedButtons.clear();
    m_savedFields.clear();
    m_savedTreeChecks.reset();
    if (m_hasTree && generation > 0) {
        m_savedTreeChecks = m_host.GetCheckedTreeIds();
    }
    for (CGLObject* object : m_objects) {
        if (auto* button = dynamic_cast<CGLObjectBTN*>(object)) {
            m_savedButtons.push_back({button->id, button->pressed, button->state, button->enabled});
        } else if (auto* field = dynamic_cast<CGLObjectFLD*>(object)) {
            m_savedFields.push_back({field->id, field->currentCamera});
        }
    }
}

void SceneParser::RestoreCarriedState() {
    // By id, the first saved entry of each (as a search from the front would find): a cycle
    // step with thousands of buttons or fields stays linear.
    std::unordered_map<int, const SavedButton*> buttonsById;
    buttonsById.reserve(m_savedButtons.size());
    for (const SavedButton& saved : m_savedButtons) {
        buttonsById.emplace(saved.id, &saved);
    }
    std::unordered_map<int, const SavedField*> fieldsById;
    fieldsById.reserve(m_savedFields.size());
    for (const SavedField& saved : m_savedFields) {
        fieldsById.emplace(saved.id, &saved);
    }
    for (CGLObject* object : m_objects) {
        if (auto* button = dynamic_cast<CGLObjectBTN*>(object)) {
            const auto found = buttonsById.find(button->id);
            if (found != buttonsById.end()) {
                button->pressed = found->second->pressed;
                button->state = found->second->state;
                button->SetEnabled(found->second->enabled);
            }
        } else if (auto* field = dynamic_cast<CGLObjectFLD*>(object)) {
            // Only the current camera: the home camera stays as the record gave it.
            const auto found = fieldsById.find(field->id);
            if (found != fieldsById.end()) {
                field->currentCamera = found->second->camera;
            }
        }
    }
}

void SceneParser::LinkSurfaceTextures() {
    const surface::TextureIndex index(m_objects);
    for (CGLObject* object : m_objects) {
        if (object->tag == L"POLY") {
            if (auto* surface = dynamic_cast<CGLObjectPOLY*>(object)) {
                surface->LinkTexture(index, m_objectListRevision);
            }
        } else if (object->tag == L"POL2") {
            if (auto* animated = dynamic_cast<CGLObjectPOL2*>(object)) {
                animated->LinkTexture(index, m_objectListRevision);
            }
        }
    }
}

void SceneParser::MergeSurfaces() {
    // The first surface takes the pieces of every later one that matches it (same id, colour
    // and flags); the emptied ones stay listed.
    CGLObjectPOLY* target = nullptr;
    for (CGLObject* object : m_objects) {
        auto* surface = object->tag == L"POLY" ? dynamic_cast<CGLObjectPOLY*>(object) : nullptr;
        if (surface == nullptr) {
            continue;
        }
        if (target == nullptr) {
            target = surface;
        } else {
            target->Merge(*surface);
        }
    }
}

int SceneParser::ParseScene(const wchar_t* path, int cycleIndex) {
    const int generation = m_view.GetLoadGeneration();
    if (!m_fileRead) {
        if (!ReadFilePrologue(path, &m_header, &m_textEncoding)) {
            return 0;
        }
        if (m_header.version == 2 && m_header.date > kNewestAcceptedDate) {
            throw VersionMismatchError();
        }
    }
    if (generation == 0) {
        m_hasTree = false;
        ClearObjects();
        if (!m_fileRead) {
            // The image of the file read before (kept for its cycle blocks) goes with its
            // objects, before this file is read: not both in memory at once, and none left
            // when this read fails.
            m_image = ImageBuffer();
        }
    }
    if (!m_fileRead) {
        if (!ReadWholeFile(path)) {
            return 0;
        }
        m_cycleOffsets.clear();
        m_cycleSizes.clear();
        m_cycleCount = 0;
        FirstPass();
    }
    if (m_cycleCount > 0 && (cycleIndex < 0 || cycleIndex >= m_cycleCount)) {
        throw SceneFormatError("cycle " + std::to_string(cycleIndex) + " of " + std::to_string(m_cycleCount));
    }

    SaveCarriedState(generation);
    {
        IndexOlderObjects(generation);
        // Neither the index nor an empty slot outlives the walk, also when a record is refused.
        struct WalkEnd {
            SceneParser& parser;
            ~WalkEnd() {
                parser.m_olderObjects.clear();
                parser.CloseEmptySlots();
            }
        } walkEnd{*this};
        if (m_cycleCount == 0) {
            CreateObjects(m_recordsStart, m_image.Size(), generation);
            // Without cycle blocks the image is never walked again (opening the file again
            // reads it anew): its memory goes back before the objects draw and record lists.
            m_image = ImageBuffer();
        } else {
            // The first load also makes the objects that stand outside the cycle blocks; they
            // stay while the cycles play.
            if (generation == 0) {
                CreateObjects(m_recordsStart, m_image.Size(), generation);
            }
            const int64 blockStart = m_cycleOffsets[static_cast<size_t>(cycleIndex)];
            CreateObjects(blockStart, blockStart + m_cycleSizes[static_cast<size_t>(cycleIndex)], generation);
        }
    }
    RestoreCarriedState();
    MergeSurfaces();
    LinkSurfaceTextures();
    const int layoutMode = m_host.GetButtonLayoutMode();
    if (layoutMode == 0 || layoutMode == 2) {
        m_view.SyncButtonsToTree();
    }
    if (m_savedTreeChecks) {
        m_host.SetVisibleObjects(*m_savedTreeChecks);
    }
    m_savedButtons.clear();
    m_savedFields.clear();
    m_savedTreeChecks.reset();
    return 1;
}
