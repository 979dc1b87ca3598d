// Process-wide values that the application object carries and the core reads: the display
// mode flags and the values the view and the VR output share. The application fills them
// at start-up; tests set them directly.
#pragma once

#include <functional>
#include <string>

struct AppState {
    // Two-list drawing of surfaces (back faces from a list with negated normals) instead of
    // two-sided lighting; set from the display adapter and the command line.
    bool geForceMode = false;
    // Index of the VR pass being drawn: -1 outside the pass loop; 0 left eye, 1 right eye,
    // 2 spectator; 0 in the single pass otherwise.
    int vrPass = -1;

    // Interface language, fixed once before any window exists: true English, false Japanese.
    bool englishUI = true;
    // Head-mounted-display modes from the command line ("-OCULUS", "-HTC"); openVR is cleared
    // again when the runtime library is missing. camera: the OpenVR spectator pass ("-CAMERA").
    bool oculus = false;
    bool openVR = false;
    bool camera = false;
    // Scene file named with "-OST"; while it is empty the view's first paint shows the sample.
    std::wstring startupFile;
    // Oculus mirror window size in pixels ("-WIDTH", "-HEIGHT").
    int mirrorWidth = 960;
    int mirrorHeight = 540;
    // Closing the window in Oculus mode only raises this; the application's idle handler
    // destroys the window after the next frame.
    bool oculusCloseRequested = false;
    // OpenVR hand controllers: the device index holding each of the two slots (-1: free). A
    // device keeps the slot it got first for the rest of the run.
    int controllerSlots[2] = {-1, -1};
    // OpenVR spectator camera moved by the arrow keys: x, y, z and yaw in degrees.
    double spectator[4] = {0.0, 0.0, 0.0, 0.0};
    // Set to 300 by a spectator move; the view passes left in which the OpenVR output draws
    // the spectator's frustum.
    int frustumCountdown = 0;
};

// The one instance.
AppState& GetAppState();

// Maximum animation frames per second: 30 at every start, never stored; 0 stops the stepping.
int& GetAnimationSpeed();
// The options pane calls this after it changed an option the views draw or step by (the
// animation speed, the volumes' near clip), so that each view draws again and a view whose
// idle tick sleeps (nothing to step at speed 0) wakes and steps again. Each listener is keyed
// by its owner, which removes it before it goes away.
void NotifyOptionsChanged();
void AddOptionsListener(const void* owner, std::function<void()> listener);
void RemoveOptionsListener(const void* owner);
