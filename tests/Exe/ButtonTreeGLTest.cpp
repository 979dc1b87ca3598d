// Toggle buttons beside the object tree in the real main frame, panes and view: a button
// changes the marks of the nodes of its own id (and their subtrees) and nothing else, what is
// drawn always agrees with the marks, and the next click in the tree hides only what it
// touches. The scene is shaped like a typical export: two fields with several children each, a
// title, and buttons for some ids only.
#include <QApplication>
#include <QTreeWidgetItem>
#include <map>
#include <memory>
#include <set>

#include "ChildView.h"
#include "GLObject.h"
#include "GLObjectBTN.h"
#include "MainFrame.h"
#include "SceneRecordsBTN.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsLIGH.h"
#include "ShellTestSupport.h"
#include "SurfaceRecords.h"
#include "WndBtn.h"

using namespace scenewriter;

namespace {

TreeNode Node(const char16_t* name, int data, int id, int parent) {
    TreeNode node;
    node.name = name;
    node.data = data;
    node.id = id;
    node.parent = parent;
    return node;
}

// Colours the pixel count tells apart: each channel either high or low.
enum Colour { Red, Green, Blue, Yellow, Magenta, Cyan };

// The objects of one field, each a square of its own colour at its own place. Object id =
// base + field number.
struct Kind {
    const char16_t* name;
    int base;
    Colour colour;
    float x, y;
};
const Kind kKinds[] = {
    {u"Sphere", 10, Red, -0.5f, 0.4f},      {u"Wall", 20, Green, 0.0f, 0.4f},
    {u"Streamlines", 40, Blue, 0.5f, 0.4f}, {u"Particles", 50, Yellow, -0.5f, -0.4f},
    {u"Probes", 60, Magenta, 0.0f, -0.4f},
};
constexpr int kTitle = 90;  // cyan, field 1 only
constexpr int kFields = 2;

uint32_t Rgb(Colour c) {
    const bool r = c == Red || c == Yellow || c == Magenta;
    const bool g = c == Green || c == Yellow || c == Cyan;
    const bool b = c == Blue || c == Magenta || c == Cyan;
    return SurfaceMesh::Rgb(r ? 255 : 0, g ? 255 : 0, b ? 255 : 0);
}

PolyRecord Square(Colour colour, float x, float y) {
    PolyRecord poly;
    poly.color = Rgb(colour);
    poly.surfaceFlags = 0x2 | 0x4 | 0x800;
    std::fill(std::begin(poly.min), std::end(poly.min), -1.0f);
    std::fill(std::begin(poly.range), std::end(poly.range), 2.0f);
    const float h = 0.12f;
    const int a = poly.AddVertex(x - h, y - h, 0, 0, 0, 1);
    const int b = poly.AddVertex(x + h, y - h, 0, 0, 0, 1);
    const int c = poly.AddVertex(x + h, y + h, 0, 0, 0, 1);
    const int d = poly.AddVertex(x - h, y + h, 0, 0, 0, 1);
    poly.AddPolygon({a, b, c, d});
    return poly;
}

// Field 1 in the left half of the window, field 2 in the right half; black background.
// Buttons stand for the sphere and the wall of each field, and for whatever extra ids say.
SceneWriter FieldsScene(const std::vector<int>& extraButtons = {}) {
    SceneWriter writer(2);
    EnvironmentRecord env;
    env.perspective = 0;
    env.halfSize = 1.0f;
    env.windowSize = std::pair<int32_t, int32_t>{400, 300};
    env.gradient = 0;
    env.backgroundColor = SurfaceMesh::Rgb(0, 0, 0);
    env.Write(writer, CommonFields::Of(-1, -1));
    LightRecord().Write(writer, CommonFields::Of(30, -1));
    for (int f = 1; f <= kFields; ++f) {
        FieldRecord field;
        field.camera = std::array<float, 9>{0, 0, 5, 0, 0, 0, 0, 1, 0};
        field.viewport =
            std::array<float, 4>{0.5f * static_cast<float>(f - 1), 0, 0.5f * static_cast<float>(f), 1};
        field.Write(writer, CommonFields::Of(f, f));
    }
    for (int f = 1; f <= kFields; ++f) {
        for (const Kind& kind : kKinds) {
            const PolyRecord square = Square(kind.colour, kind.x, kind.y);
            writer.Object("POLY", CommonFields::Of(kind.base + f, f), square.Tagged(), square.Legacy());
        }
    }
    const PolyRecord title = Square(Cyan, 0.5f, -0.4f);
    writer.Object("POLY", CommonFields::Of(kTitle, 1), title.Tagged(), title.Legacy());

    std::vector<int> buttonIds = {11, 12, 21, 22};
    buttonIds.insert(buttonIds.end(), extraButtons.begin(), extraButtons.end());
    for (int id : buttonIds) {
        ButtonRecord::Picture(32, 24, [](int, int) {
            return 0xC0C0C0u;
        }).Write(writer, CommonFields::Of(id, -1));
    }

    std::vector<TreeNode> nodes = {Node(u"Flow", -1, 0, -1)};
    for (int f = 1; f <= kFields; ++f) {
        const int fieldNode = 10 * f;
        nodes.push_back(Node(f == 1 ? u"Field 1" : u"Field 2", f, fieldNode, 0));
        int child = fieldNode + 1;
        for (const Kind& kind : kKinds) {
            nodes.push_back(Node(kind.name, kind.base + f, child++, fieldNode));
        }
    }
    nodes.push_back(Node(u"Title", kTitle, 1, 0));
    writer.Tree(nodes);
    return writer;
}

// What the frame shows: the colours with at least a few pixels, per field (window half).
using Drawn = std::set<std::pair<int, Colour>>;

Drawn DrawnColours(const QImage& image) {
    std::map<std::pair<int, Colour>, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int channels[3] = {qRed(p), qGreen(p), qBlue(p)};
            bool high[3];
            bool clear = true;
            for (int c = 0; c < 3; ++c) {
                high[c] = channels[c] > 120;
                clear = clear && (high[c] || channels[c] < 60);
            }
            if (!clear || !(high[0] || high[1] || high[2])) {
                continue;
            }
            Colour colour;
            if (high[0] && high[1] && !high[2]) {
                colour = Yellow;
            } else if (high[0] && high[2] && !high[1]) {
                colour = Magenta;
            } else if (high[1] && high[2] && !high[0]) {
                colour = Cyan;
            } else if (high[0] && !high[1] && !high[2]) {
                colour = Red;
            } else if (high[1] && !high[0] && !high[2]) {
                colour = Green;
            } else if (high[2] && !high[0] && !high[1]) {
                colour = Blue;
            } else {
                continue;  // white
            }
            ++counts[{x < image.width() / 2 ? 1 : 2, colour}];
        }
    }
    Drawn drawn;
    for (const auto& [key, count] : counts) {
        if (count >= 20) {
            drawn.insert(key);
        }
    }
    return drawn;
}

