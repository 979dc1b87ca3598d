/*
 * Runs start with the view's context current, at once or on the first contextReady signal, then
 * adopts the returned hooks or clears the mode.
 */
#include "VrAttach.h"

#include "ChildView.h"

namespace vrattach {

void AttachOutput(CChildView* view, std::function<std::unique_ptr<IVrFrameHooks>()> start, bool& modeFlag) {
    auto setUp = [view, start = std::move(start), &modeFlag] {
        view->MakeCurrent();
        if (std::unique_ptr<IVrFrameHooks> hooks = start()) {
            view->AdoptVrHooks(std::move(hooks));
        } else {
            modeFlag = false;
            view->SetVrHooks(nullptr);
        }
    };
    if (view->ContextReady()) {
        setUp();
        return;
    }
    // SingleShotConnection drops the link after one emission, so setUp runs once.
    QObject::connect(view, &CChildView::contextReady, view, setUp, Qt::SingleShotConnection);
}

}  // namespace vrattach
