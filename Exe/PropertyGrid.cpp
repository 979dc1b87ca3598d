/*
 * Implements a two-column property grid on a QTreeWidget: names on the left, values on the right
 * and a description area below. Properties form a tree of group rows and value rows; AddProperty
 * mirrors that tree into tree items, each carrying a pointer back to its property, and Attach
 * links each property to its grid and row. A click on the value column, or Enter or F2 on the
 * selected row, opens an in-place editor (combo, spin box or line edit) through EditItem. Escape,
 * a finished edit, a chosen entry or focus loss close it through EndEditItem, which validates,
 * reads the text into the value, calls OnEndEdit and removes the editor. Only one editor is open
 * at a time, held in m_editing.
 */
#include "PropertyGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

#include "ViewSettings.h"

namespace {

// The role in column 0 that holds the row's property pointer; PropertyOf reads it back.
constexpr int kPropertyRole = Qt::UserRole;

// Arrows step within the spin range; typed numbers go beyond it.
class GridSpinBox : public QSpinBox {
public:
    // The full int range lets any typed integer through; the arrow range is kept apart, in m_min
    // and m_max.
    GridSpinBox(int min, int max, QWidget* parent) : QSpinBox(parent), m_min(min), m_max(max) {
        setRange(INT_MIN, INT_MAX);
    }
    void stepBy(int steps) override {
        // long long keeps value() + steps from overflowing near INT_MAX. Example with 0..100: from
        // 250 a step up gives 100, and from -5 a step up gives 0.
        const long long next = static_cast<long long>(value()) + steps;
        setValue(static_cast<int>(std::clamp<long long>(next, m_min, m_max)));
    }

protected:
    // An arrow is off only at or beyond its end: at 100 or 250 the up arrow is off while the down
    // arrow stays on.
    StepEnabled stepEnabled() const override {
        StepEnabled enabled = StepNone;
        if (value() < m_max) {
            enabled |= StepUpEnabled;
        }
        if (value() > m_min) {
            enabled |= StepDownEnabled;
        }
        return enabled;
    }

private:
    int m_min;
    int m_max;
};

// Float and double both count, so settings stored either way are formatted and parsed as floats.
bool IsFloat(const QVariant& value) {
    return value.typeId() == QMetaType::Float || value.typeId() == QMetaType::Double;
}

// Room a value keeps beside the names, and the narrowest the name column gets, in pixels.
constexpr int kMinValueWidth = 60;
constexpr int kMinNameWidth = 40;

}  // namespace

// Rows at least as tall as an in-place editor: an editor that opens fits its row.
class GridRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // With uniform row heights the tree takes this size from one row and applies it to all rows.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(std::max(size.height(), m_minimumHeight));
        return size;
    }
    // UpdateRowHeight sets this from the editors' size hints.
    void SetMinimumHeight(int height) { m_minimumHeight = height; }

private:
    int m_minimumHeight = 0;
};

// ---- CPropertyGridProperty

CPropertyGridProperty::CPropertyGridProperty(const QString& groupName) : m_group(true), m_name(groupName) {}

// m_originalValue keeps the value the row was made with, apart from later edits.
CPropertyGridProperty::CPropertyGridProperty(const QString& name, const QVariant& value,
                                             const QString& description, int data)
    : m_group(false),
      m_name(name),
      m_description(description),
      m_data(data),
      m_value(value),
      m_originalValue(value) {}

CPropertyGridProperty::~CPropertyGridProperty() = default;

// A sub item gets a tree row only if it is present when its parent goes to AddProperty, because
// AddItems walks the sub items once.
void CPropertyGridProperty::AddSubItem(CPropertyGridProperty* item) {
    m_subItems.emplace_back(item);
}

// The description area is redrawn only when this row is the selected one.
void CPropertyGridProperty::SetDescription(const QString& description) {
    m_description = description;
    if (m_grid != nullptr && m_grid->GetCurSel() == this) {
        m_grid->ShowDescription();
    }
}

