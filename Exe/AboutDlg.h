// The About box of the Help menu: program icon, build name, rights notice and version. Its
// English form keeps the build name and rights notice it was laid out with; the Japanese form
// takes all three texts from the code.
#pragma once

#include <QDialog>

class QLabel;

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // "7001.00300.2018.1018".
    static QString VersionText();

    QLabel* BuildNameLabel() const { return m_buildName; }
    QLabel* RightsLabel() const { return m_rights; }
    QLabel* VersionLabel() const { return m_version; }

private:
    void OnInitDialog(bool english);

    QLabel* m_buildName = nullptr;
    QLabel* m_rights = nullptr;
    QLabel* m_version = nullptr;
};
