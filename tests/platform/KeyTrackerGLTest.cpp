#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <set>
#include <string>
#include <tuple>

#include "HostServices.h"
#include "KeyTracker.h"
#include "VirtualKeys.h"
#include "XKeyboard.h"

namespace {

using platform::KeyTracker;

class KeyTrackerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(KeyTracker::Install(qApp), nullptr); }
    QWidget m_widget;
};

// X key codes of the keys these tests hold.
constexpr quint32 kXKeyCodeF12 = 96;
constexpr quint32 kXKeyCodeControlL = 37;

// A key event as Qt makes it from the X server's: the X key code as scan code, the server's
// time stamp, and auto-repeat left unmarked, as Qt leaves it when the matching press is not
// in its queue yet.
void SendXKey(QObject* to, QEvent::Type type, Qt::Key key, quint32 keyCode, quint64 time) {
    QKeyEvent event(type, key, Qt::NoModifier, keyCode, 0, 0);
    event.setTimestamp(time);
    QApplication::sendEvent(to, &event);
}

// Writes down the key events it receives: "P" or "R", and "+" when the tracker held the
// key down while the event was handled.
class KeyLog : public QWidget {
public:
    std::string log;

protected:
    void keyPressEvent(QKeyEvent* event) override { Note("P", event); }
    void keyReleaseEvent(QKeyEvent* event) override { Note("R", event); }

private:
    void Note(const char* kind, QKeyEvent* event) {
        log += kind;
        log += host::IsKeyDown(KeyTracker::VirtualKeyFromQt(event->key(), event->modifiers(), 0)) ? "+" : "-";
        event->accept();
    }
};

TEST(KeyTrackerMapping, QtKeysToVirtualKeys) {
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        quint32 nativeKey;
        int virtualKey;
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, 0, 'A'},
        {Qt::Key_Z, Qt::ShiftModifier, 0, 'Z'},
        {Qt::Key_5, Qt::NoModifier, 0, '5'},
        {Qt::Key_Percent, Qt::ShiftModifier, 0, '5'},
        {Qt::Key_5, Qt::KeypadModifier, 0, VK_NUMPAD0 + 5},
        {Qt::Key_F12, Qt::NoModifier, 0, VK_F12},
        {Qt::Key_PageUp, Qt::NoModifier, 0, VK_PRIOR},
        {Qt::Key_PageDown, Qt::NoModifier, 0, VK_NEXT},
        {Qt::Key_Enter, Qt::KeypadModifier, 0, VK_RETURN},
        {Qt::Key_Plus, Qt::KeypadModifier, 0, VK_ADD},
        {Qt::Key_Plus, Qt::ShiftModifier, 0, VK_OEM_PLUS},
        {Qt::Key_Minus, Qt::NoModifier, 0, VK_OEM_MINUS},
        {Qt::Key_Minus, Qt::KeypadModifier, 0, VK_SUBTRACT},
        {Qt::Key_Control, Qt::ControlModifier, 0, VK_LCONTROL},
        {Qt::Key_Control, Qt::ControlModifier, 0xffe4, VK_RCONTROL},
        {Qt::Key_Shift, Qt::ShiftModifier, 0xffe2, VK_RSHIFT},
        {Qt::Key_Alt, Qt::AltModifier, 0, VK_MENU},
        {Qt::Key_Launch0, Qt::NoModifier, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyTracker::VirtualKeyFromQt(c.qtKey, c.modifiers, c.nativeKey), c.virtualKey)
            << "Qt key 0x" << std::hex << c.qtKey;
    }
}

TEST_F(KeyTrackerTest, HeldKeyIsDownUntilItsFinalRelease) {
    EXPECT_FALSE(host::IsKeyDown(VK_F12));
    QTest::keyPress(&m_widget, Qt::Key_F12);
    EXPECT_TRUE(host::IsKeyDown(VK_F12));
    // Auto-repeat sends releases while the key is still held.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_F12, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&m_widget, &repeatRelease);
    EXPECT_TRUE(host::IsKeyDown(VK_F12));
    QTest::keyRelease(&m_widget, Qt::Key_F12);
    EXPECT_FALSE(host::IsKeyDown(VK_F12));
}

TEST_F(KeyTrackerTest, CtrlCountsOnEitherSide) {
    QTest::keyPress(&m_widget, Qt::Key_Control);
    EXPECT_TRUE(host::IsKeyDown(VK_CONTROL));
    EXPECT_TRUE(host::IsKeyDown(VK_LCONTROL));
    EXPECT_FALSE(host::IsKeyDown(VK_RCONTROL));
    QTest::keyRelease(&m_widget, Qt::Key_Control);
    EXPECT_FALSE(host::IsKeyDown(VK_CONTROL));
}

TEST_F(KeyTrackerTest, MouseButtonsAndLostFocus) {
    QTest::mousePress(&m_widget, Qt::LeftButton);
    EXPECT_TRUE(host::IsKeyDown(VK_LBUTTON));
    QTest::mouseRelease(&m_widget, Qt::LeftButton);
    EXPECT_FALSE(host::IsKeyDown(VK_LBUTTON));

    // Releases made while another program has the keyboard never arrive.
    QTest::keyPress(&m_widget, Qt::Key_A);
    ASSERT_TRUE(host::IsKeyDown('A'));
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(host::IsKeyDown('A'));
}

