// The object tree pane in the real main frame: trees from writer-made files (order, icons,
// checks, both text encodings), check boxes switching objects in the real view, Shift and Ctrl
// selection naming the fields, hostile trees, and a cycled scene with a tree that keeps its
// objects across cycle steps.
#include <QApplication>
#include <QTreeWidgetItem>
#include <memory>

#include "ChildView.h"
#include "CodePage.h"
#include "GLObject.h"
#include "GLObjectBTN.h"
#include "MainFrame.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsLIGH.h"
#include "ShellTestSupport.h"
#include "SurfaceRecords.h"
#include "TreeIcons.h"

using namespace scenewriter;

namespace {

// Builds a node as the scene writer stores it in a file; in these trees a parent of -1 makes a
// top-level node, and the picture index defaults to 0.
TreeNode Node(const char16_t* name, int data, int id, int parent, int icon = 0) {
    TreeNode node;
    node.name = name;
    node.data = data;
    node.id = id;
    node.parent = parent;
    node.icon = icon;
    return node;
}

// Builds an item that TreeBuild takes directly, without a file, with the same fields as Node but a
// wide-character name.
TreeItem Item(const wchar_t* name, int data, int id, int parent, int icon = 0) {
    TreeItem item;
    item.name = name;
    item.data = data;
    item.id = id;
    item.parent = parent;
    item.icon = icon;
    return item;
}

// A lit square of half size 0.15 centred at x in the plane z = 0.
PolyRecord Square(uint32_t color, float x) {
    // The flag bits are passed through as they stand, not interpreted here.
    PolyRecord poly;
    poly.color = color;
    poly.surfaceFlags = 0x2 | 0x4 | 0x800;
    // With min -1 and range 2 the box spans -1 to 1 on each axis. That holds every square the
    // tests place: at x = 0.5 a square covers 0.35 to 0.65.
    std::fill(std::begin(poly.min), std::end(poly.min), -1.0f);
    std::fill(std::begin(poly.range), std::end(poly.range), 2.0f);
    const float h = 0.15f;
    // The corners run a, b, c, d anticlockwise as seen from +z, the side the field's camera looks
    // from.
    const int a = poly.AddVertex(x - h, -h, 0, 0, 0, 1);
    const int b = poly.AddVertex(x + h, -h, 0, 0, 0, 1);
    const int c = poly.AddVertex(x + h, h, 0, 0, 0, 1);
    const int d = poly.AddVertex(x - h, h, 0, 0, 0, 1);
    poly.AddPolygon({a, b, c, d});
    return poly;
}

// Orthographic, black background, 400 x 300 pixels.
void Environment(SceneWriter& writer) {
    // With perspective 0, halfSize 1 shows the span -1 to 1 of the scene, so squares at x = ±0.5
    // fall on either side of the window's centre.
    EnvironmentRecord env;
    env.perspective = 0;
    env.halfSize = 1.0f;
    env.windowSize = std::pair<int32_t, int32_t>{400, 300};
    env.gradient = 0;
    env.backgroundColor = SurfaceMesh::Rgb(0, 0, 0);
    env.Write(writer, CommonFields::Of(-1, -1));
}

// Field 1 looking at the origin from 5 units away.
void Field(SceneWriter& writer) {
    FieldRecord field;
    // The nine values are three triples: the eye (0, 0, 5), the point looked at (0, 0, 0) and the
    // up direction (0, 1, 0).
    field.camera = std::array<float, 9>{0, 0, 5, 0, 0, 0, 0, 1, 0};
    // The viewport covers the whole window.
    field.viewport = std::array<float, 4>{0, 0, 1, 1};
    field.Write(writer, CommonFields::Of(1, 1));
}

const uint32_t kRed = SurfaceMesh::Rgb(255, 0, 0);
const uint32_t kGreen = SurfaceMesh::Rgb(0, 255, 0);

struct Colours {
    int red = 0;
    int green = 0;
};

// Samples every second pixel in both directions, so a 400 x 300 frame gives 200 x 150 = 30000
// samples. A pixel counts as red or green only when that channel is above 120 and the other two
// are below 60, so a shaded square still counts and the black background never does.
Colours Count(const QImage& image) {
    Colours c;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb p = image.pixel(x, y);
            c.red += qRed(p) > 120 && qGreen(p) < 60 && qBlue(p) < 60 ? 1 : 0;
            c.green += qGreen(p) > 120 && qRed(p) < 60 && qBlue(p) < 60 ? 1 : 0;
        }
    }
    return c;
}

