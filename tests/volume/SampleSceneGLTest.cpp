// The embedded sample scene as a user first sees it, with the volume objects the program
// registers: every tree node shows the picture of its object kind, the colour legends show
// the colours that the scene's objects take for the legends' values, and the title reads whole
// below the toggle buttons.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QRect>
#include <QRectF>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include "AppState.h"
#include "GLObjectFLD.h"
#include "GLObjectSTR.h"
#include "GLObjectVOLR.h"
#include "Matrix4.h"
#include "ObjectFactory.h"
#include "SampleScene.h"
#include "TreePlacement.h"
#include "ViewFont.h"
#include "ViewTestSupport.h"
#include "ViewportMath.h"
#include "WndBtn.h"

namespace {

class SampleSceneView : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterVolumeObjects();
        CChildView::SetSampleTried(true);
        GetAppState().startupFile.clear();
        GetAppState().openVR = false;
        GetAppState().oculus = false;
        ASSERT_TRUE(m_folder.isValid());
        m_view.SetFrame(&m_frame);
    }
    void TearDown() override { ObjectFactory::RegisterVolumeObject(nullptr, nullptr); }
    // Opens the sample, written by the same code that writes the embedded one, in a view of
    // width x height pixels.
    void Open(int width, int height) {
        const std::vector<uint8_t> bytes = sample::BuildSampleScene();
        const std::string path = m_folder.filePath("sample.Orbiscope").toStdString();
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        m_view.ResizeClient(width, height);
        m_view.OpenFile(QString::fromStdString(path).toStdWString());
        m_view.Frame();  // the volume objects come with the context's capabilities
        ASSERT_TRUE(m_view.FileRead());
    }
    const CGLObjectFLD* Field(int id) {
        for (CGLObject* object : m_view.GetObjects()) {
            if (object && object->tag == L"FLD " && object->id == id) {
                return dynamic_cast<const CGLObjectFLD*>(object);
            }
        }
        return nullptr;
    }
    // The pixel (from the image's top-left) at (u, v) legend units of field f: the projection
    // window over the view size / 0.3, which fixed surfaces and screen texts share.
    QPoint PixelAt(int f, double u, double v, int width, int height) {
        const CGLObjectFLD* field = Field(f);
        EXPECT_NE(field, nullptr);
        if (!field) {
            return {};
        }
        const ViewportRecord vp =
            viewmath::FieldViewport(width, height, field->viewportFraction,
                                    {m_view.AspectMode(), m_view.GetPerspective(), m_view.GetViewSize()});
        const double c = m_view.GetViewSize() / 0.3;
        // A perspective projection's window lies at distance 1; fixed objects at distance 5.
        const double depth = m_view.GetPerspective() ? 5.0 : 1.0;
        const double ndcX = u * c / depth / vp.xmax;
        const double ndcY = v * c / depth / vp.ymax;
        const double x = vp.left + (ndcX + 1.0) / 2.0 * (vp.right - vp.left);
        const double y = vp.bottom + (ndcY + 1.0) / 2.0 * (vp.top - vp.bottom);
        return {static_cast<int>(x), height - 1 - static_cast<int>(y)};
    }

    QTemporaryDir m_folder;
    FakeFrame m_frame;
    TestView m_view;
};

bool Near(QRgb pixel, uint32_t colorWord, int tolerance) {
    const int r = static_cast<int>(colorWord & 0xFF);
    const int g = static_cast<int>((colorWord >> 8) & 0xFF);
    const int b = static_cast<int>((colorWord >> 16) & 0xFF);
    return std::abs(qRed(pixel) - r) <= tolerance && std::abs(qGreen(pixel) - g) <= tolerance &&
           std::abs(qBlue(pixel) - b) <= tolerance;
}

}  // namespace

TEST_F(SampleSceneView, EveryTreeNodeShowsThePictureOfItsObjectKind) {
    Open(sample::kWindowWidth, sample::kWindowHeight);
    // The kinds of the objects a node switches (toggle buttons switch the same ids and do not
    // count), and the picture each set of kinds calls for.
    const std::map<std::set<std::wstring>, int> pictureOfKinds = {
        {{L"FLD "}, sample::kIconField},
        {{L"POLY"}, sample::kIconSurface},
        {{L"LINE"}, sample::kIconLine},
        {{L"PTC3"}, sample::kIconGlyphParticles},
        {{L"GLDC"}, sample::kIconScreenText},
        {{L"STR "}, sample::kIconTextLabel},
        {{L"PNT"}, sample::kIconPointMarker},
        {{L"VOLR"}, sample::kIconVolume},
        {{L"POLY", L"GLDC"}, sample::kIconColorLegend},  // a colour bar with its values
        {{L"ENV "}, sample::kIconScene},  // the top node: the scene, whose environment has no id
    };
    const std::vector<TreeItem>& tree = m_view.Parser().Tree();
    ASSERT_FALSE(tree.empty());
    // Every node is shown: none hangs under a parent that is not a node.
    EXPECT_EQ(PlaceTreeNodes(tree).size(), tree.size());
    for (const TreeItem& node : tree) {
        SCOPED_TRACE(QString::fromStdWString(node.name).toStdString());
        std::set<std::wstring> kinds;
        for (CGLObject* object : m_view.GetObjects()) {
            if (object && object->tag != L"BTN " && object->id == node.data) {
                kinds.insert(object->tag);
            }
        }
        EXPECT_FALSE(kinds.empty()) << "a node switches objects of its id " << node.data;
        if (node.data == -1) {
            EXPECT_EQ(node.parent, -1) << "only the top node stands for the objects without an id";
        }
        const auto picture = pictureOfKinds.find(kinds);
        ASSERT_NE(picture, pictureOfKinds.end());
        EXPECT_NE(node.icon, 0);
        EXPECT_EQ(node.icon, picture->second);
    }
}

