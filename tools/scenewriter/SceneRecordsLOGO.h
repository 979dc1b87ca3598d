// "LOGO" records: the common items only (the picture is the viewer's own).
#pragma once

#include "SceneWriter.h"

namespace scenewriter {

struct LogoRecord {
    void Write(SceneWriter& writer, const CommonFields& common) const;
};

}  // namespace scenewriter
