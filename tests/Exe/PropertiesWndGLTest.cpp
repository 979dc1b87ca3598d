// The options pane: its rows in both languages, each row edited through its real in-place
// editor reaching the settings (and, for the speed, the view's animation), refused values, the
// drop-down lists and a stored mouse scheme that is not in the list.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <memory>

#include "ChildView.h"
#include "GLObjectVOLR.h"
#include "MainFrame.h"
#include "MouseOperationModes.h"
#include "ObjectFactory.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsVOLR.h"
#include "ShellTestSupport.h"
#include "Stopwatch.h"
#include "SurfaceRecords.h"
#include "ViewSettings.h"

using namespace scenewriter;

namespace {

class PropertiesWndGLTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        GetViewSettings() = ViewSettings();
        GetAnimationSpeed() = 30;
    }
    void TearDown() override {
        m_pane.reset();
        GetViewSettings() = ViewSettings();
        GetAnimationSpeed() = 30;
        ShellTest::TearDown();
    }

    // A new pane, shown, built from the settings as they are now.
    COrbiscopePropertyGridCtrl* MakePane() {
        m_pane = std::make_unique<CPropertiesWnd>(QStringLiteral("Option"));
        m_pane->resize(320, 600);
        m_pane->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_pane.get()));
        return m_pane->Grid();
    }

    // The value row of that name ("Near clip" also names its group).
    CPropertyGridProperty* Row(const char* name) {
        std::vector<CPropertyGridProperty*> pending;
        for (int i = m_pane->Grid()->GetPropertyCount(); i-- > 0;) {
            pending.push_back(m_pane->Grid()->GetProperty(i));
        }
        while (!pending.empty()) {
            CPropertyGridProperty* row = pending.back();
            pending.pop_back();
            if (!row->IsGroup() && row->GetName() == QString::fromUtf8(name)) {
                return row;
            }
            for (int i = row->GetSubItemsCount(); i-- > 0;) {
                pending.push_back(row->GetSubItem(i));
            }
        }
        ADD_FAILURE() << "no row " << name;
        return nullptr;
    }

    // Clicks the row's value, which opens its editor.
    QWidget* OpenEditor(CPropertyGridProperty* row) {
        QTreeWidget* tree = m_pane->Grid()->Tree();
        tree->scrollToItem(row->Item());
        const QPoint at(tree->columnViewportPosition(1) + 10, tree->visualItemRect(row->Item()).center().y());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        return row->InPlaceEdit();
    }

    // Types text into the row's editor and ends the edit with the key given.
    void Type(const char* name, const QString& text, Qt::Key end = Qt::Key_Return) {
        CPropertyGridProperty* row = Row(name);
        QWidget* editor = OpenEditor(row);
        ASSERT_NE(editor, nullptr) << name;
        if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
            spin->selectAll();
        } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->selectAll();
        }
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, end);
        if (end != Qt::Key_Escape) {
            EXPECT_EQ(row->InPlaceEdit(), nullptr) << "the edit ended";
        }
    }

    // Opens the row's list and clicks the entry.
    void Choose(const char* name, const QString& entry) {
        CPropertyGridProperty* row = Row(name);
        auto* combo = qobject_cast<QComboBox*>(OpenEditor(row));
        ASSERT_NE(combo, nullptr) << name;
        const int index = combo->findText(entry);
        ASSERT_GE(index, 0) << entry.toStdString();
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        const QRect rect = list->visualRect(list->model()->index(index, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return row->InPlaceEdit() == nullptr; }, 2000))
            << "the choice ended the edit";
    }

    // Where every row of the grid lies, and how far the grid is scrolled.
    struct Layout {
        std::vector<QRect> rows;
        int horizontal = 0;
        int vertical = 0;
        bool operator==(const Layout& o) const {
            return rows == o.rows && horizontal == o.horizontal && vertical == o.vertical;
        }
    };
    Layout GridLayout() const {
        QTreeWidget* tree = m_pane->Grid()->Tree();
        Layout layout;
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            layout.rows.push_back(tree->visualItemRect(*it));
        }
        layout.horizontal = tree->horizontalScrollBar()->value();
        layout.vertical = tree->verticalScrollBar()->value();
        return layout;
    }

    std::unique_ptr<CPropertiesWnd> m_pane;
};

