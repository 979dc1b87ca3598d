/*
 * Builds the rows of the "Option" pane and ties each row to a process-wide setting. Build runs
 * once, when the grid is made, and reads the settings as they are then. A drop-down row reports a
 * new choice through NotifyValueChanged to a callback that writes the setting. A float row passes
 * its value through m_refusal at the end of the edit and then to its callback. The SPEED row is
 * written in ValidateItemData. The pane owns the grid as its widget and gives it the desktop's
 * menu font, again whenever the application font changes.
 */
#include "PropertiesWnd.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QTreeWidget>
#include <cmath>

#include "AppState.h"
#include "MouseOperationModes.h"
#include "UILanguage.h"
#include "ViewSettings.h"

namespace {

// Each call picks the language in force at that moment, so the labels made in Build keep the
// language they were made in.
QString Text(const char* english, const char* japanese) {
    return QString::fromUtf8(IsEnglishUI() ? english : japanese);
}

// A setting as the grid shows it.
QString Shown(float value) {
    // Refusal messages use this, so the bound they quote matches what the other row shows.
    return QString::fromStdWString(viewsettings::FormatFloat(value));
}

}  // namespace

// ---- DropDownListProperty

DropDownListProperty::DropDownListProperty(const QString& name, int value, const QString& description,
                                           int data)
    : CPropertyGridProperty(name, QVariant(value), description, data), m_lastValue(value) {
    // Without this the base combo would be editable; TextToVar would still refuse any text that is
    // not an item's name.
    AllowEdit(false);
}

// Must run before an editor opens, because the options are read only then. AddOption skips
// repeated names, while m_items keeps every item; FormatProperty and TextToVar use the first item
// with a given value or name.
void DropDownListProperty::SetItems(const std::vector<DropDownListItem>& items) {
    m_items = items;
    RemoveAllOptions();
    for (const DropDownListItem& item : m_items) {
        AddOption(item.name);
    }
}

// A value that no item carries shows as an empty cell.
QString DropDownListProperty::FormatProperty() const {
    const int value = GetValue().toInt();
    for (const DropDownListItem& item : m_items) {
        if (item.value == value) {
            return item.name;
        }
    }
    return {};
}

// On false the value stays as it was; the base OnSelectCombo ignores the result, so unknown text
// changes nothing.
bool DropDownListProperty::TextToVar(const QString& text) {
    for (const DropDownListItem& item : m_items) {
        if (item.name == text) {
            SetValue(QVariant(item.value));
            return true;
        }
    }
    return false;
}

// The base makes a combo only when options exist, so SetItems must come first.
QWidget* DropDownListProperty::CreateInPlaceEdit(QWidget* parent) {
    // A list that is not editable: the user can only choose.
    auto* combo = qobject_cast<QComboBox*>(CPropertyGridProperty::CreateInPlaceEdit(parent));
    if (combo != nullptr) {
        combo->setEditable(false);
        // Index -1 (no entry shown) when no item carries the current value.
        combo->setCurrentIndex(combo->findText(FormatProperty()));
    }
    return combo;
}

// The base reads the chosen text into the value through TextToVar first, so NotifyValueChanged
// already sees the new value.
void DropDownListProperty::OnSelectCombo() {
    CPropertyGridProperty::OnSelectCombo();
    NotifyValueChanged();
}

// Example: a stored id 7 that is missing from the list is shown as the entry of value 2, with
// SetLastValue(7). Choosing that entry gives 2, which differs from 7, so the callback writes 2.
// With a last value of 2 the choice would be dropped.
void DropDownListProperty::NotifyValueChanged() {
    const int value = GetValue().toInt();
    // Choosing the entry already in force reports nothing.
    if (value == m_lastValue) {
        return;
    }
    m_lastValue = value;
    for (const DropDownListItem& item : m_items) {
        if (item.value == value) {
            SetDescription(item.description);
            if (m_callback) {
                m_callback(item);
            }
            return;
        }
    }
    // A value that no item carries clears the description and calls no callback, yet it still
    // counts as reported.
    SetDescription(QString());
}

// ---- EditProperty

EditProperty::EditProperty(const QString& name, float value, const QString& description, int data)
    : CPropertyGridProperty(name, QVariant(value), description, data) {}

// Runs from the grid's EndEditItem after the typed text has been read into the value and while the
// editor still exists, so InPlaceText still returns what was typed.
bool EditProperty::OnEndEdit() {
    const float value = GetValue().toFloat();
    const QString why = m_refusal ? m_refusal(value, InPlaceText()) : QString();
    if (!why.isEmpty()) {
        // Nothing else writes these settings while the program runs: the value before the
        // edit is the one in force.
        SetValue(GetValueBeforeEdit());
        if (Grid() != nullptr) {
            // ShowRefusal selects this row and puts the reason above its description until the
            // selection moves on or a new edit starts.
            Grid()->ShowRefusal(this, why);
        }
    } else if (m_callback) {
        m_callback(value);
    }
    return CPropertyGridProperty::OnEndEdit();
}