// Each test gets a newly made, shown main frame, destroyed in TearDown, so no tree, selection or
// view state passes from one test to the next.
class PaneTreeGLTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Set before the frame is constructed, so the frame's construction already sees it.
        CChildView::SetSampleTried(true);
        m_frame = std::make_unique<CMainFrame>();
        m_frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_frame.get()));
        // The view asks this source whether it is visible; answering true keeps that answer fixed
        // however the test window lies.
        View()->SetVisibleSource([] { return true; });
    }
    void TearDown() override {
        // The frame goes first, while everything the base fixture set up is still in place.
        m_frame.reset();
        ShellTest::TearDown();
    }

    CChildView* View() const { return m_frame->View(); }
    CPaneTreeCtrl* Tree() const { return m_frame->TreePane()->TreeCtrl(); }

    // Writes into the fixture's folder. A failed save is a non-fatal failure, and the path is
    // still returned, so the following Open then times out instead of crashing.
    std::wstring Save(const SceneWriter& writer, const char* name) {
        const QString path = m_folder.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(writer.Save(path.toStdString()));
        return path.toStdWString();
    }
    // Waits up to five seconds for the read to finish. Processing events afterwards lets work
    // queued by the load run before the test inspects the tree or the view.
    void Open(const std::wstring& path) {
        View()->OpenFile(path);
        ASSERT_TRUE(QTest::qWaitFor([&] { return View()->FileRead(); }, 5000));
        QCoreApplication::processEvents();
    }

    // Returns the item texts in AllItems order, which the expectations below treat as depth-first:
    // each parent, then its subtree, then the next sibling.
    std::vector<std::wstring> ShownNames() const {
        std::vector<std::wstring> names;
        for (const QTreeWidgetItem* item : Tree()->AllItems()) {
            names.push_back(item->text(0).toStdWString());
        }
        return names;
    }
    // Returns the first item with that text. A missing name records a failure and returns null, so
    // callers check the result before using it.
    QTreeWidgetItem* Shown(const wchar_t* name) const {
        for (QTreeWidgetItem* item : Tree()->AllItems()) {
            if (item->text(0) == QString::fromWCharArray(name)) {
                return item;
            }
        }
        ADD_FAILURE() << "no node " << QString::fromWCharArray(name).toStdString();
        return nullptr;
    }
    // Scrolls the item into view, then clicks the centre of part in viewport coordinates with the
    // given modifiers.
    void Click(QTreeWidgetItem* item, const QRect& part, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        Tree()->scrollToItem(item);
        QTest::mouseClick(Tree()->viewport(), Qt::LeftButton, modifiers, part.center());
    }
    void ClickLabel(const wchar_t* name, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTreeWidgetItem* item = Shown(name);
        ASSERT_NE(item, nullptr);
        Click(item, Tree()->LabelRect(item), modifiers);
    }
    void ClickCheckBox(const wchar_t* name) {
        QTreeWidgetItem* item = Shown(name);
        ASSERT_NE(item, nullptr);
        Click(item, Tree()->CheckBoxRect(item));
    }
    // Returns the visible flag of the first object matching both tag and id, or -1 when there is
    // none, which keeps "no such object" apart from 0 and 1. Tags are four characters, trailing
    // space included, as in "BTN ".
    int VisibleOf(const wchar_t* tag, int id) const {
        for (CGLObject* o : View()->GetObjects()) {
            if (o->tag == tag && o->id == id) {
                return o->visible;
            }
        }
        return -1;
    }

    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(PaneTreeGLTest, WriterTreeIsShownInOrderWithIconsChecksAndNamesInBothEncodings) {
    // Installed before any SetAnsiCodePage call in the loop.
    platform::InstallCodePageServices();
    const struct {
        const char* what;
        int encoding;  // 1 UTF-16, 0 multibyte
        QByteArray codePage;
        std::string multibyte;  // the first node's name in the code page
        std::wstring shownName;
    } cases[] = {
        {"UTF-16", 1, "windows-1252", "", L"流れ場 ✓"},
        {"windows-1252", 0, "windows-1252", "Caf\xe9", L"Café"},
        {"CP932", 0, "CP932", "\x91\xac\x93\x78", L"速度"},
    };
    // In every case the same tree is written. Only the encoding, the code page and the bytes of
    // the renamed node change, and the shown name must come out as shownName.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(platform::SetAnsiCodePage(c.codePage));
        SceneWriter writer(2);
        writer.Encoding(c.encoding);
        // A field of id 1, so the node "field" with data 1 has an object to select after the
        // build.
        FieldRecord().Write(writer, CommonFields::Of(1, 1));
        // Listed out of order: children before their parents, one orphan.
        std::vector<TreeNode> nodes = {
            Node(u"leaf", 7, 40, 30, 28),  Node(u"first", 5, 10, -1, -1),     Node(u"inner", 6, 30, 10, 29),
            Node(u"orphan", 9, 50, 99, 3), Node(u"second", -1, 20, -1, 1000), Node(u"field", 1, 60, 20, 1),
        };
        // nodes[1] is "first". A UTF-16 file carries this name; a multibyte file carries
        // multibyteName, which must read as shownName under the code page set above.
        nodes[1].name = u"流れ場 ✓";
        nodes[1].multibyteName = c.multibyte;
        writer.Tree(nodes);
        Open(Save(writer, (std::string("tree-") + c.what + ".Orbiscope").c_str()));

        // The children come out under their parents even though they were listed before them.
        // "orphan", whose parent 99 does not exist, is not shown at all.
        EXPECT_EQ(ShownNames(),
                  (std::vector<std::wstring>{c.shownName, L"inner", L"leaf", L"second", L"field"}));
        std::vector<int> images;
        for (const QTreeWidgetItem* item : Tree()->AllItems()) {
            images.push_back(CPaneTreeCtrl::ItemImage(item));
            EXPECT_EQ(item->checkState(0), Qt::Checked);
            EXPECT_TRUE(item->isExpanded() || item->childCount() == 0);
        }
        // -1, 29 and 1000 show picture 0; 28 is the last picture.
        EXPECT_EQ(images, (std::vector<int>{0, 0, 28, 0, 1}));
        // The checked ids are the data values of the shown nodes, returned in ascending order.
        // "second" gives -1, "field" 1, "first" 5, "inner" 6 and "leaf" 7; the orphan's 9 is
        // missing because it is not shown.
        EXPECT_EQ(m_frame->TreeGetCheckedIds(), (std::vector<int>{-1, 1, 5, 6, 7}));
        // The field object was selected after the build and is the anchor.
        EXPECT_EQ(m_frame->TreeGetSelectedIds(), std::vector<int>{1});
        EXPECT_EQ(Tree()->AnchorItem(), Shown(L"field"));
        EXPECT_TRUE(m_frame->TreePane()->isVisible());
    }
    // Puts the code page back so the cases above do not leak into later tests.
    platform::SetAnsiCodePage("windows-1252");
}

