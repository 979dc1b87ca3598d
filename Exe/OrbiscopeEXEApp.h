// The application object: start-up and shut-down of the viewer, the command-line options, and
// continuous rendering in the head-mounted-display modes. The one instance is theApp; it is
// constructed before main runs, so the interface language is fixed before any window exists.
//
// Values that the view and the VR output share with the application (GeForce mode, VR modes,
// start-up file, VR pass) are kept process-wide in GetAppState(); this object fills them.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CMainFrame;
class QTimer;
class QTranslator;

class COrbiscopeEXEApp {
public:
    // Chooses the interface language as its last step.
    COrbiscopeEXEApp();
    ~COrbiscopeEXEApp();

    COrbiscopeEXEApp(const COrbiscopeEXEApp&) = delete;
    COrbiscopeEXEApp& operator=(const COrbiscopeEXEApp&) = delete;

    // Start-up with the application's arguments: settings, options, main window, start-up file,
    // first-argument warning, show. Needs the QApplication. Returns whether the window is shown.
    bool InitInstance();
    // The same with the command line given as tokens (token 0 the program).
    bool InitInstance(const std::vector<std::wstring>& tokens);
    // One idle pass of the message loop. In either VR mode it renders a frame and returns true,
    // so that it is called again at once; otherwise it does nothing and returns false.
    bool OnIdle(long count);
    // Saves the view settings; returns exitCode.
    int ExitInstance(int exitCode);

    // How many idle ticks the VR idle processing has run the view through (tests).
    long IdleTicksRun() const { return m_idleTicksRun; }

    // The main window; null before InitInstance and after the window is gone.
    CMainFrame* MainFrame() const;
    // Deletes the main window (tests; main at exit).
    void DestroyMainFrame();

    // ---- Options and shared values
    int m_bHelp = 0;      // "-HELP": the frame opens the help and ends the process
    int m_nWidth = 960;   // "-WIDTH": view width in OpenVR mode
    int m_nHeight = 540;  // "-HEIGHT": view height in OpenVR mode (doubled with "-CAMERA")

private:
    void StartIdleRendering();

    CMainFrame* m_pMainWnd = nullptr;
    QTimer* m_idleTimer = nullptr;
    long m_idleCount = 0;
    long m_idleTicksRun = 0;
    std::unique_ptr<QTranslator> m_qtTranslator;
};

extern COrbiscopeEXEApp theApp;

// Loads the embedded pages, pictures and icons of the shell (they live in a static library).
void InitShellResources();
