#include "KeyTracker.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <cstdlib>

#include "HostServices.h"
#include "VirtualKeys.h"

#if defined(ORBISCOPE_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#define ORBISCOPE_ASK_X_SERVER 1
#endif

namespace platform {
namespace {

QPointer<KeyTracker>& Installed() {
    static QPointer<KeyTracker> tracker;
    return tracker;
}

// X keysyms of the right-hand modifier keys.
constexpr quint32 kXkShiftR = 0xffe2;
constexpr quint32 kXkControlR = 0xffe4;

// Whether the X server holds the key of an X key code (the native scan code) down now. A
// repeat's release and press are made together, so while the key is held its bit is set
// whenever the server answers; after the real release it is clear. One round trip.
bool XServerHoldsKey(quint32 keyCode) {
#ifdef ORBISCOPE_ASK_X_SERVER
    if (keyCode == 0 || keyCode > 255) {
        return false;
    }
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = gui ? gui->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return false;
    }
    xcb_query_keymap_reply_t* reply =
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    const bool held = reply && (reply->keys[keyCode / 8] & (1u << (keyCode % 8))) != 0;
    std::free(reply);
    return held;
#else
    (void)keyCode;
    return false;
#endif
}

}  // namespace

KeyTracker::KeyTracker(QObject* parent) : QObject(parent), m_heldQuery(XServerHoldsKey) {
    m_deliverTimer.setSingleShot(true);
    m_deliverTimer.setInterval(0);
    connect(&m_deliverTimer, &QTimer::timeout, this, &KeyTracker::DeliverHeldReleases);
}

KeyTracker::~KeyTracker() {
    if (Installed() == this || Installed().isNull()) {
        host::SetKeyDown(nullptr);
    }
}

KeyTracker* KeyTracker::Install(QCoreApplication* app) {
    if (!app) {
        return nullptr;
    }
    if (KeyTracker* old = Installed().data()) {
        app->removeEventFilter(old);
        Installed() = nullptr;
        delete old;
    }
    auto* tracker = new KeyTracker(app);
    app->installEventFilter(tracker);
    Installed() = tracker;
    host::SetKeyDown([](int virtualKey) {
        KeyTracker* t = Installed().data();
        return t != nullptr && t->IsKeyDown(virtualKey);
    });
    return tracker;
}

KeyTracker* KeyTracker::Instance() {
    return Installed().data();
}

bool KeyTracker::IsKeyDown(int virtualKey) const {
    if (virtualKey == VK_CONTROL) {
        return m_down[VK_LCONTROL] || m_down[VK_RCONTROL];
    }
    if (virtualKey == VK_SHIFT) {
        return m_down[VK_LSHIFT] || m_down[VK_RSHIFT];
    }
    return virtualKey > 0 && virtualKey < 256 && m_down[static_cast<size_t>(virtualKey)];
}

void KeyTracker::ReleaseAll() {
    DeliverHeldReleases();
    m_down.reset();
}

void KeyTracker::SetHeldQuery(HeldQuery query) {
    m_heldQuery = std::move(query);
}

bool KeyTracker::TakeKeyboardRelease(QObject* receiver, QKeyEvent* release, int virtualKey) {
    const quint32 scanCode = release->nativeScanCode();
    if (scanCode == 0) {
        return false;  // made by the application, not by a keyboard
    }
    if (m_heldQuery && m_heldQuery(scanCode)) {
        return true;  // the key is still down: a repeat whose press is on its way
    }
    HeldRelease held;
    held.receiver = receiver;
    held.event.reset(static_cast<QKeyEvent*>(release->clone()));
    held.virtualKey = virtualKey;
    m_held.push_back(std::move(held));
    m_deliverTimer.start();
    return true;
}

bool KeyTracker::EndsHeldRelease(const QKeyEvent* press) {
    for (auto it = m_held.begin(); it != m_held.end(); ++it) {
        if (it->event->nativeScanCode() == press->nativeScanCode() &&
            it->event->timestamp() == press->timestamp()) {
            m_held.erase(it);
            return true;
        }
    }
    return false;
}