TEST_F(PaneTreeGLTest, NodePicturesAreDistinctAndOutOfRangeIndexesShowTheFirst) {
    // A picture must have more than 20 of its 256 pixels with alpha above 128, and every pair of
    // pictures must differ.
    for (int a = 0; a < kTreeIconCount; ++a) {
        const QImage image = DrawTreeIcon(a, 16);
        int inked = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                inked += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
            }
        }
        EXPECT_GT(inked, 20) << "picture " << a << " is hardly visible at 16 pixels";
        for (int b = a + 1; b < kTreeIconCount; ++b) {
            EXPECT_NE(image, DrawTreeIcon(b, 16)) << a << " and " << b;
        }
    }
    // Negative, too large and extreme indexes all draw as picture 0.
    for (int index : {-1, 29, INT_MIN, INT_MAX}) {
        EXPECT_EQ(DrawTreeIcon(index, 20), DrawTreeIcon(0, 20)) << index;
    }
    // What the tree draws for an item is its picture.
    m_frame->TreeBuild({Item(L"a", 1, 1, -1, 28), Item(L"b", 2, 2, -1, -7)});
    // Converted so the shown pixmap's image is compared in the same form as DrawTreeIcon's image.
    const QImage shown28 = Tree()->AllItems()[0]->icon(0).pixmap(20).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
    const QImage shownBad = Tree()->AllItems()[1]->icon(0).pixmap(20).toImage().convertToFormat(
        QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shown28, DrawTreeIcon(28, 20));
    EXPECT_EQ(shownBad, DrawTreeIcon(0, 20));
}

