// The sample scene's texts: a title over the window, pressure probes on the sphere marked by
// numbered squares and labelled with their pressure coefficient in every field, and the name
// of the front stagnation point beside it in the perspective field.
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
// The labels stand further out, where the sphere does not hide their texts.
constexpr float kLabelRadius = 1.45f;
const Probe kProbes[] = {
    {-1.0f, 0.0f, 0.0f},        // front stagnation point
    {-0.7071f, 0.7071f, 0.0f},  // 45 degrees
    {0.0f, 1.0f, 0.0f},         // top: the lowest pressure
    {0.0f, 0.0f, 1.0f},         // side
    {1.0f, 0.0f, 0.0f},         // rear stagnation point
};

std::u16string Ascii(const char* text) {
    std::u16string out;
    for (const char* p = text; *p; ++p) {
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    }
    return out;
}

void AddTitle(scenewriter::SceneWriter& writer) {
    scenewriter::ScreenTextRecord record;
    scenewriter::ScreenTextRecord::Text title;
    title.text =
        u"Potential flow past a sphere: pressure coefficient Cp on the sphere, flow speed on the wall";
    title.x = -0.98f;  // lower-left corner, in device coordinates of the window
    title.y = 0.92f;
    title.size = 1.2f;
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
    int number = 1;
    for (const Probe& p : kProbes) {
        const float at[3] = {p.x * kProbeRadius, p.y * kProbeRadius, p.z * kProbeRadius};
        char text[32];
        std::snprintf(text, sizeof text, "Cp %.2f", SpherePressureCoefficient(p.x));
        scenewriter::LabelRecord::Label label;
        label.text = Ascii(text);
        label.pos = {p.x * kLabelRadius, p.y * kLabelRadius, p.z * kLabelRadius};
        labels.labels.push_back(label);
        markers.points.push_back({at[0], at[1], at[2]});
        markers.numbers.push_back(number++);
    }
    if (fieldId == 1) {
        markers.labels.push_back({u"front stagnation point", {-1.3f, -0.55f, 0.35f}});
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
    auto node = [&](const char16_t* name, int32_t data, int32_t id, int32_t parent) {
        scenewriter::TreeNode n;
        n.name = name;
        n.data = data;
        n.id = id;
        n.parent = parent;
        nodes.push_back(n);
    };
    node(u"Title", kTitleId, 1, 0);
    for (int32_t f = 1; f <= kFieldCount; ++f) {
        node(u"Probes: pressure coefficient", kProbeLabelId + f, 10 * f + 3, 10 * f);
        node(u"Probe markers", kProbeMarkerId + f, 10 * f + 4, 10 * f);
    }
}

}  // namespace sample