// Keeps the stored type: an int given to a float row becomes a float. A row with no valid value (a
// group) takes whatever type comes.
void CPropertyGridProperty::SetValue(const QVariant& value) {
    QVariant converted = value;
    if (m_value.isValid() && converted.typeId() != m_value.typeId()) {
        converted.convert(m_value.metaType());
    }
    m_value = converted;
    Refresh();
}

// Has an effect only on a row without options, since CreateInPlaceEdit checks for options first.
void CPropertyGridProperty::EnableSpinControl(bool enable, int min, int max) {
    m_spin = enable;
    m_spinMin = min;
    m_spinMax = max;
}

// Repeated texts are added once.
void CPropertyGridProperty::AddOption(const QString& option) {
    if (!m_options.contains(option)) {
        m_options.append(option);
    }
}

// Groups and rows without a value show nothing; any non-float value shows as an integer.
QString CPropertyGridProperty::FormatProperty() const {
    if (m_group || !m_value.isValid()) {
        return {};
    }
    if (IsFloat(m_value)) {
        return QString::fromStdWString(viewsettings::FormatFloat(m_value.toFloat()));
    }
    return QString::number(m_value.toInt());
}

// The stored type decides the parse: float rows parse a float, and every other row parses an int,
// which replaces its earlier type. Always true for a value row.
bool CPropertyGridProperty::TextToVar(const QString& text) {
    if (m_group) {
        return false;
    }
    const std::wstring wide = text.toStdWString();
    if (IsFloat(m_value)) {
        m_value = QVariant(viewsettings::ParseFloat(wide.c_str()));
    } else {
        m_value = QVariant(viewsettings::ParseInt(wide.c_str()));
    }
    return true;
}

// Editors are chosen in this order: a combo when options exist, a spin box when enabled, otherwise
// a line edit.
QWidget* CPropertyGridProperty::CreateInPlaceEdit(QWidget* parent) {
    if (!m_options.isEmpty()) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(m_allowEdit);
        combo->addItems(m_options);
        // The list of entries may be wider than the value column: every entry reads whole.
        int widest = 0;
        for (const QString& option : m_options) {
            widest = std::max(widest, combo->view()->fontMetrics().horizontalAdvance(option));
        }
        // Popup width: the widest text plus both frame sides, the focus margins and room for a
        // scroll bar.
        const int margins = 2 * combo->view()->frameWidth() +
                            4 * combo->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, combo) +
                            combo->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, combo);
        combo->view()->setMinimumWidth(widest + margins);
        const int shown = combo->findText(FormatProperty());
        combo->setCurrentIndex(shown);
        // An editable combo shows a value missing from the list in its text field; a non-editable
        // one shows no entry.
        if (shown < 0 && m_allowEdit) {
            combo->setEditText(FormatProperty());
        }
        return combo;
    }
    if (m_spin) {
        auto* spin = new GridSpinBox(m_spinMin, m_spinMax, parent);
        spin->setValue(m_value.toInt());
        return spin;
    }
    auto* edit = new QLineEdit(FormatProperty(), parent);
    // Typing replaces the whole value.
    edit->selectAll();
    return edit;
}

// Returns the text the open editor holds now, or empty text when no editor is open; spin boxes
// give cleanText, without prefix or suffix.
QString CPropertyGridProperty::InPlaceText() const {
    if (auto* combo = qobject_cast<QComboBox*>(m_inPlaceEdit)) {
        return combo->currentText();
    }
    if (auto* spin = qobject_cast<QSpinBox*>(m_inPlaceEdit)) {
        return spin->cleanText();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(m_inPlaceEdit)) {
        return edit->text();
    }
    return {};
}

// The value changes at once; the edit still ends through the grid.
void CPropertyGridProperty::OnSelectCombo() {
    TextToVar(InPlaceText());
    Refresh();
}