// Every row's path, names in both languages and the value shown for the default settings.
TEST_F(PropertiesWndGLTest, RowsInBothLanguages) {
    struct Expected {
        const char* english;
        const char* japanese;
        const char* value;  // null for a group
    };
    const std::vector<std::vector<Expected>> paths = {
        {{"Animation", "アニメーション", nullptr}, {"SPEED", "速さ", "30"}},
        {{"Mouse", "マウス", nullptr}, {"Operation", "オペレーション", nullptr}},
        {{"Volume renderer", "ボリュームレンダラー", nullptr},
         {"Near clip", "前面クリップ", nullptr},
         {"Near clip", "前面クリップ", "On"}},
        {{"Volume renderer", "ボリュームレンダラー", nullptr},
         {"Near clip", "前面クリップ", nullptr},
         {"Position", "位置", "0.000100"}},
        {{"Volume renderer", "ボリュームレンダラー", nullptr},
         {"Near clip", "前面クリップ", nullptr},
         {"VR function settings", "VR機能の設定", nullptr},
         {"Near plane of OpenGL", "OpenGLの最前面", "1.000000"}},
        {{"Volume renderer", "ボリュームレンダラー", nullptr},
         {"Near clip", "前面クリップ", nullptr},
         {"VR function settings", "VR機能の設定", nullptr},
         {"Far plane of OpenGL", "OpenGLの最背面", "100.000000"}},
    };
    for (bool japanese : {false, true}) {
        SCOPED_TRACE(japanese ? "Japanese" : "English");
        SetJapanese(japanese);
        COrbiscopePropertyGridCtrl* grid = MakePane();
        EXPECT_EQ(grid->GetPropertyCount(), 3);
        for (const auto& path : paths) {
            // Walk the path from the top-level group.
            CPropertyGridProperty* at = nullptr;
            for (size_t level = 0; level < path.size(); ++level) {
                const QString name = QString::fromUtf8(japanese ? path[level].japanese : path[level].english);
                CPropertyGridProperty* found = nullptr;
                const int count = at ? at->GetSubItemsCount() : grid->GetPropertyCount();
                for (int i = 0; i < count && !found; ++i) {
                    CPropertyGridProperty* child = at ? at->GetSubItem(i) : grid->GetProperty(i);
                    if (child->GetName() == name) {
                        found = child;
                    }
                }
                ASSERT_NE(found, nullptr) << name.toStdString();
                EXPECT_EQ(found->IsGroup(), path[level].value == nullptr && level + 1 < path.size());
                at = found;
            }
            if (path.back().value != nullptr) {
                EXPECT_EQ(at->Item()->text(1), QString::fromUtf8(path.back().value));
            }
        }
        // The scheme list in the interface language, the default scheme shown with its text.
        auto* operation = dynamic_cast<DropDownListProperty*>(Row(japanese ? "オペレーション" : "Operation"));
        ASSERT_NE(operation, nullptr);
        const std::vector<MouseOperationMode> modes = BuildMouseOperationModes(japanese ? 1 : 0);
        ASSERT_EQ(operation->Items().size(), modes.size());
        for (size_t i = 0; i < modes.size(); ++i) {
            EXPECT_EQ(operation->Items()[i].name, QString::fromStdWString(modes[i].name));
            EXPECT_EQ(operation->Items()[i].value, modes[i].id);
        }
        EXPECT_EQ(operation->Item()->text(1), QString::fromStdWString(modes[1].name));
        EXPECT_EQ(operation->GetDescription(), QString::fromStdWString(modes[1].description));
        // The description area shows the chosen row.
        grid->SetCurPSel(Row(japanese ? "速さ" : "SPEED"));
        EXPECT_EQ(grid->DescriptionName()->text(), QString::fromUtf8(japanese ? "速さ" : "SPEED"));
        EXPECT_EQ(grid->DescriptionText()->text(),
                  QString::fromUtf8(japanese ? "1秒間に表示するアニメーションの最大コマ数を指定します\n\n\n\n"
                                             : "Specifies the maximum frames per second"));
        EXPECT_FALSE(grid->Tree()->header()->isVisible());
        m_pane.reset();
    }
}

