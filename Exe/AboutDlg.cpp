/*
 * Builds the modal About box: an icon, then three mouse-selectable labels for build name, rights
 * notice and version stacked in a grid, with the OK button on the right. The constructor picks the
 * English or Japanese template by the interface language and lays out the widgets. It then calls
 * OnInitDialog, which overwrites label texts: the Japanese form gets the executable's file name
 * and kRightsNotice, and both forms get VersionText.
 */
#include "AboutDlg.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "AppVersion.h"
#include "UILanguage.h"

namespace {

// What each language's layout holds before the code fills it in.
struct AboutTemplate {
    const char* caption;
    const char* buildName;
    const char* rights;
};

const AboutTemplate kEnglish = {"About Orbiscope", "Orbiscope scene viewer",
                                "Copyright (C) Software Nimbrel. All rights reserved."};
// The empty build name and rights notice are placeholders; OnInitDialog replaces both whenever
// this template is chosen.
const AboutTemplate kJapanese = {"Orbiscopeのバージョン情報", "", ""};

const char kRightsNotice[] = "Copyright (C) ソフトウェアNimbrel. All rights reserved.";

}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    const bool english = IsEnglishUI() != 0;
    const AboutTemplate& layout = english ? kEnglish : kJapanese;
    setWindowTitle(QString::fromUtf8(layout.caption));
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(QIcon(QStringLiteral(":/shell/icons/mainframe.png")).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    m_buildName = new QLabel(QString::fromUtf8(layout.buildName), this);
    m_rights = new QLabel(QString::fromUtf8(layout.rights), this);
    m_version = new QLabel(QStringLiteral("Version"), this);
    // Selectable so that the version and notice can be copied by mouse.
    for (QLabel* label : {m_buildName, m_rights, m_version}) {
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    // The icon spans rows 0 to 2 of column 0, and the button box spans the same rows in column 2;
    // only the text column stretches when the dialog widens.
    grid->addWidget(icon, 0, 0, 3, 1);
    grid->addWidget(m_buildName, 0, 1);
    grid->addWidget(m_rights, 1, 1);
    grid->addWidget(m_version, 2, 1);
    grid->addWidget(buttons, 0, 2, 3, 1, Qt::AlignTop);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(460);  // the 306 dialog units of the layout at the usual font

    // Must follow the label creation above, since OnInitDialog writes into all three labels.
    OnInitDialog(english);
}

QString CAboutDlg::VersionText() {
    // Commas become dots: "7001,00300,2018,1018" gives "7001.00300.2018.1018".
    return QStringLiteral(ORBISCOPE_FILE_VERSION).replace(QLatin1Char(','), QLatin1Char('.'));
}

void CAboutDlg::OnInitDialog(bool english) {
    // The English layout has no ids on its build name and rights notice, so only the version
    // changes there.
    if (!english) {
        // Shows the running executable's own file name, folder stripped, in place of a fixed build
        // name.
        m_buildName->setText(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        m_rights->setText(QString::fromUtf8(kRightsNotice));
    }
    m_version->setText(VersionText());
}
