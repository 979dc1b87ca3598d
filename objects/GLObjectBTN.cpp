/*
 * Reads a toggle button's picture from its record into packed 4-byte pixels, then draws it in one
 * of two ways chosen by the owner's button mode: as a textured quad in the view, or through a
 * platform child window. ConvertPicture turns 24-bit DIB rows into that form. MakeTextureImage
 * resamples the picture to power-of-two sides and derives alpha from brightness before DrawQuad
 * uploads it. Mode 1 is set when the texture cannot be made; Draw turns it into mode 2 once,
 * dropping the texture, and from then on the window is used. A press followed by a release flips
 * state and asks the owner to sync its tree.
 */
#include "GLObjectBTN.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "Bitmap24.h"
#include "GLErrors.h"

CGLObjectBTN::CGLObjectBTN(IChildView* ownerView) : CGLObject(L"BTN ", ownerView) {}

// The window is released first; DeleteTexture frees a texture name only when one is held.
CGLObjectBTN::~CGLObjectBTN() {
    window.reset();
    DeleteTexture();
}

// Returns the smallest power of two not below n, capped at 2^30 so the shift cannot overflow int.
// An n of 1 or less gives 1; 100 gives 128.
int CGLObjectBTN::NextPowerOfTwo(int n) {
    int p = 1;
    while (p < n && p < (1 << 30)) {
        p <<= 1;
    }
    return p;
}

void CGLObjectBTN::ReadData(int64& offset, const FileImage& file, int /*length*/) {
    width = 0;
    height = 0;
    image.clear();
    // Untagged layout: common fields, then width and height as two ints, then the picture rows up
    // to the end of the payload.
    if (!IsTaggedLayout()) {
        ReadCommon(offset, file);
        int size[2] = {0, 0};
        ReadBytes(size, 8, offset, file);
        width = size[0];
        height = size[1];
        // The rows end the record; the walker resumes at the record's end whatever is read
        // here, so a picture that does not fit is simply not taken.
        const int64 available = file.size > offset ? file.size - offset : 0;
        // The std::min keeps the pointer inside the data even when the header read went past
        // file.size; available is then 0 and the picture is dropped.
        ConvertPicture(file.data + std::min(offset, file.size), available);
        offset = std::max(offset, file.size);  // the image ends at the payload's end
        return;
    }
    offset -= 4;
    int size[2] = {0, 0};
    std::vector<unsigned char> rows;
    ItemReader items;
    // Item 500 fills size with width and height; item 501 collects the picture rows, which are
    // converted just like the untagged ones.
    items.AddPlain(500, size, 4, 2);
    items.AddItem(ImportOrbiscopeClass::VectorItem<unsigned char, unsigned char>(501, rows));
    ReadTaggedRecord(offset, file, items);
    width = size[0];
    height = size[1];
    ConvertPicture(rows.data(), static_cast<int64>(rows.size()));
}

// Each file row is Stride(width) bytes. For width 5 that is 16 bytes, 15 of them used; with height
// 2, 31 bytes are rejected (31 / 2 = 15 < 16) and 32 are accepted.
void CGLObjectBTN::ConvertPicture(const unsigned char* rows, int64 rowBytes) {
    // File rows have the row length of a 24-bit DIB.
    const int64 rowLength = Bitmap24::Stride(width);
    // Division instead of a product: width and height come from the file and their product
    // may not fit in 64 bits.
    if (width <= 0 || height <= 0 || !rows || rowLength > rowBytes / height) {
        width = 0;
        height = 0;
        image.clear();
        return;
    }
    // Offsets in size_t: 4 x width alone leaves int above 536,870,911 pixels.
    const size_t w = static_cast<size_t>(width);
    const size_t h = static_cast<size_t>(height);
    const size_t inStride = static_cast<size_t>(rowLength);
    // The output is packed at 4 bytes per pixel with no row padding, and the fourth byte stays 0.
    // Bytes 0 and 2 of each pixel are swapped, turning a DIB's blue-green-red order into
    // red-green-blue.
    image.assign(w * h * 4, 0);
    for (size_t i = 0; i < h; ++i) {
        const unsigned char* in = rows + i * inStride;
        unsigned char* out = image.data() + i * w * 4;
        for (size_t j = 0; j < w; ++j) {
            out[4 * j + 0] = in[3 * j + 2];
            out[4 * j + 1] = in[3 * j + 1];
            out[4 * j + 2] = in[3 * j + 0];
        }
    }
}

