// The user's view preferences: the mouse-operation mode and the clipping of volume objects in
// the desktop view and in the head-mounted display. One record per process, loaded from the
// settings store at start-up and saved at exit; readers take the current values at each use.
#pragma once

#include <string>

struct ViewSettings {
    ViewSettings() = default;

    // Reads the five stored values; a missing one leaves its field as it is, text that is not
    // a number gives 0. Values are not range-checked here.
    void Load();
    // Writes the five values: integers in decimal, floats with six decimals ("0.000100").
    void Save() const;

    // Id of the mouse-operation mode; 3 is the view's own navigation. Stored as "MOUSE_OPERATION".
    int mouseOperation = 3;
    // Second selector of the mode table; never stored.
    int mouseOperationSub = 0;
    // 1: volume objects are clipped at a near plane. Stored as "VOLR_NEAR_CLIP_ENALBED".
    int nearClipEnabled = 1;
    // Position of the volume near-clip plane (0 to 1 from the options pane).
    // Stored as "VOLR_NEAR_CLIP_POSITION".
    float nearClipPosition = 0.0001f;
    // Near and far planes of the head-mounted display's eye projection when the near clip
    // applies. Stored as "VOLR_VR_NEAR_PLANE" and "VOLR_VR_FAR_PLANE".
    float vrNearPlane = 1.0f;
    float vrFarPlane = 100.0f;
};

// The one record, made with the defaults on first use.
ViewSettings& GetViewSettings();

namespace viewsettings {

// Text to number as the stored values are read, whatever the process's locale: leading
// blanks skipped, reading stops at the first character that does not fit, 0 when nothing
// fits. Integers beyond the int range are clamped; floats beyond the float range become
// infinite.
int ParseInt(const wchar_t* text);
float ParseFloat(const wchar_t* text);
// "%d" and "%f" (six decimals) with a '.' whatever the locale.
std::wstring FormatInt(int value);
std::wstring FormatFloat(float value);

}  // namespace viewsettings
