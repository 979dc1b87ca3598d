// The scene's bitmap fonts in the view: cycle steps keep the lists of the fonts that stay the
// same, and label fonts of one face and size share their lists however many markers ask.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "GLFontManager.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsPNT.h"
#include "ViewTestSupport.h"

using namespace scenewriter;

namespace {

// One labelled marker at the origin in white.
PointMarkerRecord LabelledMarker(const std::u16string& face, int32_t fontSize) {
    PointMarkerRecord pnt;
    pnt.textColor = 0xFFFFFF;
    pnt.points = {{0.0f, 0.0f, 0.0f}};
    pnt.labels = {{u"Inlet", {0.0f, 0.0f, 0.0f}}};
    pnt.fontFace = face;
    pnt.fontSize = fontSize;
    return pnt;
}

// Orthographic environment and field 1.
SceneWriter Stage() {
    SceneWriter writer(2);
    EnvironmentRecord env;
    env.perspective = 0;
    env.halfSize = 1.0f;
    env.Write(writer, CommonFields::Of(-1, -1));
    FieldRecord().Write(writer, CommonFields::Of(1, 1));
    return writer;
}

class ViewFonts : public ::testing::Test {
protected:
    void SetUp() override {
        CChildView::SetSampleTried(true);
        ASSERT_TRUE(m_folder.isValid());
    }
    std::wstring Save(const SceneWriter& writer, const char* name) {
        const QString path = m_folder.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(writer.Save(path.toStdString()));
        return path.toStdWString();
    }
    // Replaces glyph list of font name with one that sets the line width to 7: the mark
    // survives as long as the font's lists are not compiled again.
    static void Mark(CGLFontManager& fonts, const wchar_t* name) {
        const int font = fonts.SelectFont(name);
        ASSERT_GE(font, 0);
        glNewList(fonts.GetListBase(font) + 'Z', GL_COMPILE);
        glLineWidth(7.0f);
        glEndList();
    }
    static bool Marked(CGLFontManager& fonts, const wchar_t* name) {
        const int font = fonts.SelectFont(name);
        if (font < 0 || fonts.GetListBase(font) == 0) {
            return false;
        }
        glLineWidth(1.0f);
        glCallList(fonts.GetListBase(font) + 'Z');
        GLfloat width = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        glLineWidth(1.0f);
        return width == 7.0f;
    }
    QTemporaryDir m_folder;
};

}  // namespace

TEST_F(ViewFonts, CycleStepsKeepTheListsOfFontsThatStayTheSame) {
    SceneWriter writer = Stage();
    LabelledMarker(u"Arial", 120).Write(writer, CommonFields::Of(20, 1));  // outside the cycles
    const std::u16string faces[3] = {u"Arial", u"Arial", u"Courier New"};
    for (const std::u16string& face : faces) {
        writer.BeginCycle();
        LabelledMarker(face, 90).Write(writer, CommonFields::Of(21, 1));
        writer.EndCycle();
    }
    TestView view;
    view.OpenFile(Save(writer, "cycled-labels.Orbiscope"));
    ASSERT_EQ(view.CycleCount(), 3);
    view.Frame();  // the markers add their fonts on their first draw
    CGLFontManager& fonts = *view.GetFontManager();
    view.MakeCurrent();
    for (const wchar_t* name : {L"WNDOPENGL", L"GLObjectPNT20", L"GLObjectPNT21"}) {
        Mark(fonts, name);
    }
    view.StepCycle();  // block 0 again
    view.StepCycle();  // block 1: the same face and size
    view.Frame();
    view.MakeCurrent();
    EXPECT_TRUE(Marked(fonts, L"WNDOPENGL"));
    EXPECT_TRUE(Marked(fonts, L"GLObjectPNT20"));
    EXPECT_TRUE(Marked(fonts, L"GLObjectPNT21"));
    EXPECT_EQ(fonts.GetFontCount(), 3);

    // Block 2 changes the marker's face: its font is compiled again, the others stay.
    view.StepCycle();
    view.Frame();
    view.MakeCurrent();
    EXPECT_TRUE(Marked(fonts, L"WNDOPENGL"));
    EXPECT_TRUE(Marked(fonts, L"GLObjectPNT20"));
    EXPECT_FALSE(Marked(fonts, L"GLObjectPNT21"));
    EXPECT_EQ(fonts.fontFaces[fonts.SelectFont(L"GLObjectPNT21")], L"Courier New");
    EXPECT_EQ(fonts.GetGlyphSetCount(), 3);
}