int CGLObjectBTN::OnLButtonDown(POINT p) {
    // A button that is not drawn cannot be aimed at: without this a disabled row (buttons
    // off, the tree in charge) would still take clicks at the top of the view.
    if (!enabled || !visible || !HasPicture() || (owner && owner->GetButtonBarOffset() != 0)) {
        return 0;
    }
    // Left and top edges count as inside, right and bottom edges do not. A hit only records the
    // press; the toggle happens on release.
    if (p.x >= x && p.x < x + width && p.y >= y && p.y < y + height) {
        pressed = 1;
        return 1;
    }
    return 0;
}

int CGLObjectBTN::OnLButtonUp(POINT) {
    if (pressed == 0) {
        return 0;
    }
    pressed = 0;
    if (!enabled) {
        return 0;  // disabled between press and release: the press is dropped
    }
    // The toggle happens on any release that follows a recorded press, wherever the cursor is at
    // that moment.
    state = state ? 0 : 1;
    if (owner) {
        owner->SyncButtonsToTree();
    }
    return 1;
}

void CGLObjectBTN::SetEnabled(bool on) {
    enabled = on;
    if (window) {
        window->Enable(on);
        // A disabled button is not drawn: its window goes too (the next enabled draw shows
        // it again where the bar is shown).
        if (!on && window->IsShown()) {
            window->Show(false);
        }
    }
}

// Only the transparent pass draws. DrawQuad requests mode 1; this call turns it into mode 2, drops
// the texture and already draws the window in the same call.
void CGLObjectBTN::Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) {
    if (!enabled || !transparentPass || !owner) {
        return;
    }
    if (owner->GetButtonMode() == 0) {
        DrawQuad(cursor, viewport);
    }
    if (owner->GetButtonMode() == 1) {
        owner->SetButtonMode(2);
        DeleteTexture();
    }
    if (owner->GetButtonMode() == 2) {
        DrawWindow();
    }
}

// Alpha comes from the square root of t = (c0 + 4 c1 + 2 c2) / 7 / 255. Mid grey 128 gives t ≈
// 0.502 and root ≈ 0.709, so alpha is 180 on a dark background and 74 on a bright one; white gives
// 255 and 0 respectively.
std::vector<unsigned char> CGLObjectBTN::MakeTextureImage(int& W2, int& H2) const {
    W2 = 0;
    H2 = 0;
    Bitmap24 bitmap;
    // Fails, leaving the result empty, when there is no picture or image holds fewer than width ×
    // height × 4 bytes.
    if (!bitmap.FromPixels32(image.data(), static_cast<int64>(image.size()), width, height)) {
        return {};
    }
    const int w2 = NextPowerOfTwo(width);
    const int h2 = NextPowerOfTwo(height);
    bitmap.Resample(w2, h2);
    if (bitmap.Empty()) {
        return {};
    }
    const bool bright = owner && owner->GetBrightBackground() != 0;
    std::vector<unsigned char> rgba(static_cast<size_t>(w2) * h2 * 4);
    for (int i = 0; i < h2; ++i) {
        for (int j = 0; j < w2; ++j) {
            const int c0 = bitmap.At(j, i, 0);
            const int c1 = bitmap.At(j, i, 1);
            const int c2 = bitmap.At(j, i, 2);
            const double t = (c0 + 4.0 * c1 + 2.0 * c2) / 7.0 / 255.0;
            const double root = std::sqrt(t);
            const double a = (bright ? 1.0 - root : root) * 255.0;
            unsigned char* out = rgba.data() + (static_cast<size_t>(i) * w2 + j) * 4;
            out[0] = static_cast<unsigned char>(c0);
            out[1] = static_cast<unsigned char>(c1);
            out[2] = static_cast<unsigned char>(c2);
            out[3] = static_cast<unsigned char>(std::clamp(static_cast<int>(a), 0, 255));
        }
    }
    W2 = w2;
    H2 = h2;
    return rgba;
}

