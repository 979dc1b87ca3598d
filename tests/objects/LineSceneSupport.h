// Loading line, oscillating vector and fan records made with the writer, the way the walker
// hands records to objects (each reader sees its payload and no further).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FakeChildView.h"
#include "GLObject.h"
#include "SceneWriter.h"

using LineObjects = std::vector<std::unique_ptr<CGLObject>>;

// One object per record, made by the factory from its tag and read; lists them all in
// view.objects and sets view.header.version from the writer. Throws what a reader throws.
// readerEnds, when given, gets per object how far its reader left the offset past the
// record's payload end (0 when it stopped exactly there).
LineObjects LoadLineScene(const scenewriter::SceneWriter& writer, FakeChildView& view,
                          std::vector<int64>* readerEnds = nullptr);