// What should be drawn when the objects of these ids are hidden.
Drawn AllBut(const std::set<int>& hidden) {
    Drawn drawn;
    for (int f = 1; f <= kFields; ++f) {
        for (const Kind& kind : kKinds) {
            if (!hidden.count(kind.base + f)) {
                drawn.insert({f, kind.colour});
            }
        }
    }
    if (!hidden.count(kTitle)) {
        drawn.insert({1, Cyan});
    }
    return drawn;
}

class ButtonTreeGLTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        CChildView::SetSampleTried(true);
        NewFrame();
    }
    // A main frame of its own for each case of a table.
    void NewFrame() {
        m_frame.reset();
        m_frame = std::make_unique<CMainFrame>();
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
        View()->SetVisibleSource([] { return true; });
        // The pointer rests at the top of the view, where the button row stays shown.
        View()->SetCursorSource([] { return POINT{10, 10}; });
    }
    void TearDown() override {
        m_frame.reset();
        ShellTest::TearDown();
    }

    CChildView* View() const { return m_frame->View(); }
    CPaneTreeCtrl* Tree() const { return m_frame->TreePane()->TreeCtrl(); }

    void Open(const SceneWriter& writer) {
        const QString path = m_folder.filePath(QStringLiteral("fields.Orbiscope"));
        ASSERT_TRUE(writer.Save(path.toStdString()));
        View()->OpenFile(path.toStdWString());
        ASSERT_TRUE(QTest::qWaitFor([&] { return View()->FileRead(); }, 5000));
        QCoreApplication::processEvents();
        ASSERT_EQ(View()->ButtonLayoutMode(), 1);
    }
    // View > Button.
    void ButtonCommand() { m_frame->Action(CMainFrame::ID_VIEW_BUTTON)->trigger(); }

    // The node standing for object id (the first one, depth-first).
    QTreeWidgetItem* NodeOf(int id) const {
        for (QTreeWidgetItem* item : Tree()->AllItems()) {
            if (CPaneTreeCtrl::ItemData(item) == id) {
                return item;
            }
        }
        ADD_FAILURE() << "no node of " << id;
        return nullptr;
    }
    void ClickCheckBox(int id) {
        QTreeWidgetItem* item = NodeOf(id);
        ASSERT_NE(item, nullptr);
        Tree()->scrollToItem(item);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          Tree()->CheckBoxRect(item).center());
    }
    // Ids of the unchecked nodes.
    std::set<int> Unchecked() const {
        std::set<int> ids;
        for (const QTreeWidgetItem* item : Tree()->AllItems()) {
            if (item->checkState(0) != Qt::Checked) {
                ids.insert(CPaneTreeCtrl::ItemData(item));
            }
        }
        return ids;
    }
    CGLObjectBTN* Button(int id) const {
        for (CGLObject* o : View()->GetObjects()) {
            if (auto* button = dynamic_cast<CGLObjectBTN*>(o); button && button->id == id) {
                return button;
            }
        }
        ADD_FAILURE() << "no button " << id;
        return nullptr;
    }
    std::set<int> ButtonsOff() const {
        std::set<int> ids;
        for (CGLObject* o : View()->GetObjects()) {
            if (auto* button = dynamic_cast<CGLObjectBTN*>(o); button && button->state == 0) {
                ids.insert(button->id);
            }
        }
        return ids;
    }
    // A user's click on the button's window at the top of the view.
    void ClickButton(int id) {
        View()->grabFramebuffer();  // a draw places the row and makes the windows
        CGLObjectBTN* button = Button(id);
        ASSERT_NE(button, nullptr);
        CWndBtn* window = nullptr;
        for (CWndBtn* w : View()->findChildren<CWndBtn*>()) {
            if (w->geometry().left() == button->x) {
                window = w;
            }
        }
        ASSERT_NE(window, nullptr) << "no window for button " << id;
        ASSERT_TRUE(window->isVisible());
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    }
    // Marks, visibility flags and pixels all say the same: the objects of exactly these ids
    // are hidden.
    void ExpectHidden(const std::set<int>& hidden, const std::set<int>& uncheckedNodes) {
        EXPECT_EQ(Unchecked(), uncheckedNodes);
        for (CGLObject* o : View()->GetObjects()) {
            if (o->tag == L"POLY") {
                EXPECT_EQ(o->visible, hidden.count(o->id) ? 0 : 1) << "object " << o->id;
            }
        }
        EXPECT_EQ(DrawnColours(View()->grabFramebuffer()), AllBut(hidden));
    }

    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(ButtonTreeGLTest, ButtonClickedTwiceLeavesEveryMarkAndTheNextTreeClickTouchesOnlyItsNode) {
    Open(FieldsScene());
    ButtonCommand();
    ASSERT_EQ(View()->ButtonLayoutMode(), 2);
    ExpectHidden({}, {});

    // The first button of the row: the sphere of field 1.
    ClickButton(11);
    EXPECT_EQ(ButtonsOff(), std::set<int>{11});
    ExpectHidden({11}, {11});
    ClickButton(11);
    EXPECT_TRUE(ButtonsOff().empty());
    ExpectHidden({}, {});

    // The particles of field 1: only they go, and come back.
    ClickCheckBox(51);
    ExpectHidden({51}, {51});
    EXPECT_TRUE(ButtonsOff().empty());
    ClickCheckBox(51);
    ExpectHidden({}, {});

    // A button off, then a tree click elsewhere: the button's group stays off, the clicked
    // node alone changes.
    ClickButton(22);
    ClickCheckBox(41);
    ExpectHidden({22, 41}, {22, 41});
    EXPECT_EQ(ButtonsOff(), std::set<int>{22});
    // Checking the button's node in the tree turns the button on again.
    ClickCheckBox(22);
    EXPECT_TRUE(ButtonsOff().empty());
    ExpectHidden({41}, {41});
}

