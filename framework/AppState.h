// Process-wide values that the application object carries and the core reads: the display
// mode flags and the values the view and the VR output share. The application fills them
// at start-up; tests set them directly.
#pragma once

struct AppState {
    // Two-list drawing of surfaces (back faces from a list with negated normals) instead of
    // two-sided lighting; set from the display adapter and the command line.
    bool geForceMode = false;
    // Index of the VR pass being drawn: -1 outside the pass loop; 0 left eye, 1 right eye,
    // 2 spectator; 0 in the single pass otherwise.
    int vrPass = -1;
};

// The one instance.
AppState& GetAppState();
