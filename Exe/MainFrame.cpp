#include "MainFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "AboutDlg.h"
#include "AppState.h"
#include "AppVersion.h"
#include "ChildView.h"
#include "HelpPages.h"
#include "MessageBox.h"
#include "NativePath.h"
#include "OrbiscopeEXEApp.h"
#include "PaneTree.h"
#include "PropertiesWnd.h"
#include "UILanguage.h"
#include "VRStartup.h"

namespace {

std::function<void(int)>& HelpExitSlot() {
    static std::function<void(int)> exitFunction = [](int code) { std::_Exit(code); };
    return exitFunction;
}

QString Text(const char* english, const char* japanese) {
    return QString::fromUtf8(IsEnglishUI() ? english : japanese);
}

// Opens a page in the desktop's browser. When none can be started the box names the page, so
// that it can still be opened by hand.
void OpenInBrowser(const QUrl& page) {
    if (!OpenUrl(page)) {
        platform::ShowMessageBox(Text("No web browser could be started to show the help page\n%1",
                                      "ヘルプ ページを表示する Web ブラウザーを起動できません。\n%1")
                                     .arg(page.isLocalFile() ? page.toLocalFile() : page.toString())
                                     .toStdWString(),
                                 MB_OK | MB_ICONWARNING);
    }
}

// Qt reads "[*]" in a window title as the modified-marker placeholder; "[*][*]" shows it
// literally. Titles come from file names, which may hold it.
QString EscapeTitle(QString text) {
    return text.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}
QString UnescapeTitle(QString text) {
    return text.replace(QStringLiteral("[*][*]"), QStringLiteral("[*]"));
}

bool InVRMode() {
    const AppState& state = GetAppState();
    return state.oculus || state.openVR;
}

// The first local file of a drop; empty when there is none.
std::wstring FirstDroppedFile(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls() || data->urls().isEmpty()) {
        return {};
    }
    return CChildView::PathOfDroppedUrl(data->urls().constFirst());
}

}  // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent) {
    InitShellResources();
    setObjectName(QStringLiteral("MainFrame"));
    setWindowTitle(EscapeTitle(QString::fromStdWString(WindowTitleFor(std::wstring()))));
    setWindowIcon(QIcon(QStringLiteral(":/shell/icons/mainframe.png")));
    setAcceptDrops(true);

    m_sizeMoveSettle = new QTimer(this);
    m_sizeMoveSettle->setSingleShot(true);
    m_sizeMoveSettle->setInterval(kSizeMoveSettleMs);
    connect(m_sizeMoveSettle, &QTimer::timeout, this, &CMainFrame::ExitSizeMove);

    AppState& state = GetAppState();
    if (state.oculus) {
        vrstartup::InitOculusSession();
    }
    if (state.openVR &&
        !vrstartup::LoadOpenVRRuntime(QCoreApplication::applicationDirPath() + QLatin1Char('/'))) {
        platform::ShowMessageBox(L"Not found openvr_api.dll", MB_OK);
        state.openVR = false;
    }

    m_view = new CChildView(this);
    m_view->setObjectName(QStringLiteral("View"));
    m_view->SetFrame(this);
    setCentralWidget(m_view);
    if (!InVRMode()) {
        // Keyboard input belongs to the view whenever the window has the focus.
        setFocusProxy(m_view);
    }

    if (state.oculus) {
        vrstartup::InitOculusBuffers(m_view);
    }
    if (state.openVR) {
        vrstartup::OpenVRInit(m_view);
    }
    if (theApp.m_bHelp) {
        ShowHelp();
        HelpExitSlot()(0);
    }

    CreatePanes();
    CreateMenus();
    // The window system picks the place; the size leaves the view 640 x 480 or more beside the
    // panes where the screen is large enough.
    resize(FitToScreen(QSize(kInitialWidth, kInitialHeight)));
}

CMainFrame::~CMainFrame() {
    DeleteHelpFiles();
}

std::wstring CMainFrame::WindowTitleFor(const std::wstring& path) {
    const QString version =
        QStringLiteral("Orbiscope Version %1%2")
            .arg(QLatin1String(ORBISCOPE_VERSION_YEAR), QLatin1String(ORBISCOPE_VERSION_DATE));
    if (path.empty()) {
        return version.toStdWString();
    }
    // A file name that is not UTF-8 shows U+FFFD for the bytes that cannot be shown.
    const QString name = QFileInfo(QString::fromStdWString(nativepath::ForDisplay(path))).fileName();
    return (name + QStringLiteral(" - ") + version).toStdWString();
}