// A small file asking for hundreds of label fonts of a giant size: they all come out as the
// capped size of one face, and share one set of lists.
TEST_F(ViewFonts, HundredsOfGiantLabelFontsShareOneSetOfLists) {
    SceneWriter writer = Stage();
    constexpr int kMarkers = 300;
    for (int i = 0; i < kMarkers; ++i) {
        LabelledMarker(u"Arial", 100000 - i).Write(writer, CommonFields::Of(100 + i, 1));
    }
    TestView view;
    view.ResizeClient(200, 120);
    view.OpenFile(Save(writer, "giant-labels.Orbiscope"));
    const QImage image = view.Frame();
    CGLFontManager& fonts = *view.GetFontManager();
    EXPECT_EQ(fonts.GetFontCount(), kMarkers + 1);
    EXPECT_EQ(fonts.GetGlyphSetCount(), 2);  // the view's own font and the capped label font
    // The labels are drawn: white glyph pixels up and to the right of the centre.
    int white = 0;
    for (int y = 0; y < image.height() / 2; ++y) {
        for (int x = image.width() / 2; x < image.width(); ++x) {
            white += (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        }
    }
    EXPECT_GT(white, 100);
}

// Labels at every pixel size from 1 to 40 and a numbered marker: each set of lists compiles the
// glyphs its texts draw and no others, in the first frame; later frames compile nothing, and
// opening the same scene again compiles the same glyphs again.
TEST_F(ViewFonts, LabelFontsOfManySizesCompileOnlyTheGlyphsTheirTextsDraw) {
    SceneWriter writer = Stage();
    constexpr int kSizes = 40;
    for (int pixels = 1; pixels <= kSizes; ++pixels) {
        // Tenths of a point for pixels at 96 dots per inch.
        LabelledMarker(u"Arial", (pixels * 15 + 1) / 2).Write(writer, CommonFields::Of(100 + pixels, 1));
    }
    PointMarkerRecord numbered;
    numbered.flags = 0x40;  // numbers, in the view's font "WNDOPENGL"
    numbered.textColor = 0xFFFFFF;
    numbered.points = {{-0.5f, -0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}};
    numbered.numbers = {7, 42};
    numbered.Write(writer, CommonFields::Of(99, 1));
    const std::wstring path = Save(writer, "label-sizes.Orbiscope");
    const std::wstring copy = Save(writer, "label-sizes-copy.Orbiscope");  // a new file to open

    TestView view;
    view.ResizeClient(200, 120);
    view.OpenFile(path);
    const QImage image = view.Frame();
    CGLFontManager& fonts = *view.GetFontManager();
    ASSERT_EQ(fonts.GetFontCount(), kSizes + 1);
    // "Inlet" in every set (12 pixels is the view's font's size: its set is a label's too),
    // and 7, 4 and 2 in the view's font.
    const int sets = fonts.GetGlyphSetCount();
    EXPECT_GE(sets, kSizes / 2);
    EXPECT_EQ(fonts.GetCompiledGlyphCount(), 5 * sets + 3);
    int white = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            white += (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        }
    }
    EXPECT_GT(white, 100);

    const QImage again = view.Frame();
    EXPECT_EQ(fonts.GetCompiledGlyphCount(), 5 * sets + 3);
    EXPECT_EQ(again, image);

    view.OpenFile(copy);
    view.MakeCurrent();
    EXPECT_EQ(fonts.GetCompiledGlyphCount(), 0);  // lists reserved, none compiled
    EXPECT_EQ(view.Frame(), image);
    EXPECT_EQ(fonts.GetCompiledGlyphCount(), 5 * sets + 3);
}