// Returns false when no editor is open, and the value stays as it is.
bool CPropertyGridProperty::OnUpdateValue() {
    if (m_inPlaceEdit == nullptr) {
        return false;
    }
    TextToVar(InPlaceText());
    Refresh();
    return true;
}

// AddItems calls this once the row exists, so the value shows at once.
void CPropertyGridProperty::Attach(CPropertyGridCtrl* grid, QTreeWidgetItem* item) {
    m_grid = grid;
    m_item = item;
    Refresh();
}

// The value column of a group stays empty; the bold mark depends on the grid's
// MarkModifiedProperties setting.
void CPropertyGridProperty::Refresh() {
    if (m_item == nullptr || m_group) {
        return;
    }
    m_item->setText(1, FormatProperty());
    QFont font = m_item->font(1);
    font.setBold(m_grid != nullptr && m_grid->MarksModifiedProperties() && IsModified());
    m_item->setFont(1, font);
}

// ---- CPropertyGridCtrl

CPropertyGridCtrl::CPropertyGridCtrl(QWidget* parent) : QWidget(parent) {
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("PropertyGridTree"));
    m_tree->setColumnCount(2);
    m_tree->setHeaderLabels({tr("Property"), tr("Value")});
    // No edit triggers: editing happens only through the grid's own in-place editors, placed as
    // item widgets.
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setAllColumnsShowFocus(true);
    m_rowDelegate = new GridRowDelegate(m_tree);
    m_tree->setItemDelegate(m_rowDelegate);
    m_tree->setUniformRowHeights(true);
    // The columns always fill the width exactly (FitColumns): nothing to scroll sideways, so a
    // click on a value never shifts the grid. The user may move the line between them.
    m_tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The user drags column 0; column 1 is fixed and gets what is left.
    m_tree->header()->setStretchLastSection(false);
    m_tree->header()->setMinimumSectionSize(1);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    m_tree->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    // FitColumns also resizes column 0 itself, which fires this signal again; its size checks end
    // that loop.
    connect(m_tree->header(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section == 0) {
            FitColumns(size);
        }
    });
    // The tree's key presses and the viewport's resizes pass through eventFilter.
    m_tree->installEventFilter(this);
    m_tree->viewport()->installEventFilter(this);

    auto* descriptionFrame = new QFrame(this);
    descriptionFrame->setFrameShape(QFrame::StyledPanel);
    m_descriptionArea = descriptionFrame;
    auto* description = new QVBoxLayout(m_descriptionArea);
    description->setContentsMargins(4, 4, 4, 4);
    m_descriptionName = new QLabel(m_descriptionArea);
    QFont bold = m_descriptionName->font();
    bold.setBold(true);
    m_descriptionName->setFont(bold);
    m_descriptionText = new QLabel(m_descriptionArea);
    m_descriptionText->setWordWrap(true);
    m_descriptionText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    description->addWidget(m_descriptionName);
    description->addWidget(m_descriptionText, 1);
    // Hidden until EnableDescriptionArea(true).
    m_descriptionArea->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_descriptionArea);

    connect(m_tree, &QTreeWidget::itemClicked, this, &CPropertyGridCtrl::OnItemClicked);
    // Keyboard moves and clicks alike select the property; a null item clears the selection.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { SetCurPSel(item ? PropertyOf(item) : nullptr); });
    UpdateRowHeight();
}

CPropertyGridCtrl::~CPropertyGridCtrl() {
    // The editor belongs to the tree; the properties must not reach it after this point.
    m_editing = nullptr;
    m_tree->viewport()->removeEventFilter(this);
    m_tree->removeEventFilter(this);
}

