// The program's top-level window: the scene view as its central widget, the object tree and
// options panes sharing one tabbed dock at the left, the menus, the title, the help pages, and
// the head-mounted-display start-up chosen on the command line.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "IViewFrame.h"
#include "PaneTree.h"
#include "PropertiesWnd.h"

class CChildView;
struct HelpFile;
class QAction;
class QDockWidget;
class QTimer;

class CMainFrame : public QMainWindow, public IViewFrame {
    Q_OBJECT

public:
    // Menu command ids.
    static constexpr int ID_APP_EXIT = 57665;
    static constexpr int ID_VIEW_OBJECTVIEW = 32777;
    static constexpr int ID_VIEW_OPTION = 32780;
    static constexpr int ID_VIEW_BUTTON = 32781;
    static constexpr int ID_VIEW_CENTER = 32783;
    static constexpr int ID_MODEL_CENTER = 32784;
    static constexpr int ID_HELP_VIEWER = 32774;
    static constexpr int ID_HELP_ABOUT_VR = 32782;
    static constexpr int ID_HELP_WEBPAGE = 32775;
    static constexpr int ID_APP_ABOUT = 57664;

    // Size of a new window in pixels, before a scene asks for its own.
    static constexpr int kInitialWidth = 1024;
    static constexpr int kInitialHeight = 720;

    // How long after the last move or resize of the window the size/move state ends, in ms.
    static constexpr int kSizeMoveSettleMs = 200;

    // Creates the whole window: icon, drops, VR start-up, view, help (which ends the process
    // when the command line asked for it), panes. Reads the options from theApp.
    explicit CMainFrame(QWidget* parent = nullptr);
    // Deletes the help files written by this window.
    ~CMainFrame() override;

    // "Orbiscope Version 20181018", or "<name.ext> - Orbiscope Version 20181018" for a path.
    static std::wstring WindowTitleFor(const std::wstring& path);

    // ---- IViewFrame
    std::wstring GetWindowText() override;
    void SetWindowText(const std::wstring& text) override;
    std::wstring BuildWindowTitle(const std::wstring& path) override { return WindowTitleFor(path); }
    // Sizes the window so that the view gets exactly width x height pixels where the whole
    // window (panes, menu bar, the window system's frame) still fits on the screen's available
    // area, else as large as fits; in OpenVR mode the "-WIDTH" x "-HEIGHT" size (height doubled
    // with the spectator pass) instead, kept whatever the screen. The window changes once the
    // event loop runs again.
    void ResizeToClient(int width, int height) override;
    void ShowPanes(bool show) override;
    void TreeDeleteAllItems() override;
    void TreeBuild(const std::vector<TreeItem>& items) override;
    void TreeSelectById(int id) override;
    std::vector<int> TreeGetSelectedIds() override;
    std::vector<int> TreeGetCheckedIds() override;
    std::vector<int> TreeGetIds() override;
    void TreeSetChecksFromIds(const std::vector<int>& ids) override;
    std::vector<int> TreeSetChecksOfId(int id, bool checked) override;

    CChildView* View() const { return m_view; }
    CPaneTree* TreePane() const { return m_treePane; }
    CPropertiesWnd* OptionPane() const { return m_optionPane; }
    // The menu item of a command id; null for an unknown id.
    QAction* Action(int id) const;

    // ---- Help
    // Write the viewer (or VR) help files into the help folder (PrepareHelpFolder), remember
    // their paths and open the page of the interface language. A folder that cannot be used,
    // or a browser that cannot be started, is reported in a message box.
    void ShowHelp();
    void ShowVRHelp();
    // Removes every remembered help file that still exists.
    void DeleteHelpFiles();
    const QStringList& HelpFiles() const { return m_helpFiles; }
    // How "-HELP" ends the process once the help is open; tests replace it. The default ends
    // at once, running no destructors, so the help files stay for the browser.
    static void SetHelpExit(std::function<void(int)> exitFunction);

    // ---- Commands (menu items)
    void OnAppExit();
    void OnViewObjectView();
    void OnViewOption();
    void OnViewButton();
    void OnViewCenter();
    void OnModelCenter();
    void OnHelpViewer();
    void OnHelpAboutVR();
    void OnHelpWebPage();
    void OnAppAbout();
    // Check marks of "&Button", "View Center" and "Model Center".
    void UpdateMenuChecks();

    // Closes the window for good, also in Oculus mode (the application's idle handler).
    void DestroyWindow();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateMenus();
    void CreatePanes();
    QAction* AddCommand(class QMenu* menu, int id, const char* english, const char* japanese,
                        void (CMainFrame::*handler)());
    void WriteHelpSet(const std::vector<HelpFile>& files);
    void ApplyWantedViewSize();
    // The available area of the window's screen (without task bars), in Qt's pixels.
    QRect AvailableScreenArea() const;
    // Size of the window system's frame around the window (zero until shown).
    QSize Decoration() const;
    // A window size bounded so that the whole window fits on the available area.
    QSize FitToScreen(const QSize& wanted) const;
    // Resizes the window and, once shown, moves it onto the available area as far as it fits.
    void PlaceOnScreen(const QSize& newSize);
    void EnterSizeMove(bool sizing, bool moving);
    void ExitSizeMove();

    QStringList m_helpFiles;
    CChildView* m_view = nullptr;  // owned by the window as its central widget
    CPaneTree* m_treePane = nullptr;
    CPropertiesWnd* m_optionPane = nullptr;
    QTimer* m_sizeMoveSettle = nullptr;
    std::map<int, QAction*> m_actions;
    bool m_destroying = false;
    QSize m_wantedViewSize;
    bool m_resizePending = false;
};
