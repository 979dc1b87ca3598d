/*
 * Shows a message box through one replaceable handler: ShowMessageBox calls the installed handler
 * if there is one, else builds a QMessageBox from the MB_* flags and maps the clicked button back
 * to an ID* answer. The low four bits of the type pick the buttons and the next four pick the
 * icon. SetMessageBoxHandler swaps the single static handler and returns the old one, which
 * ScopedMessageBoxRecorder keeps and restores when destroyed, so nested recorders must be
 * destroyed in reverse order.
 */
#include "MessageBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>
#include <cstdio>

namespace platform {
namespace {

MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}

// Gives the answer for a box left without a button: Cancel where there is one, No for Yes/No, and
// OK otherwise. A buttons value with no case here, such as 0x2, also answers IDOK.
int DismissAnswer(unsigned buttons) {
    switch (buttons) {
        case MB_OKCANCEL:
        case MB_YESNOCANCEL:
            return IDCANCEL;
        case MB_YESNO:
            return IDNO;
        default:
            return IDOK;
    }
}

int ShowQtBox(const std::wstring& text, const std::wstring& caption, unsigned type) {
    const unsigned buttons = type & 0xF;
    // Only a QApplication can show widgets. With a bare QCoreApplication or no application, the
    // text goes to stderr and the dismiss answer returns at once.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s\n", QString::fromStdWString(text).toLocal8Bit().constData());
        return DismissAnswer(buttons);
    }
    QMessageBox box(QApplication::activeWindow());
    box.setText(QString::fromStdWString(text));
    box.setWindowTitle(caption.empty() ? QApplication::applicationDisplayName()
                                       : QString::fromStdWString(caption));
    switch (type & 0xF0) {
        case MB_ICONERROR:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONWARNING:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    switch (buttons) {
        case MB_OKCANCEL:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MB_YESNOCANCEL:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case MB_YESNO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
    }
    box.exec();
    // Any result that maps to none of the four buttons, including no click at all, falls back to
    // the dismiss answer.
    switch (box.standardButton(box.clickedButton())) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Cancel:
            return IDCANCEL;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            return DismissAnswer(buttons);
    }
}

}  // namespace

int ShowMessageBox(const std::wstring& text, unsigned type, const std::wstring& caption) {
    if (Handler()) {
        return Handler()(text, caption, type);
    }
    return ShowQtBox(text, caption, type);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    MessageBoxHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

ScopedMessageBoxRecorder::ScopedMessageBoxRecorder(int chosen) : answer(chosen) {
    m_previous =
        SetMessageBoxHandler([this](const std::wstring& text, const std::wstring& caption, unsigned type) {
            shown.push_back({text, caption, type});
            return answer;
        });
}

ScopedMessageBoxRecorder::~ScopedMessageBoxRecorder() {
    SetMessageBoxHandler(std::move(m_previous));
}

}  // namespace platform