// These throwaway editors are measured in the tree's font; the row height becomes the tallest of
// them, so no editor overflows its row.
void CPropertyGridCtrl::UpdateRowHeight() {
    // The editors as they would open in the grid's font.
    QComboBox combo;
    combo.setFont(m_tree->font());
    // A combo measures from its items, so it is given one.
    combo.addItem(QStringLiteral("Mg"));
    QSpinBox spin;
    spin.setFont(m_tree->font());
    QLineEdit edit;
    edit.setFont(m_tree->font());
    const int height =
        std::max({combo.sizeHint().height(), spin.sizeHint().height(), edit.sizeHint().height()});
    m_rowDelegate->SetMinimumHeight(height);
    // Lays the rows out again at once with the new height.
    m_tree->doItemsLayout();
    FitColumns();
}

void CPropertyGridCtrl::FitColumns() {
    // Starts from the widest name, then keeps it within the bounds.
    m_tree->resizeColumnToContents(0);
    FitColumns(m_tree->columnWidth(0));
}

void CPropertyGridCtrl::FitColumns(int nameWidth) {
    const int width = m_tree->viewport()->width();
    // A grid too narrow for both shares its width.
    const int most = std::max(width - kMinValueWidth, width / 2);
    const int names = std::clamp(nameWidth, std::min(kMinNameWidth, most), most);
    QHeaderView* header = m_tree->header();
    // Resizing only on a change matters: resizeSection emits sectionResized, which calls back into
    // FitColumns.
    if (header->sectionSize(0) != names) {
        header->resizeSection(0, names);
    }
    if (header->sectionSize(1) != width - names) {
        header->resizeSection(1, width - names);
    }
}

void CPropertyGridCtrl::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        UpdateRowHeight();
    }
}

void CPropertyGridCtrl::AddProperty(CPropertyGridProperty* property) {
    // The row is built, expanded and fitted at once.
    m_properties.emplace_back(property);
    AddItems(property, nullptr);
    FitColumns();
}

void CPropertyGridCtrl::AddItems(CPropertyGridProperty* property, QTreeWidgetItem* parent) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, property->GetName());
    // Every row carries its property's pointer, so PropertyOf works for any item in the tree.
    item->setData(0, kPropertyRole, QVariant::fromValue(static_cast<void*>(property)));
    if (property->IsGroup()) {
        QFont font = item->font(0);
        font.setBold(true);
        item->setFont(0, font);
        // Group titles span both columns.
        item->setFirstColumnSpanned(true);
    }
    property->Attach(this, item);
    for (int i = 0; i < property->GetSubItemsCount(); ++i) {
        AddItems(property->GetSubItem(i), item);
    }
    // The item is expanded after its children exist, so the whole tree shows open.
    item->setExpanded(true);
}

CPropertyGridProperty* CPropertyGridCtrl::PropertyOf(const QTreeWidgetItem* item) const {
    // The pointer comes back without a check; every item in the tree was made by AddItems.
    return static_cast<CPropertyGridProperty*>(item->data(0, kPropertyRole).value<void*>());
}

// Searches in preorder: top-level rows in order, each row before its subtree, children in order.
// The first exact name match wins, and nullptr comes back when none matches; names are in the
// language the rows were made in.
CPropertyGridProperty* CPropertyGridCtrl::FindProperty(const QString& name) const {
    std::vector<CPropertyGridProperty*> pending;
    // Pushed in reverse, so the stack pops the first one first.
    for (auto it = m_properties.rbegin(); it != m_properties.rend(); ++it) {
        pending.push_back(it->get());
    }
    while (!pending.empty()) {
        CPropertyGridProperty* property = pending.back();
        pending.pop_back();
        if (property->GetName() == name) {
            return property;
        }
        for (int i = property->GetSubItemsCount(); i-- > 0;) {
            pending.push_back(property->GetSubItem(i));
        }
    }
    return nullptr;
}

