// The docking pane "Object View": the scene's object tree with a check box, an icon and a name
// per node. Check boxes switch the objects of a node (and its subtree) on and off in the view;
// the pane's own multi-selection (click, Shift-click, Ctrl-click) names the field cameras that
// navigation moves. The view drives the pane through the main frame; the pane reaches the view
// through SetView.
#pragma once

#include <QDockWidget>
#include <QIcon>
#include <QTreeWidget>
#include <vector>

#include "SceneTypes.h"

class CChildView;
struct TreePlacement;

class CPaneTreeCtrl : public QTreeWidget {
    Q_OBJECT

public:
    // Image size of the node icons in pixels.
    static constexpr int kIconSize = 20;
    // Nodes deeper than this start collapsed: the tree control lays out expanded levels
    // recursively, and a hostile file can nest thousands of levels.
    static constexpr int kMaxExpandedDepth = 64;

    explicit CPaneTreeCtrl(QWidget* parent = nullptr);
    ~CPaneTreeCtrl() override;

    void SetView(CChildView* view) { m_view = view; }

    // Empties the pane: selection and anchor first, then every item.
    void DeleteAllItems();
    // Shows the nodes reachable from the top level, breadth-first, siblings in list order,
    // every one checked; a node whose parent id names no shown node is left out with its
    // descendants. The view is not told. Any earlier items, selection and anchor go first.
    void BuildTree(const std::vector<TreeItem>& items);
    // Adds every node standing for object id to the selection; the last one found becomes the
    // anchor of Shift ranges.
    void SelectById(int id);
    // Object ids of the selected nodes in selection order (a node selected twice, twice).
    std::vector<int> GetSelectedIds() const;
    // Object ids of the checked nodes, ascending; a checked grouping node gives -1.
    std::vector<int> GetCheckedIds() const;
    // Object ids of every node, ascending.
    std::vector<int> GetIds() const;
    // Checks exactly the nodes whose object id is in ids; nothing else changes, the view is
    // not told.
    void SetChecksFromIds(const std::vector<int>& ids);
    // Every node standing for object id and its whole subtree take state, as a click on the
    // node's check box gives; ancestors and other nodes keep theirs. The view is not told.
    // Returns the object ids of the nodes whose mark changed, in depth-first order.
    std::vector<int> SetChecksOfId(int id, Qt::CheckState state);
    void ClearSelection();
    // Gives state to every descendant of item (not to item itself).
    void SetCheckRecursive(QTreeWidgetItem* item, Qt::CheckState state);

    // Every item, depth-first (parent, its subtree, next sibling).
    const std::vector<QTreeWidgetItem*>& AllItems() const { return m_allItems; }
    const std::vector<QTreeWidgetItem*>& SelectedItems() const { return m_selectedItems; }
    QTreeWidgetItem* AnchorItem() const { return m_anchorItem; }
    static bool IsItemSelected(const QTreeWidgetItem* item);
    static int ItemData(const QTreeWidgetItem* item);
    // The image index an item shows (0 for an index outside 0..28 in the file).
    static int ItemImage(const QTreeWidgetItem* item);
    const QIcon& Image(int index) const;

    // Parts of an item's row, in the control's client coordinates.
    QRect CheckBoxRect(const QTreeWidgetItem* item) const;
    QRect IconRect(const QTreeWidgetItem* item) const;
    QRect LabelRect(const QTreeWidgetItem* item) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    enum class HitPart { Nothing, Label, CheckBox, Icon, ExpandButton, Row };
    HitPart HitTest(const QPoint& point, QTreeWidgetItem** item) const;
    void OnClick(const QPoint& point, Qt::KeyboardModifiers modifiers);
    void OnLabelClick(QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers);
    void OnCheckBoxClick(QTreeWidgetItem* item);
    void SetItemSelected(QTreeWidgetItem* item, bool selected);
    // Every item in depth-first order into m_allItems (with its depth and position).
    void enumTreeItems(const std::vector<TreePlacement>& placed, const std::vector<QTreeWidgetItem*>& made);
    QStyleOptionViewItem ItemOption(const QTreeWidgetItem* item) const;

    std::vector<QIcon> m_imageList;
    std::vector<QTreeWidgetItem*> m_allItems;
    std::vector<int> m_itemDepths;  // depth of each entry of m_allItems
    std::vector<QTreeWidgetItem*> m_selectedItems;
    QTreeWidgetItem* m_anchorItem = nullptr;
    CChildView* m_view = nullptr;
    bool m_pressed = false;
    bool m_ignoreRelease = false;
};

class CPaneTree : public QDockWidget {
    Q_OBJECT

public:
    CPaneTree(const QString& title, QWidget* parent = nullptr);

    void SetView(CChildView* view) { m_pTreeCtrl->SetView(view); }

    void DeleteAllItems() { m_pTreeCtrl->DeleteAllItems(); }
    void BuildTree(const std::vector<TreeItem>& items) { m_pTreeCtrl->BuildTree(items); }
    void SelectById(int id) { m_pTreeCtrl->SelectById(id); }
    std::vector<int> GetSelectedIds() const { return m_pTreeCtrl->GetSelectedIds(); }
    std::vector<int> GetCheckedIds() const { return m_pTreeCtrl->GetCheckedIds(); }
    std::vector<int> GetIds() const { return m_pTreeCtrl->GetIds(); }
    void SetChecksFromIds(const std::vector<int>& ids) { m_pTreeCtrl->SetChecksFromIds(ids); }
    std::vector<int> SetChecksOfId(int id, bool checked) {
        return m_pTreeCtrl->SetChecksOfId(id, checked ? Qt::Checked : Qt::Unchecked);
    }

    CPaneTreeCtrl* TreeCtrl() const { return m_pTreeCtrl; }

private:
    CPaneTreeCtrl* m_pTreeCtrl = nullptr;  // owned by the pane's frame widget
};
