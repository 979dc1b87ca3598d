#include "GLObjectGLDC.h"
#include "ScreenTexts.h"

void RenderScreenTexts(const std::vector<CGLObject*>& objects) {
    // One allowance for all texts of the view: every object has the same window.
    bool first = true;
    int64_t areaLeft = 0;
    for (CGLObject* object : objects) {
        if (object && object->tag == L"GLDC") {
            if (auto* texts = dynamic_cast<CGLObjectGLDC*>(object)) {
                if (first) {
                    areaLeft = texts->TextAreaAllowance();
                    first = false;
                }
                texts->RenderTextBitmaps(areaLeft);
            }
        }
    }
}