void CPropertyGridCtrl::SetDescriptionRows(int rows) {
    // Example: 10 rows with 16-pixel lines under a 16-pixel name give 16 + 160 + 10 = 186 pixels;
    // a count below 1 counts as 1.
    m_descriptionRows = std::max(1, rows);
    const int lines = m_descriptionText->fontMetrics().lineSpacing();
    m_descriptionArea->setFixedHeight(m_descriptionName->fontMetrics().lineSpacing() +
                                      lines * m_descriptionRows + 10);
}

void CPropertyGridCtrl::EnableDescriptionArea(bool enable) {
    // Measures again with the current fonts before showing the area.
    SetDescriptionRows(m_descriptionRows);
    m_descriptionArea->setVisible(enable);
}

void CPropertyGridCtrl::EnableHeaderCtrl(bool enable) {
    m_tree->setHeaderHidden(!enable);
}

void CPropertyGridCtrl::SetCurPSel(CPropertyGridProperty* property) {
    // A refusal stays only while its own row is selected.
    if (property != m_refused) {
        m_refused = nullptr;
    }
    m_current = property;
    // The check stops a loop: setCurrentItem emits currentItemChanged, which calls back here.
    if (property != nullptr && property->m_item != nullptr && m_tree->currentItem() != property->m_item) {
        m_tree->setCurrentItem(property->m_item);
    }
    ShowDescription();
}

void CPropertyGridCtrl::ShowDescription() {
    m_descriptionName->setText(m_current ? m_current->GetName() : QString());
    QString text = m_current ? m_current->GetDescription() : QString();
    if (m_refused != nullptr && m_refused == m_current) {
        text = m_refusal + QStringLiteral("\n\n") + text;
    }
    m_descriptionText->setText(text);
}

void CPropertyGridCtrl::ShowRefusal(CPropertyGridProperty* property, const QString& why) {
    if (property == nullptr || property->m_grid != this) {
        return;
    }
    // Selects first, then marks the refusal, because SetCurPSel would clear a refusal noted for
    // another row.
    SetCurPSel(property);
    m_refused = property;
    m_refusal = why;
    ShowDescription();
}

void CPropertyGridCtrl::OnItemClicked(QTreeWidgetItem* item, int column) {
    CPropertyGridProperty* property = PropertyOf(item);
    SetCurPSel(property);
    // A click on the name only selects the row; a click on the value also opens the editor.
    if (column == 1 && !property->IsGroup()) {
        EditItem(property);
    }
}

// Returns false when the row cannot be edited here or when the open edit refuses to end.
bool CPropertyGridCtrl::EditItem(CPropertyGridProperty* property) {
    if (property == nullptr || property->IsGroup() || property->m_grid != this) {
        return false;
    }
    // Another click on the row being edited leaves its editor as it is.
    if (m_editing == property) {
        return true;
    }
    // Ending the other edit commits it; if ValidateItemData refuses, that edit stays open and this
    // one does not open.
    if (!EndEditItem(true)) {
        return false;
    }
    SetCurPSel(property);
    if (m_refused != nullptr) {
        m_refused = nullptr;  // a new edit: the last refusal is no longer news
        ShowDescription();
    }
    // Kept so that a refused edit can go back to it.
    property->m_valueBeforeEdit = property->m_value;
    QWidget* editor = property->CreateInPlaceEdit(m_tree->viewport());
    property->m_inPlaceEdit = editor;
    m_editing = property;
    m_tree->setItemWidget(property->m_item, 1, editor);
    // Escape, key presses and focus loss on the editor reach eventFilter.
    editor->installEventFilter(this);
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Each handler first checks that its edit is still the open one, since a signal may arrive
        // after that edit ended or another began.
        connect(combo, &QComboBox::activated, this, [this, property] {
            if (m_editing == property) {
                // The chosen entry is read into the value before the edit ends; EndEditItem then
                // reads the same text again.
                property->OnSelectCombo();
                EndEditItem(true);
            }
        });
    } else if (auto* spin = qobject_cast<QSpinBox*>(editor)) {
        connect(spin, &QSpinBox::editingFinished, this, [this, property] {
            if (m_editing == property) {
                EndEditItem(true);
            }
        });
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        connect(edit, &QLineEdit::editingFinished, this, [this, property] {
            if (m_editing == property) {
                EndEditItem(true);
            }
        });
    }
    editor->setFocus(Qt::OtherFocusReason);
    return true;
}

