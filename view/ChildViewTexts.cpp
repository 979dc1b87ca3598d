#include "GLObjectGLDC.h"
#include "ScreenTexts.h"

void RenderScreenTexts(const std::vector<CGLObject*>& objects) {
    for (CGLObject* object : objects) {
        if (object && object->tag == L"GLDC") {
            if (auto* texts = dynamic_cast<CGLObjectGLDC*>(object)) {
                texts->RenderTextBitmaps();
            }
        }
    }
}
