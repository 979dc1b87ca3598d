// The screen texts of a scene are rendered with the window's fonts at a size that follows the
// window's height: the view renders them again whenever it rebuilds its fonts (after a load
// and on every resize).
#pragma once

#include <vector>

class CGLObject;

// RenderTextBitmaps on every screen-text object of objects, in list order, all of them sharing
// one allowance of picture area (a few window areas).
void RenderScreenTexts(const std::vector<CGLObject*>& objects);
