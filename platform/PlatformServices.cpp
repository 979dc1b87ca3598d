/*
 * Installs the code page for the UI language, code page services, a screen device context factory
 * and key tracking.
 */
#include "PlatformServices.h"

#include "CodePage.h"
#include "DeviceContext.h"
#include "KeyTracker.h"

namespace platform {

void InstallScreenDC() {
    SetScreenDCFactory([]() -> std::unique_ptr<CDC> { return std::make_unique<CClientDC>(nullptr); });
}

void InstallPlatformServices(QCoreApplication* app, bool englishUI) {
    SetAnsiCodePageForLanguage(englishUI);
    InstallCodePageServices();
    InstallScreenDC();
    KeyTracker::Install(app);
}

}  // namespace platform
