/*
 * Reads point-marker records in either layout, then PrepareTexts turns the point numbers and the
 * labels into 8-bit strings for the bitmap fonts. Draw chooses the opaque or transparent pass by
 * the additive flag and draws, as the flags select, numbers, diagonal crosses, a display list of
 * GL points, outlined squares, and then the labels. The point list is compiled on the first draw
 * and deleted by ReleaseGL. The label font is registered in the owner's font manager on the first
 * draw that finds one. Crosses, squares and text offsets take their size from MarkerScale, which
 * uses the marker size and the camera matrix.
 */
#include "GLObjectPNT.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "GLFontManager.h"
#include "HostServices.h"

namespace {

// The view's own bitmap font, in which the numbers are drawn.
constexpr const wchar_t* kViewFontName = L"WNDOPENGL";

// Crosses, squares and text offsets stop growing at this marker size.
constexpr int kMaxMarkerScaleSize = 100;

// Only red, green and blue are used; the fourth byte is ignored.
void SetColor(const uint8_t c[4]) {
    glColor3f(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f);
}

// The low byte is red: 0x0000FF gives (1, 0, 0) and 0xFF0000 gives (0, 0, 1).
void SetColorWord(uint32_t c) {
    glColor3f((c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f, ((c >> 16) & 0xFF) / 255.0f);
}

// Sends the point moved a units along the direction d.
void Vertex(const CGLObjectPNT::Point& p, double a, const double d[3]) {
    glVertex3d(p.x + a * d[0], p.y + a * d[1], p.z + a * d[2]);
}

}  // namespace

CGLObjectPNT::CGLObjectPNT(IChildView* ownerView) : CGLObject(L"PNT", ownerView) {}

CGLObjectPNT::~CGLObjectPNT() {
    ReleaseGL();
}

void CGLObjectPNT::ReleaseGL() {
    // The list is made on the first draw with the view's context current, and the view
    // deletes its objects with that context current.
    if (pointList > 0) {
        glDeleteLists(static_cast<GLuint>(pointList), 1);
    }
    pointList = -1;
}

std::wstring CGLObjectPNT::FontName() const {
    // The name depends only on the id, so two objects with the same id use the same font name.
    return L"GLObjectPNT" + std::to_wstring(id);
}

void CGLObjectPNT::ReadData(int64& offset, const FileImage& image, int /*length*/) {
    // Cleared first so that optional arrays absent from this record leave nothing behind from an
    // earlier read.
    points.clear();
    pointColors.clear();
    numbers.clear();
    pointLabels.clear();
    if (IsTaggedLayout()) {
        offset -= 4;
        ReadData2(offset, image);
    } else {
        ReadCommon(offset, image);
        flags = ReadValue<int32_t>(offset, image);
        ReadBytes(color, 4, offset, image);
        ReadBytes(edgeColor, 4, offset, image);
        ReadBytes(textColor, 4, offset, image);
        markerSize = ReadValue<int32_t>(offset, image);
        const int count = ReadValue<int32_t>(offset, image);
        // A zero count is accepted and reads empty arrays.
        if (count < 0) {
            throw SceneFormatError("point markers: count " + std::to_string(count));
        }
        ReadArray(points, count, offset, image, "marked points");
        // Colours and numbers are present only when their flag bits are set, and each has count
        // entries, one per point.
        if (flags & kFlagPointColors) {
            ReadArray(pointColors, count, offset, image, "point colours");
        }
        if (flags & kFlagNumbers) {
            ReadArray(numbers, count, offset, image, "point numbers");
        }
        // Only this branch grows the box here, from every marked point.
        for (const Point& p : points) {
            GrowBBox(p.x, p.y, p.z);
        }
    }
    // Runs after either layout, so the drawn texts always match the lists just read.
    PrepareTexts();
}

void CGLObjectPNT::ReadData2(int64& offset, const FileImage& image) {
    std::vector<int32_t> labelLengths;
    std::vector<char16_t> labelText;
    std::vector<Point> labelPositions;
    std::vector<char16_t> face;
    ItemReader items;
    items.AddPlain(500, flags);
    items.AddPlain(501, color, 4, 1);
    items.AddPlain(502, edgeColor, 4, 1);
    items.AddPlain(503, textColor, 4, 1);
    items.AddPlain(504, markerSize);
    items.AddItem(ImportOrbiscopeClass::VectorItem<Point>(505, points));
    items.AddItem(ImportOrbiscopeClass::VectorItem<uint32_t>(506, pointColors));
    items.AddItem(ImportOrbiscopeClass::VectorItem<int32_t>(507, numbers));
    items.AddItem(ImportOrbiscopeClass::VectorItem<int32_t>(508, labelLengths));
    items.AddItem(ImportOrbiscopeClass::VectorItem<char16_t>(509, labelText));
    items.AddItem(ImportOrbiscopeClass::VectorItem<Point>(510, labelPositions));
    items.AddItem(ImportOrbiscopeClass::VectorItem<char16_t>(511, face));
    items.AddPlain(512, fontSize);
    ReadTaggedRecord(offset, image, items);

    // Labels are always UTF-16, whatever the file's text encoding.
    const size_t labelCount = std::min(labelLengths.size(), labelPositions.size());
    pointLabels.resize(labelCount);
    size_t pos = 0;
    for (size_t i = 0; i < labelCount; ++i) {
        const int32_t length = labelLengths[i];
        // The clamp keeps pos within labelText: with 10 units, pos 8 and length 5, only 2 units
        // are taken; a length of 0 or less takes none, giving an empty label.
        const size_t units =
            length > 0 ? std::min<size_t>(static_cast<size_t>(length), labelText.size() - pos) : 0;
        PointLabel& label = pointLabels[i];
        label.text =
            host::DecodeSceneText(labelText.data() + pos, static_cast<int>(units), kTextEncodingUtf16);
        label.x = labelPositions[i].x;
        label.y = labelPositions[i].y;
        label.z = labelPositions[i].z;
        pos += units;
    }
    // An empty face keeps the default face name.
    if (!face.empty()) {
        fontFace = host::DecodeSceneText(face.data(), static_cast<int>(face.size()), kTextEncodingUtf16);
    }
}

void CGLObjectPNT::PrepareTexts() {
    m_numberTexts.clear();
    m_numberPositions.clear();
    // A number list shorter than the points leaves the rest without a number.
    const size_t numbered = std::min(numbers.size(), points.size());
    for (size_t i = 0; i < numbered; ++i) {
        m_numberTexts.push_back(std::to_string(numbers[i]));
        m_numberPositions.push_back(points[i]);
    }
    m_labelTexts.clear();
    m_labelPositions.clear();
    for (const PointLabel& label : pointLabels) {
        // Labels are wide strings; they are converted for the 8-bit bitmap font.
        m_labelTexts.push_back(host::EncodeMultibyte(label.text));
        m_labelPositions.push_back(Point(label.x, label.y, label.z));
    }
}

double CGLObjectPNT::MarkerScale(float x, float y, float z) const {
    // Sizes above 100 are capped: markerSize 3 gives 3/1500 = 0.002, and 200 gives 100/1500 ≈
    // 0.067.
    double a = std::min(markerSize, kMaxMarkerScaleSize) / 300.0 / 5.0;
    if (owner && owner->GetPerspective() == 1) {
        const double* t = cameraMatrix;
        // The point's eye-space depth is taken from the camera matrix's third row (elements 2, 6,
        // 10 and 14 of the column-major array).
        const double eyeZ = t[2] * x + t[6] * y + t[10] * z + t[14];
        // The factor is 1 at eyeZ 0 and 2 at eyeZ -5, so farther points get larger markers that
        // keep their size on screen.
        a *= (5.0 - eyeZ) * 0.2;
    }
    return a;
}

void CGLObjectPNT::Draw(POINT /*cursor*/, const ViewportRecord* /*viewport*/, int transparentPass) {
    // Additive markers draw only in the transparent pass, adding colour without writing depth; all
    // others draw only in the opaque pass, with depth writes on.
    if (flags & kFlagAdditive) {
        if (transparentPass == 0) {
            return;
        }
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glDepthMask(GL_FALSE);
    } else {
        if (transparentPass != 0) {
            return;
        }
        glDisable(GL_LINE_SMOOTH);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    // Markers and texts are drawn in flat colour, unaffected by the scene's lights.
    glDisable(GL_LIGHTING);

    // The eye's x and y axes in model space: the inverse camera matrix's first two columns.
    const double* inv = cameraInverse;
    // d1 is the sum of the two axes (up and to the right on screen) and d2 is their difference (up
    // and to the left); crosses and squares are built on these diagonals.
    const double d1[3] = {inv[0] + inv[4], inv[1] + inv[5], inv[2] + inv[6]};
    const double d2[3] = {inv[4] - inv[0], inv[5] - inv[1], inv[6] - inv[2]};

    if (flags & kFlagNumbers) {
        DrawTexts(m_numberTexts, m_numberPositions, kViewFontName, d1);
    }
    if (flags & kFlagCrosses) {
        DrawCrosses(d1, d2);
    }
    if (flags & kFlagGLPoints) {
        // The list is compiled once and holds the colours, the point size and the positions, so
        // later changes to them show only after ReleaseGL.
        if (pointList == -1) {
            if (owner) {
                owner->SetSkipSlowFrameCheck(1);
            }
            pointList = static_cast<int>(glGenLists(1));
            // If no name is available, the value goes back to -1 and the next draw tries again.
            if (pointList == 0) {
                pointList = -1;
            } else {
                glNewList(static_cast<GLuint>(pointList), GL_COMPILE);
                SetColor(color);
                // A size of 0 or less leaves the current GL point size in effect.
                if (markerSize > 0) {
                    glPointSize(static_cast<float>(markerSize));
                }
                glBegin(GL_POINTS);
                // Without per-point colours, the single SetColor above colours every point.
                const bool ownColors = (flags & kFlagPointColors) != 0;
                for (size_t i = 0; i < points.size(); ++i) {
                    if (ownColors) {
                        // Points beyond the colour list take the common colour.
                        if (i < pointColors.size()) {
                            SetColorWord(pointColors[i]);
                        } else {
                            SetColor(color);
                        }
                    }
                    glVertex3f(points[i].x, points[i].y, points[i].z);
                }
                glEnd();
                glEndList();
            }
        }
        if (pointList > 0) {
            glCallList(static_cast<GLuint>(pointList));
        }
    }
    if (flags & kFlagSquares) {
        DrawSquares(d1, d2);
    }
    if (!pointLabels.empty()) {
        const std::wstring name = FontName();
        CGLFontManager* fonts = owner ? owner->GetFontManager() : nullptr;
        // The font is added at most once per object; while no font manager exists, fontCreated
        // stays false and later draws retry.
        if (fonts && !fontCreated) {
            fonts->AddFont(name.c_str(), fontFace.c_str(), fontSize);
            fontCreated = true;
        }
        DrawTexts(m_labelTexts, m_labelPositions, name.c_str(), d1);
    }
}

void CGLObjectPNT::DrawCrosses(const double d1[3], const double d2[3]) {
    // The common colour applies unless per-point colours replace it below.
    SetColor(color);
    glLineWidth(1.0f);
    const bool ownColors = (flags & kFlagPointColors) != 0;
    glBegin(GL_LINES);
    for (size_t i = 0; i < points.size(); ++i) {
        const Point& p = points[i];
        if (ownColors) {
            if (i < pointColors.size()) {
                SetColorWord(pointColors[i]);
            } else {
                SetColor(color);
            }
        }
        // Each point draws two segments of length 2a through it, one along each diagonal, which
        // together form a screen-aligned X.
        const double a = MarkerScale(p.x, p.y, p.z);
        Vertex(p, a, d1);
        Vertex(p, -a, d1);
        Vertex(p, a, d2);
        Vertex(p, -a, d2);
    }
    glEnd();
}

void CGLObjectPNT::DrawSquares(const double d1[3], const double d2[3]) {
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // The offset pushes the fills back in depth so the outlines drawn over them are not hidden.
    glPolygonOffset(1.0f, 1.0f);
    // Culling is disabled so each square shows whether its front or back faces the camera.
    glDisable(GL_CULL_FACE);
    glLineWidth(1.0f);
    for (const Point& p : points) {
        const double a = MarkerScale(p.x, p.y, p.z);
        // Corners at ±s along both diagonals form a square whose sides are parallel to the screen
        // edges.
        auto corners = [&](double s) {
            Vertex(p, s, d1);
            Vertex(p, s, d2);
            Vertex(p, -s, d1);
            Vertex(p, -s, d2);
        };
        SetColor(color);
        glBegin(GL_POLYGON);
        corners(a);
        glEnd();
        SetColor(edgeColor);
        glBegin(GL_LINE_LOOP);
        corners(a);
        glEnd();
        glBegin(GL_LINE_LOOP);
        // A second outline at 0.7 of the size draws the inner frame.
        corners(0.7 * a);
        glEnd();
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void CGLObjectPNT::DrawTexts(const std::vector<std::string>& texts, const std::vector<Point>& at,
                             const wchar_t* font, const double d1[3]) {
    CGLFontManager* fonts = owner ? owner->GetFontManager() : nullptr;
    // Without texts or a font manager, nothing is selected or drawn.
    if (texts.empty() || !fonts) {
        return;
    }
    fonts->SelectFont(font);
    SetColor(textColor);
    // Stops at the shorter of the two lists.
    for (size_t i = 0; i < texts.size() && i < at.size(); ++i) {
        const Point& p = at[i];
        const double a = MarkerScale(p.x, p.y, p.z);
        // Each text starts a marker scale up and to the right of its point, clear of the marker.
        fonts->DrawString(texts[i].c_str(), p.x + a * d1[0], p.y + a * d1[1], p.z + a * d1[2]);
    }
}
