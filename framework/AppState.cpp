/*
 * One AppState, the animation speed (30 until changed) and the options-listener list each live in
 * a function-local static, built on first use and shared by the whole process. Listeners are keyed
 * by an owner pointer, and each is called in the order it was added.
 */
#include "AppState.h"

#include <algorithm>
#include <utility>
#include <vector>

AppState& GetAppState() {
    static AppState state;
    return state;
}

int& GetAnimationSpeed() {
    static int speed = 30;
    return speed;
}

namespace {

std::vector<std::pair<const void*, std::function<void()>>>& SpeedListeners() {
    static std::vector<std::pair<const void*, std::function<void()>>> listeners;
    return listeners;
}

}  // namespace

void NotifyOptionsChanged() {
    // A copy: a listener may add or remove listeners.
    const auto listeners = SpeedListeners();
    for (const auto& entry : listeners) {
        entry.second();
    }
}

void AddOptionsListener(const void* owner, std::function<void()> listener) {
    // Removing first keeps at most one listener per owner, so a second Add for the same owner
    // replaces the first and moves it to the end of the call order.
    RemoveOptionsListener(owner);
    SpeedListeners().emplace_back(owner, std::move(listener));
}

void RemoveOptionsListener(const void* owner) {
    auto& listeners = SpeedListeners();
    listeners.erase(std::remove_if(listeners.begin(), listeners.end(),
                                   [owner](const auto& entry) { return entry.first == owner; }),
                    listeners.end());
}
