// The sample scene's texts: a title at the top of the window, below the toggle buttons' row,
// pressure probes on the sphere marked by numbered squares and labelled with their pressure
// coefficient in every field, and the name of the front stagnation point beside it in the
// perspective field.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "SampleScene.h"
#include "SceneRecordsGLDC.h"
#include "SceneRecordsPNT.h"
#include "SceneRecordsSTR.h"
#include "SceneWriter.h"

namespace sample {

namespace {

// Probe points on the sphere (unit radius), a little outside it so that the dots and squares
// are not hidden by the surface.
struct Probe {
    float x, y, z;
};
constexpr float kProbeRadius = 1.06f;
constexpr int kProbeCount = 5;
const Probe kProbes[kProbeCount] = {
    {-1.0f, 0.0f, 0.0f},        // front stagnation point
    {-0.7071f, 0.7071f, 0.0f},  // 45 degrees
    {0.0f, 1.0f, 0.0f},         // top: the lowest pressure
    {0.0f, 0.0f, 1.0f},         // side
    {1.0f, 0.0f, 0.0f},         // rear stagnation point
};

// Where each probe's label stands in each field, so that in every field the labels lie apart
// from each other and next to their probes: offsets from the probe in scene units along the
// field camera's right and up directions, at the probe's depth. A label's dot is the
// lower-left corner of its text, which runs to the right; in the small fields (about 35
// pixels per unit at the sample's window size) a text is about 1.45 units wide and 0.35 high,
// so the labels left of the sphere start that far out.
struct LabelOffset {
    float right, up;
};
const LabelOffset kLabelOffsets[kFieldCount][kProbeCount] = {
    // Perspective: the labels just outside the sphere, away from its centre.
    {{-0.45f, 0.0f}, {-0.3f, 0.3f}, {0.0f, 0.45f}, {0.0f, -0.45f}, {0.45f, 0.0f}},
    // From above (right is +x, up is -z): the top probe lies at the sphere's middle, the
    // 45-degree probe halfway between it and the front one.
    {{-1.6f, -0.45f}, {-1.95f, 0.6f}, {0.15f, 0.45f}, {0.15f, -0.45f}, {0.3f, -0.2f}},
    // From the side (right is +x, up is +y): the side probe lies at the sphere's middle.
    {{-1.6f, -0.45f}, {-1.9f, 0.25f}, {0.15f, 0.15f}, {0.15f, -0.5f}, {0.3f, -0.2f}},
};
// The labels are moved this far along the line of sight towards the camera, which leaves
// their place on the screen as it is and puts them in front of the sphere and the particles
// round it (labels are hidden by what lies in front of them).
constexpr double kLabelLift = 1.6;

using Vec = std::array<double, 3>;
Vec Sub(const Vec& a, const Vec& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
Vec Cross(const Vec& a, const Vec& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec Unit(const Vec& a) {
    const double n = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return n > 0.0 ? Vec{a[0] / n, a[1] / n, a[2] / n} : a;
}

// The point of a text at offset o from probe p in field f.
std::array<float, 3> LabelPoint(int32_t field, int probe, const LabelOffset& o) {
    const std::array<float, 9>& c = FieldCamera(field);
    const Vec centre{c[3], c[4], c[5]};
    const double toEye = 0.3 / kViewHalfSize;
    const Vec eye{centre[0] + (c[0] - centre[0]) * toEye, centre[1] + (c[1] - centre[1]) * toEye,
                  centre[2] + (c[2] - centre[2]) * toEye};
    const Vec forward = Unit(Sub(centre, eye));
    const Vec right = Unit(Cross(forward, {c[6], c[7], c[8]}));
    const Vec up = Cross(right, forward);
    const Probe& at = kProbes[probe];
    Vec p;
    for (int i = 0; i < 3; ++i) {
        const double onSphere = (i == 0 ? at.x : i == 1 ? at.y : at.z) * kProbeRadius;
        p[i] = onSphere + o.right * right[i] + o.up * up[i];
    }
    const Vec towardsEye = Unit(Sub(eye, p));
    return {static_cast<float>(p[0] + kLabelLift * towardsEye[0]),
            static_cast<float>(p[1] + kLabelLift * towardsEye[1]),
            static_cast<float>(p[2] + kLabelLift * towardsEye[2])};
}

std::u16string Ascii(const char* text) {
    std::u16string out;
    for (const char* p = text; *p; ++p) {
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    }
    return out;
}

// The title's text size, and the height of its line as a fraction of the view's height, with
// room to spare: the viewer sizes screen texts at 9 points per size unit in a view 640 pixels
// high, which for 1.2 gives an em of 1.2 x 9 x 96 / 72 / 640 = 0.0225 of the view's height,
// and a line of its face is about 1.07 em, rounded up to whole pixels.
constexpr float kTitleSize = 1.2f;
constexpr double kTitleLineFraction = 0.026;
// Pixels between the button row and the title's line: a pressed button moves 2 pixels down.
constexpr double kTitleGap = 6.0;

// The lower-left corner of the title's line in device coordinates of the view (-1 at the
// bottom, 1 at the top). The button row is kButtonSize pixels high at every view size, while
// the title's place and size are fractions of the view's height: its line stands kTitleGap
// pixels below the row in a view kTitleLeastHeight pixels high, and further below it in a
// higher view. At the sample's 600 pixels that leaves the top of the perspective field, above
// the scene and its labels, to the title.
constexpr double kTitleBottom =
    1.0 - 2.0 * ((kButtonSize + kTitleGap) / kTitleLeastHeight + kTitleLineFraction);

void AddTitle(scenewriter::SceneWriter& writer) {
    scenewriter::ScreenTextRecord record;
    scenewriter::ScreenTextRecord::Text title;
    title.text =
        u"Potential flow past a sphere: pressure coefficient Cp on the sphere, flow speed on the wall";
    title.x = -0.98f;  // lower-left corner, in device coordinates of the window
    title.y = static_cast<float>(kTitleBottom);
    title.size = kTitleSize;
    title.flags = 0x20;
    title.color = 0xFFFFFF;
    record.texts.push_back(title);
    record.Write(writer, Common(kTitleId, -1));
}

void AddProbes(scenewriter::SceneWriter& writer, int32_t fieldId) {
    scenewriter::LabelRecord labels;
    labels.color = 0x80FFFF;  // light yellow
    labels.flags = 0x80000;   // few labels: all of them, without the screen grid
    scenewriter::PointMarkerRecord markers;
    markers.flags = 0x2 | 0x40;  // squares with their numbers
    markers.markerSize = 10;
    markers.color = 0xFFFFFF;
    markers.edgeColor = 0x202020;
    markers.textColor = 0x80FFFF;
    for (int i = 0; i < kProbeCount; ++i) {
        const Probe& p = kProbes[i];
        char text[32];
        std::snprintf(text, sizeof text, "Cp %.2f", SpherePressureCoefficient(p.x));
        scenewriter::LabelRecord::Label label;
        label.text = Ascii(text);
        label.pos = LabelPoint(fieldId, i, kLabelOffsets[fieldId - 1][i]);
        labels.labels.push_back(label);
        markers.points.push_back({p.x * kProbeRadius, p.y * kProbeRadius, p.z * kProbeRadius});
        markers.numbers.push_back(i + 1);
    }
    if (fieldId == 1) {
        // Below the front probe and its label (the text is about 1.5 units wide in this field).
        markers.labels.push_back({u"front stagnation point", LabelPoint(fieldId, 0, {-1.0f, -0.5f})});
        markers.fontFace = u"Arial";
        markers.fontSize = 90;
    }
    labels.Write(writer, Common(kProbeLabelId + fieldId, fieldId));
    markers.Write(writer, Common(kProbeMarkerId + fieldId, fieldId));
}

}  // namespace

void AddTexts(scenewriter::SceneWriter& writer) {
    AddTitle(writer);
    for (int32_t f = 1; f <= kFieldCount; ++f) {
        AddProbes(writer, f);
    }
}

void AppendTextTreeNodes(std::vector<scenewriter::TreeNode>& nodes) {
    auto node = [&](const char16_t* name, int32_t data, int32_t id, int32_t parent, int32_t icon) {
        scenewriter::TreeNode n;
        n.name = name;
        n.data = data;
        n.id = id;
        n.parent = parent;
        n.icon = icon;
        nodes.push_back(n);
    };
    node(u"Title", kTitleId, 1, 0, kIconScreenText);
    for (int32_t f = 1; f <= kFieldCount; ++f) {
        node(u"Probes: pressure coefficient", kProbeLabelId + f, 10 * f + 3, 10 * f, kIconTextLabel);
        node(u"Probe markers", kProbeMarkerId + f, 10 * f + 4, 10 * f, kIconPointMarker);
    }
}

}  // namespace sample
