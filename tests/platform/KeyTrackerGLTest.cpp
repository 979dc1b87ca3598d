#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>

#include "HostServices.h"
#include "KeyTracker.h"
#include "VirtualKeys.h"

namespace {

using platform::KeyTracker;

class KeyTrackerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(KeyTracker::Install(qApp), nullptr); }
    QWidget m_widget;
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