// With commit false (Escape) the typed text is dropped and the value stays as it was. Returns
// false only when ValidateItemData refuses, which leaves the editor open.
bool CPropertyGridCtrl::EndEditItem(bool commit) {
    CPropertyGridProperty* property = m_editing;
    if (property == nullptr) {
        return true;
    }
    if (commit) {
        if (!ValidateItemData(property)) {
            return false;
        }
        property->OnUpdateValue();
    }
    QWidget* editor = property->m_inPlaceEdit;
    // Read before the editor goes, so focus returns to the tree only if the editor held it.
    const bool hadFocus = editor->hasFocus();
    // Cleared before OnEndEdit, so signals and calls made during it see no open edit.
    m_editing = nullptr;
    if (commit) {
        property->OnEndEdit();
    }
    // Cleared only after OnEndEdit, which may still read the typed text.
    property->m_inPlaceEdit = nullptr;
    // The editor goes later; it must not end the edit again meanwhile.
    editor->blockSignals(true);
    editor->removeEventFilter(this);
    m_tree->removeItemWidget(property->m_item, 1);
    // Shows the final value, including one that a refusal put back.
    property->Refresh();
    if (hadFocus) {
        // Keyboard use goes on from the tree.
        m_tree->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

// Accepts every edit; an override that returns false keeps the editor open.
bool CPropertyGridCtrl::ValidateItemData(CPropertyGridProperty* /*property*/) {
    return true;
}

// True while the open editor, or a widget inside it, holds the focus, or while a combo's list is
// showing.
bool CPropertyGridCtrl::FocusStaysWithEditor() const {
    QWidget* editor = m_editing != nullptr ? m_editing->m_inPlaceEdit : nullptr;
    if (editor == nullptr) {
        return false;
    }
    // A list's entries open in a window of their own, which takes the focus while shown.
    if (auto* combo = qobject_cast<QComboBox*>(editor); combo != nullptr && combo->view() != nullptr) {
        QWidget* list = combo->view()->window();
        if (list != nullptr && list != window() && list->isVisible()) {
            return true;
        }
    }
    QWidget* now = QApplication::focusWidget();
    return now != nullptr && (now == editor || editor->isAncestorOf(now));
}

bool CPropertyGridCtrl::eventFilter(QObject* watched, QEvent* event) {
    // The columns follow the viewport's width.
    if (watched == m_tree->viewport() && event->type() == QEvent::Resize) {
        FitColumns();
    }
    // A key the editor did not take travels on to the tree: Enter that ended an edit must
    // not open the editor again.
    if (watched == m_tree && event->type() == QEvent::KeyPress && event != m_editorKey) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) && m_current != nullptr &&
            m_editing == nullptr) {
            // The key is consumed when the editor opens; otherwise the tree handles it.
            return EditItem(m_current);
        }
    }
    if (m_editing != nullptr && watched == m_editing->m_inPlaceEdit) {
        if (event->type() == QEvent::KeyPress) {
            m_editorKey = event;
        }
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            // Ends the edit without reading the text, and consumes Escape so the tree does not get
            // it.
            EndEditItem(false);
            return true;
        }
        // A list's own entries take the focus while they are open; that does not end the
        // edit (the list is opened by the click that would otherwise close it).
        if (event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
            qobject_cast<QComboBox*>(m_editing->m_inPlaceEdit) != nullptr && !FocusStaysWithEditor()) {
            // Only combos end on focus loss here; spin boxes and line edits end through their
            // editingFinished signal.
            EndEditItem(true);
        }
    }
    return QWidget::eventFilter(watched, event);
}