namespace {

// The default settings with one of their float settings changed.
ViewSettings WithSetting(float ViewSettings::*setting, float value) {
    ViewSettings s;
    s.*setting = value;
    return s;
}

}  // namespace

TEST_F(PropertiesWndGLTest, TypedValuesReachTheirSettingsOrAreRefused) {
    const struct {
        const char* row;
        const char* typed;
        int speed;  // the animation speed afterwards
        ViewSettings settings;
        const char* shown;    // the value the row shows afterwards
        const char* refusal;  // what the description area says first; null when taken
    } cases[] = {
        {"SPEED", "60", 60, {}, "60", nullptr},
        {"SPEED", "0", 0, {}, "0", nullptr},
        {"SPEED", "-5", 0, {}, "-5", nullptr},      // shown as typed, taken as 0
        {"SPEED", "500", 500, {}, "500", nullptr},  // the spin range limits only the arrows
        {"Position", "0.25", 30, WithSetting(&ViewSettings::nearClipPosition, 0.25f), "0.250000", nullptr},
        {"Position", "0", 30, WithSetting(&ViewSettings::nearClipPosition, 0.0f), "0.000000", nullptr},
        {"Position", "1", 30, WithSetting(&ViewSettings::nearClipPosition, 1.0f), "1.000000", nullptr},
        {"Position",
         "1.5",
         30,
         {},
         "0.000100",
         "\"1.5\" was not taken: the position must lie between 0 and 1."},
        {"Position",
         "-3",
         30,
         {},
         "0.000100",
         "\"-3\" was not taken: the position must lie between 0 and 1."},
        {"Position", "abc", 30, WithSetting(&ViewSettings::nearClipPosition, 0.0f), "0.000000", nullptr},
        {"Near plane of OpenGL", "0.5", 30, WithSetting(&ViewSettings::vrNearPlane, 0.5f), "0.500000",
         nullptr},
        {"Near plane of OpenGL",
         "0",
         30,
         {},
         "1.000000",
         "\"0\" was not taken: the near plane must be greater than 0 and less than the far plane "
         "(100.000000)."},
        {"Near plane of OpenGL", "-2", 30, {}, "1.000000", "\"-2\" was not taken"},
        {"Near plane of OpenGL", "nan", 30, {}, "1.000000", "\"nan\" was not taken"},
        {"Near plane of OpenGL", "inf", 30, {}, "1.000000", "\"inf\" was not taken"},
        {"Near plane of OpenGL", "100", 30, {}, "1.000000", "\"100\" was not taken"},  // not before the far
                                                                                       // plane
        {"Far plane of OpenGL", "250", 30, WithSetting(&ViewSettings::vrFarPlane, 250.0f), "250.000000",
         nullptr},
        {"Far plane of OpenGL",
         "abc",
         30,
         {},
         "100.000000",
         "\"abc\" was not taken: the far plane must be a finite number greater than the near plane "
         "(1.000000)."},
        {"Far plane of OpenGL", "1", 30, {}, "100.000000", "\"1\" was not taken"},  // not beyond the near
                                                                                    // plane
        {"Far plane of OpenGL", "1e39", 30, {}, "100.000000", "\"1e39\" was not taken"},  // beyond a float
        {"Far plane of OpenGL", "-100", 30, {}, "100.000000", "\"-100\" was not taken"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " := " + c.typed);
        GetViewSettings() = ViewSettings();
        GetAnimationSpeed() = 30;
        COrbiscopePropertyGridCtrl* grid = MakePane();
        int told = 0;
        AddOptionsListener(&told, [&told] { ++told; });
        Type(c.row, QString::fromUtf8(c.typed));
        RemoveOptionsListener(&told);
        EXPECT_EQ(GetAnimationSpeed(), c.speed);
        // The views are told of each value taken that they draw or step by (the head-mounted
        // display's planes are read by every frame it draws anyway).
        const bool viewOption = std::string(c.row) == "SPEED" || std::string(c.row) == "Position";
        EXPECT_EQ(told, viewOption && c.refusal == nullptr ? 1 : 0);
        const ViewSettings& s = GetViewSettings();
        EXPECT_EQ(s.mouseOperation, c.settings.mouseOperation);
        EXPECT_EQ(s.nearClipEnabled, c.settings.nearClipEnabled);
        EXPECT_EQ(s.nearClipPosition, c.settings.nearClipPosition);
        EXPECT_EQ(s.vrNearPlane, c.settings.vrNearPlane);
        EXPECT_EQ(s.vrFarPlane, c.settings.vrFarPlane);

        // The grid shows the value in force, in bold only when it differs from the start.
        CPropertyGridProperty* row = Row(c.row);
        EXPECT_EQ(row->Item()->text(1), QString::fromUtf8(c.shown));
        EXPECT_EQ(row->Item()->font(1).bold(), row->IsModified());
        const QString description = grid->DescriptionText()->text();
        if (c.refusal != nullptr) {
            EXPECT_FALSE(row->IsModified());
            EXPECT_TRUE(description.startsWith(QString::fromUtf8(c.refusal))) << description.toStdString();
            EXPECT_TRUE(description.endsWith(row->GetDescription()));
        } else {
            EXPECT_EQ(description, row->GetDescription());
        }
        m_pane.reset();
    }
}