// ---- COrbiscopePropertyGridCtrl

COrbiscopePropertyGridCtrl::COrbiscopePropertyGridCtrl(QWidget* parent) : CPropertyGridCtrl(parent) {
    setObjectName(QStringLiteral("OptionGrid"));
    // The rows take the settings' values once, here.
    Build();
}

void COrbiscopePropertyGridCtrl::RedrawNow() {
    // repaint paints at once, where update would wait for the event loop; the rows live in the
    // tree's viewport, which is painted separately.
    repaint();
    Tree()->viewport()->repaint();
}

void COrbiscopePropertyGridCtrl::Build() {
    ViewSettings& settings = GetViewSettings();

    // Group rows carry no value and cannot be edited; they only title the rows added under them.
    auto* animation = new CPropertyGridProperty(Text("Animation", "アニメーション"));
    auto* speed =
        new CPropertyGridProperty(Text("SPEED", "速さ"), QVariant(GetAnimationSpeed()),
                                  Text("Specifies the maximum frames per second",
                                       "1秒間に表示するアニメーションの最大コマ数を指定します\n\n\n\n"),
                                  kTagSpeed);
    // The arrows keep the speed within 0..100, but typed numbers go past the spin box's range;
    // ValidateItemData then raises negative values to 0 and keeps large ones as typed.
    speed->EnableSpinControl(true, 0, 100);
    animation->AddSubItem(speed);
    AddProperty(animation);

    std::vector<DropDownListItem> schemes;
    // Names and descriptions come in the interface language, index 0 when the interface is
    // English.
    for (const MouseOperationMode& mode : BuildMouseOperationModes(IsEnglishUI() ? 0 : 1)) {
        schemes.push_back(
            {QString::fromStdWString(mode.name), QString::fromStdWString(mode.description), mode.id});
    }
    // The stored scheme, else the list's second entry (the view's own navigation).
    DropDownListItem initial = schemes.size() > 1 ? schemes[1] : DropDownListItem{};
    for (const DropDownListItem& scheme : schemes) {
        if (scheme.value == settings.mouseOperation) {
            initial = scheme;
            break;
        }
    }
    auto* mouse = new CPropertyGridProperty(Text("Mouse", "マウス"));
    auto* operation = new DropDownListProperty(Text("Operation", "オペレーション"), initial.value,
                                               initial.description, kTagOperation);
    operation->SetItems(schemes);
    // A stored id missing from the list: the shown entry is not yet the setting, so choosing
    // it must still write it.
    operation->SetLastValue(settings.mouseOperation);
    // Only the setting and the grid change here; NotifyOptionsChanged is not called.
    operation->m_callback = [this](DropDownListItem item) {
        GetViewSettings().mouseOperation = item.value;
        RedrawNow();
    };
    mouse->AddSubItem(operation);
    AddProperty(mouse);

    auto* volume = new CPropertyGridProperty(Text("Volume renderer", "ボリュームレンダラー"));
    auto* nearClipGroup = new CPropertyGridProperty(Text("Near clip", "前面クリップ"));
    // The names stay English in both languages; only the descriptions are translated. The values 1
    // and 0 are what nearClipEnabled receives.
    const DropDownListItem on{QStringLiteral("On"), Text("Enable near clip", "前面クリップを有効化"), 1};
    const DropDownListItem off{QStringLiteral("Off"), Text("Disable near clip", "前面クリップを無効化"), 0};
    // Any nonzero stored value shows as On.
    const DropDownListItem& clipShown = settings.nearClipEnabled != 0 ? on : off;
    auto* nearClip = new DropDownListProperty(Text("Near clip", "前面クリップ"), clipShown.value,
                                              clipShown.description, 0);
    nearClip->SetItems({on, off});
    nearClip->m_callback = [this](DropDownListItem item) {
        GetViewSettings().nearClipEnabled = item.value;
        NotifyOptionsChanged();
        RedrawNow();
    };
    nearClipGroup->AddSubItem(nearClip);

    auto* position =
        new EditProperty(Text("Position", "位置"), settings.nearClipPosition,
                         Text("Specify it in the range of 0 to 1. When 0, it is the front side of the "
                              "screen. When 1, it is the "
                              "far side of the screen.",
                              "0から1の範囲で指定します。0のとき画面最前面、1のとき再背面となります。"),
                         0);
    // Text that is not a number reads as 0, a position like any other.
    position->m_refusal = [](float value, const QString& typed) {
        // NaN fails both comparisons and is refused. Example: "1.5" is refused and the row goes
        // back to its earlier value; "0.25" is taken.
        if (value >= 0.0f && value <= 1.0f) {
            return QString();
        }
        return Text("\"%1\" was not taken: the position must lie between 0 and 1.",
                    "「%1」は設定できません。位置は0から1の範囲で指定してください。")
            .arg(typed.trimmed());
    };
    position->m_callback = [](float value) {
        GetViewSettings().nearClipPosition = value;
        NotifyOptionsChanged();
    };
    nearClipGroup->AddSubItem(position);

    auto* vr = new CPropertyGridProperty(Text("VR function settings", "VR機能の設定"));
    auto* nearPlane = new EditProperty(
        Text("Near plane of OpenGL", "OpenGLの最前面"), settings.vrNearPlane,
        Text("Near plane location of projection for Orbiscope files with volume renderer objects, when VR "
             "function is enabled. Default is 1.0.",
             "VR機能が有効でボリュームレンダラーを含むOrbiscopeに対するOpenGLの射影計算の最前面位置。デフォル"
             "トは1.0。"),
        0);
    // A projection needs 0 < near < far, both finite; any other value leaves the setting as
    // it was (text that is not a number reads as 0).
    nearPlane->m_refusal = [](float value, const QString& typed) {
        // The far plane is read at the time of the edit, so moving the near plane past it requires
        // raising the far plane first. Example: with a far plane of 100, 0.5 is taken, while 0,
        // -1, 100 and 150 are refused.
        const float farPlane = GetViewSettings().vrFarPlane;
        if (std::isfinite(value) && value > 0.0f && value < farPlane) {
            return QString();
        }
        return Text(
                   "\"%1\" was not taken: the near plane must be greater than 0 and less than the far "
                   "plane (%2).",
                   "「%1」は設定できません。最前面には0より大きく、最背面(%2)"
                   "より小さい値を指定してください。")
            .arg(typed.trimmed(), Shown(farPlane));
    };
    nearPlane->m_callback = [](float value) { GetViewSettings().vrNearPlane = value; };
    vr->AddSubItem(nearPlane);
    auto* farPlane = new EditProperty(
        Text("Far plane of OpenGL", "OpenGLの最背面"), settings.vrFarPlane,
        Text("Far plane location of projection for Orbiscope files with volume renderer objects, when VR "
             "function is enabled. Default is 100.0.",
             "VR機能が有効でボリュームレンダラーを含むOrbiscopeに対するOpenGLの射影計算の最背面位置。デフォル"
             "トは100.0。"),
        0);
    // Example: with a near plane of 1, 50 is taken, while 1 and 0.5 are refused; infinity fails
    // isfinite.
    farPlane->m_refusal = [](float value, const QString& typed) {
        const float nearPlane = GetViewSettings().vrNearPlane;
        if (std::isfinite(value) && value > 0.0f && value > nearPlane) {
            return QString();
        }
        return Text(
                   "\"%1\" was not taken: the far plane must be a finite number greater than the near "
                   "plane (%2).",
                   "「%1」は設定できません。最背面には最前面(%2)より大きい有限の値を指定してください。")
            .arg(typed.trimmed(), Shown(nearPlane));
    };
    farPlane->m_callback = [](float value) { GetViewSettings().vrFarPlane = value; };
    vr->AddSubItem(farPlane);
    // The VR group is nested inside the near-clip group, so it shows under it.
    nearClipGroup->AddSubItem(vr);
    volume->AddSubItem(nearClipGroup);
    AddProperty(volume);
}

