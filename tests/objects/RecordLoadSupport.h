// The record loop the scene loaders of the object tests share: walks the records of a scene
// made with the writer in file order and reads each into an object the way the walker hands
// records to objects (each reader sees its payload and no further).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "FakeChildView.h"
#include "GLObject.h"
#include "SceneWriter.h"

// Makes the object of a record's tag (four characters, NUL-terminated), or null to skip it.
using RecordObjectMaker = std::function<std::unique_ptr<CGLObject>(const char* tag, FakeChildView& view)>;

// One object per record that make answers, read and listed in view.objects; sets
// view.header.version from the writer. Throws what a reader throws. readerEnds, when given,
// gets per object how far its reader left the offset past the record's payload end (0 when it
// stopped exactly there).
std::vector<std::unique_ptr<CGLObject>> LoadRecords(const scenewriter::SceneWriter& writer,
                                                    FakeChildView& view, std::vector<int64>* readerEnds,
                                                    const RecordObjectMaker& make);
