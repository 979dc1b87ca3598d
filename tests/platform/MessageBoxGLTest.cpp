/*
 * Checks where ShowMessageBox sends a box. While a ScopedMessageBoxRecorder exists, the call
 * records the text, caption and type and returns the recorder's set answer. With nested recorders,
 * only the latest one still alive takes the box. The real box test presses a button and expects
 * the matching ID back.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "MessageBox.h"

namespace {

TEST(MessageBoxTest, RecorderTakesTheBoxAndAnswers) {
    // While inner exists, outer records nothing: its list is still empty until inner goes, which
    // is why it ends with exactly one entry.
    platform::ScopedMessageBoxRecorder outer(IDOK);
    {
        platform::ScopedMessageBoxRecorder inner(IDNO);
        EXPECT_EQ(platform::ShowMessageBox(L"Save?", MB_YESNO | MB_ICONQUESTION, L"Orbiscope"), IDNO);
        ASSERT_EQ(inner.shown.size(), 1u);
        EXPECT_EQ(inner.shown[0].text, L"Save?");
        EXPECT_EQ(inner.shown[0].caption, L"Orbiscope");
        EXPECT_EQ(inner.shown[0].type, MB_YESNO | MB_ICONQUESTION);
    }
    // Without a caption or type, the box is recorded with type MB_OK.
    EXPECT_EQ(platform::ShowMessageBox(L"File format is invalid!"), IDOK);
    ASSERT_EQ(outer.shown.size(), 1u);
    EXPECT_EQ(outer.shown[0].text, L"File format is invalid!");
    EXPECT_EQ(outer.shown[0].type, MB_OK);
}

TEST(MessageBoxTest, RealBoxReportsTheButtonPressed) {
    struct Case {
        unsigned type;
        QMessageBox::StandardButton press;  // NoButton: close the box with Escape
        int answer;
    };
    const Case cases[] = {
        {MB_YESNO, QMessageBox::No, IDNO},
        {MB_YESNOCANCEL, QMessageBox::Yes, IDYES},
        {MB_OKCANCEL, QMessageBox::NoButton, IDCANCEL},
        {MB_OK | MB_ICONWARNING, QMessageBox::Ok, IDOK},
    };
    for (const Case& c : cases) {
        QString shownText;
        // A zero-delay timer fires only from a running event loop, here the one the box runs while
        // shown, so the box is then the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            shownText = box->text();
            // Rejecting the box stands for Escape and must answer IDCANCEL.
            if (c.press == QMessageBox::NoButton) {
                box->reject();
            } else {
                box->button(c.press)->click();
            }
        });
        EXPECT_EQ(platform::ShowMessageBox(L"Question", c.type), c.answer);
        EXPECT_EQ(shownText, QStringLiteral("Question"));
    }
}

}  // namespace