// EndEditItem calls this before it reads the text itself; reading it here first lets the speed use
// the typed value. This always returns true, so no edit is kept open.
bool COrbiscopePropertyGridCtrl::ValidateItemData(CPropertyGridProperty* property) {
    if (property == nullptr) {
        return true;
    }
    property->OnUpdateValue();
    if (property->GetData() == kTagSpeed) {
        const int speed = property->GetValue().toInt();
        // Example: typed -5 stores 0, and typed 250 stores 250.
        GetAnimationSpeed() = speed > 0 ? speed : 0;
        NotifyOptionsChanged();
    }
    return true;
}

// ---- CPropertiesWnd

CPropertiesWnd::CPropertiesWnd(const QString& title, QWidget* parent) : QDockWidget(title, parent) {
    m_pGrid = new COrbiscopePropertyGridCtrl(this);
    setWidget(m_pGrid);
    // Focus given to the pane goes to the tree, so keys reach the rows.
    setFocusProxy(m_pGrid->Tree());
    InitPropList();
}

void CPropertiesWnd::InitPropList() {
    // The font is set before the description rows, so the description area's height is measured
    // with the menu font's line spacing.
    SetPropListFont();
    m_pGrid->EnableHeaderCtrl(false);
    m_pGrid->EnableDescriptionArea(true);
    m_pGrid->SetDescriptionRows(10);
    m_pGrid->MarkModifiedProperties(true);
}

void CPropertiesWnd::SetPropListFont() {
    // The menu font of the desktop, as the menus show it.
    m_gridFont = QApplication::font("QMenu");
    m_pGrid->setFont(m_gridFont);
}

void CPropertiesWnd::changeEvent(QEvent* event) {
    QDockWidget::changeEvent(event);
    // Setting the grid's font again also makes the grid recompute its row height through its own
    // FontChange.
    if (event->type() == QEvent::ApplicationFontChange) {
        SetPropListFont();
    }
}