// A scene of two squares (red object 5 at the left, green object 6 at the right), a button and
// a logo that share id 5, under a grouping node.
SceneWriter TwoSquares() {
    SceneWriter writer(2);
    Environment(writer);
    // The light's id 30 is what the node "light" carries as data.
    LightRecord().Write(writer, CommonFields::Of(30, -1));
    Field(writer);
    const PolyRecord red = Square(kRed, -0.5f);
    writer.Object("POLY", CommonFields::Of(5, 1), red.Tagged(), red.Legacy());
    const PolyRecord green = Square(kGreen, 0.5f);
    writer.Object("POLY", CommonFields::Of(6, 1), green.Tagged(), green.Legacy());
    // The button and the logo take id 5, the red square's id, so the check box of "red" can be
    // shown to leave them alone.
    writer.Object("BTN ", CommonFields::Of(5, -1), ItemBlock(), ByteSink());
    writer.Object("LOGO", CommonFields::Of(5, -1), ItemBlock(), ByteSink());
    // "group" carries data -1, so it has no object of its own; "red" and "green" hang under it by
    // parent id 1.
    writer.Tree({Node(u"group", -1, 1, -1), Node(u"red", 5, 2, 1), Node(u"green", 6, 3, 1),
                 Node(u"light", 30, 4, -1), Node(u"camera", 1, 5, -1)});
    return writer;
}

