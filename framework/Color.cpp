#include "Color.h"

CColor::CColor(CDC* context) : dc(context) {}

CColor::~CColor() {
    font.DeleteObject();
    brush.DeleteObject();
    pen.DeleteObject();
}

// A second set before the restore keeps the objects of the first as the ones to go back to,
// so that the restore really returns the context to its state before this helper touched it.
void CColor::SetPenBrush(COLORREF penColor, COLORREF brushColor, int penWidth, int penStyle) {
    if (!dc) {
        return;
    }
    brush.CreateSolidBrush(brushColor);
    CGdiObject* previousBrush = dc->SelectObject(&brush);
    if (!oldBrush) {
        oldBrush = previousBrush;
    }
    pen.CreatePen(penStyle, penWidth, penColor);
    CGdiObject* previousPen = dc->SelectObject(&pen);
    if (!oldPen) {
        oldPen = previousPen;
    }
}

void CColor::RestorePenBrush() {
    if (dc && oldBrush) {
        dc->SelectObject(oldBrush);
    }
    oldBrush = nullptr;
    brush.DeleteObject();
    if (dc && oldPen) {
        dc->SelectObject(oldPen);
    }
    oldPen = nullptr;
    pen.DeleteObject();
}

void CColor::SetPointFont(const wchar_t* face, int pointSizeTenths) {
    if (!dc) {
        return;
    }
    font.CreatePointFont(pointSizeTenths, face, dc);
    CGdiObject* previous = dc->SelectObject(&font);
    if (!oldFont) {
        oldFont = previous;
    }
}

void CColor::RestoreFont() {
    if (dc && oldFont) {
        dc->SelectObject(oldFont);
    }
    oldFont = nullptr;
    font.DeleteObject();
}