void KeyTracker::DeliverHeldReleases() {
    m_deliverTimer.stop();
    std::vector<HeldRelease> held;
    held.swap(m_held);
    for (HeldRelease& release : held) {
        SetKey(release.virtualKey, false);
        if (release.receiver) {
            const bool wasDelivering = m_delivering;
            m_delivering = true;
            QCoreApplication::sendEvent(release.receiver, release.event.get());
            m_delivering = wasDelivering;
        }
    }
}

void KeyTracker::SetKey(int virtualKey, bool down) {
    if (virtualKey > 0 && virtualKey < 256) {
        m_down[static_cast<size_t>(virtualKey)] = down;
    }
}

int KeyTracker::VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeVirtualKey) {
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        return 'A' + (qtKey - Qt::Key_A);
    }
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
        return keypad ? VK_NUMPAD0 + (qtKey - Qt::Key_0) : '0' + (qtKey - Qt::Key_0);
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        return VK_F1 + (qtKey - Qt::Key_F1);
    }
    switch (qtKey) {
        // The shifted digits of a US keyboard are still their digit keys.
        case Qt::Key_Exclam:
            return '1';
        case Qt::Key_At:
            return '2';
        case Qt::Key_NumberSign:
            return '3';
        case Qt::Key_Dollar:
            return '4';
        case Qt::Key_Percent:
            return '5';
        case Qt::Key_AsciiCircum:
            return '6';
        case Qt::Key_Ampersand:
            return '7';
        case Qt::Key_Asterisk:
            return keypad ? 0x6A : '8';  // VK_MULTIPLY on the keypad
        case Qt::Key_ParenLeft:
            return '9';
        case Qt::Key_ParenRight:
            return '0';
        case Qt::Key_Shift:
            return nativeVirtualKey == kXkShiftR ? VK_RSHIFT : VK_LSHIFT;
        case Qt::Key_Control:
            return nativeVirtualKey == kXkControlR ? VK_RCONTROL : VK_LCONTROL;
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
            return VK_MENU;
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Insert:
            return VK_INSERT;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Plus:
            return keypad ? VK_ADD : VK_OEM_PLUS;
        case Qt::Key_Equal:
            return VK_OEM_PLUS;
        case Qt::Key_Minus:
            return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
        case Qt::Key_Underscore:
            return VK_OEM_MINUS;
        default:
            return 0;
    }
}

bool KeyTracker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            if (m_delivering) {
                break;  // a held release on its way; its key is already up
            }
            auto* key = static_cast<QKeyEvent*>(event);
            const int virtualKey = VirtualKeyFromQt(key->key(), key->modifiers(), key->nativeVirtualKey());
            if (event->type() == QEvent::KeyRelease) {
                if (!key->isAutoRepeat() && TakeKeyboardRelease(watched, key, virtualKey)) {
                    return true;
                }
                // A release that goes on at once (made by the application, or marked as a
                // repeat) does not overtake those held back before it: X released and then
                // Shift, the X release is handled while Shift is still down.
                if (!m_held.empty()) {
                    DeliverHeldReleases();
                }
                // A held key repeats as release-press pairs; only the final release counts.
                if (!key->isAutoRepeat()) {
                    SetKey(virtualKey, false);
                }
                break;
            }
            if (EndsHeldRelease(key)) {
                break;  // a repeat: the key stays down
            }
            DeliverHeldReleases();  // a release comes before a later press
            SetKey(virtualKey, true);
            break;
        }
        case QEvent::MouseMove:
        case QEvent::Wheel:
            // A key released before the move or turn (a drag constraint) is up when it is handled.
            if (!m_held.empty()) {
                DeliverHeldReleases();
            }
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            if (!m_held.empty()) {
                DeliverHeldReleases();  // as for a move
            }
            const Qt::MouseButtons buttons = static_cast<QMouseEvent*>(event)->buttons();
            SetKey(VK_LBUTTON, buttons.testFlag(Qt::LeftButton));
            SetKey(VK_RBUTTON, buttons.testFlag(Qt::RightButton));
            SetKey(VK_MBUTTON, buttons.testFlag(Qt::MiddleButton));
            break;
        }
        case QEvent::ApplicationDeactivate:
            ReleaseAll();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace platform
