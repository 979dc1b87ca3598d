// What the object tree pane calls in the view: the buttons' states from its check boxes (the
// end of the Ctrl pause it calls lives with the keyboard input).
#include <algorithm>

#include "ChildView.h"
#include "GLObjectBTN.h"

void CChildView::SetButtonStates(const std::vector<int>& ids) {
    std::vector<int> sorted(ids);
    std::sort(sorted.begin(), sorted.end());
    for (CGLObject* object : SceneObjects()) {
        auto* button = object && object->tag == L"BTN " ? dynamic_cast<CGLObjectBTN*>(object) : nullptr;
        if (button) {
            button->state = std::binary_search(sorted.begin(), sorted.end(), button->id) ? 1 : 0;
        }
    }
}
