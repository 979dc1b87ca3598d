// The sample's colour legends: for each coloured quantity a bar of its colour bands, with tick
// marks, the values at the ticks and the quantity's name, on a translucent dark panel. Every
// field has its own pair, so that each field can be read alone.
//
// The legends are fixed to their field's camera and drawn in the foreground: they stay in
// place while the view turns and lie over the scene. Fixed surfaces and screen texts without
// the device-coordinate flag share one system of "legend units": the projection window over
// the environment's half size / 0.3, in which the shorter side of a field runs from -1.5 to
// 1.5 whatever the window's size and the projection. A legend inside that square therefore
// stays inside its field at any window size.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "SampleScene.h"
#include "SceneRecordsGLDC.h"
#include "SceneWriter.h"
#include "SurfaceRecords.h"

namespace sample {

namespace {

using scenewriter::PolyRecord;
using scenewriter::SceneWriter;

// Both faces filled, flat colour, in the transparent pass (the panel behind must be drawn
// first, and translucent objects are drawn in list order).
constexpr int32_t kFlatFillTransparent = 0x2 | 0x4 | 0x8 | 0x10;
constexpr float kPanelAlpha = 0.8f;
constexpr double kTextGrowth = 1.7;
const uint32_t kPanelColor = scenewriter::SurfaceMesh::Rgb(8, 10, 22);
const uint32_t kFrameColor = scenewriter::SurfaceMesh::Rgb(200, 200, 210);
const uint32_t kTextColor = scenewriter::SurfaceMesh::Rgb(235, 235, 240);

// Where a legend goes, in legend units of its field.
struct LegendLayout {
    double x0;  // lower-left corner of the bar
    double y0;
    double length;  // of the bar, along x
    double height;
    float textSize;        // screen-text size factor of the name and values
    double pixelsPerUnit;  // of the field at the window size the sample asks for
    bool large;            // full name and a value at every label step; else the short name and
                           // the values at the ends and at the scale's reference value
};

// Field 1 is 558 x 600 pixels: its width spans the 3 units. Fields 2 and 3 are 342 x 300: their
// height does. The small fields' legends stay clear of the axis triad in their lower-left
// corner.
const LegendLayout kLayouts[kFieldCount][2] = {
    {{-1.38, -1.36, 1.2, 0.075, 0.85f, 558.0 / 3.0, true},
     {0.18, -1.36, 1.2, 0.075, 0.85f, 558.0 / 3.0, true}},
    {{-0.72, -1.30, 0.85, 0.10, 0.75f, 100.0, false}, {0.45, -1.30, 0.85, 0.10, 0.75f, 100.0, false}},
    {{-0.72, -1.30, 0.85, 0.10, 0.75f, 100.0, false}, {0.45, -1.30, 0.85, 0.10, 0.75f, 100.0, false}},
};

// The size of a screen text at the sample's window height, in pixels: the text's point size
// follows the window height (9 points per size unit at 640 pixels, in tenths, truncated),
// drawn at 96 dots per inch. Proportional digits and letters are about half an em wide; the
// line is a little higher than the em.
double EmPixels(float size) {
    const int tenths = static_cast<int>(kWindowHeight / 640.0 * 9.0 * size * 10.0);
    return tenths / 10.0 * 96.0 / 72.0;
}
double TextWidth(const std::u16string& text, float size) {
    return 0.52 * EmPixels(size) * static_cast<double>(text.size());
}
double LineHeight(float size) {
    return 1.2 * EmPixels(size);
}

std::u16string Ascii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

std::u16string ValueText(double value) {
    char text[32];
    // "-0.0" would read oddly at zero.
    std::snprintf(text, sizeof text, "%.1f", std::abs(value) < 1e-9 ? 0.0 : value);
    return Ascii(text);
}

// Quads in the plane z = 0 facing the camera, inside a box that holds every legend.
PolyRecord Quads(uint32_t color) {
    PolyRecord quads;
    quads.color = color;
    quads.surfaceFlags = kFlatFillTransparent;
    quads.min[0] = quads.min[1] = -2.0f;
    quads.min[2] = -1.0f;
    quads.range[0] = quads.range[1] = 4.0f;
    quads.range[2] = 2.0f;
    return quads;
}

void AddQuad(PolyRecord& quads, double x0, double y0, double x1, double y1) {
    const auto fx0 = static_cast<float>(x0);
    const auto fy0 = static_cast<float>(y0);
    const auto fx1 = static_cast<float>(x1);
    const auto fy1 = static_cast<float>(y1);
    const int32_t a = quads.AddVertex(fx0, fy0, 0.0f, 0.0f, 0.0f, 1.0f);
    const int32_t b = quads.AddVertex(fx1, fy0, 0.0f, 0.0f, 0.0f, 1.0f);
    const int32_t c = quads.AddVertex(fx1, fy1, 0.0f, 0.0f, 0.0f, 1.0f);
    const int32_t d = quads.AddVertex(fx0, fy1, 0.0f, 0.0f, 0.0f, 1.0f);
    quads.AddPolygon({a, b, c, d});
}

void WriteQuads(SceneWriter& writer, const PolyRecord& quads, int32_t id, int32_t fieldId, float alpha) {
    scenewriter::CommonFields common = Common(id, fieldId);
    common.fixed = true;
    common.layer = 1;
    common.alpha = alpha;
    writer.Object("POLY", common, quads.Tagged(), quads.Legacy());
}

// The values a legend labels.
std::vector<double> LabelledValues(const ColorScale& scale, bool large) {
    if (!large) {
        return {scale.lo, scale.reference, scale.hi};
    }
    std::vector<double> values;
    const int steps = static_cast<int>(std::lround((scale.hi - scale.lo) / scale.labelStep));
    for (int i = 0; i <= steps; ++i) {
        values.push_back(scale.lo + i * scale.labelStep);
    }
    return values;
}

void AddLegend(SceneWriter& writer, const ColorScale& scale, const LegendLayout& at, int32_t id,
               int32_t fieldId) {
    const double pixel = 1.0 / at.pixelsPerUnit;
    const double tickLength = 4.0 * pixel;
    const double gap = 2.0 * pixel;
    const double pad = 5.0 * pixel;
    const double lineHeight = LineHeight(at.textSize) * pixel;
    auto barX = [&](double value) { return at.x0 + (value - scale.lo) / (scale.hi - scale.lo) * at.length; };

    // The texts: the name above the bar, each value centred under its tick.
    scenewriter::ScreenTextRecord texts;
    scenewriter::ScreenTextRecord::Text name;
    name.text = at.large ? scale.name : scale.shortName;
    name.x = static_cast<float>(at.x0);
    // A text grows from its upper-left corner with the window's height, while the bar grows with
    // the field's shorter side: a window taller than the sample's (a maximised one makes the
    // texts of field 1 up to 1.7 times as large against its bar) must not push the name into
    // the bar.
    name.y = static_cast<float>(at.y0 + at.height + gap + kTextGrowth * lineHeight);
    name.size = at.textSize;
    name.color = kTextColor;
    texts.texts.push_back(name);
    double left = at.x0;
    double right = std::max(at.x0 + at.length, at.x0 + TextWidth(name.text, at.textSize) * pixel);
    const std::vector<double> values = LabelledValues(scale, at.large);
    for (double value : values) {
        scenewriter::ScreenTextRecord::Text label;
        label.text = ValueText(value);
        const double width = TextWidth(label.text, at.textSize) * pixel;
        label.x = static_cast<float>(barX(value) - width / 2.0);
        label.y = static_cast<float>(at.y0 - tickLength - gap);
        label.size = at.textSize;
        label.color = kTextColor;
        texts.texts.push_back(label);
        left = std::min(left, static_cast<double>(label.x));
        right = std::max(right, label.x + width);
    }
    const double bottom = at.y0 - tickLength - gap - lineHeight;
    const double top = name.y;

    PolyRecord panel = Quads(kPanelColor);
    AddQuad(panel, left - pad, bottom - pad, right + pad, top + pad);
    WriteQuads(writer, panel, id, fieldId, kPanelAlpha);

    // A one-pixel frame round the bar (the bands are drawn over its middle) and the ticks.
    PolyRecord marks = Quads(kFrameColor);
    AddQuad(marks, at.x0 - pixel, at.y0 - pixel, at.x0 + at.length + pixel, at.y0 + at.height + pixel);
    for (double value : values) {
        const double x = barX(value);
        AddQuad(marks, x - 0.75 * pixel, at.y0 - tickLength, x + 0.75 * pixel, at.y0);
    }
    WriteQuads(writer, marks, id, fieldId, 1.0f);

    // One quad per band, in the very colour the scale gives the band's values.
    for (int b = 0; b < kBands; ++b) {
        PolyRecord band = Quads(scale.Color(scale.ValueAt((b + 0.5) / kBands)));
        AddQuad(band, at.x0 + at.length * b / kBands, at.y0, at.x0 + at.length * (b + 1) / kBands,
                at.y0 + at.height);
        WriteQuads(writer, band, id, fieldId, 1.0f);
    }

    texts.Write(writer, Common(id, fieldId));
}

}  // namespace

void AddLegends(SceneWriter& writer) {
    for (int32_t f = 1; f <= kFieldCount; ++f) {
        AddLegend(writer, kPressureScale, kLayouts[f - 1][0], kPressureLegendId + f, f);
        AddLegend(writer, kSpeedScale, kLayouts[f - 1][1], kSpeedLegendId + f, f);
    }
}

LegendBar LegendBarOf(int32_t field, Legend legend) {
    const LegendLayout& at =
        kLayouts[std::clamp(field, 1, kFieldCount) - 1][legend == Legend::Pressure ? 0 : 1];
    return {at.x0, at.y0, at.length, at.height};
}

void AddLegendTreeNodes(std::vector<scenewriter::TreeNode>& nodes, int32_t field, int32_t fieldNode) {
    for (const bool pressure : {true, false}) {
        scenewriter::TreeNode node;
        node.name = pressure ? u"Legend: pressure coefficient" : u"Legend: flow speed";
        node.data = (pressure ? kPressureLegendId : kSpeedLegendId) + field;
        node.id = fieldNode + (pressure ? 7 : 8);
        node.parent = fieldNode;
        node.icon = kIconColorLegend;
        nodes.push_back(node);
    }
}

}  // namespace sample
