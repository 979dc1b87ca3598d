// Object kind whose own class is not built yet. It reads the common block of its record in
// either layout, leaves the class fields unread (the walker resumes at the record's end
// anyway) and draws nothing, so a scene that holds such records still loads.
#pragma once

#include "GLObject.h"

class CGLObjectStandIn : public CGLObject {
public:
    CGLObjectStandIn(const wchar_t* tag, IChildView* owner);

    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    void Draw(POINT, const ViewportRecord*, int) override {}
};
