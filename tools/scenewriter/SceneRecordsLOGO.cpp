/*
 * Writes only the common fields: both class blocks are empty.
 */
#include "SceneRecordsLOGO.h"

namespace scenewriter {

void LogoRecord::Write(SceneWriter& writer, const CommonFields& common) const {
    writer.Object("LOGO", common, ItemBlock(), ByteSink());
}

}  // namespace scenewriter