// ---- IViewFrame

std::wstring CMainFrame::GetWindowText() {
    return UnescapeTitle(windowTitle()).toStdWString();
}

void CMainFrame::SetWindowText(const std::wstring& text) {
    setWindowTitle(EscapeTitle(QString::fromStdWString(text)));
}

void CMainFrame::ResizeToClient(int width, int height) {
    if (GetAppState().openVR) {
        width = theApp.m_nWidth;
        height = theApp.m_nHeight * (GetAppState().camera ? 2 : 1);
    }
    m_wantedViewSize = QSize(width, height);
    // The view asks while it loads a scene, which may be inside its own paint; an OpenGL widget
    // resized within its paint keeps showing a framebuffer of the old size. The resize is
    // therefore made when the event loop next runs; a later request replaces an earlier one.
    if (!m_resizePending) {
        m_resizePending = true;
        QMetaObject::invokeMethod(this, &CMainFrame::ApplyWantedViewSize, Qt::QueuedConnection);
    }
}

void CMainFrame::ApplyWantedViewSize() {
    m_resizePending = false;
    // Bring the view's geometry up to date with pane changes made just before.
    if (layout() != nullptr) {
        layout()->activate();
    }
    const QSize frame = size();
    const QSize view = m_view->size();
    const QSize wanted(frame.width() - view.width() + m_wantedViewSize.width(),
                       frame.height() - view.height() + m_wantedViewSize.height());
    // Panes and menu bar keep their sizes: a window too large for the screen takes the excess
    // from the view. The OpenVR size was asked for on the command line and is kept.
    PlaceOnScreen(GetAppState().openVR ? wanted : FitToScreen(wanted));
}

QRect CMainFrame::AvailableScreenArea() const {
    const QScreen* where = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    return where != nullptr ? where->availableGeometry() : QRect();
}

QSize CMainFrame::Decoration() const {
    // The window system's frame (title bar, borders) around the window, known once it is shown.
    return frameGeometry().size() - size();
}

QSize CMainFrame::FitToScreen(const QSize& wanted) const {
    const QRect available = AvailableScreenArea();
    if (available.isEmpty()) {
        return wanted;
    }
    const QSize room = available.size() - Decoration();
    return wanted.boundedTo(room).expandedTo(minimumSizeHint()).boundedTo(room);
}

void CMainFrame::PlaceOnScreen(const QSize& newSize) {
    // A visible window's size() follows a resize only once the window system has answered:
    // the place is reckoned from the size asked for.
    const QSize outer = newSize + Decoration();
    resize(newSize);
    const QRect available = AvailableScreenArea();
    if (!isVisible() || available.isEmpty()) {
        return;  // the window system places a new window itself
    }
    const QPoint now = frameGeometry().topLeft();
    const QPoint topLeft(
        std::max(available.left(), std::min(now.x(), available.right() + 1 - outer.width())),
        std::max(available.top(), std::min(now.y(), available.bottom() + 1 - outer.height())));
    if (topLeft != now) {
        move(topLeft);
    }
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    const QSize fitted = FitToScreen(size());
    if (fitted != size() || !AvailableScreenArea().contains(frameGeometry())) {
        PlaceOnScreen(fitted);
    }
}

void CMainFrame::ShowPanes(bool show) {
    // Options first, then the tree, so that a shown tree is the front tab.
    for (QDockWidget* pane :
         {static_cast<QDockWidget*>(m_optionPane), static_cast<QDockWidget*>(m_treePane)}) {
        pane->setVisible(show);
        if (show) {
            pane->raise();
        }
    }
}

void CMainFrame::TreeDeleteAllItems() {
    m_treePane->DeleteAllItems();
}
void CMainFrame::TreeBuild(const std::vector<TreeItem>& items) {
    m_treePane->BuildTree(items);
}
void CMainFrame::TreeSelectById(int id) {
    m_treePane->SelectById(id);
}
std::vector<int> CMainFrame::TreeGetSelectedIds() {
    return m_treePane->GetSelectedIds();
}
std::vector<int> CMainFrame::TreeGetCheckedIds() {
    return m_treePane->GetCheckedIds();
}
std::vector<int> CMainFrame::TreeGetIds() {
    return m_treePane->GetIds();
}
void CMainFrame::TreeSetChecksFromIds(const std::vector<int>& ids) {
    m_treePane->SetChecksFromIds(ids);
}
std::vector<int> CMainFrame::TreeSetChecksOfId(int id, bool checked) {
    return m_treePane->SetChecksOfId(id, checked);
}

