#include "PaneTree.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>

#include "ChildView.h"
#include "TreeIcons.h"
#include "TreePlacement.h"

Q_DECLARE_LOGGING_CATEGORY(lcViewTrace)

namespace {

// The role through which the delegate reads the pane's own selection mark.
constexpr int kSelectedRole = Qt::UserRole;

// A node: besides the name, the icon and the check state that the control keeps, plain
// members (a tree of 100,000 nodes would otherwise carry 400,000 more variants).
class PaneTreeItem : public QTreeWidgetItem {
public:
    PaneTreeItem(int data, int image) : QTreeWidgetItem(UserType), m_data(data), m_image(image) {}

    QVariant data(int column, int role) const override {
        if (role == kSelectedRole) {
            return m_selected;
        }
        return QTreeWidgetItem::data(column, role);
    }
    void SetSelected(bool selected) {
        if (m_selected != selected) {
            m_selected = selected;
            emitDataChanged();
        }
    }

    int m_data;          // object id of the node, -1 for none
    int m_image;         // image index shown
    int m_position = 0;  // index in the depth-first item list
    bool m_selected = false;
};

const PaneTreeItem* Node(const QTreeWidgetItem* item) {
    return static_cast<const PaneTreeItem*>(item);
}
PaneTreeItem* Node(QTreeWidgetItem* item) {
    return static_cast<PaneTreeItem*>(item);
}

// Items are deleted in slices of this many levels: the tree control deletes an item's
// subtree recursively, which a chain thousands of levels deep would take past the stack.
constexpr int kDeleteSlice = 256;

// Draws the pane's selection marks as selected, with the active colours whether or not the
// tree has the focus, and nothing else as selected.
class PaneTreeDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(kSelectedRole).toBool()) {
            option->state |= QStyle::State_Selected | QStyle::State_Active;
        } else {
            option->state &= ~QStyle::State_Selected;
        }
    }
};

// The pane's client area: the tree one pixel inside a frame in the shadow colour.
class PaneFrame : public QWidget {
public:
    explicit PaneFrame(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

}  // namespace

// ---- CPaneTreeCtrl

CPaneTreeCtrl::CPaneTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("PaneTreeCtrl"));
    setColumnCount(1);
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setDragEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The pane keeps its own selection; the control's never moves.
    setSelectionMode(QAbstractItemView::NoSelection);
    setItemDelegate(new PaneTreeDelegate(this));
    setIconSize(QSize(kIconSize, kIconSize));
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setFrameShape(QFrame::NoFrame);

    m_imageList.reserve(kTreeIconCount);
    for (int i = 0; i < kTreeIconCount; ++i) {
        m_imageList.push_back(TreeIcon(i));
    }
}

CPaneTreeCtrl::~CPaneTreeCtrl() {
    DeleteAllItems();
}

const QIcon& CPaneTreeCtrl::Image(int index) const {
    return m_imageList[index >= 0 && index < kTreeIconCount ? static_cast<size_t>(index) : 0];
}

bool CPaneTreeCtrl::IsItemSelected(const QTreeWidgetItem* item) {
    return Node(item)->m_selected;
}

int CPaneTreeCtrl::ItemData(const QTreeWidgetItem* item) {
    return Node(item)->m_data;
}

int CPaneTreeCtrl::ItemImage(const QTreeWidgetItem* item) {
    return Node(item)->m_image;
}

void CPaneTreeCtrl::DeleteAllItems() {
    m_selectedItems.clear();
    m_anchorItem = nullptr;
    // Deepest slices first: reverse depth-first order reaches every descendant before its
    // ancestors.
    for (size_t i = m_allItems.size(); i-- > 0;) {
        QTreeWidgetItem* item = m_allItems[i];
        if (m_itemDepths[i] % kDeleteSlice == kDeleteSlice - 1 && item->childCount() > 0) {
            qDeleteAll(item->takeChildren());
        }
    }
    m_allItems.clear();
    m_itemDepths.clear();
    clear();
}

