// Installs the platform's answers to what the window-free core asks of it: the code page of
// multibyte texts, which keys are held, and the screen device context that fonts are made on.
#pragma once

class QCoreApplication;

namespace platform {

// Call once the application object exists (the key tracker filters its events). englishUI
// picks the code page (windows-1252, else CP932).
void InstallPlatformServices(QCoreApplication* app, bool englishUI = true);

// Only the screen device context factory (used by the bitmap font manager and GDI drawing).
void InstallScreenDC();

}  // namespace platform
