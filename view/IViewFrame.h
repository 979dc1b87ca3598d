// What the view needs of the main window that holds it: the window title, the object tree
// pane, the docking panes and a resize to a wanted view size. The main frame implements it;
// tests use a fake. Every call comes from the UI thread.
#pragma once

#include <string>
#include <vector>

#include "SceneTypes.h"

class IViewFrame {
public:
    virtual ~IViewFrame() = default;

    virtual std::wstring GetWindowText() = 0;
    virtual void SetWindowText(const std::wstring& text) = 0;
    // The title for a loaded scene: "<name.ext> - Orbiscope Version ...", or the bare
    // program title for an empty path.
    virtual std::wstring BuildWindowTitle(const std::wstring& path) = 0;
    // Resizes the frame so that the view's client area becomes width x height pixels.
    virtual void ResizeToClient(int width, int height) = 0;
    // Shows or hides both docking panes (object tree and options).
    virtual void ShowPanes(bool show) = 0;

    // The object tree pane.
    virtual void TreeDeleteAllItems() = 0;
    virtual void TreeBuild(const std::vector<TreeItem>& items) = 0;
    virtual void TreeSelectById(int id) = 0;
    virtual std::vector<int> TreeGetSelectedIds() = 0;
    virtual std::vector<int> TreeGetCheckedIds() = 0;
    virtual void TreeSetChecksFromIds(const std::vector<int>& ids) = 0;
};
