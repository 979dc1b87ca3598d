#include "GLObjectSTR.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "CRandom.h"
#include "GLObjectFLD.h"
#include "HostServices.h"
#include "Matrix4.h"

namespace {

// The largest grid the level can ask for; the cell table always has this size.
constexpr int kMaxGrid = 40;

}  // namespace

CGLObjectSTR::CGLObjectSTR(IChildView* ownerView) : CGLObject(L"STR ", ownerView) {}

void CGLObjectSTR::SetText(_CASHLINESTRING& label, const char* text, size_t bytes) {
    const size_t kept = std::min<size_t>(bytes, kMaxTextBytes);
    if (kept > 0) {
        std::memcpy(label.text, text, kept);
    }
    label.text[kept] = '\0';
}

void CGLObjectSTR::ReadData(int64& offset, const FileImage& image, int /*length*/) {
    labels.RemoveAll();
    if (IsTaggedLayout()) {
        offset -= 4;
        ReadData2(offset, image);
        return;
    }
    ReadCommon(offset, image);
    flags = ReadValue<int32_t>(offset, image);
    ReadBytes(color, 4, offset, image);
    const int count = ReadValue<int32_t>(offset, image);
    if (count < 0) {
        throw SceneFormatError("labels: count " + std::to_string(count));
    }
    // A label takes at least 28 bytes: a count beyond the record must fail on the first
    // missing label, not reserve memory for all of them.
    RequireBytes(image, offset, static_cast<int64>(count) * 28, "labels");
    labels.SetSize(count);
    for (int i = 0; i < count; ++i) {
        _CASHLINESTRING& label = labels[i];
        std::memset(&label, 0, sizeof label);
        ReadBytes(label.pos, 12, offset, image);
        ReadBytes(label.extra, 12, offset, image);
        const int bytes = ReadValue<int32_t>(offset, image);
        if (bytes < 0) {
            throw SceneFormatError("label of " + std::to_string(bytes) + " bytes");
        }
        RequireBytes(image, offset, bytes, "label text");
        SetText(label, reinterpret_cast<const char*>(image.data + offset), static_cast<size_t>(bytes));
        offset += bytes;
    }
}

void CGLObjectSTR::ReadData2(int64& offset, const FileImage& image) {
    std::vector<clstring> records;
    std::vector<char> pool;
    ItemReader items;
    items.AddPlain(500, flags);
    items.AddPlain(501, color, 4, 1);
    items.AddItem(ImportOrbiscopeClass::VectorItem<clstring>(502, records));
    items.AddItem(ImportOrbiscopeClass::VectorItem<char>(503, pool));
    ReadTaggedRecord(offset, image, items);

    const int encoding = owner ? owner->GetTextEncoding() : 0;
    const size_t unit = encoding == kTextEncodingUtf16 ? 2 : 1;
    labels.SetSize(static_cast<int64_t>(records.size()));
    size_t pos = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const clstring& record = records[i];
        _CASHLINESTRING& label = labels[static_cast<int64_t>(i)];
        std::memset(&label, 0, sizeof label);
        std::memcpy(label.pos, record.pos, sizeof label.pos);
        std::memcpy(label.extra, record.extra, sizeof label.extra);
        // A length past the pool stops at its end; a negative one takes nothing.
        const size_t left = (pool.size() - pos) / unit;
        const size_t units =
            record.length > 0 ? std::min<size_t>(static_cast<size_t>(record.length), left) : 0;
        if (unit == 2) {
            const std::string bytes = host::EncodeMultibyte(
                host::DecodeSceneText(pool.data() + pos, static_cast<int>(units), encoding));
            SetText(label, bytes.data(), bytes.size());
        } else {
            SetText(label, pool.data() + pos, units);
        }
        pos += units * unit;
    }
}

int CGLObjectSTR::GridSize(int declutterLevel) {
    // 64 bits: the level comes from a scene file and may be any int. Division truncates
    // towards zero, as the grid's formula asks.
    const int64 n = (10 - static_cast<int64>(declutterLevel)) * 32 / 5 + 8;
    return static_cast<int>(std::min<int64>(kMaxGrid, std::max<int64>(8, n)));
}

int CGLObjectSTR::GridCell(double e, double ez, double half, int n, int perspective) {
    const double ndc = perspective == 0 ? 5.0 * e / half : e / (5.0 - ez) / half;
    const double cell = (ndc + 1.0) * n / 2.0;
    // Decided in floating point before any conversion: not a number and values beyond the
    // grid (however large) are outside; between -1 and 0 truncates to column 0.
    if (!(cell > -1.0 && cell < n)) {
        return -1;
    }
    return static_cast<int>(cell);
}

void CGLObjectSTR::GridViewMatrix(double view[16]) const {
    IdentityMatrix4(view);
    if (IsTaggedLayout()) {
        if (field) {
            field->currentCamera.GetViewMatrix(view);
        }
        return;
    }
    // Old files: the camera of the scene's last field. The view gives every object of such a
    // file that camera's view matrix before it draws (the identity when there is no field),
    // so it is taken from there rather than from a search of the object list on every draw.
    CopyMatrix4(view, cameraMatrix);
}

void CGLObjectSTR::Draw(POINT /*cursor*/, const ViewportRecord* /*viewport*/, int transparentPass) {
    if (transparentPass != 0 || !owner) {
        return;
    }
    double view[16];
    GridViewMatrix(view);
    const float s = static_cast<float>(owner->GetViewSize() / 0.3);
    const ViewportRecord vp = owner->GetViewport();
    const double hx = (vp.xmax - vp.xmin) / 2.0;
    const double hy = (vp.ymax - vp.ymin) / 2.0;
    const int level = owner->GetLabelDeclutter();
    const int n = GridSize(level);
    const int perspective = owner->GetPerspective();
    const bool gridTest = level >= 5 && !(flags & kFlagNoGrid);
    const int share = std::clamp(level, 1, 10);
    bool taken[kMaxGrid * kMaxGrid] = {};

    glDisable(GL_LIGHTING);
    glColor3f(color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f);
    glPointSize(5.0f);
    for (const _CASHLINESTRING& label : labels) {
        if (share < 5 && CRandom::Next() % share != 0) {
            continue;
        }
        const float x = label.pos[0];
        const float y = label.pos[1];
        const float z = label.pos[2];
        const float ex = static_cast<float>(view[0] * x + view[4] * y + view[8] * z + view[12]) * s;
        const float ey = static_cast<float>(view[1] * x + view[5] * y + view[9] * z + view[13]) * s;
        const float ez = static_cast<float>(view[2] * x + view[6] * y + view[10] * z + view[14]) * s;
        const int column = GridCell(ex, ez, hx, n, perspective);
        const int row = GridCell(ey, ez, hy, n, perspective);
        if (column < 0 || row < 0) {
            continue;
        }
        bool& cell = taken[row * kMaxGrid + column];
        if (gridTest && cell) {
            continue;
        }
        cell = true;
        glBegin(GL_POINTS);
        glVertex3f(x, y, z);
        glEnd();
        glRasterPos3f(x, y, z);
        glListBase(kViewFontListBase);
        const size_t bytes = strnlen(label.text, sizeof label.text);
        if (bytes > 0) {
            glCallLists(static_cast<GLsizei>(bytes), GL_UNSIGNED_BYTE, label.text);
        }
    }
}
