#include "VRStartup.h"

#include <dlfcn.h>

#include <QFile>

namespace vrstartup {

const char* const kOpenVRLibraryName = "libopenvr_api.so";

bool LoadOpenVRRuntime(const QString& folder) {
    if (folder.isEmpty()) {
        return false;
    }
    const QByteArray path = QFile::encodeName(folder + QLatin1String(kOpenVRLibraryName));
    // Never unloaded: the runtime's entry points are used until the process ends.
    return ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL) != nullptr;
}

void InitOculusSession() {}

void InitOculusBuffers(CChildView* /*view*/) {}

void OpenVRInit(CChildView* /*view*/) {}

}  // namespace vrstartup