void CPaneTreeCtrl::BuildTree(const std::vector<TreeItem>& items) {
    // A rebuild without an emptying first must not keep a selection or an anchor among the
    // deleted items.
    DeleteAllItems();

    const std::vector<TreePlacement> placed = PlaceTreeNodes(items);
    // Made while detached from the control, then added in one step: the control does its
    // per-insertion work once.
    std::vector<QTreeWidgetItem*> made(placed.size());
    QList<QTreeWidgetItem*> topLevel;
    for (size_t i = 0; i < placed.size(); ++i) {
        const TreeItem& node = items[placed[i].item];
        const int image = node.icon >= 0 && node.icon < kTreeIconCount ? node.icon : 0;
        auto* item = new PaneTreeItem(node.data, image);
        item->setText(0, QString::fromStdWString(node.name));
        item->setIcon(0, m_imageList[static_cast<size_t>(image)]);
        // Check clicks are the pane's own (see OnCheckBoxClick), not the control's.
        item->setFlags(Qt::ItemIsEnabled);
        item->setCheckState(0, Qt::Checked);
        made[i] = item;
        if (placed[i].parent < 0) {
            topLevel.append(item);
        } else {
            made[static_cast<size_t>(placed[i].parent)]->addChild(item);
        }
    }
    enumTreeItems(placed, made);
    addTopLevelItems(topLevel);
    for (size_t i = 0; i < placed.size(); ++i) {
        if (placed[i].depth < kMaxExpandedDepth && made[i]->childCount() > 0) {
            made[i]->setExpanded(true);
        }
    }
}

void CPaneTreeCtrl::enumTreeItems(const std::vector<TreePlacement>& placed,
                                  const std::vector<QTreeWidgetItem*>& made) {
    qCDebug(lcViewTrace) << "CPaneTreeCtrl::enumTreeItems() start";
    // The items are still detached: numbering them here costs the control nothing.
    m_allItems.clear();
    m_itemDepths.clear();
    m_allItems.reserve(placed.size());
    m_itemDepths.reserve(placed.size());
    for (size_t at : DepthFirstOrder(placed)) {
        QTreeWidgetItem* item = made[at];
        Node(item)->m_position = static_cast<int>(m_allItems.size());
        m_allItems.push_back(item);
        m_itemDepths.push_back(placed[at].depth);
        qCDebug(lcViewTrace).noquote() << item->text(0);
    }
    qCDebug(lcViewTrace) << "CPaneTreeCtrl::enumTreeItems() end";
}

void CPaneTreeCtrl::SetItemSelected(QTreeWidgetItem* item, bool selected) {
    Node(item)->SetSelected(selected);
}

void CPaneTreeCtrl::SelectById(int id) {
    for (QTreeWidgetItem* item : m_allItems) {
        if (ItemData(item) == id) {
            SetItemSelected(item, true);
            m_selectedItems.push_back(item);
            m_anchorItem = item;
        }
    }
}

std::vector<int> CPaneTreeCtrl::GetSelectedIds() const {
    std::vector<int> ids;
    ids.reserve(m_selectedItems.size());
    for (const QTreeWidgetItem* item : m_selectedItems) {
        ids.push_back(ItemData(item));
    }
    return ids;
}

