/*
 * Keeps one process-wide button-window factory in a function-local static; CreateButtonWindow
 * calls it when one is installed and otherwise returns null.
 */
#include "ButtonWindow.h"

namespace {

ButtonWindowFactory& Factory() {
    static ButtonWindowFactory factory;
    return factory;
}

}  // namespace

void SetButtonWindowFactory(ButtonWindowFactory factory) {
    Factory() = std::move(factory);
}

std::unique_ptr<IButtonWindow> CreateButtonWindow(CGLObjectBTN& button, IChildView& owner, unsigned id) {
    const ButtonWindowFactory& factory = Factory();
    return factory ? factory(button, owner, id) : nullptr;
}
