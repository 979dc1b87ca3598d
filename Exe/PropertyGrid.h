// A small property grid: groups of named values in a two-column tree, edited in place, with
// a description area under it that shows the chosen property's name and description. A value
// that differs from the one it was made with is shown in bold.
//
// Editing: a click on a property's value (or Enter or F2 on the chosen property) opens its
// editor: a list for a property with options, a spin box for one with a spin range, else a
// line edit. Enter, a click elsewhere or the loss of the focus ends the edit:
// ValidateItemData, then the editor's text into the value (OnUpdateValue), then OnEndEdit.
// Escape drops the edit. A list opens its entries when clicked (body or arrow); picking one
// takes it at once (OnSelectCombo) and ends the edit the same way. While the list is open the
// edit stays open.
//
// The grid never moves under the pointer: every row is as tall as an editor from the start,
// and the two columns always fit the width (the names take what they need up to the room a
// value must keep), so an opening editor neither pushes rows down nor scrolls sideways.
//
// A property may refuse an edit after it ends (see ShowRefusal): it then shows the value in
// force again and the description area says why.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <vector>

class CPropertyGridCtrl;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class CPropertyGridProperty {
public:
    // A group: a name and sub-items, no value.
    explicit CPropertyGridProperty(const QString& groupName);
    // A property holding value (an int or a float), with its description and data tag.
    CPropertyGridProperty(const QString& name, const QVariant& value, const QString& description,
                          int data = 0);
    virtual ~CPropertyGridProperty();
    CPropertyGridProperty(const CPropertyGridProperty&) = delete;
    CPropertyGridProperty& operator=(const CPropertyGridProperty&) = delete;

    // Takes ownership.
    void AddSubItem(CPropertyGridProperty* item);
    int GetSubItemsCount() const { return static_cast<int>(m_subItems.size()); }
    CPropertyGridProperty* GetSubItem(int i) const { return m_subItems[static_cast<size_t>(i)].get(); }
    bool IsGroup() const { return m_group; }

    const QString& GetName() const { return m_name; }
    const QString& GetDescription() const { return m_description; }
    void SetDescription(const QString& description);
    int GetData() const { return m_data; }
    const QVariant& GetValue() const { return m_value; }
    void SetValue(const QVariant& value);
    const QVariant& GetOriginalValue() const { return m_originalValue; }
    bool IsModified() const { return m_value != m_originalValue; }
    // The value when the open (or last) edit began.
    const QVariant& GetValueBeforeEdit() const { return m_valueBeforeEdit; }

    // A spin box editor whose arrows step within min..max; typed values are not limited.
    void EnableSpinControl(bool enable, int min, int max);
    bool HasSpinControl() const { return m_spin; }
    // Options make the editor a list; AllowEdit(false) keeps the user to the options.
    void AddOption(const QString& option);
    void RemoveAllOptions() { m_options.clear(); }
    const QStringList& GetOptions() const { return m_options; }
    void AllowEdit(bool allow) { m_allowEdit = allow; }

    // The value as shown.
    virtual QString FormatProperty() const;
    // Text into the value. The base reads a number the way stored numbers are read: text
    // that is not a number gives 0. Returns whether the value was taken.
    virtual bool TextToVar(const QString& text);
    // The in-place editor, a child of parent showing FormatProperty.
    virtual QWidget* CreateInPlaceEdit(QWidget* parent);
    // A list entry was picked: the base takes its text into the value.
    virtual void OnSelectCombo();
    // The editor's text into the value.
    virtual bool OnUpdateValue();
    // After an edit has been taken.
    virtual bool OnEndEdit() { return true; }

    CPropertyGridCtrl* Grid() const { return m_grid; }
    // The open editor's text; empty when no editor is open.
    QString InPlaceText() const;
    QWidget* InPlaceEdit() const { return m_inPlaceEdit; }
    // The grid's row of this property; null until added to a grid.
    QTreeWidgetItem* Item() const { return m_item; }

private:
    friend class CPropertyGridCtrl;
    void Attach(CPropertyGridCtrl* grid, QTreeWidgetItem* item);
    void Refresh();

