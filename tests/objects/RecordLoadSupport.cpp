/*
 * Walks a writer-made scene record by record. Each record is framed by a four-character tag and a
 * 32-bit length, and from version 2 on a 12-byte header comes first. Objects that make answers
 * read only their own payload and are then listed in the view.
 */
#include "RecordLoadSupport.h"

#include <cstring>

std::vector<std::unique_ptr<CGLObject>> LoadRecords(const scenewriter::SceneWriter& writer,
                                                    FakeChildView& view, std::vector<int64>* readerEnds,
                                                    const RecordObjectMaker& make) {
    view.header.version = writer.Version();
    const std::vector<uint8_t>& bytes = writer.Bytes();
    const FileImage file{bytes.data(), static_cast<int64>(bytes.size())};
    std::vector<std::unique_ptr<CGLObject>> objects;
    int64 pos = writer.Version() >= 2 ? 12 : 0;
    while (pos + 8 <= file.size) {
        char tag[5] = {};
        std::memcpy(tag, file.data + pos, 4);
        int32_t length = 0;
        std::memcpy(&length, file.data + pos + 4, 4);
        const int64 payloadStart = pos + 8;
        std::unique_ptr<CGLObject> object = make(tag, view);
        if (object) {
            int64 offset = payloadStart;
            object->ReadData(offset, file.Until(payloadStart + length), length);
            if (readerEnds) {
                // A reader that stops 3 bytes short of a 20-byte payload starting at 108 leaves
                // offset 125, so -3 is recorded.
                readerEnds->push_back(offset - (payloadStart + length));
            }
            objects.push_back(std::move(object));
        }
        // The next record starts past the declared length whether or not an object was made.
        pos = payloadStart + length;
    }
    view.objects.clear();
    for (const auto& object : objects) {
        view.objects.push_back(object.get());
    }
    return objects;
}
