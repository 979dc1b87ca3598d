// Which keys and mouse buttons are held now, for the whole application: an event filter on the
// application object that sees every key and mouse event (test events included), by
// virtual-key code (VirtualKeys.h).
//
// It also keeps the releases of a held key away from the whole application. Under X11 a held
// key repeats as release-press pairs with one time stamp; Qt marks such a release as
// auto-repeat only when the press is already in its queue, which under load it often is not,
// and an unmarked repeat release would act as the key's real release. A release that comes
// from the keyboard (it carries a native scan code) is therefore dropped when the window
// system still holds its key, and otherwise held back until the events already queued have
// been delivered: a press of the same key with the same time stamp among them shows it was a
// repeat, and it is dropped; else it is delivered to its receiver. Releases made by the
// application itself (no scan code) act at once. Nothing overtakes a held release: any later
// key event, mouse button or move delivers the held ones first, so each is handled with the
// keys held as they were when it came (Shift still down for an X released before it).
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <bitset>
#include <functional>
#include <memory>
#include <vector>

class QCoreApplication;
class QKeyEvent;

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
    // Releases still held back are delivered first.
    void ReleaseAll();

    // Whether the window system holds the key of a native scan code down now. The installed
    // tracker asks the X server (the key map of the core keyboard); without X it answers
    // false, and releases are then told from repeats by the time stamp alone.
    using HeldQuery = std::function<bool(quint32 nativeScanCode)>;
    void SetHeldQuery(HeldQuery query);
    // Delivers the releases held back now (they go out by themselves once the events
    // already queued have been delivered).
    void DeliverHeldReleases();

    // The virtual-key code of a Qt key, or 0 when it has none. nativeVirtualKey (an X keysym
    // here) tells the right-hand Ctrl and Shift from the left-hand ones; 0 means left.
    static int VirtualKeyFromQt(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeVirtualKey);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit KeyTracker(QObject* parent);
    void SetKey(int virtualKey, bool down);
    // Returns true when the release was taken out of delivery (dropped or held back).
    bool TakeKeyboardRelease(QObject* receiver, QKeyEvent* release, int virtualKey);
    // Returns true when the press ended a held release as an auto-repeat.
    bool EndsHeldRelease(const QKeyEvent* press);

    struct HeldRelease {
        QPointer<QObject> receiver;
        std::unique_ptr<QKeyEvent> event;
        int virtualKey = 0;
    };
    std::bitset<256> m_down;
    HeldQuery m_heldQuery;
    std::vector<HeldRelease> m_held;
    QTimer m_deliverTimer;      // zero interval: runs once the queued events are delivered
    bool m_delivering = false;  // a held release is on its way: let it through
};

}  // namespace platform
