// Text labels: many short texts at points of the scene, each marked by a dot, drawn with the
// view's 8-bit bitmap font. A scene can hold far more labels than fit on the screen, so every
// draw thins them out by the view's declutter level: below 5 a random share of the labels
// (drawn from the process-wide sequence the line objects reseed every frame), from 5 on at
// most one label per cell of a coarse screen grid whose cells grow with the level.
#pragma once

#include <cstdint>

#include "CArray.h"
#include "GLObject.h"

// One label in memory: the text in the code page, NUL-terminated, and its point.
struct _CASHLINESTRING {
    char text[100];
    float pos[3];
    uint8_t extra[12];  // read and kept; nothing uses them
};
static_assert(sizeof(_CASHLINESTRING) == 124, "a label is 124 bytes");

class CGLObjectSTR : public CGLObject {
public:
    // One label of the tagged layout, as the file stores it.
    struct clstring {
        float pos[3];
        uint8_t extra[12];
        int32_t length;  // of the text in the pool, in characters of the file's encoding
    };
    static_assert(sizeof(clstring) == 28, "a label record is 28 bytes in the file");

    // Bit of flags: every label on the screen is drawn, without the grid test.
    static constexpr int32_t kFlagNoGrid = 0x80000;
    // Longest label text in bytes; longer texts are cut.
    static constexpr int kMaxTextBytes = 99;
    // First display list of the view's bitmap font.
    static constexpr unsigned kViewFontListBase = 10;

    explicit CGLObjectSTR(IChildView* owner);

    // Legacy layout: flags, colour, a count and per label 28 bytes and its text. Tagged: items
    // 500 (flags), 501 (colour), 502 (labels) and 503 (text pool); a length past the pool
    // stops at its end, a negative one reads as empty.
    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    // Opaque pass only.
    void Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) override;

    // Side of the screen grid at a declutter level: 8 at 10, 40 at 5 and below.
    static int GridSize(int declutterLevel);
    // The grid column (or row) for a label at projected coordinate e, or -1 when it lies
    // outside 0 .. n - 1. Orthographic: trunc((5 e / half + 1) n / 2); perspective:
    // trunc((e / (5 - ez) / half + 1) n / 2). Non-finite and huge values are outside.
    static int GridCell(double e, double ez, double half, int n, int perspective);
    // Copies text into label.text, cut to kMaxTextBytes bytes and NUL-terminated.
    static void SetText(_CASHLINESTRING& label, const char* text, size_t bytes);

    int32_t flags = 0;
    uint8_t color[4] = {0, 0, 0, 0};
    CArray<_CASHLINESTRING> labels;

private:
    void ReadData2(int64& offset, const FileImage& image);
    // The view matrix the grid test projects with.
    void GridViewMatrix(double view[16]) const;
};
