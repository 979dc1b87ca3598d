// The button bar of the view: the scene's toggle buttons in a row at the top, ordered by id;
// whether they are in use and how they relate to the object tree (the button layout mode);
// the tree's check marks passed to the buttons; and the mouse input of the button windows.
// The bar's slide in and out is the idle tick's (ChildViewTimers.cpp); how a button draws
// itself is its own business.
#include <algorithm>
#include <unordered_map>

#include "ChildView.h"
#include "GLObjectBTN.h"
#include "IViewFrame.h"
#include "WndBtn.h"

namespace {

// The scene's toggle buttons in list order (null entries and other objects skipped).
std::vector<CGLObjectBTN*> ButtonsOf(const std::vector<CGLObject*>& objects) {
    std::vector<CGLObjectBTN*> buttons;
    for (CGLObject* object : objects) {
        if (object && object->tag == L"BTN ") {
            if (auto* button = dynamic_cast<CGLObjectBTN*>(object)) {
                buttons.push_back(button);
            }
        }
    }
    return buttons;
}

bool Contains(const std::vector<int>& sorted, int id) {
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

// An object that a button of its id switches: anything but a button or the logo.
bool IsGrouped(const CGLObject* object) {
    return object && object->tag != L"BTN " && object->tag != L"LOGO";
}

// Every object of an id in stateOfId takes that state as its visibility; buttons keep theirs,
// and so does the logo when skipLogo is set. One look-up an object.
void ApplyGroupStates(const std::vector<CGLObject*>& objects, const std::unordered_map<int, int>& stateOfId,
                      bool skipLogo) {
    if (stateOfId.empty()) {
        return;
    }
    for (CGLObject* object : objects) {
        if (!object) {
            continue;
        }
        const auto group = stateOfId.find(object->id);
        if (group != stateOfId.end() && (skipLogo ? IsGrouped(object) : object->tag != L"BTN ")) {
            object->visible = group->second;
        }
    }
}

void SetButtonState(CGLObjectBTN* button, int state) {
    if (state != button->state) {
        button->state = state;
        if (button->Window()) {
            button->Window()->Redraw();  // normal or dimmed picture
        }
    }
}

}  // namespace

void CChildView::InitButtonBar() {
    // Buttons in window mode make their windows through this, as children of their view.
    SetButtonWindowFactory(&MakeButtonWindow);
}

void CChildView::ShowButtons(bool show) {
    if (show && m_nButtonLayoutMode == 1) {
        SetButtonLayoutMode(2);
        // While hidden the buttons did not follow the tree's clicks. Shown beside the tree they
        // are kept in step with it (see SyncButtonsToTree), so each starts as what is drawn of
        // its group: on when an object of its id is shown. A button whose id no object has
        // keeps its state. One pass over the objects, then one over the buttons: a scene may
        // hold thousands of each.
        const std::vector<CGLObject*>& objects = SceneObjects();
        std::unordered_map<int, bool> shownOfId;  // ids that group objects: whether one is shown
        for (const CGLObject* object : objects) {
            if (IsGrouped(object)) {
                bool& shown = shownOfId[object->id];
                shown = shown || object->visible != 0;
            }
        }
        for (CGLObjectBTN* button : ButtonsOf(objects)) {
            const auto group = shownOfId.find(button->id);
            if (group != shownOfId.end()) {
                SetButtonState(button, group->second ? 1 : 0);
            }
        }
    } else if (!show && m_nButtonLayoutMode == 2) {
        SetButtonLayoutMode(1);
    }
}

void CChildView::LayoutButtons() {
    std::vector<CGLObjectBTN*>& row = m_buttonRow;  // kept between frames: no allocation
    row.clear();
    for (CGLObject* object : SceneObjects()) {
        if (object && object->tag == L"BTN ") {
            if (auto* button = dynamic_cast<CGLObjectBTN*>(object)) {
                row.push_back(button);
            }
        }
    }
    std::stable_sort(row.begin(), row.end(),
                     [](const CGLObjectBTN* a, const CGLObjectBTN* b) { return a->id < b->id; });
    // Each button steps by its own width: with equal widths they sit side by side.
    for (size_t k = 0; k < row.size(); ++k) {
        row[k]->x = static_cast<int>(k) * row[k]->width;
    }
}

void CChildView::SetButtonStates(const std::vector<int>& ids) {
    std::vector<int> sorted(ids);
    std::sort(sorted.begin(), sorted.end());
    for (CGLObjectBTN* button : ButtonsOf(SceneObjects())) {
        SetButtonState(button, Contains(sorted, button->id) ? 1 : 0);
    }
}

// A toggle button and the object tree never disagree about what is drawn. With a tree (the
// buttons in use beside it) both follow one rule:
// - the objects of an id that some node stands for are shown exactly when some node of that
//   id is checked (what a check-box click gives), and a button of such an id is on exactly
//   then;
// - a toggle acts on the tree as a click on the check boxes of the nodes of its id does:
//   those nodes and their subtrees take the button's new state; their ancestors and the
//   nodes of every other id keep their marks;
// - the objects and the buttons of every id whose marks changed then follow the tree.
// The toggled button is the one that no longer agrees with the tree. Objects of an id that
// no node stands for (and every object when there is no tree) take the state of the button
// of their id; buttons themselves keep their visibility.
void CChildView::SyncButtonsToTree() {
    const std::vector<CGLObject*>& objects = SceneObjects();
    const std::vector<CGLObjectBTN*> buttons = ButtonsOf(objects);
    if (m_bHasTree && m_frame && !buttons.empty()) {
        const std::vector<int> nodeIds = m_frame->TreeGetIds();
        const std::vector<int> checked = m_frame->TreeGetCheckedIds();
        std::vector<int> changed;
        for (const CGLObjectBTN* button : buttons) {
            const bool on = button->state != 0;
            if (Contains(nodeIds, button->id) && Contains(checked, button->id) != on) {
                const std::vector<int> ids = m_frame->TreeSetChecksOfId(button->id, on);
                changed.insert(changed.end(), ids.begin(), ids.end());
            }
        }
        if (!changed.empty()) {
            std::sort(changed.begin(), changed.end());
            changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
            const std::vector<int> nowChecked = m_frame->TreeGetCheckedIds();
            for (CGLObject* object : objects) {
                if (object && object->tag != L"BTN " && object->tag != L"LOGO" &&
                    Contains(changed, object->id)) {
                    object->visible = Contains(nowChecked, object->id) ? 1 : 0;
                }
            }
            for (CGLObjectBTN* button : buttons) {
                if (Contains(changed, button->id)) {
                    SetButtonState(button, Contains(nowChecked, button->id) ? 1 : 0);
                }
            }
        }
    }
    // Runs on every cycle step while the buttons are in use. Several buttons of one id: the
    // last in list order decides, as if each were applied in turn.
    std::unordered_map<int, int> stateOfId;
    for (const CGLObjectBTN* button : buttons) {
        stateOfId[button->id] = button->state;
    }
    ApplyGroupStates(objects, stateOfId, false);
}

// The parser gives each new cycle block the tree's marks; an id that no node stands for has
// no mark, and its objects would all be hidden while their button stays on. They take their
// button's state instead, in every layout mode: hidden buttons (mode 1) keep their state, so
// a group switched off before they were put away stays off.
void CChildView::ShowButtonOnlyGroups() {
    if (!m_frame) {
        return;
    }
    const std::vector<CGLObject*>& objects = SceneObjects();
    const std::vector<int> nodeIds = m_frame->TreeGetIds();
    // Runs on every cycle step. Several buttons of one id: the last in list order decides.
    std::unordered_map<int, int> stateOfId;
    for (const CGLObjectBTN* button : ButtonsOf(objects)) {
        if (!Contains(nodeIds, button->id)) {
            stateOfId[button->id] = button->state;
        }
    }
    ApplyGroupStates(objects, stateOfId, true);
}

// A click in the tree gives every object the marks of the tree; an id that no node stands for
// follows its button instead. The tree's checked ids together with the ids of the buttons
// that are on and that no node stands for: what the objects and buttons are to show.
std::vector<int> CChildView::WithButtonOnlyGroupsOn(std::vector<int> checkedIds) {
    if (!m_frame) {
        return checkedIds;
    }
    const std::vector<int> nodeIds = m_frame->TreeGetIds();
    for (const CGLObjectBTN* button : ButtonsOf(SceneObjects())) {
        if (button->state && !Contains(nodeIds, button->id) && !Contains(checkedIds, button->id)) {
            checkedIds.push_back(button->id);
        }
    }
    return checkedIds;
}

// The press arrives before any move may have told the view where the pointer is (Qt sends no
// move ahead of a press): the cursor is brought up to date first, as for a press on the view.
void CChildView::OnButtonWndLButtonDown(POINT point) {
    m_ptPrevCursor = m_ptCursor;
    m_ptCursor = point;
    HandleLButtonDown(point);
}

void CChildView::OnButtonWndMouseMove(POINT point) {
    m_ptPrevCursor = m_ptCursor;
    m_ptCursor = point;
    // Without a drag flag or a stored wheel step this moves no camera.
    const POINT delta{m_ptCursor.x - m_ptPrevCursor.x, m_ptCursor.y - m_ptPrevCursor.y};
    NavigateByDelta(0, &delta);
    RenderFrame();
}

void CChildView::OnButtonWndLButtonUp(POINT point) {
    HandleLButtonUp(point);
}
