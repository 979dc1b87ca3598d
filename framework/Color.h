// A scope helper for GDI drawing: makes a pen and a brush, or a point font, selects them into a
// device context, and puts back what was selected before when asked.
#pragma once

#include "DeviceContext.h"

class CColor {
public:
    // dc is not owned.
    explicit CColor(CDC* dc);
    // Deletes the objects it still holds without reselecting the old ones: restore first.
    virtual ~CColor();
    CColor(const CColor&) = delete;
    CColor& operator=(const CColor&) = delete;

    // A solid brush of brushColor and a pen of penStyle, penWidth pixels and penColor.
    void SetPenBrush(COLORREF penColor, COLORREF brushColor, int penWidth, int penStyle);
    void RestorePenBrush();
    // The face at pointSizeTenths tenths of a point (96 DPI).
    void SetPointFont(const wchar_t* face, int pointSizeTenths);
    void RestoreFont();

    CDC* dc;
    CPen pen;
    CGdiObject* oldPen = nullptr;
    CBrush brush;
    CGdiObject* oldBrush = nullptr;
    CFont font;
    CGdiObject* oldFont = nullptr;
};
