// Point markers: a set of points marked by OpenGL points, screen-aligned diagonal crosses,
// filled and outlined squares and their numbers, plus free text labels at positions of their
// own drawn with a bitmap font the record names. Crosses, squares and text offsets keep their
// size on the screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "GLObject.h"
#include "Vector3.h"

class CGLObjectPNT : public CGLObject {
public:
    using Point = VGTL::Math::Vector3_T<float>;
    static_assert(sizeof(Point) == 12, "a point is 12 bytes in the file");

    struct PointLabel {
        std::wstring text;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
    };

    // Flag bits; the others have no effect.
    static constexpr int32_t kFlagSquares = 0x2;
    static constexpr int32_t kFlagCrosses = 0x4;
    static constexpr int32_t kFlagNumbers = 0x40;
    static constexpr int32_t kFlagPointColors = 0x80;
    static constexpr int32_t kFlagGLPoints = 0x100;
    static constexpr int32_t kFlagAdditive = 0x200;

    explicit CGLObjectPNT(IChildView* owner);
    ~CGLObjectPNT() override;

    // Tagged layout: items 500 to 512. Legacy: flags, three colours, marker size, the points
    // and, by the flags, their colours and numbers; the bounding box then holds the points.
    // Label lengths without a position make no label; a length past the label texts stops at
    // their end, a negative one reads as empty.
    void ReadData(int64& offset, const FileImage& image, int length) override;
    int OnLButtonDown(POINT) override { return 0; }
    int OnLButtonUp(POINT) override { return 0; }
    // The opaque pass, or with the additive flag the transparent pass only.
    void Draw(POINT cursor, const ViewportRecord* viewport, int transparentPass) override;
    // Deletes the point list (built again on the next draw).
    void ReleaseGL() override;

    // Converts the numbers and labels to the 8-bit texts drawn with the bitmap fonts; ReadData
    // calls it, and so must whoever changes those lists afterwards.
    void PrepareTexts();
    // The name of the object's label font in the view's font manager.
    std::wstring FontName() const;

    std::vector<Point> points;
    std::vector<uint32_t> pointColors;  // R, G, B bytes; used with kFlagPointColors
    std::vector<int32_t> numbers;
    std::vector<PointLabel> pointLabels;
    int32_t flags = 0;
    uint8_t color[4] = {0, 0, 0, 0};
    uint8_t edgeColor[4] = {0, 0, 0, 0};
    uint8_t textColor[4] = {0, 0, 0, 0};
    int32_t markerSize = 3;
    std::wstring fontFace = L"Microsoft Sans Serif";
    int32_t fontSize = 90;
    bool fontCreated = false;
    int pointList = -1;

private:
    void ReadData2(int64& offset, const FileImage& image);
    // Marker half-size for a point (larger with distance in a perspective view).
    double MarkerScale(float x, float y, float z) const;
    void DrawCrosses(const double d1[3], const double d2[3]);
    void DrawSquares(const double d1[3], const double d2[3]);
    // Each text at its position moved by the marker scale along d1 (up and to the right).
    void DrawTexts(const std::vector<std::string>& texts, const std::vector<Point>& at, const wchar_t* font,
                   const double d1[3]);

    std::vector<std::string> m_numberTexts;
    std::vector<Point> m_numberPositions;
    std::vector<std::string> m_labelTexts;
    std::vector<Point> m_labelPositions;
};