// After a refusal the message stays until another row is chosen or another edit begins; an
// accepted edit then shows the plain description. Japanese interface: Japanese reasons.
TEST_F(PropertiesWndGLTest, RefusalIsExplainedUntilTheNextChoiceInTheInterfaceLanguage) {
    COrbiscopePropertyGridCtrl* grid = MakePane();
    Type("Position", QStringLiteral("2"));
    EXPECT_TRUE(grid->DescriptionText()->text().startsWith(QStringLiteral("\"2\" was not taken")));
    grid->SetCurPSel(Row("SPEED"));
    EXPECT_EQ(grid->DescriptionText()->text(), Row("SPEED")->GetDescription());
    grid->SetCurPSel(Row("Position"));
    EXPECT_EQ(grid->DescriptionText()->text(), Row("Position")->GetDescription());
    Type("Position", QStringLiteral("7"));
    ASSERT_FALSE(grid->Refusal().isEmpty());
    Type("Position", QStringLiteral("0.5"));
    EXPECT_TRUE(grid->Refusal().isEmpty());
    EXPECT_EQ(grid->DescriptionText()->text(), Row("Position")->GetDescription());
    EXPECT_EQ(GetViewSettings().nearClipPosition, 0.5f);
    m_pane.reset();

    SetJapanese(true);
    GetViewSettings() = ViewSettings();
    grid = MakePane();
    const struct {
        const char* row;
        const char* typed;
        const char* refusal;
    } japanese[] = {
        {"位置", "1.5", "「1.5」は設定できません。位置は0から1の範囲で指定してください。"},
        {"OpenGLの最前面", "0",
         "「0」は設定できません。最前面には0より大きく、最背面(100.000000)より小さい値を指定してください。"},
        {"OpenGLの最背面", "abc",
         "「abc」は設定できません。最背面には最前面(1.000000)より大きい有限の値を指定してください。"},
    };
    for (const auto& c : japanese) {
        SCOPED_TRACE(c.row);
        Type(c.row, QString::fromUtf8(c.typed));
        EXPECT_TRUE(grid->DescriptionText()->text().startsWith(QString::fromUtf8(c.refusal)))
            << grid->DescriptionText()->text().toStdString();
    }
    EXPECT_EQ(GetViewSettings().nearClipPosition, ViewSettings().nearClipPosition);
    EXPECT_EQ(GetViewSettings().vrNearPlane, ViewSettings().vrNearPlane);
    EXPECT_EQ(GetViewSettings().vrFarPlane, ViewSettings().vrFarPlane);
}

