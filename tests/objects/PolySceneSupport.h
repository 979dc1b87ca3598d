// Loads the surface and texture records of a scene made with the writer, in file order,
// the way the walker hands records to objects: each reader sees its payload and no further.
#pragma once

#include <memory>
#include <vector>

#include "FakeChildView.h"
#include "GLObject.h"
#include "SceneWriter.h"

using ObjectList = std::vector<std::unique_ptr<CGLObject>>;

// Creates a "POLY", "POL2" or "TEX " object per record (other tags are skipped), reads it,
// and lists them all in view.objects. Sets view.header.version from the writer. Throws what
// a reader throws. readerEnds, when given, gets per object how far its reader left the
// offset past the record's payload end (0 when it stopped exactly there).
ObjectList LoadSurfaceScene(const scenewriter::SceneWriter& writer, FakeChildView& view,
                            std::vector<int64>* readerEnds = nullptr);

// The one object of a scene with a single record, as its class.
template <class T>
T* Only(const ObjectList& objects) {
    return objects.size() == 1 ? dynamic_cast<T*>(objects.front().get()) : nullptr;
}
