// Logo object ("LOGO"): the program's logo in the top-right corner of the viewport, drawn in
// the foreground over everything. The record carries only the common items; the picture is
// the program's own (LogoPicture.h), prepared once for the background brightness that holds
// when the object is made: on a dark background its colours are inverted and added, on a
// bright one it darkens the background, more where the picture is darker.
#pragma once

#include <vector>

#include "GLObject.h"

class CGLObjectLOGO : public CGLObject {
public:
    explicit CGLObjectLOGO(IChildView* owner);

    // The common block in either layout; the layer is then always the foreground.
    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    // Transparent pass only. Nothing is drawn in a viewport narrower or lower than 2 pixels.
    void Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) override;

    // Builds the planes from the bytes of a 24-bit BMP file; a file too short for its header
    // or its rows, or of another depth or a size of 0 or less, leaves both planes empty.
    void BuildPlanes(const unsigned char* bmp, size_t bytes, bool brightBackground);

    int logoWidth = 0;
    int logoHeight = 0;
    std::vector<unsigned char> alphaPlane;  // one coverage byte a pixel, rows bottom first
    std::vector<unsigned char> colorPlane;  // R, G, B, unused a pixel, rows bottom first
};