TEST_F(PropertiesWndGLTest, EscapeDropsTheEditAndAModifiedValueIsBold) {
    MakePane();
    Type("SPEED", QStringLiteral("7"), Qt::Key_Escape);
    EXPECT_EQ(GetAnimationSpeed(), 30);
    EXPECT_EQ(Row("SPEED")->InPlaceEdit(), nullptr);
    EXPECT_FALSE(Row("SPEED")->Item()->font(1).bold());
    Type("SPEED", QStringLiteral("7"));
    EXPECT_EQ(GetAnimationSpeed(), 7);
    EXPECT_TRUE(Row("SPEED")->Item()->font(1).bold());
    EXPECT_FALSE(Row("Position")->Item()->font(1).bold());
}

TEST_F(PropertiesWndGLTest, ListChoicesWriteTheirSettingOnlyWhenTheValueChanges) {
    COrbiscopePropertyGridCtrl* grid = MakePane();
    Choose("Operation", QStringLiteral("TYPE C"));
    EXPECT_EQ(GetViewSettings().mouseOperation, 6);
    EXPECT_EQ(Row("Operation")->Item()->text(1), QStringLiteral("TYPE C"));
    const std::vector<MouseOperationMode> modes = BuildMouseOperationModes(0);
    EXPECT_EQ(Row("Operation")->GetDescription(), QString::fromStdWString(modes[4].description));
    EXPECT_EQ(grid->DescriptionText()->text(), QString::fromStdWString(modes[4].description));

    Choose("Near clip", QStringLiteral("Off"));
    EXPECT_EQ(GetViewSettings().nearClipEnabled, 0);
    EXPECT_EQ(GetAnimationSpeed(), 30);
    EXPECT_EQ(GetViewSettings().mouseOperation, 6);
    EXPECT_EQ(grid->DescriptionText()->text(), QStringLiteral("Disable near clip"));
    Choose("Near clip", QStringLiteral("On"));
    EXPECT_EQ(GetViewSettings().nearClipEnabled, 1);
    // The entry already shown: no callback (a changed setting would be written back).
    GetViewSettings().nearClipEnabled = 5;
    Choose("Near clip", QStringLiteral("On"));
    EXPECT_EQ(GetViewSettings().nearClipEnabled, 5);
}

TEST_F(PropertiesWndGLTest, StoredSchemeMissingFromTheListCanStillBeChosen) {
    GetViewSettings().mouseOperation = 2;  // no such scheme
    MakePane();
    const std::vector<MouseOperationMode> modes = BuildMouseOperationModes(0);
    EXPECT_EQ(Row("Operation")->Item()->text(1), QString::fromStdWString(modes[1].name));
    EXPECT_EQ(Row("Operation")->GetDescription(), QString::fromStdWString(modes[1].description));
    EXPECT_EQ(GetViewSettings().mouseOperation, 2);
    // Choosing the entry shown makes it the setting.
    Choose("Operation", QString::fromStdWString(modes[1].name));
    EXPECT_EQ(GetViewSettings().mouseOperation, 3);
}

