/*
 * Builds fuzz seeds by filling one screen-text record, one label record and one point-marker
 * record with sample content, then writing all three into a single scene through SceneWriter with
 * ids 1, 2 and 3. Each seed is a named byte vector. The valid variants change only the version and
 * encoding. The edge variants copy the sample records and overwrite their length or count words
 * before writing.
 */
#include <string>

#include "SceneRecordsGLDC.h"
#include "SceneRecordsPNT.h"
#include "SceneRecordsSTR.h"
#include "TextSeeds.h"

using scenewriter::CommonFields;
using scenewriter::LabelRecord;
using scenewriter::PointMarkerRecord;
using scenewriter::SceneWriter;
using scenewriter::ScreenTextRecord;

namespace {

// Only the id is set, and every other common field keeps its default, so the seeds differ only by
// their record contents.
CommonFields Id(int id) {
    CommonFields common;
    common.id = id;
    return common;
}

ScreenTextRecord Title() {
    ScreenTextRecord record;
    ScreenTextRecord::Text title;
    title.text = u"Flow \u00e9 \u5727\u529b";
    title.x = -0.9f;
    title.y = 0.9f;
    title.flags = 0x20;
    ScreenTextRecord::Text caption;
    caption.text = u"caption";
    caption.size = 0.5f;
    record.texts = {title, caption};
    return record;
}

LabelRecord Labels() {
    LabelRecord record;
    for (int i = 0; i < 4; ++i) {
        LabelRecord::Label label;
        // Names run from "probe 0" to "probe 3", each made by adding one char16_t digit to the
        // prefix. Label i sits at (0.1i, -0.1i, 0), so label 2 is at (0.2, -0.2, 0).
        label.text = u"probe " + std::u16string(1, static_cast<char16_t>(u'0' + i));
        label.pos = {0.1f * i, -0.1f * i, 0.0f};
        record.labels.push_back(label);
    }
    record.labels.back().text = std::u16string(130, u'x');  // longer than a label holds
    return record;
}

PointMarkerRecord Markers() {
    PointMarkerRecord record;
    record.flags = 0x2 | 0x4 | 0x40 | 0x80 | 0x100;
    record.markerSize = 9;
    record.points = {{0, 0, 0}, {1, 1, 1}, {-1, 0.5f, 2}};
    record.pointColors = {0xFF, 0xFF00, 0xFF0000};
    record.numbers = {1, 2, 3};
    record.labels = {{u"inlet", {0, 0, 0}}, {u"\u51fa\u53e3", {1, 0, 0}}};
    record.fontFace = u"Arial";
    record.fontSize = 120;
    return record;
}

// The encoding is set only for version 2 and above and only when it is nonzero, so version 0
// scenes always use the writer's default. Records are always written in the same order: screen
// text, labels, point markers.
std::vector<uint8_t> Scene(int version, int encoding, const ScreenTextRecord& gldc, const LabelRecord& str,
                           const PointMarkerRecord& pnt) {
    SceneWriter writer(version);
    if (version >= 2 && encoding != 0) {
        writer.Encoding(encoding);
    }
    gldc.Write(writer, Id(1));
    str.Write(writer, Id(2));
    pnt.Write(writer, Id(3));
    return writer.Bytes();
}

}  // namespace

void AddTextObjectSeeds(std::vector<std::pair<std::string, std::vector<uint8_t>>>& seeds) {
    seeds.emplace_back("valid-texts-v0", Scene(0, 0, Title(), Labels(), Markers()));
    seeds.emplace_back("valid-texts-v2", Scene(2, 0, Title(), Labels(), Markers()));
    seeds.emplace_back("valid-texts-utf16", Scene(2, 1, Title(), Labels(), Markers()));

    ScreenTextRecord gldc = Title();
    // Explicit length words replace the ones the writer would derive from the text: -3 and
    // 0x7FFFFFFF for the two texts, and -1 and 0x40000000 for the first two labels.
    gldc.texts[0].lengthWord = -3;
    gldc.texts[1].lengthWord = 0x7FFFFFFF;
    LabelRecord str = Labels();
    str.labels[0].lengthWord = -1;
    str.labels[1].lengthWord = 0x40000000;
    PointMarkerRecord pnt = Markers();
    // Four label lengths are given for only two marker labels, and one number with no colours is
    // given for three points, so every per-point and per-label count disagrees with what is
    // written.
    pnt.labelLengths = std::vector<int32_t>{-5, 100000, 3, 2};
    pnt.numbers = {7};
    pnt.pointColors.clear();
    seeds.emplace_back("valid-text-lengths-cut-at-the-pool-v2", Scene(2, 0, gldc, str, pnt));
    seeds.emplace_back("valid-text-lengths-cut-at-the-pool-utf16", Scene(2, 1, gldc, str, pnt));

    // Legacy: lengths and counts beyond the record, each kind on its own.
    ScreenTextRecord legacyText = Title();
    // The caption's length word of 5000 lies far beyond the seven characters actually written, and
    // the version 0 layout is used.
    legacyText.texts[1].lengthWord = 5000;
    seeds.emplace_back("hostile-text-legacy-length", Scene(0, 0, legacyText, Labels(), Markers()));
    LabelRecord legacyLabels = Labels();
    // The count word of 0x7FFFFFFF is set against the four labels actually present.
    legacyLabels.countWord = 0x7FFFFFFF;
    seeds.emplace_back("hostile-label-legacy-count", Scene(0, 0, Title(), legacyLabels, Markers()));
    PointMarkerRecord legacyMarkers = Markers();
    legacyMarkers.countWord = -2;
    seeds.emplace_back("hostile-marker-legacy-count", Scene(0, 0, Title(), Labels(), legacyMarkers));
}