QAction* CMainFrame::Action(int id) const {
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

// ---- Panes and menus

void CMainFrame::CreatePanes() {
    const auto setUp = [](QDockWidget* pane, const char* name, const char* icon) {
        pane->setObjectName(QLatin1String(name));
        pane->setWindowIcon(QIcon(QLatin1String(icon)));
        pane->setAllowedAreas(Qt::AllDockWidgetAreas);
        pane->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                          QDockWidget::DockWidgetFloatable);
    };
    m_treePane = new CPaneTree(Text("Object View", "オブジェクト ビュー"), this);
    setUp(m_treePane, "ObjectViewPane", ":/shell/icons/object_view.png");
    m_treePane->SetView(m_view);
    m_optionPane = new CPropertiesWnd(Text("Option", "オプション"), this);
    setUp(m_optionPane, "OptionPane", ":/shell/icons/option.png");

    // One tabbed pane at the left edge, "Object View" in front.
    addDockWidget(Qt::LeftDockWidgetArea, m_treePane);
    tabifyDockWidget(m_treePane, m_optionPane);
    resizeDocks({m_treePane}, {300}, Qt::Horizontal);
    m_treePane->raise();
}

QAction* CMainFrame::AddCommand(QMenu* menu, int id, const char* english, const char* japanese,
                                void (CMainFrame::*handler)()) {
    QAction* action = menu->addAction(Text(english, japanese));
    action->setData(id);
    connect(action, &QAction::triggered, this, handler);
    m_actions[id] = action;
    return action;
}

void CMainFrame::CreateMenus() {
    QMenuBar* bar = menuBar();

    QMenu* file = bar->addMenu(Text("&File", "ファイル(&F)"));
    AddCommand(file, ID_APP_EXIT, "E&xit", "終了(&X)", &CMainFrame::OnAppExit);

    QMenu* view = bar->addMenu(Text("&View", "表示(&V)"));
    AddCommand(view, ID_VIEW_OBJECTVIEW, "Object View", "オブジェクト ビュー", &CMainFrame::OnViewObjectView);
    AddCommand(view, ID_VIEW_OPTION, "Option", "オプション", &CMainFrame::OnViewOption);
    view->addSeparator();
    AddCommand(view, ID_VIEW_BUTTON, "&Button", "ボタン", &CMainFrame::OnViewButton)->setCheckable(true);
    QMenu* centre = view->addMenu(Text("Rotational Center", "回転中心"));
    AddCommand(centre, ID_VIEW_CENTER, "View Center", "ビュー中心", &CMainFrame::OnViewCenter)
        ->setCheckable(true);
    AddCommand(centre, ID_MODEL_CENTER, "Model Center", "モデル中心", &CMainFrame::OnModelCenter)
        ->setCheckable(true);
    connect(view, &QMenu::aboutToShow, this, &CMainFrame::UpdateMenuChecks);
    connect(centre, &QMenu::aboutToShow, this, &CMainFrame::UpdateMenuChecks);

    QMenu* help = bar->addMenu(Text("&Help", "ヘルプ(&H)"));
    AddCommand(help, ID_HELP_VIEWER, "Orbiscope &Help", "Orbiscope ヘルプ(&H)", &CMainFrame::OnHelpViewer);
    AddCommand(help, ID_HELP_ABOUT_VR, "About &VR function", "VR機能について(&V)",
               &CMainFrame::OnHelpAboutVR);
    help->addSeparator();
    AddCommand(help, ID_HELP_WEBPAGE, "&Web page of Software Nimbrel", "ソフトウェアNimbrelのWebページ(&W)",
               &CMainFrame::OnHelpWebPage);
    AddCommand(help, ID_APP_ABOUT, "&About OrbiscopeEXE...", "OrbiscopeEXE のバージョン情報(&A)...",
               &CMainFrame::OnAppAbout);
    UpdateMenuChecks();
}

void CMainFrame::UpdateMenuChecks() {
    const int mode = m_view->ButtonLayoutMode();
    Action(ID_VIEW_BUTTON)->setChecked(!m_view->HasTree() || mode == 0 || mode == 2);
    Action(ID_VIEW_CENTER)->setChecked(!m_view->RotateAboutModelCentre());
    Action(ID_MODEL_CENTER)->setChecked(m_view->RotateAboutModelCentre());
}