// The colour scales themselves: bands of equal width from lo to hi, the end bands taking the
// values beyond; the physical values that the legends' reference ticks stand for fall where
// the picture says (stagnation pressure in the red top band, the free stream in the middle).
TEST(SampleColorScale, BandsCutTheRangeEvenlyAndHoldTheValuesBeyond) {
    struct Case {
        const sample::ColorScale* scale;
        double value;
        int band;
    };
    const Case cases[] = {
        {&sample::kPressureScale, -1.5, 0},  {&sample::kPressureScale, -1.26, 0},
        {&sample::kPressureScale, -1.24, 1}, {&sample::kPressureScale, 0.99, 9},
        {&sample::kPressureScale, 1.0, 9},   {&sample::kPressureScale, 7.0, 9},
        {&sample::kPressureScale, -40.0, 0}, {&sample::kSpeedScale, 1.05, 4},
        {&sample::kSpeedScale, 0.71, 1},     {&sample::kSpeedScale, 1.5, 9},
        {&sample::kSpeedScale, 0.0, 0},      {&sample::kSpeedScale, 1e300, 9},
        {&sample::kSpeedScale, -1e300, 0},   {&sample::kSpeedScale, std::nan(""), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.scale->Band(c.value), c.band);
        EXPECT_EQ(c.scale->Color(c.value), sample::BandColor(c.band));
    }
    // Every speed that the sample's flow shows lies inside the speed scale.
    for (double x = -3.0; x <= 5.0; x += 0.25) {
        for (double z = -2.5; z <= 2.5; z += 0.25) {
            const double speed = sample::FlowSpeed(x, -1.3, z);  // on the wall
            EXPECT_GT(speed, sample::kSpeedScale.lo);
            EXPECT_LT(speed, sample::kSpeedScale.hi);
        }
    }
    EXPECT_LT(sample::FlowSpeed(0.0, 1.0, 0.0), sample::kSpeedScale.hi);  // the fastest: the equator
}