// The speed typed in the pane is the one the view's idle tick steps animations with.
TEST_F(PropertiesWndGLTest, SpeedReachesTheViewsAnimation) {
    uint32_t now = 500000;
    VGLib::Timer::TimeGetTimeTimer::Instance().SetSource([&] { return now; });
    CChildView::SetSampleTried(true);
    auto frame = std::make_unique<CMainFrame>();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    CChildView* view = frame->View();
    view->StopTimers();
    view->SetVisibleSource([] { return true; });

    SceneWriter writer(2);
    FieldRecord().Write(writer, CommonFields());
    Pol2Record wave;
    wave.color = SurfaceMesh::Rgb(255, 0, 0);
    const int a = wave.AddVertex(0, 0, 0, 0, 0, 1, 1, 0, 0);
    const int b = wave.AddVertex(1, 0, 0, 0, 0, 1, 1, 0, 0);
    const int c = wave.AddVertex(0, 1, 0, 0, 0, 1, 1, 0, 0);
    wave.AddPolygon({a, b, c});
    CommonFields common;
    common.id = 4;
    writer.Object("POL2", common, wave.Tagged(), wave.Legacy());
    const QString path = m_folder.filePath(QStringLiteral("wave.Orbiscope"));
    ASSERT_TRUE(writer.Save(path.toStdString()));
    view->OpenFile(path.toStdWString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->FileRead(); }, 5000));
    CGLObject* animated = nullptr;
    for (CGLObject* o : view->GetObjects()) {
        if (o->tag == L"POL2") {
            animated = o;
        }
    }
    ASSERT_NE(animated, nullptr);
    auto frameAfterASecond = [&] {
        const int before = animated->anim.frame;
        view->OnTimer(CChildView::IDT_IDLE_TICK);  // restarts the stopwatch when due
        now += 1000;
        view->OnTimer(CChildView::IDT_IDLE_TICK);
        return animated->anim.frame != before;
    };
    m_pane.reset(frame->OptionPane());
    Type("SPEED", QStringLiteral("0"));
    EXPECT_FALSE(frameAfterASecond());
    Type("SPEED", QStringLiteral("-5"));
    EXPECT_FALSE(frameAfterASecond());
    Type("SPEED", QStringLiteral("60"));
    EXPECT_TRUE(frameAfterASecond());
    (void)m_pane.release();  // the frame owns its pane
    frame.reset();
    VGLib::Timer::TimeGetTimeTimer::Instance().SetSource(nullptr);
}

