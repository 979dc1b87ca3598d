#include "GLObjectStandIn.h"

CGLObjectStandIn::CGLObjectStandIn(const wchar_t* tagText, IChildView* ownerView)
    : CGLObject(tagText, ownerView) {}

void CGLObjectStandIn::ReadData(int64& offset, const FileImage& image, int) {
    if (!IsTaggedLayout()) {
        ReadCommon(offset, image);
        return;
    }
    // The tagged framing starts at the record's length word, 4 bytes before the payload.
    offset -= 4;
    ItemReader noClassItems;
    ReadTaggedRecord(offset, image, noClassItems);
}