// Each band of every legend, at the window size the sample asks for and at two others, shows
// exactly the colour that the scale gives the band's middle value: the colour a surface of
// that value has. The bands differ from their neighbours, so a shifted or reversed bar fails.
TEST_F(SampleSceneView, LegendBandsShowTheColoursOfTheirValuesInEveryField) {
    struct Size {
        int width, height;
    };
    Open(sample::kWindowWidth, sample::kWindowHeight);
    for (const Size size :
         {Size{sample::kWindowWidth, sample::kWindowHeight}, Size{700, 820}, Size{1200, 500}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        m_view.ResizeClient(size.width, size.height);
        const QImage image = m_view.Frame();
        ASSERT_EQ(image.width(), size.width);
        for (int f = 1; f <= sample::kFieldCount; ++f) {
            for (const sample::Legend legend : {sample::Legend::Pressure, sample::Legend::Speed}) {
                const sample::ColorScale& scale =
                    legend == sample::Legend::Pressure ? sample::kPressureScale : sample::kSpeedScale;
                const sample::LegendBar bar = sample::LegendBarOf(f, legend);
                for (int b = 0; b < sample::kBands; ++b) {
                    SCOPED_TRACE("field " + std::to_string(f) + ", band " + std::to_string(b));
                    const double t = (b + 0.5) / sample::kBands;
                    const double value = scale.ValueAt(t);
                    const QPoint at = PixelAt(f, bar.x0 + t * bar.length, bar.y0 + bar.height / 2.0,
                                              size.width, size.height);
                    ASSERT_TRUE(image.rect().contains(at));
                    const QRgb pixel = image.pixel(at);
                    EXPECT_TRUE(Near(pixel, scale.Color(value), 1))
                        << std::hex << pixel << " for " << scale.Color(value);
                    if (b > 0) {
                        EXPECT_NE(scale.Color(value), scale.Color(scale.ValueAt(t - 1.0 / sample::kBands)));
                    }
                }
            }
        }
    }
}

// At the window size the sample asks for, the probe labels of every field stand inside their
// field and apart from each other: no two labels' boxes (the text from its point to the right,
// measured in the view's own font) meet.
TEST_F(SampleSceneView, ProbeLabelsStandInsideTheirFieldsAndApart) {
    const int width = sample::kWindowWidth;
    const int height = sample::kWindowHeight;
    Open(width, height);
    ASSERT_EQ(m_view.GetPerspective(), 1);
    const QFontMetricsF metrics(viewfont::PointFont(L"Arial", 90));
    const double c = m_view.GetViewSize() / 0.3;
    int fields = 0;
    for (CGLObject* object : m_view.GetObjects()) {
        const auto* probes =
            object && object->tag == L"STR " ? dynamic_cast<const CGLObjectSTR*>(object) : nullptr;
        if (!probes) {
            continue;
        }
        SCOPED_TRACE("labels of field " + std::to_string(probes->fieldId));
        ASSERT_NE(probes->field, nullptr);
        ++fields;
        const ViewportRecord vp = viewmath::FieldViewport(width, height, probes->field->viewportFraction,
                                                          {m_view.AspectMode(), 1, m_view.GetViewSize()});
        const QRectF fieldRect(vp.left, height - vp.top, vp.right - vp.left, vp.top - vp.bottom);
        double view[16];
        ASSERT_TRUE(probes->field->currentCamera.GetViewMatrix(view));
        std::vector<QRectF> boxes;
        for (int64_t i = 0; i < probes->labels.GetSize(); ++i) {
            const _CASHLINESTRING& label = probes->labels[i];
            SCOPED_TRACE(label.text);
            // Where the view puts the label's point: the field camera, then the scaling of
            // the scene into the frustum (eye 5 units before the look-at point).
            const double p[3] = {label.pos[0], label.pos[1], label.pos[2]};
            double e[3];
            TransformPoint4(view, p, e);
            const double depth = 5.0 - 5.0 * c * e[2];
            ASSERT_GT(depth, 1.0);  // beyond the near plane
            const double x = vp.left + (5.0 * c * e[0] / depth / vp.xmax + 1.0) / 2.0 * (vp.right - vp.left);
            const double y =
                vp.bottom + (5.0 * c * e[1] / depth / vp.ymax + 1.0) / 2.0 * (vp.top - vp.bottom);
            const QRectF box(x, height - y - metrics.ascent(),
                             metrics.horizontalAdvance(QString::fromLatin1(label.text)), metrics.height());
            EXPECT_TRUE(fieldRect.contains(box))
                << box.x() << ", " << box.y() << " in field " << fieldRect.x() << ", " << fieldRect.y();
            for (const QRectF& other : boxes) {
                EXPECT_FALSE(other.intersects(box))
                    << "meets the label at " << other.x() << ", " << other.y();
            }
            boxes.push_back(box);
        }
    }
    EXPECT_EQ(fields, sample::kFieldCount);
}

namespace {

// The pixels of the picture that differ between two frames of equal size: their bounding box.
QRect DifferingPixels(const QImage& a, const QImage& b) {
    QRect box;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF)) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

}  // namespace

// With View > Button and the pointer at the top of the view, the toggle buttons stand in a
// row there, of a fixed size, while the title grows with the view's height: at the least
// height the sample plans for, at its own and at larger ones, none of the title's letters lies
// under a button (the title's ink is what changes when it alone is shown, over the view with
// nothing else in it), and the right edge of the view does not cut it.
TEST_F(SampleSceneView, TitleReadsWholeBelowTheButtonRow) {
    struct Size {
        int width, height;
    };
    Open(sample::kWindowWidth, sample::kWindowHeight);
    m_view.SetCursorSource([] { return POINT{640, 60}; });  // keeps the row shown
    m_view.ShowButtons(true);
    ASSERT_EQ(m_view.ButtonLayoutMode(), 2);
    for (const Size size : {Size{sample::kWindowWidth, sample::kWindowHeight},
                            Size{600, sample::kTitleLeastHeight}, Size{1200, 500}, Size{1280, 900}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        m_view.ResizeClient(size.width, size.height);
        m_view.SetVisibleObjects({});
        const QImage empty = m_view.Frame();  // also lays out the row and moves its windows
        m_view.SetVisibleObjects({sample::kTitleId});
        const QImage title = m_view.Frame();
        ASSERT_EQ(title.size(), QSize(size.width, size.height));
        ASSERT_EQ(m_view.ButtonBarOffset(), 0);

        const QList<CWndBtn*> buttons = m_view.findChildren<CWndBtn*>();
        ASSERT_EQ(buttons.size(), 2 * sample::kFieldCount);
        QRect row;
        for (const CWndBtn* button : buttons) {
            EXPECT_TRUE(button->isVisibleTo(&m_view));
            EXPECT_EQ(button->size(), QSize(sample::kButtonSize, sample::kButtonSize));
            row |= button->geometry();
        }
        // A pressed button stands 2 pixels lower.
        row.adjust(0, 0, 2, 2);

        const QRect ink = DifferingPixels(empty, title);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_FALSE(ink.intersects(row)) << "the title's letters from " << ink.x() << ", " << ink.y()
                                          << " meet the buttons down to " << row.bottom();
        EXPECT_LT(ink.right(), size.width - 1);
        // Still a title at the top of the view, not somewhere in the scene.
        EXPECT_LT(ink.bottom(), size.height / 5);
    }
}
