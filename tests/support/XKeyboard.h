// Key events as Qt makes them from the X server's, for tests of held keys and key order: the
// X key code as native scan code, the server's time stamp, and auto-repeat left unmarked (Qt
// marks a repeat's release only when the matching press is already in its queue). They are
// sent straight to a widget, so the application's event filters see them as they see Qt's,
// and nothing in between runs the event loop: what a script lists without a pause arrives in
// one go, as from a fast typist or a tool.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWidget>
#include <sstream>
#include <string>

class XKeyboard {
public:
    explicit XKeyboard(QWidget* to) : m_to(to) {}

    // Plays a script of blank-separated steps:
    //   "S+" / "S-"  the keyboard presses / releases Shift (likewise C for Ctrl, and the
    //                letters A, I, R, X, Y, Z);
    //   "X*"         one auto-repeat of the held X: a release and a press with one time stamp;
    //   "qS+", "qX-" the same made by the application (QTest, no scan code, no time stamp);
    //   "|"          a pause: the event loop runs and the server's clock moves on 100 ms.
    // The server's clock moves on 1 ms between other steps.
    void Play(const std::string& script) {
        std::istringstream steps(script);
        std::string step;
        while (steps >> step) {
            if (step == "|") {
                QCoreApplication::processEvents();
                m_time += 100;
                continue;
            }
            const bool byApplication = step[0] == 'q';
            if (byApplication) {
                step.erase(0, 1);
            }
            if (step.size() != 2) {
                ADD_FAILURE() << "unknown step " << step;
                continue;
            }
            const Qt::Key key = KeyOf(step[0]);
            m_time += 1;
            if (byApplication) {
                if (step[1] == '+') {
                    QTest::keyPress(m_to, key);
                } else {
                    QTest::keyRelease(m_to, key);
                }
            } else if (step[1] == '*') {
                Send(QEvent::KeyRelease, key);
                Send(QEvent::KeyPress, key);
            } else {
                Send(step[1] == '+' ? QEvent::KeyPress : QEvent::KeyRelease, key);
            }
        }
    }

private:
    static Qt::Key KeyOf(char name) {
        switch (name) {
            case 'S':
                return Qt::Key_Shift;
            case 'C':
                return Qt::Key_Control;
            default:
                return static_cast<Qt::Key>(Qt::Key_A + (name - 'A'));
        }
    }
    // Key codes and keysyms of a US keyboard under Xvfb.
    static quint32 KeyCode(Qt::Key key) {
        switch (key) {
            case Qt::Key_Shift:
                return 50;
            case Qt::Key_Control:
                return 37;
            case Qt::Key_A:
                return 38;
            case Qt::Key_I:
                return 31;
            case Qt::Key_R:
                return 27;
            case Qt::Key_X:
                return 53;
            case Qt::Key_Y:
                return 29;
            case Qt::Key_Z:
                return 52;
            default:
                return 0;
        }
    }
    static quint32 KeySym(Qt::Key key) {
        switch (key) {
            case Qt::Key_Shift:
                return 0xffe1;  // Shift_L
            case Qt::Key_Control:
                return 0xffe3;  // Control_L
            default:
                return static_cast<quint32>('a' + (key - Qt::Key_A));
        }
    }
    static Qt::KeyboardModifier ModifierOf(Qt::Key key) {
        return key == Qt::Key_Shift     ? Qt::ShiftModifier
               : key == Qt::Key_Control ? Qt::ControlModifier
                                        : Qt::NoModifier;
    }
    void Send(QEvent::Type type, Qt::Key key) {
        // Qt counts a modifier key's own press in and its release out.
        m_modifiers.setFlag(ModifierOf(key), type == QEvent::KeyPress);
        QKeyEvent event(type, key, m_modifiers, KeyCode(key), KeySym(key), 0);
        event.setTimestamp(m_time);
        QApplication::sendEvent(m_to, &event);
    }

    QWidget* m_to;
    quint64 m_time = 100000;
    Qt::KeyboardModifiers m_modifiers;
};
