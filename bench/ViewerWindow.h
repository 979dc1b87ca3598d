// The running viewer's top-level window on the X display of the benchmark (xvfb-run, no window
// manager), driven as a user's desktop drives it: resized, and a file dropped on it through the
// X drag-and-drop protocol as a file manager does (the address of the file offered as
// "text/uri-list"). Only X requests: no Qt, no GL.
#pragma once

#include <cstdint>
#include <string>

struct xcb_connection_t;

namespace bench {

class ViewerWindow {
public:
    // Connects to $DISPLAY.
    ViewerWindow();
    ~ViewerWindow();
    ViewerWindow(const ViewerWindow&) = delete;
    ViewerWindow& operator=(const ViewerWindow&) = delete;

    bool Connected() const { return m_connection != nullptr; }
    // The shown top-level window of the process (the largest when there are several); 0 when
    // it has none yet.
    uint32_t Find(int pid);
    // The window's size in pixels; false when it cannot be read.
    bool Size(uint32_t window, int& width, int& height);
    // Asks for a new size of the window. Without a window manager the server applies it at once
    // and the program hears of it as of a user's resize.
    bool Resize(uint32_t window, int width, int height);
    // Drags the file's address over the middle of the window and drops it there. True when the
    // window accepted the drag and reported the drop finished within timeoutMs (the program opens
    // the file while handling the drop, so this waits for that too); otherwise false with why.
    bool DropFile(uint32_t window, const std::string& path, double timeoutMs, std::string& why);

private:
    uint32_t Atom(const char* name);
    xcb_connection_t* m_connection = nullptr;
    uint32_t m_root = 0;
};

}  // namespace bench
