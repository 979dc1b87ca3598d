// Which keys and mouse buttons are held now, for the whole application: an event filter on the
// application object that sees every key and mouse event (test events included), by
// virtual-key code (VirtualKeys.h).
#pragma once

#include <QObject>
#include <bitset>

class QCoreApplication;

namespace platform {

class KeyTracker : public QObject {
public:
    // Filters app's events and answers host::IsKeyDown until it is destroyed (with app, its
    // parent). Installing again replaces the previous tracker.
    static KeyTracker* Install(QCoreApplication* app);
    // The installed tracker, or null.
    static KeyTracker* Instance();
    ~KeyTracker() override;

    // VK_CONTROL and VK_SHIFT are held when either side is; VK_LBUTTON, VK_RBUTTON and
    // VK_MBUTTON follow the mouse buttons.
    bool IsKeyDown(int virtualKey) const;
    // Forgets every held key (the application lost the keyboard: releases go elsewhere).
    void ReleaseAll();

    // The virtual-key code of a Qt key, or 0 when it has none. nativeVirtualKey (an X keysym
    // here) tells the right-hand Ctrl and Shift from the left-hand ones; 0 means left.
    static int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeVirtualKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyTracker(QObject* parent);
    void SetKey(int virtualKey, bool down);
    std::bitset<256> m_down;
};

}  // namespace platform