// A user opens a list with the mouse: a click on the value opens its editor, a click on the
// editor's arrow (or its body) lists the entries, a click on an entry takes it. The window is
// active and the pane narrower than names and values together, as docked in the program; the
// grid does not move while editors open.
TEST_F(PropertiesWndGLTest, ListsOpenWithTheMouseAndTheGridStaysPut) {
    enum Where { Arrow, Body };
    const struct {
        const char* row;
        Where where;
        const char* entry;
        int ViewSettings::*setting;
        int value;
    } cases[] = {
        {"Near clip", Arrow, "Off", &ViewSettings::nearClipEnabled, 0},
        {"Near clip", Body, "Off", &ViewSettings::nearClipEnabled, 0},
        {"Operation", Arrow, "TYPE C", &ViewSettings::mouseOperation, 6},
        {"Operation", Body, "TYPE C", &ViewSettings::mouseOperation, 6},
    };
    // Other test programs share the X server: a window of theirs that takes the focus closes
    // the list, as it should. A case whose window lost the focus runs again.
    int focusLost = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(std::string(c.row) + (c.where == Arrow ? " by the arrow" : " by the body"));
        GetViewSettings() = ViewSettings();
        MakePane();
        m_pane->resize(240, 600);
        m_pane->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pane.get()));
        QTest::qWait(50);
        QTreeWidget* tree = m_pane->Grid()->Tree();
        const Layout before = GridLayout();

        CPropertyGridProperty* row = Row(c.row);
        const QRect cell = tree->visualRect(tree->indexFromItem(row->Item(), 1));
        ASSERT_TRUE(tree->viewport()->rect().contains(cell.center()));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // Guarded: an editor that closed by itself must fail the test, not crash it.
        const QPointer<QComboBox> combo = qobject_cast<QComboBox*>(row->InPlaceEdit());
        ASSERT_NE(combo, nullptr);
        QTest::qWait(50);  // layouts that the editor might set off
        ASSERT_TRUE(combo) << "the editor closed by itself";
        EXPECT_TRUE(GridLayout() == before) << "the grid moved when the editor opened";
        EXPECT_TRUE(tree->viewport()->rect().contains(combo->geometry())) << "the editor lies out of sight";

        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        const QRect arrow =
            combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, combo);
        const QPoint at = c.where == Arrow ? arrow.center() : QPoint(4, combo->height() / 2);
        QTest::mouseClick(combo, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_TRUE(combo) << "the click closed the editor";
        const QPointer<QAbstractItemView> list = combo->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list && list->isVisible(); }, 2000))
            << "the entries were not listed";
        ASSERT_EQ(row->InPlaceEdit(), combo) << "the click closed the editor";
        EXPECT_TRUE(GridLayout() == before) << "the grid moved when the list opened";

        // A user's next click comes later than a double click would: the list ignores a
        // release that quick after it opened on a press.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        if (!(combo && list && list->isVisible()) && !m_pane->isActiveWindow() && ++focusLost < 5) {
            m_pane.reset();
            --i;
            continue;
        }
        ASSERT_TRUE(combo && list) << "the list closed by itself";
        const int index = combo->findText(QString::fromUtf8(c.entry));
        ASSERT_GE(index, 0);
        const QRect entry = list->visualRect(list->model()->index(index, 0)) & list->viewport()->rect();
        ASSERT_FALSE(entry.isEmpty());
        EXPECT_GE(entry.width(), list->fontMetrics().horizontalAdvance(QString::fromUtf8(c.entry)))
            << "the entry is cut short";
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, entry.center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return row->InPlaceEdit() == nullptr; }, 2000));
        EXPECT_EQ(GetViewSettings().*c.setting, c.value);
        EXPECT_EQ(row->Item()->text(1), QString::fromUtf8(c.entry));
        EXPECT_TRUE(GridLayout() == before) << "the grid moved when the edit ended";
        m_pane.reset();
    }
}

// The speed typed in the pane reaches a view whose idle timer sleeps: at 0 the animated scene
// has nothing to step and the timer sleeps; a speed above 0 wakes it at once.
TEST_F(PropertiesWndGLTest, SpeedWakesTheSleepingIdleTimer) {
    CChildView::SetSampleTried(true);
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    auto frame = std::make_unique<CMainFrame>();
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    CChildView* view = frame->View();

    SceneWriter writer(2);
    FieldRecord().Write(writer, CommonFields());
    Pol2Record wave;
    wave.color = SurfaceMesh::Rgb(255, 0, 0);
    wave.AddPolygon({wave.AddVertex(0, 0, 0, 0, 0, 1, 1, 0, 0), wave.AddVertex(1, 0, 0, 0, 0, 1, 1, 0, 0),
                     wave.AddVertex(0, 1, 0, 0, 0, 1, 1, 0, 0)});
    CommonFields common;
    common.id = 4;
    writer.Object("POL2", common, wave.Tagged(), wave.Legacy());
    const QString path = m_folder.filePath(QStringLiteral("sleep.Orbiscope"));
    ASSERT_TRUE(writer.Save(path.toStdString()));
    view->OpenFile(path.toStdWString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->FileRead(); }, 5000));

    m_pane.reset(frame->OptionPane());
    QTest::qWait(1500);  // past the button row's second
    EXPECT_TRUE(view->IdleTimerAwake()) << "the wave has steps to take";
    Type("SPEED", QStringLiteral("0"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view->IdleTimerAwake(); }, 5000));
    Type("SPEED", QStringLiteral("60"));
    EXPECT_TRUE(view->IdleTimerAwake());
    (void)m_pane.release();  // the frame owns its pane
    frame.reset();
}