// A held key repeats under X11 as release-press pairs with one time stamp; none of its
// releases but the last may reach the application or let go of the key. The X server tells a
// repeat's release by the key still being down; when the server has already seen the real
// release (the application lags behind), the press with the release's time stamp tells it.
TEST_F(KeyTrackerTest, UnmarkedRepeatReleasesOfAHeldKeyNeverArrive) {
    KeyTracker* tracker = KeyTracker::Instance();
    const struct {
        const char* name;
        bool serverAnswers;
    } cases[] = {{"the X server holds the key", true}, {"the X server saw the release already", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<quint32> serverDown;  // the X server's key map
        tracker->SetHeldQuery([&](quint32 code) { return c.serverAnswers && serverDown.count(code) != 0; });
        for (const auto& [key, code, virtualKey] :
             {std::tuple{Qt::Key_F12, kXKeyCodeF12, VK_F12},
              std::tuple{Qt::Key_Control, kXKeyCodeControlL, VK_CONTROL}}) {
            KeyLog widget;
            auto press = [&](quint64 time) {
                serverDown.insert(code);
                SendXKey(&widget, QEvent::KeyPress, key, code, time);
            };
            auto release = [&](quint64 time) {
                serverDown.erase(code);
                SendXKey(&widget, QEvent::KeyRelease, key, code, time);
            };
            press(1000);
            // 660 ms until the first repeat, then 25 a second; the key stays down meanwhile.
            for (int i = 0; i < 3; ++i) {
                const quint64 time = 1660 + 40 * i;
                SendXKey(&widget, QEvent::KeyRelease, key, code, time);
                SendXKey(&widget, QEvent::KeyPress, key, code, time);
                QCoreApplication::processEvents();
                EXPECT_TRUE(host::IsKeyDown(virtualKey));
            }
            release(2000);
            QCoreApplication::processEvents();
            EXPECT_FALSE(host::IsKeyDown(virtualKey));
            EXPECT_EQ(widget.log, "P+P+P+P+R-");

            // A press after a release, both queued before either is delivered, still comes
            // after it.
            widget.log.clear();
            press(2500);
            release(2600);
            press(2700);
            QCoreApplication::processEvents();
            EXPECT_EQ(widget.log, "P+R-P+");
            EXPECT_TRUE(host::IsKeyDown(virtualKey));
            tracker->ReleaseAll();
        }
    }
}

// Writes down the presses and releases of Shift ("S") and X it receives, each with whether
// the tracker held Shift down while it was handled: "X-+" is a release of X with Shift down.
class ShiftLog : public QWidget {
public:
    std::string log;

protected:
    void keyPressEvent(QKeyEvent* event) override { Note('+', event); }
    void keyReleaseEvent(QKeyEvent* event) override { Note('-', event); }

private:
    void Note(char kind, QKeyEvent* event) {
        if (!log.empty()) {
            log += ' ';
        }
        log += event->key() == Qt::Key_Shift ? 'S' : 'X';
        log += kind;
        log += host::IsKeyDown(VK_SHIFT) ? '+' : '-';
        event->accept();
    }
};

// A release held back to tell it from a repeat is still handled before every event that came
// after it, and with the keys held as they were when it came: X released before Shift sees
// Shift down, however the events are spaced and whoever made them.
TEST_F(KeyTrackerTest, HeldBackReleaseKeepsItsPlaceAmongTheKeyEvents) {
    KeyTracker::Instance()->SetHeldQuery([](quint32) { return false; });  // the server is ahead
    const struct {
        const char* script;
        const char* log;
    } cases[] = {
        {"S+ X+ X- S-", "S++ X++ X-+ S--"},                // in one go
        {"S+ X+ X- qS-", "S++ X++ X-+ S--"},               // Shift's release made by the application
        {"S+ X+ X- | S-", "S++ X++ X-+ S--"},              // a pause before Shift's release
        {"S+ | X+ | X- | S-", "S++ X++ X-+ S--"},          // slow typing
        {"S+ X+ S- X-", "S++ X++ S-- X--"},                // Shift released first, in one go
        {"S+ X+ S- | X-", "S++ X++ S-- X--"},              // ... and with a pause
        {"S+ X+ X* X* X- S-", "S++ X++ X++ X++ X-+ S--"},  // X repeats while Shift is held
        {"qS+ qX+ qX- qS-", "S++ X++ X-+ S--"},            // all made by the application
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ShiftLog widget;
        XKeyboard(&widget).Play(std::string(c.script) + " |");
        EXPECT_EQ(widget.log, c.log);
        EXPECT_FALSE(host::IsKeyDown(VK_SHIFT));
        EXPECT_FALSE(host::IsKeyDown('X'));
    }
}

TEST(KeyTrackerLifetime, DestroyedTrackerAnswersNoKeyHeld) {
    KeyTracker* tracker = KeyTracker::Install(qApp);
    QWidget widget;
    QTest::keyPress(&widget, Qt::Key_B);
    ASSERT_TRUE(host::IsKeyDown('B'));
    delete tracker;
    EXPECT_EQ(KeyTracker::Instance(), nullptr);
    EXPECT_FALSE(host::IsKeyDown('B'));
}

}  // namespace