std::vector<int> CPaneTreeCtrl::GetCheckedIds() const {
    std::vector<int> ids;
    for (const QTreeWidgetItem* item : m_allItems) {
        if (item->checkState(0) == Qt::Checked) {
            ids.push_back(ItemData(item));
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<int> CPaneTreeCtrl::GetIds() const {
    std::vector<int> ids;
    ids.reserve(m_allItems.size());
    for (const QTreeWidgetItem* item : m_allItems) {
        ids.push_back(ItemData(item));
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<int> CPaneTreeCtrl::SetChecksOfId(int id, Qt::CheckState state) {
    std::vector<int> changed;
    const size_t count = m_allItems.size();
    size_t i = 0;
    while (i < count) {
        if (ItemData(m_allItems[i]) != id) {
            ++i;
            continue;
        }
        // Depth-first: the subtree is the run of deeper items that follows. Nodes of the same
        // id inside it are done with it, so every item is visited once.
        const int depth = m_itemDepths[i];
        do {
            QTreeWidgetItem* item = m_allItems[i];
            if (item->checkState(0) != state) {
                item->setCheckState(0, state);
                changed.push_back(ItemData(item));
            }
            ++i;
        } while (i < count && m_itemDepths[i] > depth);
    }
    return changed;
}

void CPaneTreeCtrl::SetChecksFromIds(const std::vector<int>& ids) {
    std::vector<int> sorted(ids);
    std::sort(sorted.begin(), sorted.end());
    for (QTreeWidgetItem* item : m_allItems) {
        const Qt::CheckState state =
            std::binary_search(sorted.begin(), sorted.end(), ItemData(item)) ? Qt::Checked : Qt::Unchecked;
        if (item->checkState(0) != state) {
            item->setCheckState(0, state);
        }
    }
}

void CPaneTreeCtrl::ClearSelection() {
    m_anchorItem = nullptr;
    for (QTreeWidgetItem* item : m_selectedItems) {
        SetItemSelected(item, false);
    }
    m_selectedItems.clear();
}

void CPaneTreeCtrl::SetCheckRecursive(QTreeWidgetItem* item, Qt::CheckState state) {
    std::vector<QTreeWidgetItem*> pending;
    for (int c = 0; c < item->childCount(); ++c) {
        pending.push_back(item->child(c));
    }
    while (!pending.empty()) {
        QTreeWidgetItem* child = pending.back();
        pending.pop_back();
        if (child->checkState(0) != state) {
            child->setCheckState(0, state);
        }
        for (int c = 0; c < child->childCount(); ++c) {
            pending.push_back(child->child(c));
        }
    }
}

// ---- Hit testing

QStyleOptionViewItem CPaneTreeCtrl::ItemOption(const QTreeWidgetItem* item) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex index = indexFromItem(item, 0);
    option.rect = visualRect(index);
    static_cast<PaneTreeDelegate*>(itemDelegate())->initStyleOption(&option, index);
    return option;
}

QRect CPaneTreeCtrl::CheckBoxRect(const QTreeWidgetItem* item) const {
    const QStyleOptionViewItem option = ItemOption(item);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

QRect CPaneTreeCtrl::IconRect(const QTreeWidgetItem* item) const {
    const QStyleOptionViewItem option = ItemOption(item);
    return style()->subElementRect(QStyle::SE_ItemViewItemDecoration, &option, this);
}

QRect CPaneTreeCtrl::LabelRect(const QTreeWidgetItem* item) const {
    const QStyleOptionViewItem option = ItemOption(item);
    QRect text = style()->subElementRect(QStyle::SE_ItemViewItemText, &option, this);
    // The text area runs to the column's edge; the label is the text and its margins.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    text.setWidth(std::min(text.width(), option.fontMetrics.horizontalAdvance(option.text) + 2 * margin));
    return text;
}

CPaneTreeCtrl::HitPart CPaneTreeCtrl::HitTest(const QPoint& point, QTreeWidgetItem** hit) const {
    QTreeWidgetItem* item = itemAt(point);
    *hit = item;
    if (item == nullptr) {
        return HitPart::Nothing;
    }
    const QRect row = visualItemRect(item);
    if (point.x() < row.left()) {
        // The indent; its last step holds the expand button of an item with children.
        const bool onButton = item->childCount() > 0 && point.x() >= row.left() - indentation();
        return onButton ? HitPart::ExpandButton : HitPart::Row;
    }
    if (CheckBoxRect(item).contains(point)) {
        return HitPart::CheckBox;
    }
    if (IconRect(item).contains(point)) {
        return HitPart::Icon;
    }
    if (LabelRect(item).contains(point)) {
        return HitPart::Label;
    }
    return HitPart::Row;
}

// ---- Clicks and keys

void CPaneTreeCtrl::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    QTreeWidget::mousePressEvent(event);
}

void CPaneTreeCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    // The release that ends a double click is not another click.
    m_ignoreRelease = true;
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CPaneTreeCtrl::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const bool click = m_pressed && !m_ignoreRelease;
    m_pressed = false;
    m_ignoreRelease = false;
    if (click) {
        OnClick(event->position().toPoint(), event->modifiers());
    }
}

void CPaneTreeCtrl::OnClick(const QPoint& point, Qt::KeyboardModifiers modifiers) {
    QTreeWidgetItem* item = nullptr;
    switch (HitTest(point, &item)) {
        case HitPart::Nothing:
            ClearSelection();
            break;
        case HitPart::Label:
            OnLabelClick(item, modifiers);
            break;
        case HitPart::CheckBox:
            OnCheckBoxClick(item);
            break;
        case HitPart::Icon:
        case HitPart::ExpandButton:
            break;  // the control expands and collapses on its own
        case HitPart::Row:
            ClearSelection();
            break;
    }
}

void CPaneTreeCtrl::OnLabelClick(QTreeWidgetItem* item, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::ShiftModifier) {
        if (m_anchorItem == nullptr) {
            return;
        }
        const int anchor = Node(m_anchorItem)->m_position;
        const int clicked = Node(item)->m_position;
        const size_t lo = static_cast<size_t>(std::min(anchor, clicked));
        const size_t hi = static_cast<size_t>(std::max(anchor, clicked));
        for (QTreeWidgetItem* old : m_selectedItems) {
            const size_t at = static_cast<size_t>(Node(old)->m_position);
            if (at < lo || at > hi) {
                SetItemSelected(old, false);
            }
        }
        m_selectedItems.assign(m_allItems.begin() + static_cast<std::ptrdiff_t>(lo),
                               m_allItems.begin() + static_cast<std::ptrdiff_t>(hi) + 1);
        for (QTreeWidgetItem* selected : m_selectedItems) {
            SetItemSelected(selected, true);
        }
    } else if (modifiers & Qt::ControlModifier) {
        if (IsItemSelected(item)) {
            // Every occurrence goes: an item selected twice through equal ids must not stay
            // in the list, unmarked, still steering the fields.
            SetItemSelected(item, false);
            m_selectedItems.erase(std::remove(m_selectedItems.begin(), m_selectedItems.end(), item),
                                  m_selectedItems.end());
        } else {
            SetItemSelected(item, true);
            m_selectedItems.push_back(item);
            m_anchorItem = item;
        }
    } else {
        ClearSelection();
        SetItemSelected(item, true);
        m_selectedItems.push_back(item);
        m_anchorItem = item;
    }
}

void CPaneTreeCtrl::OnCheckBoxClick(QTreeWidgetItem* item) {
    const Qt::CheckState now = item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    const bool inGroup =
        m_selectedItems.size() >= 2 &&
        std::find(m_selectedItems.begin(), m_selectedItems.end(), item) != m_selectedItems.end();
    const std::vector<QTreeWidgetItem*> changed =
        inGroup ? m_selectedItems : std::vector<QTreeWidgetItem*>{item};
    for (QTreeWidgetItem* target : changed) {
        if (target->checkState(0) != now) {
            target->setCheckState(0, now);
        }
        SetCheckRecursive(target, now);
    }
    if (m_view == nullptr) {
        return;
    }
    const std::vector<int> ids = m_view->WithButtonOnlyGroupsOn(GetCheckedIds());
    m_view->SetVisibleObjects(ids);
    const int mode = m_view->ButtonLayoutMode();
    if (mode == 0 || mode == 2) {
        m_view->SetButtonStates(ids);
    }
    m_view->RenderFrame();
}

void CPaneTreeCtrl::keyReleaseEvent(QKeyEvent* event) {
    // The view pauses every animation while Ctrl is held and misses the release while the
    // tree has the focus.
    if (!event->isAutoRepeat() && m_view != nullptr) {
        m_view->ResumeAnimations();
    }
    QTreeWidget::keyReleaseEvent(event);
}

// ---- CPaneTree

CPaneTree::CPaneTree(const QString& title, QWidget* parent) : QDockWidget(title, parent) {
    auto* frame = new PaneFrame(this);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    m_pTreeCtrl = new CPaneTreeCtrl(frame);
    layout->addWidget(m_pTreeCtrl);
    setWidget(frame);
    // The focus given to the pane goes to the tree.
    frame->setFocusProxy(m_pTreeCtrl);
    setFocusProxy(m_pTreeCtrl);
}