TEST_F(PaneTreeGLTest, CheckBoxSwitchesExactlyTheObjectsOfItsSubtreeExceptLogosAndButtons) {
    Open(Save(TwoSquares(), "squares.Orbiscope"));
    Colours before = Count(View()->grabFramebuffer());
    ASSERT_GT(before.red, 50);
    ASSERT_GT(before.green, 50);

    // Unchecking "red" hides POLY 5 only. BTN 5 and LOGO 5 share the id but stay visible.
    ClickCheckBox(L"red");
    EXPECT_EQ(Shown(L"red")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(Shown(L"group")->checkState(0), Qt::Checked);  // a parent keeps its mark
    EXPECT_EQ(VisibleOf(L"POLY", 5), 0);
    EXPECT_EQ(VisibleOf(L"POLY", 6), 1);
    EXPECT_EQ(VisibleOf(L"BTN ", 5), 1);
    EXPECT_EQ(VisibleOf(L"LOGO", 5), 1);
    Colours after = Count(View()->grabFramebuffer());
    EXPECT_EQ(after.red, 0);
    EXPECT_GT(after.green, 50);
    // Layout mode 1 (buttons hidden with the tree): the buttons' states stay.
    for (CGLObject* o : View()->GetObjects()) {
        if (auto* button = dynamic_cast<CGLObjectBTN*>(o)) {
            EXPECT_EQ(button->state, 1);
        }
    }

    // The group's box takes its whole subtree along.
    ClickCheckBox(L"group");
    EXPECT_EQ(Shown(L"group")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(Shown(L"green")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(VisibleOf(L"POLY", 6), 0);
    after = Count(View()->grabFramebuffer());
    EXPECT_EQ(after.green, 0);
    // Checking a child leaves its parent as it was.
    ClickCheckBox(L"red");
    EXPECT_EQ(Shown(L"red")->checkState(0), Qt::Checked);
    EXPECT_EQ(Shown(L"group")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(VisibleOf(L"POLY", 5), 1);

    // Buttons kept in step with the tree (layout mode 2): checking the group turns button 5 on
    // again, a later uncheck of "red" turns it off.
    m_frame->Action(CMainFrame::ID_VIEW_BUTTON)->trigger();
    ASSERT_EQ(View()->ButtonLayoutMode(), 2);
    // Checking the group checks its whole subtree. "light" (30) and "camera" (1) were still
    // checked, which gives {-1, 1, 5, 6, 30}.
    ClickCheckBox(L"group");
    EXPECT_EQ(m_frame->TreeGetCheckedIds(), (std::vector<int>{-1, 1, 5, 6, 30}));
    // Unchecking "red" again now turns the button of id 5 off as well, so each button ends in
    // state 0.
    ClickCheckBox(L"red");
    for (CGLObject* o : View()->GetObjects()) {
        if (auto* button = dynamic_cast<CGLObjectBTN*>(o)) {
            EXPECT_EQ(button->state, 0);
        }
    }
    after = Count(View()->grabFramebuffer());
    EXPECT_EQ(after.red, 0);
    EXPECT_GT(after.green, 50);
}

TEST_F(PaneTreeGLTest, CheckBoxOfOneOfSeveralSelectedItemsSwitchesThemAll) {
    Open(Save(TwoSquares(), "selected.Orbiscope"));
    // "camera" is selected after the load (the field); add "red" and "green".
    ClickLabel(L"red", Qt::ControlModifier);
    ClickLabel(L"green", Qt::ControlModifier);
    ASSERT_EQ(m_frame->TreeGetSelectedIds(), (std::vector<int>{1, 5, 6}));
    // The box of a selected item switches the whole selection: "camera", "red" and "green" go off
    // together, and the unselected "group" and "light" keep their marks.
    ClickCheckBox(L"green");
    for (const wchar_t* name : {L"camera", L"red", L"green"}) {
        EXPECT_EQ(Shown(name)->checkState(0), Qt::Unchecked) << QString::fromWCharArray(name).toStdString();
    }
    EXPECT_EQ(Shown(L"group")->checkState(0), Qt::Checked);
    EXPECT_EQ(Shown(L"light")->checkState(0), Qt::Checked);
    EXPECT_EQ(VisibleOf(L"POLY", 5), 0);
    EXPECT_EQ(VisibleOf(L"POLY", 6), 0);
    EXPECT_EQ(VisibleOf(L"FLD ", 1), 0);

    // An item outside the selection changes alone, even while others are selected.
    ClickCheckBox(L"light");
    EXPECT_EQ(Shown(L"light")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(Shown(L"red")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(m_frame->TreeGetCheckedIds(), std::vector<int>{-1});
}

// Depth-first: a(1) b(2) c(3) d(4) e(5) f(6), with b and c under a.
std::vector<TreeItem> SixNodes() {
    // Data equals id for every item here, so the selected ids double as item ids.
    return {Item(L"a", 1, 1, -1), Item(L"b", 2, 2, 1),  Item(L"c", 3, 3, 1),
            Item(L"d", 4, 4, -1), Item(L"e", 5, 5, -1), Item(L"f", 6, 6, -1)};
}

TEST_F(PaneTreeGLTest, ShiftAndCtrlClicksChooseTheFieldsNavigationMoves) {
    enum Part { Label, Icon, RightOfLabel, Below };
    struct Step {
        const wchar_t* name;
        Qt::KeyboardModifiers modifiers;
        Part part;
    };
    const struct {
        const char* what;
        std::vector<int> selectedAfterBuild;  // ids passed to SelectById
        std::vector<Step> steps;
        std::vector<int> selected;
        const wchar_t* anchor;  // null: none
    } cases[] = {
        {"plain click", {}, {{L"c", Qt::NoModifier, Label}}, {3}, L"c"},
        {"Shift without an anchor does nothing", {}, {{L"d", Qt::ShiftModifier, Label}}, {}, nullptr},
        {"Shift from the fifth item to the second",
         {},
         {{L"e", Qt::NoModifier, Label}, {L"b", Qt::ShiftModifier, Label}},
         {2, 3, 4, 5},
         L"e"},
        {"Shift ranges from the field selected after the build",
         {2},
         {{L"d", Qt::ShiftModifier, Label}},
         {2, 3, 4},
         L"b"},
        {"Ctrl adds and becomes the anchor",
         {},
         {{L"a", Qt::NoModifier, Label}, {L"d", Qt::ControlModifier, Label}},
         {1, 4},
         L"d"},
        {"Ctrl on a selected item removes it; Shift still ranges from the old anchor",
         {},
         {{L"b", Qt::NoModifier, Label},
          {L"d", Qt::ControlModifier, Label},
          {L"d", Qt::ControlModifier, Label},
          {L"f", Qt::ShiftModifier, Label}},
         {4, 5, 6},
         L"d"},
        {"Shift range replaces an earlier Ctrl selection",
         {},
         {{L"f", Qt::NoModifier, Label},
          {L"a", Qt::ControlModifier, Label},
          {L"c", Qt::ShiftModifier, Label}},
         {1, 2, 3},
         L"a"},
        {"a click on the icon changes nothing", {5}, {{L"b", Qt::NoModifier, Icon}}, {5}, L"e"},
        {"a click right of the label clears", {5}, {{L"b", Qt::NoModifier, RightOfLabel}}, {}, nullptr},
        {"a click below the last item clears", {5}, {{L"b", Qt::NoModifier, Below}}, {}, nullptr},
        {"two fields of one id are both selected", {4, 4}, {}, {4, 4}, L"d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied before each build so no case sees items, selection or anchor left by the one
        // before.
        m_frame->TreeDeleteAllItems();
        m_frame->TreeBuild(SixNodes());
        for (int id : c.selectedAfterBuild) {
            m_frame->TreeSelectById(id);
        }
        // Lets the selections made by TreeSelectById settle before the clicks start.
        QCoreApplication::processEvents();
        for (const Step& step : c.steps) {
            QTreeWidgetItem* item = Shown(step.name);
            ASSERT_NE(item, nullptr);
            QRect part;
            switch (step.part) {
                case Label:
                    part = Tree()->LabelRect(item);
                    break;
                case Icon:
                    part = Tree()->IconRect(item);
                    break;
                case RightOfLabel:
                    // A 4 x 4 rectangle starting 20 pixels right of the label's end on its top
                    // row; its centre lies in the row but on no part of the item.
                    part = QRect(Tree()->LabelRect(item).right() + 20, Tree()->LabelRect(item).top(), 4, 4);
                    break;
                case Below: {
                    // Thirty pixels below the bottom of the last of the six items lies empty
                    // viewport.
                    const QRect last = Tree()->visualItemRect(Tree()->AllItems().back());
                    part = QRect(last.left(), last.bottom() + 30, 4, 4);
                    break;
                }
            }
            Click(item, part, step.modifiers);
        }
        EXPECT_EQ(m_frame->TreeGetSelectedIds(), c.selected);
        EXPECT_EQ(Tree()->AnchorItem(), c.anchor ? Shown(c.anchor) : nullptr);
        // Exactly the listed items show as selected.
        for (QTreeWidgetItem* item : Tree()->AllItems()) {
            // An item must show as selected exactly when its data is in the expected list.
            const bool listed = std::find(c.selected.begin(), c.selected.end(),
                                          CPaneTreeCtrl::ItemData(item)) != c.selected.end();
            EXPECT_EQ(CPaneTreeCtrl::IsItemSelected(item), listed) << item->text(0).toStdString();
        }
    }
}

TEST_F(PaneTreeGLTest, RebuildAndDoubleSelectionLeaveNoStaleEntries) {
    m_frame->TreeBuild(SixNodes());
    m_frame->TreeSelectById(2);
    // A second build without emptying the pane first: no selection, no anchor from before.
    m_frame->TreeBuild(SixNodes());
    EXPECT_TRUE(m_frame->TreeGetSelectedIds().empty());
    EXPECT_EQ(Tree()->AnchorItem(), nullptr);
    ClickLabel(L"e", Qt::ShiftModifier);  // no anchor: nothing
    EXPECT_TRUE(m_frame->TreeGetSelectedIds().empty());

    // Two field objects of one id select the same node twice; Ctrl deselects it entirely.
    m_frame->TreeSelectById(4);
    m_frame->TreeSelectById(4);
    ASSERT_EQ(m_frame->TreeGetSelectedIds(), (std::vector<int>{4, 4}));
    ClickLabel(L"d", Qt::ControlModifier);
    EXPECT_TRUE(m_frame->TreeGetSelectedIds().empty());
    EXPECT_FALSE(CPaneTreeCtrl::IsItemSelected(Shown(L"d")));

    // Checks set from ids touch nothing else and tell nobody.
    m_frame->TreeSetChecksFromIds({6, 2, 99});
    EXPECT_EQ(m_frame->TreeGetCheckedIds(), (std::vector<int>{2, 6}));
    // An empty list unchecks every node.
    m_frame->TreeSetChecksFromIds({});
    EXPECT_TRUE(m_frame->TreeGetCheckedIds().empty());
    m_frame->TreeDeleteAllItems();
    EXPECT_TRUE(Tree()->AllItems().empty());
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
}

TEST_F(PaneTreeGLTest, KeysNeverMoveTheSelectionOrTheChecks) {
    m_frame->TreeBuild(SixNodes());
    m_frame->TreeSelectById(2);
    Tree()->setFocus();
    // Navigation keys, Space and Shift+Down must change neither the selection nor the checks.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Space, Qt::Key_Home}) {
        QTest::keyClick(Tree(), key);
    }
    QTest::keyClick(Tree(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(m_frame->TreeGetSelectedIds(), std::vector<int>{2});
    EXPECT_EQ(m_frame->TreeGetCheckedIds(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    for (QTreeWidgetItem* item : Tree()->AllItems()) {
        EXPECT_EQ(CPaneTreeCtrl::IsItemSelected(item), CPaneTreeCtrl::ItemData(item) == 2);
    }
}

TEST_F(PaneTreeGLTest, HostileTreeLoadsAndShowsExactlyTheReachableNodes) {
    SceneWriter writer(2);
    FieldRecord().Write(writer, CommonFields::Of(1, 1));
    // Reachable from a top-level node are only "root", its children, the chain and "twin". "self"
    // is its own parent, "cycle a" and "cycle b" are each other's parent, and "orphan" hangs from
    // the missing id 42, taking "orphan kid" with it.
    std::vector<TreeNode> nodes = {
        Node(u"child first", 11, 2, 1), Node(u"root", 10, 1, -1),   Node(u"self", 12, 3, 3),
        Node(u"cycle a", 13, 4, 5),     Node(u"cycle b", 14, 5, 4), Node(u"orphan", 15, 6, 42),
        Node(u"orphan kid", 16, 7, 6),  Node(u"twin", 17, 1, -1),   Node(u"under first root", 18, 8, 1),
    };
    // A chain thousands of levels deep below "root", listed deepest first.
    constexpr int kDepth = 20000;
    // Level L has id 1000 + L and parent 999 + L, the id of level L - 1, while level 1 hangs from
    // "root". For example, level 2 (id 1002) hangs from level 1 (id 1001), which hangs from id 1.
    for (int level = kDepth; level >= 1; --level) {
        nodes.push_back(Node(u"deep", 100 + level, 1000 + level, level == 1 ? 1 : 999 + level));
    }
    writer.Tree(nodes);
    Open(Save(writer, "hostile.Orbiscope"));

    const std::vector<std::wstring> shown = ShownNames();
    // The nodes shown are "root", "child first", "under first root", the 20000 chain nodes and
    // "twin".
    ASSERT_EQ(shown.size(), static_cast<size_t>(4 + kDepth));
    // "root"'s children appear in the order they were listed: "child first", then "under first
    // root", then the chain's first level, whose subtree fills the rest up to "twin".
    EXPECT_EQ(shown[0], L"root");
    EXPECT_EQ(shown[1], L"child first");
    EXPECT_EQ(shown[2], L"under first root");
    EXPECT_EQ(shown[3], L"deep");
    EXPECT_EQ(shown.back(), L"twin");
    // "root" and "twin" both have id 1 and are the two top-level nodes.
    EXPECT_EQ(Tree()->topLevelItemCount(), 2);
    EXPECT_EQ(Shown(L"twin")->childCount(), 0);  // children go to the first node of id 1
    // Unchecking the root reaches the bottom of the chain.
    ClickCheckBox(L"root");
    // Every node below "root" goes off, all 20000 chain levels included; only "twin", with data
    // 17, stays checked.
    EXPECT_EQ(m_frame->TreeGetCheckedIds(), std::vector<int>{17});
    // Another file empties the pane, chain and all.
    Open(Save(TwoSquares(), "after.Orbiscope"));
    EXPECT_EQ(ShownNames().size(), 5u);
}

// A tagged scene with animation cycles and a tree: each cycle block brings new squares of
// the same ids, the tree's check marks decide which are shown after every step.
TEST_F(PaneTreeGLTest, CycledSceneWithATreeKeepsItsObjectsAcrossCycleSteps) {
    SceneWriter writer(2);
    Environment(writer);
    LightRecord().Write(writer, CommonFields::Of(30, -1));
    Field(writer);
    // In each cycle the red square moves 0.05 to the right and the green one 0.05 to the left. Ids
    // 5 and 6 recur in every cycle block.
    for (int cycle = 0; cycle < 3; ++cycle) {
        writer.BeginCycle();
        const PolyRecord red = Square(kRed, -0.5f + 0.05f * cycle);
        writer.Object("POLY", CommonFields::Of(5, 1), red.Tagged(), red.Legacy());
        const PolyRecord green = Square(kGreen, 0.5f - 0.05f * cycle);
        writer.Object("POLY", CommonFields::Of(6, 1), green.Tagged(), green.Legacy());
        writer.EndCycle();
    }
    // All four objects hang under "scene", which carries data -1.
    writer.Tree({Node(u"scene", -1, 1, -1), Node(u"red", 5, 2, 1), Node(u"green", 6, 3, 1),
                 Node(u"light", 30, 4, 1), Node(u"camera", 1, 5, 1)});
    // Timers are stopped before the load, so only StepCycle moves between cycles.
    View()->StopTimers();
    Open(Save(writer, "cycled-tree.Orbiscope"));
    ASSERT_EQ(View()->CycleCount(), 3);
    // Four steps over three cycles take at least one step past the last cycle.
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        View()->StepCycle();
        const Colours shown = Count(View()->grabFramebuffer());
        EXPECT_GT(shown.red, 50);
        EXPECT_GT(shown.green, 50);
    }
    // After the uncheck, id 6 must stay hidden in every cycle, including the squares each later
    // cycle block brings.
    ClickCheckBox(L"green");
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        View()->StepCycle();
        const Colours shown = Count(View()->grabFramebuffer());
        EXPECT_GT(shown.red, 50);
        EXPECT_EQ(shown.green, 0);
    }
}

}  // namespace