// The colour the view shows at a client point, as its last frame left it (nothing is drawn).
QRgb ShownPixel(CChildView* view, QPoint at) {
    view->makeCurrent();
    QOpenGLFunctions* gl = view->context()->functions();
    gl->glBindFramebuffer(GL_FRAMEBUFFER, view->defaultFramebufferObject());
    const double ratio = view->devicePixelRatioF();
    unsigned char rgba[4] = {};
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl->glReadPixels(static_cast<int>(at.x() * ratio),
                     static_cast<int>((view->height() - 1 - at.y()) * ratio), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba);
    return qRgb(rgba[0], rgba[1], rgba[2]);
}

// The near clip switched in the pane reaches a view whose idle timer sleeps: its next frame
// comes at once and shows the volume clipped or whole, with no other input to bring it.
TEST_F(PropertiesWndGLTest, NearClipSwitchRedrawsTheSleepingView) {
    RegisterVolumeObjects();
    CChildView::SetSampleTried(true);
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().bottomRight());
    GetViewSettings().nearClipPosition = 0.85f;  // through the middle of the box below
    auto frame = std::make_unique<CMainFrame>();
    frame->move(0, 0);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    CChildView* view = frame->View();

    // An opaque box seen from its front: red in the half towards the viewer, green behind.
    SceneWriter writer(2);
    EnvironmentRecord env;
    env.backgroundColor = SurfaceMesh::Rgb(20, 20, 30);
    env.Write(writer, CommonFields::Of(-1, -1));
    FieldRecord().Write(writer, CommonFields::Of(1, 1));
    VolumeRecordFields box =
        VolumeRecordFields::Grid(4, 4, 4, [](int, int, int z) { return z >= 2 ? 1.0 : 0.0; });
    box.bounds = std::vector<double>{-0.3, 0.3, -0.3, 0.3, -0.3, 0.3};
    box.colors = std::vector<int32_t>{static_cast<int32_t>(SurfaceMesh::Rgb(0, 255, 0)),
                                      static_cast<int32_t>(SurfaceMesh::Rgb(255, 0, 0))};
    box.opacityStep = 1.0;
    box.Write(writer, CommonFields::Of(2, 1));
    const QString path = m_folder.filePath(QStringLiteral("clip.Orbiscope"));
    ASSERT_TRUE(writer.Save(path.toStdString()));
    view->OpenFile(path.toStdWString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->FileRead(); }, 5000));

    // The pane in a window of its own beside the frame: nothing it draws exposes the view.
    MakePane();
    m_pane->move(frame->frameGeometry().right() + 40, 0);
    const QPoint centre(view->width() / 2, view->height() / 2);
    auto shows = [&](int r, int g, int b) {
        const QRgb p = ShownPixel(view, centre);
        return std::abs(qRed(p) - r) <= 3 && std::abs(qGreen(p) - g) <= 3 && std::abs(qBlue(p) - b) <= 3;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(0, 255, 0); }, 5000)) << "the front half is clipped away";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->IdleTimerAwake(); }, 5000)) << "a static scene sleeps";

    Choose("Near clip", QStringLiteral("Off"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(255, 0, 0); }, 5000)) << "the whole box is shown";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->IdleTimerAwake(); }, 5000));
    Choose("Near clip", QStringLiteral("On"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(0, 255, 0); }, 5000)) << "clipped again";

    m_pane.reset();
    frame.reset();
    ObjectFactory::RegisterVolumeObject(nullptr, nullptr);
}

}  // namespace
