// The button bar of the view: the scene's toggle buttons in a row at the top, ordered by id;
// whether they are in use and how they relate to the object tree (the button layout mode);
// the tree's check marks passed to the buttons; and the mouse input of the button windows.
// The bar's slide in and out is the idle tick's (ChildViewTimers.cpp); how a button draws
// itself is its own business.
#include <algorithm>

#include "ChildView.h"
#include "GLObjectBTN.h"
#include "WndBtn.h"

void CChildView::InitButtonBar() {
    // Buttons in window mode make their windows through this, as children of their view.
    SetButtonWindowFactory(&MakeButtonWindow);
}

void CChildView::ShowButtons(bool show) {
    if (show && m_nButtonLayoutMode == 1) {
        SetButtonLayoutMode(2);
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
    for (CGLObject* object : SceneObjects()) {
        if (object && object->tag == L"BTN ") {
            if (auto* button = dynamic_cast<CGLObjectBTN*>(object)) {
                const int state = std::binary_search(sorted.begin(), sorted.end(), button->id) ? 1 : 0;
                if (state != button->state && button->Window()) {
                    button->state = state;
                    button->Window()->Redraw();  // normal or dimmed picture
                }
                button->state = state;
            }
        }
    }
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
