// The options pane: its rows in both languages, each row edited through its real in-place
// editor reaching the settings (and, for the speed, the view's animation), refused values, the
// drop-down lists and a stored mouse scheme that is not in the list.
#include <QAbstractItemView>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <memory>

#include "ChildView.h"
#include "MainFrame.h"
#include "MouseOperationModes.h"
#include "SceneRecordsFLD.h"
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
    } cases[] = {
        {"SPEED", "60", 60, {}},
        {"SPEED", "0", 0, {}},
        {"SPEED", "-5", 0, {}},     // shown as typed, taken as 0
        {"SPEED", "500", 500, {}},  // the spin range limits only the arrows
        {"Position", "0.25", 30, WithSetting(&ViewSettings::nearClipPosition, 0.25f)},
        {"Position", "0", 30, WithSetting(&ViewSettings::nearClipPosition, 0.0f)},
        {"Position", "1", 30, WithSetting(&ViewSettings::nearClipPosition, 1.0f)},
        {"Position", "1.5", 30, {}},
        {"Position", "-0.1", 30, {}},
        {"Position", "abc", 30, WithSetting(&ViewSettings::nearClipPosition, 0.0f)},
        {"Near plane of OpenGL", "0.5", 30, WithSetting(&ViewSettings::vrNearPlane, 0.5f)},
        {"Near plane of OpenGL", "0", 30, {}},
        {"Near plane of OpenGL", "-2", 30, {}},
        {"Near plane of OpenGL", "nan", 30, {}},
        {"Near plane of OpenGL", "inf", 30, {}},
        {"Near plane of OpenGL", "100", 30, {}},  // not before the far plane
        {"Far plane of OpenGL", "250", 30, WithSetting(&ViewSettings::vrFarPlane, 250.0f)},
        {"Far plane of OpenGL", "1", 30, {}},     // not beyond the near plane
        {"Far plane of OpenGL", "1e39", 30, {}},  // beyond a float
        {"Far plane of OpenGL", "-100", 30, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " := " + c.typed);
        GetViewSettings() = ViewSettings();
        GetAnimationSpeed() = 30;
        MakePane();
        Type(c.row, QString::fromUtf8(c.typed));
        EXPECT_EQ(GetAnimationSpeed(), c.speed);
        const ViewSettings& s = GetViewSettings();
        EXPECT_EQ(s.mouseOperation, c.settings.mouseOperation);
        EXPECT_EQ(s.nearClipEnabled, c.settings.nearClipEnabled);
        EXPECT_EQ(s.nearClipPosition, c.settings.nearClipPosition);
        EXPECT_EQ(s.vrNearPlane, c.settings.vrNearPlane);
        EXPECT_EQ(s.vrFarPlane, c.settings.vrFarPlane);
        if (std::string(c.typed) == "-5") {
            EXPECT_EQ(Row("SPEED")->Item()->text(1), QStringLiteral("-5"));
        }
        m_pane.reset();
    }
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

}  // namespace
