// The host interface through which scene objects reach the view that owns them. Objects
// never see the view class; the view implements this as its second base.
#pragma once

#include <string>
#include <vector>

#include "SceneTypes.h"

class CGLObject;
class CGLFontManager;
class CClientDC;  // the view's device context (platform layer)
class CWnd;       // the view's window (platform layer)

class IChildView {
public:
    virtual ~IChildView() = default;
    // Vertical pixel offset of the object-button bar: 0 shown, -128 slid away.
    virtual int GetButtonBarOffset() = 0;
    // Button display mode: 0 drawn with OpenGL, 1 switch to child windows requested, 2 child windows.
    virtual int GetButtonMode() = 0;
    virtual void SetButtonMode(int mode) = 0;
    virtual SceneFileHeader* GetFileHeader() = 0;
    // 0 during the first load of a file, raised by 1 after every load or cycle step.
    virtual int GetLoadGeneration() = 0;
    // Declutter level of the text labels (default 10).
    virtual int GetLabelDeclutter() = 0;
    // A copy of the object list; the objects stay owned by the view.
    virtual std::vector<CGLObject*> GetObjects() = 0;
    // Changes whenever an object enters or leaves the list (before a leaving object is
    // deleted), so that an object may keep what it found in the list until it changes.
    virtual unsigned GetObjectListRevision() = 0;
    virtual CGLFontManager* GetFontManager() = 0;
    // 1 perspective projection, 0 orthographic.
    virtual int GetPerspective() = 0;
    // Half size of the projection window (default 1.0).
    virtual double GetViewSize() = 0;
    virtual ViewportRecord GetViewport() = 0;
    virtual int GetTextEncoding() = 0;
    virtual CClientDC* GetClientDC() = 0;
    virtual CWnd* GetWnd() = 0;
    virtual int GetBrightBackground() = 0;
    // 1 exempts the frame being drawn from the slow-frame rule (set before compiling a list).
    virtual void SetSkipSlowFrameCheck(int skip) = 0;
    virtual std::wstring GetFilePath() = 0;
    virtual int GetPolygonCount() = 0;
    // Adds n to the frame's polygon count; returns the count before the addition.
    virtual int AddPolygonCount(int n) = 0;
    // Button states to object visibility and tree check marks.
    virtual void SyncButtonsToTree() = 0;
    virtual void MakeCurrent() = 0;
    virtual void ReleaseCurrent() = 0;
};
