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
    // Object ids of the checked nodes, ascending (a grouping node gives -1).
    virtual std::vector<int> TreeGetCheckedIds() = 0;
    // Object ids of every node, checked or not, ascending.
    virtual std::vector<int> TreeGetIds() = 0;
    // Checks exactly the nodes whose object id is in ids; nothing is propagated.
    virtual void TreeSetChecksFromIds(const std::vector<int>& ids) = 0;
    // Every node standing for object id, with its whole subtree, takes the check mark, as a
    // click on its check box gives; other nodes keep theirs. Returns the object ids of the
    // nodes whose mark changed (unordered, repeats possible). The view is not told.
    virtual std::vector<int> TreeSetChecksOfId(int id, bool checked) = 0;
};