// A button whose id is a field's node takes the field's subtree along, as a click on the
// field's check box does; the buttons of the ids inside follow their marks.
TEST_F(ButtonTreeGLTest, ButtonOfAParentNodeSwitchesItsSubtreeAndTheButtonsInside) {
    Open(FieldsScene({2}));
    ButtonCommand();
    ClickButton(2);
    EXPECT_EQ(ButtonsOff(), (std::set<int>{2, 12, 22}));
    ExpectHidden({12, 22, 42, 52, 62}, {2, 12, 22, 42, 52, 62});
    // A later tree click hides only what it touches.
    ClickCheckBox(11);
    ExpectHidden({11, 12, 22, 42, 52, 62}, {2, 11, 12, 22, 42, 52, 62});
    EXPECT_EQ(ButtonsOff(), (std::set<int>{2, 11, 12, 22}));

    ClickButton(2);
    EXPECT_EQ(ButtonsOff(), std::set<int>{11});
    ExpectHidden({11}, {11});
}

// Hidden buttons do not follow the tree; shown again, they start from what is drawn, and a
// toggle then changes its own group only.
TEST_F(ButtonTreeGLTest, ButtonsShownAfterTreeClicksStartFromTheMarks) {
    Open(FieldsScene());
    ClickCheckBox(11);
    // Field 2 and everything under it (after a plain click on its name: both fields are
    // selected after the load, and the check box of a selected node would switch both).
    QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      Tree()->LabelRect(NodeOf(2)).center());
    ClickCheckBox(2);
    EXPECT_TRUE(ButtonsOff().empty());  // layout mode 1: the buttons are not in use
    ButtonCommand();
    EXPECT_EQ(ButtonsOff(), (std::set<int>{11, 12, 22}));
    ExpectHidden({11, 12, 22, 42, 52, 62}, {2, 11, 12, 22, 42, 52, 62});

    ClickButton(21);
    EXPECT_EQ(ButtonsOff(), (std::set<int>{11, 12, 21, 22}));
    ExpectHidden({11, 21, 12, 22, 42, 52, 62}, {2, 11, 21, 12, 22, 42, 52, 62});
    ClickButton(12);
    EXPECT_EQ(ButtonsOff(), (std::set<int>{11, 21, 22}));
    ExpectHidden({11, 21, 22, 42, 52, 62}, {2, 11, 21, 22, 42, 52, 62});
}

