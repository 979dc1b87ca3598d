#include "VRStartup.h"

#include <dlfcn.h>

#include <QFile>

#include "AppState.h"
#include "OculusHooks.h"
#include "OculusOutput.h"
#include "OpenVRHooks.h"
#include "OpenVROutput.h"

namespace vrstartup {

const char* const kOpenVRLibraryName = "libopenvr_api.so";

bool LoadOpenVRRuntime(const QString& folder) {
    if (folder.isEmpty()) {
        return false;
    }
    const QByteArray path = QFile::encodeName(folder + QLatin1String(kOpenVRLibraryName));
    // Never unloaded: the runtime's entry points are used until the process ends.
    void* library = ::dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    openvr::SetRuntimeLibrary(library);
    return library != nullptr;
}

void InitOculusSession() {
    // Without a session the program runs as the desktop viewer.
    if (!oculus::InitOculusSession()) {
        GetAppState().oculus = false;
    }
}

void InitOculusBuffers(CChildView* view) {
    oculus::AttachToView(view);
}

void OpenVRInit(CChildView* view) {
    openvr::AttachToView(view);
}

}  // namespace vrstartup