// ---- Commands

void CMainFrame::OnAppExit() {
    close();
}

void CMainFrame::OnViewObjectView() {
    m_treePane->show();
    m_treePane->raise();
}

void CMainFrame::OnViewOption() {
    m_optionPane->show();
    m_optionPane->raise();
}

void CMainFrame::OnViewButton() {
    if (m_view->HasTree()) {
        // Buttons hidden with the tree (1) and buttons kept in step with the tree (2) swap;
        // a scene without a tree (0) has only its buttons.
        const int mode = m_view->ButtonLayoutMode();
        m_view->ShowButtons(mode != 0 && mode != 2);
        m_view->RenderFrame();
    }
    UpdateMenuChecks();
}

void CMainFrame::OnViewCenter() {
    m_view->SetRotateAboutModelCentre(false);
    UpdateMenuChecks();
}

void CMainFrame::OnModelCenter() {
    m_view->SetRotateAboutModelCentre(true);
    UpdateMenuChecks();
}

void CMainFrame::OnHelpViewer() {
    ShowHelp();
}

void CMainFrame::OnHelpAboutVR() {
    ShowVRHelp();
}

void CMainFrame::OnHelpWebPage() {
    OpenInBrowser(MakerWebPage(IsEnglishUI() != 0));
}

void CMainFrame::OnAppAbout() {
    // Animation and cycle stepping rest while the box is open.
    m_view->StopTimers();
    CAboutDlg about(this);
    about.exec();
    m_view->StartTimers();
}

// ---- Help

void CMainFrame::SetHelpExit(std::function<void(int)> exitFunction) {
    HelpExitSlot() = std::move(exitFunction);
}

void CMainFrame::WriteHelpSet(const std::vector<HelpFile>& files) {
    const QString folder = PrepareHelpFolder();
    if (folder.isEmpty()) {
        const QString where = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                              QStringLiteral("/Nimbrel/Orbiscope/help");
        platform::ShowMessageBox(Text("The help pages cannot be written to the folder\n%1",
                                      "ヘルプ ページをフォルダーに書き込めません。\n%1")
                                     .arg(where)
                                     .toStdWString(),
                                 MB_OK | MB_ICONERROR);
        return;
    }
    // The first two files are the Japanese and the English page.
    QString pages[2];
    for (size_t i = 0; i < files.size(); ++i) {
        const QString path = ExtractHelpResource(folder, files[i].fileName);
        m_helpFiles.append(path);
        if (i < 2) {
            pages[i] = path;
        }
    }
    OpenInBrowser(QUrl::fromLocalFile(IsEnglishUI() ? pages[1] : pages[0]));
}

void CMainFrame::ShowHelp() {
    WriteHelpSet(ViewerHelpFiles());
}

void CMainFrame::ShowVRHelp() {
    WriteHelpSet(VRHelpFiles());
}

void CMainFrame::DeleteHelpFiles() {
    for (const QString& path : m_helpFiles) {
        if (QFile::exists(path)) {
            QFile::remove(path);
        }
    }
}

// ---- Window events

void CMainFrame::DestroyWindow() {
    m_destroying = true;
    close();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (GetAppState().oculus && !m_destroying) {
        // The idle handler closes the window after the frame being rendered.
        GetAppState().oculusCloseRequested = true;
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void CMainFrame::EnterSizeMove(bool sizing, bool moving) {
    // The window system gives no start and end of an interactive move or resize here, so the
    // state lasts until the window has kept still for a moment.
    m_view->m_bInSizeMove = 1;
    if (sizing) {
        m_view->m_bSizing = 1;
    }
    if (moving) {
        m_view->m_bMoving = 1;
    }
    m_sizeMoveSettle->start();
}

void CMainFrame::ExitSizeMove() {
    m_view->m_bInSizeMove = 0;
    m_view->m_bSizing = 0;
    m_view->m_bMoving = 0;
}

void CMainFrame::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (isVisible()) {
        EnterSizeMove(false, true);
    }
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (isVisible()) {
        EnterSizeMove(true, false);
    }
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    if (!FirstDroppedFile(event->mimeData()).empty()) {
        event->acceptProposedAction();
    }
}

void CMainFrame::dropEvent(QDropEvent* event) {
    // Only the first file of a drop is opened.
    const std::wstring path = FirstDroppedFile(event->mimeData());
    if (path.empty()) {
        return;
    }
    event->acceptProposedAction();
    m_view->OpenFile(path);
}