// An animated scene: a sphere whose id a tree node stands for (11) and a probe whose id no
// node stands for (77, switched by its button only), both made anew by each of two cycle
// blocks, in the left and the right half of the window.
constexpr int kProbe = 77;

SceneWriter CycleScene() {
    SceneWriter writer(2);
    EnvironmentRecord env;
    env.perspective = 0;
    env.halfSize = 1.0f;
    env.gradient = 0;
    env.backgroundColor = SurfaceMesh::Rgb(0, 0, 0);
    env.Write(writer, CommonFields::Of(-1, -1));
    LightRecord().Write(writer, CommonFields::Of(30, -1));
    FieldRecord field;
    field.camera = std::array<float, 9>{0, 0, 5, 0, 0, 0, 0, 1, 0};
    field.Write(writer, CommonFields::Of(1, 1));
    for (int id : {11, kProbe}) {
        ButtonRecord::Picture(32, 24, [](int, int) {
            return 0xC0C0C0u;
        }).Write(writer, CommonFields::Of(id, -1));
    }
    for (int block = 0; block < 2; ++block) {
        writer.BeginCycle();
        // Each block moves its squares a little, so that a step really draws new objects.
        const float dy = 0.1f * static_cast<float>(block);
        const PolyRecord sphere = Square(Red, -0.5f, dy);
        writer.Object("POLY", CommonFields::Of(11, 1), sphere.Tagged(), sphere.Legacy());
        const PolyRecord probe = Square(Blue, 0.5f, dy);
        writer.Object("POLY", CommonFields::Of(kProbe, 1), probe.Tagged(), probe.Legacy());
        writer.EndCycle();
    }
    writer.Tree({Node(u"Flow", -1, 0, -1), Node(u"Field 1", 1, 10, 0), Node(u"Sphere", 11, 11, 10)});
    return writer;
}

