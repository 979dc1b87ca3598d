// Toggle button ("BTN "): a small picture at the top of the view that switches the objects of
// its id on and off. It draws as a textured quad (button mode 0) or as a child window (mode
// 2); a texture that cannot be made switches the view to windows (mode 1, then 2 in the same
// draw). A press inside the picture followed by a release anywhere toggles it.
#pragma once

#include <climits>
#include <memory>
#include <vector>

#include "ButtonWindow.h"
#include "GLObject.h"

class CGLObjectBTN : public CGLObject {
public:
    // textureName before the texture exists.
    static constexpr unsigned int kNoTexture = UINT_MAX;
    // Child-window ids are this plus the button's index in the object list.
    static constexpr unsigned int kFirstWindowId = 1000;

    explicit CGLObjectBTN(IChildView* owner);
    ~CGLObjectBTN() override;

    void ReadData(int64& offset, const FileImage& image, int length) override;
    // A press inside the picture marks the button pressed and returns 1. A disabled or hidden
    // button (not drawn: disabled, invisible, or the bar slid away) takes no press.
    int OnLButtonDown(POINT point) override;
    // Toggles a pressed button wherever the release is, and syncs its group; returns 1. A
    // button disabled since its press only drops the press.
    int OnLButtonUp(POINT point) override;
    // Deletes the texture (a new context gets a new one at the next draw).
    void ReleaseGL() override { DeleteTexture(); }
    void Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) override;

    // Shown only while enabled; the view sets it from its button layout. Also enables or
    // disables the window, and hides it when disabling.
    void SetEnabled(bool on);

    // The texture image: the picture resampled to the next powers of two, RGBA with an alpha
    // from the pixel's brightness (opaque where bright on a dark background, where dark on a
    // bright one). Empty without a picture. W2 and H2 receive the size.
    std::vector<unsigned char> MakeTextureImage(int& W2, int& H2) const;
    // Smallest power of two not below n (1 for n of 1 or less).
    static int NextPowerOfTwo(int n);
    bool HasPicture() const { return !image.empty(); }
    IButtonWindow* Window() const { return window.get(); }

    int pressed = 0;  // 1 between a press inside the button and the next release
    int state = 1;    // 1 on, 0 off
    int width = 0;    // picture size in pixels; 0 when the record holds no usable picture
    int height = 0;
    // The picture, 4 bytes a pixel (R, G, B, unused), rows bottom first.
    std::vector<unsigned char> image;
    int x = 0;  // top-left corner in client pixels; x from the view's layout
    int y = 0;  // the bar offset at the last draw
    unsigned int textureName = kNoTexture;
    bool enabled = true;

private:
    void DrawQuad(POINT cursor, const ViewportRecord* viewport);
    void DrawWindow();
    // Builds image from the file's rows (3 bytes B, G, R a pixel, padded rows); a picture
    // whose rows are not all present, or whose size is 0 or less or too large, leaves none.
    void ConvertPicture(const unsigned char* rows, int64 rowBytes);
    void DeleteTexture();

    std::unique_ptr<IButtonWindow> window;
};
