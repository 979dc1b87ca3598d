// Toggle button: switches the objects of its id on and off. For now it carries the state the
// scene parser keeps across a re-read of the file (pressed, on/off, enabled) and reads the
// common block of its record; its picture, layout and drawing are not built yet.
#pragma once

#include "GLObjectStandIn.h"

class CGLObjectBTN : public CGLObjectStandIn {
public:
    explicit CGLObjectBTN(IChildView* owner);

    // Shown only while enabled; the view sets it from its button layout.
    void SetEnabled(bool on) { enabled = on; }

    int pressed = 0;  // 1 between a press inside the button and the next release
    int state = 1;    // 1 on, 0 off
    bool enabled = true;
};