    bool m_group;
    QString m_name;
    QString m_description;
    int m_data = 0;
    QVariant m_value;
    QVariant m_originalValue;
    QVariant m_valueBeforeEdit;
    bool m_spin = false;
    int m_spinMin = 0;
    int m_spinMax = 0;
    QStringList m_options;
    bool m_allowEdit = true;
    std::vector<std::unique_ptr<CPropertyGridProperty>> m_subItems;
    CPropertyGridCtrl* m_grid = nullptr;
    QTreeWidgetItem* m_item = nullptr;
    QWidget* m_inPlaceEdit = nullptr;
};

class CPropertyGridCtrl : public QWidget {
    Q_OBJECT

public:
    explicit CPropertyGridCtrl(QWidget* parent = nullptr);
    ~CPropertyGridCtrl() override;

    // Adds a top-level property or group (taking ownership) with all its sub-items.
    void AddProperty(CPropertyGridProperty* property);
    int GetPropertyCount() const { return static_cast<int>(m_properties.size()); }
    CPropertyGridProperty* GetProperty(int i) const { return m_properties[static_cast<size_t>(i)].get(); }
    // The first property or group of that name, searched depth-first; null when none.
    CPropertyGridProperty* FindProperty(const QString& name) const;

    void SetDescriptionRows(int rows);
    void EnableDescriptionArea(bool enable);
    void EnableHeaderCtrl(bool enable);
    void MarkModifiedProperties(bool mark) { m_markModified = mark; }
    bool MarksModifiedProperties() const { return m_markModified; }

    // The chosen property, whose description is shown.
    void SetCurPSel(CPropertyGridProperty* property);
    CPropertyGridProperty* GetCurSel() const { return m_current; }
    // Opens the in-place editor of a property (not of a group).
    bool EditItem(CPropertyGridProperty* property);
    // Ends the open edit: taken when commit is set, else dropped. Returns false when the
    // edit stays open because ValidateItemData refused it.
    bool EndEditItem(bool commit = true);
    CPropertyGridProperty* EditedProperty() const { return m_editing; }

    // Called when an edit ends, before the editor's text is taken into the value.
    virtual bool ValidateItemData(CPropertyGridProperty* property);

    // Says in the description area why the property's last edit was refused, above its
    // description, until another property is chosen or another edit begins.
    void ShowRefusal(CPropertyGridProperty* property, const QString& why);
    // The refusal shown; empty when none.
    QString Refusal() const { return m_refused != nullptr ? m_refusal : QString(); }

    QTreeWidget* Tree() const { return m_tree; }
    QLabel* DescriptionName() const { return m_descriptionName; }
    QLabel* DescriptionText() const { return m_descriptionText; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class CPropertyGridProperty;
    void AddItems(CPropertyGridProperty* property, QTreeWidgetItem* parent);
    // Row height from the editors' height in the grid's font.
    void UpdateRowHeight();
    // The name column as wide as the names need (or nameWidth), leaving the values some
    // room; the value column takes the rest of the width.
    void FitColumns();
    void FitColumns(int nameWidth);
    // Whether the focus, having left the open editor, is still inside it or its list.
    bool FocusStaysWithEditor() const;
    void ShowDescription();
    void OnItemClicked(QTreeWidgetItem* item, int column);
    CPropertyGridProperty* PropertyOf(const QTreeWidgetItem* item) const;

    QTreeWidget* m_tree = nullptr;
    QWidget* m_descriptionArea = nullptr;
    QLabel* m_descriptionName = nullptr;
    QLabel* m_descriptionText = nullptr;
    std::vector<std::unique_ptr<CPropertyGridProperty>> m_properties;
    CPropertyGridProperty* m_current = nullptr;
    CPropertyGridProperty* m_editing = nullptr;
    CPropertyGridProperty* m_refused = nullptr;
    QString m_refusal;
    class GridRowDelegate* m_rowDelegate = nullptr;
    const QEvent* m_editorKey = nullptr;  // the last key press the editor saw (compared, never read)
    bool m_markModified = false;
    int m_descriptionRows = 3;
};
