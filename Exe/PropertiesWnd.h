// The docking pane "Option": a property grid of the animation speed, the mouse-operation mode,
// the volume near clip and the VR projection planes. Every edit changes the process-wide
// settings at once; the settings reach the store when the program ends.
#pragma once

#include <QDockWidget>
#include <QFont>
#include <functional>
#include <vector>

#include "PropertyGrid.h"

// One entry of a drop-down list: the name shown, the description shown while it is chosen,
// and its value.
struct DropDownListItem {
    QString name;
    QString description;
    int value = 0;
};

// A drop-down list of named int values; the user can only choose from the list. A choice of
// a new value shows the item's description and calls the callback.
class DropDownListProperty : public CPropertyGridProperty {
public:
    DropDownListProperty(const QString& name, int value, const QString& description, int data);

    void SetItems(const std::vector<DropDownListItem>& items);
    const std::vector<DropDownListItem>& Items() const { return m_items; }
    // The value the callback last reported (the value made with, until a choice). A list
    // shown for a value that is not the setting's (a stored id missing from the list) is
    // given the setting's value here, so that choosing the shown entry still reports it.
    void SetLastValue(int value) { m_lastValue = value; }
    int LastValue() const { return m_lastValue; }

    QString FormatProperty() const override;
    bool TextToVar(const QString& text) override;
    QWidget* CreateInPlaceEdit(QWidget* parent) override;
    void OnSelectCombo() override;
    // When the value differs from the last reported one: report it (description, callback).
    void NotifyValueChanged();

    std::function<void(DropDownListItem)> m_callback;

private:
    std::vector<DropDownListItem> m_items;
    int m_lastValue;
};

// A float value handed to its callback at the end of every edit it takes. An edit that
// m_refusal refuses is not handed on: the row shows the value it had before the edit (the
// value in force) and the grid's description area says why.
class EditProperty : public CPropertyGridProperty {
public:
    EditProperty(const QString& name, float value, const QString& description, int data);
    bool OnEndEdit() override;

    std::function<void(float)> m_callback;
    // Why the value (read from the text typed) cannot be taken, in the interface language;
    // empty when it can. Unset: every value is taken.
    std::function<QString(float value, const QString& typed)> m_refusal;
};

// The options grid: builds its groups and rows from the settings when made.
class COrbiscopePropertyGridCtrl : public CPropertyGridCtrl {
    Q_OBJECT

public:
    // Data tags of the rows.
    static constexpr int kTagSpeed = 1;
    static constexpr int kTagOperation = 2;

    explicit COrbiscopePropertyGridCtrl(QWidget* parent = nullptr);

    // Takes the edited text into the value; the "SPEED" row also sets the animation speed
    // (negative values as 0). Never keeps an edit open: a float row refuses a value it
    // cannot take at the end of the edit instead (EditProperty).
    bool ValidateItemData(CPropertyGridProperty* property) override;

private:
    void Build();
    // Repaints the grid at once (a callback's new description shows without delay).
    void RedrawNow();
};

class CPropertiesWnd : public QDockWidget {
    Q_OBJECT

public:
    explicit CPropertiesWnd(const QString& title, QWidget* parent = nullptr);

    COrbiscopePropertyGridCtrl* Grid() const { return m_pGrid; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void InitPropList();
    void SetPropListFont();

    QFont m_gridFont;
    COrbiscopePropertyGridCtrl* m_pGrid = nullptr;  // owned by the pane as its widget
};