// y is updated before any early return, so hit tests always use the current bar offset.
void CGLObjectBTN::DrawQuad(POINT cursor, const ViewportRecord* viewport) {
    y = owner->GetButtonBarOffset();
    if (!HasPicture() || !viewport) {
        return;
    }
    // The texture is built once: on the first draw after a new picture or after DeleteTexture.
    if (textureName == kNoTexture) {
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        // The check uses the rounded-up sides because the upload is power-of-two sized; a width of
        // 300 needs 512.
        if (NextPowerOfTwo(width) > maxSize || NextPowerOfTwo(height) > maxSize) {
            owner->SetButtonMode(1);  // as for a failed upload: the picture goes into a window
            return;
        }
        int W2 = 0;
        int H2 = 0;
        const std::vector<unsigned char> texels = MakeTextureImage(W2, H2);
        if (texels.empty()) {
            return;
        }
        // Pending errors are drained so that the glGetError after the upload reports only this
        // upload.
        DrainGLErrors();
        GLuint name = 0;
        glGenTextures(1, &name);
        // The name is stored before the upload, so after a failed upload the mode-1 path in Draw
        // still deletes it.
        textureName = name;
        owner->SetSkipSlowFrameCheck(1);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, W2, H2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        if (glGetError() != GL_NO_ERROR) {
            owner->SetButtonMode(1);
            return;
        }
    }

    // Sets up an overlay: blending by alpha, no depth writes, no lighting, and an identity
    // modelview so that vertices are in the viewport's own units.
    glDisable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 0);
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    const bool bright = owner->GetBrightBackground() != 0;
    // A button that is on draws its texture untinted; one that is off is dimmed, grey on a bright
    // background and warm-tinted on a dark one.
    if (state) {
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    } else if (bright) {
        glColor4f(0.8f, 0.8f, 0.8f, 0.3f);
    } else {
        glColor4f(1.0f, 0.7f, 0.5f, 0.4f);
    }
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, textureName);

    const int Wpx = viewport->right - viewport->left;
    const int Hpx = viewport->top - viewport->bottom;
    if (Wpx <= 0 || Hpx <= 0) {
        return;
    }
    // Wu and Hu are the picture's size in view units. Width 64 in a 640-pixel viewport spanning -1
    // to 1 gives Wu = 64 / 640 × 2 = 0.2.
    const double Wu = static_cast<double>(width) / Wpx * (viewport->xmax - viewport->xmin);
    const double Hu = static_cast<double>(height) / Hpx * (viewport->ymax - viewport->ymin);
    const int shift = pressed ? 2 : 0;
    const int px = x + shift;
    const int py = y + shift;
    // px counts from the left and py from the top, shifted 2 pixels while pressed. With Hpx 480,
    // height 32 and py 0, Y0 lies 448 pixels' worth of units above ymin, so the picture touches
    // the top edge.
    const double X0 = viewport->xmin + px * Wu / width;
    const double Y0 = viewport->ymin + (Hpx - height - py) * Hu / height;

    glBegin(GL_POLYGON);
    glTexCoord2d(0.0, 0.0);
    glVertex3d(X0, Y0, -1.0);
    glTexCoord2d(1.0, 0.0);
    glVertex3d(X0 + Wu, Y0, -1.0);
    glTexCoord2d(1.0, 1.0);
    glVertex3d(X0 + Wu, Y0 + Hu, -1.0);
    glTexCoord2d(0.0, 1.0);
    glVertex3d(X0, Y0 + Hu, -1.0);
    glEnd();

    // The hover highlight tests the unshifted rectangle, the same one OnLButtonDown uses.
    if (cursor.x >= x && cursor.x < x + width && cursor.y >= y && cursor.y < y + height) {
        glDisable(GL_TEXTURE_2D);
        if (bright) {
            glColor4f(0.4f, 0.6f, 0.9f, 0.3f);
        } else {
            glColor4f(1.0f, 1.0f, 1.0f, 0.3f);
        }
        glBegin(GL_POLYGON);
        glVertex3d(X0, Y0, 0.0);
        glVertex3d(X0 + Wu, Y0, 0.0);
        glVertex3d(X0 + Wu, Y0 + Hu, 0.0);
        glVertex3d(X0, Y0 + Hu, 0.0);
        glEnd();
    }
}

void CGLObjectBTN::DrawWindow() {
    y = owner->GetButtonBarOffset();
    if (!HasPicture()) {
        return;
    }
    if (!window) {
        const std::vector<CGLObject*> objects = owner->GetObjects();
        const auto found = std::find(objects.begin(), objects.end(), this);
        // A button missing from the list gets the index equal to the list's size.
        const unsigned index = static_cast<unsigned>(found - objects.begin());
        window = CreateButtonWindow(*this, *owner, kFirstWindowId + index);
        if (!window) {
            return;
        }
        window->Enable(enabled);
    }
    const int shift = pressed ? 2 : 0;
    // Top is the shift alone rather than y: the window sits at the top of the client area and is
    // shown only while the bar offset y is 0.
    const RECT wanted{x + shift, shift, x + width + shift, height + shift};
    const RECT now = window->GetRect();
    if (wanted.left != now.left || wanted.top != now.top || wanted.right != now.right ||
        wanted.bottom != now.bottom) {
        window->Move(wanted);
    }
    const bool show = y == 0;
    // Redraw follows Show only when visibility changes; Move requests its own repaint.
    if (show != window->IsShown()) {
        window->Show(show);
        window->Redraw();
    }
}

void CGLObjectBTN::DeleteTexture() {
    if (textureName != kNoTexture) {
        const GLuint name = textureName;
        glDeleteTextures(1, &name);
        textureName = kNoTexture;
    }
}
