// The Orbiscope executable: a viewer for CFD scene files.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "HeapPages.h"
#include "MessageBox.h"
#include "NativePath.h"
#include "OrbiscopeEXEApp.h"
#include "PhaseTrace.h"
#include "SurfaceFormat.h"

namespace {

// With ORBISCOPE_MESSAGE_BOXES=stderr every message box is written to the error stream and
// answered as if closed, so that scripted runs (the end-to-end tests) never wait for a user.
void RouteMessageBoxesWhenAsked() {
    const char* mode = std::getenv("ORBISCOPE_MESSAGE_BOXES");
    if (mode == nullptr || std::strcmp(mode, "stderr") != 0) {
        return;
    }
    platform::SetMessageBoxHandler([](const std::wstring& text, const std::wstring&, unsigned type) {
        std::fprintf(stderr, "MessageBox: %s\n", QString::fromStdWString(text).toUtf8().constData());
        std::fflush(stderr);
        switch (type & 0xF) {
            case MB_OKCANCEL:
            case MB_YESNOCANCEL:
                return IDCANCEL;
            case MB_YESNO:
                return IDNO;
            default:
                return IDOK;
        }
    });
}

// With ORBISCOPE_PHASE_TRACE set, the phases of the start (reading, sorting, recording,
// drawing, frames shown) are written to the error stream with the monotonic clock in
// nanoseconds, for the start-up benchmark.
void TracePhasesWhenAsked() {
    if (std::getenv("ORBISCOPE_PHASE_TRACE") == nullptr) {
        return;
    }
    phasetrace::SetSink([](const char* phase, bool begin) {
        const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
        std::fprintf(stderr, "orbiscope-phase %s %s %lld\n", phase, begin ? "begin" : "end", ns);
        std::fflush(stderr);
    });
}

}  // namespace

int main(int argc, char** argv) {
    TracePhasesWhenAsked();
    phasetrace::Mark("main", true);
    // Before anything allocates much: the driver's first draw of a large scene touches
    // hundreds of megabytes of fresh memory.
    platform::ReserveHugePageHeap(size_t(1) << 30);
    // Before the application object: every context of the program shares this format.
    platform::InstallDefaultSurfaceFormat();
    QApplication app(argc, argv);
    RouteMessageBoxesWhenAsked();
    // The arguments as given, not QCoreApplication::arguments(): that one turns bytes of a file
    // name that are not UTF-8 into U+FFFD, which names another (missing) file. QApplication
    // has taken its own options out of argv by now.
    std::vector<std::wstring> tokens;
    for (int i = 0; i < argc; ++i) {
        tokens.push_back(nativepath::FromBytes(argv[i] != nullptr ? argv[i] : ""));
    }
    if (!theApp.InitInstance(tokens)) {
        theApp.DestroyMainFrame();
        return 1;
    }
    const int exitCode = theApp.ExitInstance(app.exec());
    theApp.DestroyMainFrame();
    return exitCode;
}
