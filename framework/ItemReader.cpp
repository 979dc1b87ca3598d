/*
 * Walks one tagged item run and routes each item to the plain or container descriptor registered
 * for its id, one item at a time.
 */
#include "ItemReader.h"

#include <algorithm>

void ItemReader::ReadItems(ByteCursor& cursor, int totalBytes) {
    // An empty run returns before any check and leaves the cursor where it is.
    if (totalBytes == 0) {
        return;
    }
    if (totalBytes < 0) {
        throw SceneFormatError("item run of negative length " + std::to_string(totalBytes));
    }
    const int64 blockStart = cursor.pos();
    // The whole run must lie in the cursor's image. Each item is then bounded by block, a view
    // ending at the run's end, so an item's size cannot carry a read past it.
    RequireBytes(cursor.image(), blockStart, totalBytes, "item run");
    const int64 blockEnd = blockStart + totalBytes;
    const FileImage block = cursor.image().Until(blockEnd);

    int64 pos = blockStart;
    while (blockEnd - pos >= 8) {
        ByteCursor header(block, pos);
        const int id = header.Read<int>("item header");
        const int size = header.Read<int>("item header");
        const int64 dataStart = header.pos();
        if (size < 0) {
            throw SceneFormatError("item " + std::to_string(id) + " has negative size " + std::to_string(size));
        }
        RequireBytes(block, dataStart, size, "item data");
        const FileImage itemBytes = block.Until(dataStart + size);

        auto plainIt = std::find_if(plain.begin(), plain.end(), [id](const PlainItem& p) { return p.id == id; });
        if (plainIt != plain.end()) {
            // Example: a 4-byte int descriptor meeting a 2-byte item copies 2 bytes and leaves the
            // rest of dest as it was; a 6-byte item copies 4.
            const size_t want = plainIt->elemSize * plainIt->count;
            const size_t have = std::min(want, static_cast<size_t>(size));
            if (have > 0) {
                std::memcpy(plainIt->dest, itemBytes.data + dataStart, have);
            }
        } else {
            auto containerIt = std::find_if(containers.begin(), containers.end(),
                                            [id](const auto& c) { return c->id == id; });
            if (containerIt != containers.end()) {
                ByteCursor itemCursor(itemBytes, dataStart);
                (*containerIt)->Read(itemCursor, size);
            }
        }
        // The next item starts after size bytes, whatever a container consumed.
        pos = dataStart + size;
    }
    // Seeking to blockEnd steps over any trailing padding of fewer than 8 bytes.
    cursor.Seek(blockEnd);
}