// After every cycle step the sphere follows its tree mark and the probe its button, in both
// layouts: buttons beside the tree, and buttons put away again after a toggle.
TEST_F(ButtonTreeGLTest, CycleStepsKeepTreeIdsOnTheirMarksAndButtonOnlyIdsOnTheirButtons) {
    struct Case {
        const char* name;
        std::vector<int> toggled;  // buttons clicked while shown beside the tree
        bool hideButtonsAgain;     // then the Button command puts them away (layout mode 1)
    };
    const Case cases[] = {
        {"all on", {}, false},
        {"sphere off", {11}, false},
        {"probe off", {kProbe}, false},
        {"both off", {11, kProbe}, false},
        {"probe off, buttons put away", {kProbe}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewFrame();
        Open(CycleScene());
        ASSERT_EQ(View()->CycleCount(), 2);
        ButtonCommand();
        for (int id : c.toggled) {
            ClickButton(id);
        }
        if (c.hideButtonsAgain) {
            ButtonCommand();
            ASSERT_EQ(View()->ButtonLayoutMode(), 1);
        }
        const std::set<int> off(c.toggled.begin(), c.toggled.end());
        const std::set<int> unchecked = off.count(11) ? std::set<int>{11} : std::set<int>{};
        Drawn drawn;
        if (!off.count(11)) {
            drawn.insert({1, Red});
        }
        if (!off.count(kProbe)) {
            drawn.insert({2, Blue});
        }
        // Three steps over the two blocks (the cycle timer may have stepped too meanwhile).
        for (int step = 1; step <= 3; ++step) {
            SCOPED_TRACE(step);
            const int before = View()->Cycle();
            View()->StepCycle();
            EXPECT_EQ(View()->Cycle(), (before + 1) % 2);
            EXPECT_EQ(Unchecked(), unchecked);
            EXPECT_EQ(ButtonsOff(), off);
            for (CGLObject* o : View()->GetObjects()) {
                if (o->tag == L"POLY") {
                    EXPECT_EQ(o->visible, off.count(o->id) ? 0 : 1) << "object " << o->id;
                }
            }
            EXPECT_EQ(DrawnColours(View()->grabFramebuffer()), drawn);
        }
    }
}

// A click in the tree leaves a group that no node stands for as its button says, the button
// included, whichever way the button was set.
TEST_F(ButtonTreeGLTest, TreeClicksLeaveButtonOnlyGroupsOnTheirButtons) {
    for (const bool probeOn : {true, false}) {
        SCOPED_TRACE(probeOn ? "probe button on" : "probe button off");
        NewFrame();
        Open(CycleScene());
        ButtonCommand();
        ASSERT_EQ(View()->ButtonLayoutMode(), 2);
        if (!probeOn) {
            ClickButton(kProbe);
        }
        const std::set<int> buttonsOff = probeOn ? std::set<int>{} : std::set<int>{kProbe};
        for (const bool sphereShown : {false, true}) {
            ClickCheckBox(11);
            EXPECT_EQ(
                ButtonsOff(), sphereShown ? buttonsOff : [&] {
                    std::set<int> off = buttonsOff;
                    off.insert(11);
                    return off;
                }());
            Drawn drawn;
            if (sphereShown) {
                drawn.insert({1, Red});
            }
            if (probeOn) {
                drawn.insert({2, Blue});
            }
            EXPECT_EQ(DrawnColours(View()->grabFramebuffer()), drawn);
        }
    }
}

}  // namespace
