#include "OrbiscopeEXEApp.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include "AppState.h"
#include "ChildView.h"
#include "CommandLine.h"
#include "GLObjectPOLY.h"
#include "GLObjectVOLR.h"
#include "HostServices.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "PlatformServices.h"
#include "UILanguage.h"
#include "ViewSettings.h"

COrbiscopeEXEApp theApp;

void InitShellResources() {
    Q_INIT_RESOURCE(shell);
}

namespace {

const wchar_t kFirstArgumentWarningEnglish[] =
    L"File association and drag&drop to Orbiscope's icon are forbidden.\n\nPlease drag&drop to application's "
    L"window.\n\n";
const wchar_t kFirstArgumentWarningJapanese[] =
    L"関連付けやアイコンにドラッグ＆ドロップはできません。\n\n作成したファイルを読み込むには、"
    L"アプリケーションウィンドウにドラッグ＆ドロップを行ってください。";

// Exit status after a scene file was refused ("File format is invalid!", "Version Missmatch !").
constexpr int kRefusedSceneExitCode = 1;

const wchar_t kGeForceSuffix[] = L" ( GeForce mode )";

}  // namespace

COrbiscopeEXEApp::COrbiscopeEXEApp() {
    InitUILanguage();
}

COrbiscopeEXEApp::~COrbiscopeEXEApp() = default;

bool COrbiscopeEXEApp::InitInstance() {
    std::vector<std::wstring> tokens;
    for (const QString& argument : QCoreApplication::arguments()) {
        tokens.push_back(argument.toStdWString());
    }
    return InitInstance(tokens);
}

bool COrbiscopeEXEApp::InitInstance(const std::vector<std::wstring>& tokens) {
    InitShellResources();
    // Code page of scene texts (it follows the interface language), key tracker, screen fonts.
    platform::InstallPlatformServices(QCoreApplication::instance(), IsEnglishUI() != 0);
    GetViewSettings().Load();
    RegisterVolumeObjects();
    if (!IsEnglishUI() && !m_qtTranslator) {
        // Qt's own texts (dialog buttons) in Japanese as well, where the translations are installed.
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                             QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(translator.get());
            m_qtTranslator = std::move(translator);
        }
    }
    // The settings store already names the maker's key and the executable's group itself;
    // nothing else of the program is written through a registry base.

    AppState& state = GetAppState();
    CommandLineOptions options;
    options.geForceMode = IsGeForceAdapter();
    ApplyCommandLine(tokens, options);
    m_bHelp = options.help ? 1 : 0;
    m_nWidth = options.width;
    m_nHeight = options.height;
    state.geForceMode = options.geForceMode;
    state.oculus = options.oculus;
    state.openVR = options.openVR;
    state.camera = options.camera;
    state.startupFile = options.startupFile;
    state.mirrorWidth = options.width;
    state.mirrorHeight = options.height;
    state.oculusCloseRequested = false;

    m_pMainWnd = new CMainFrame();
    CChildView* view = m_pMainWnd->View();
    // A scene the program refuses ends it with an error status once its message is read. The
    // first scene may be read while the window is first shown, before the event loop runs, so
    // the end is queued for the loop rather than asked of it now; the loop's end saves the
    // settings.
    view->SetSceneErrorHandler([](const std::string& message) {
        platform::ShowMessageBox(QString::fromStdString(message).toStdWString(), MB_OK | MB_ICONERROR);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { QCoreApplication::exit(kRefusedSceneExitCode); },
            Qt::QueuedConnection);
    });
    // Scene objects show progress in the title while they build their display lists.
    host::SetWindowTitleAccess(
        [frame = m_pMainWnd]() { return frame->GetWindowText(); },
        [frame = m_pMainWnd](const std::wstring& title) { frame->SetWindowText(title); });

    // The view opens it once it has its context, after the window is shown.
    if (!state.startupFile.empty()) {
        view->OpenFile(state.startupFile);
    }

    if (NeedsFirstArgumentWarning(tokens)) {
        platform::ShowMessageBox(IsEnglishUI() ? kFirstArgumentWarningEnglish : kFirstArgumentWarningJapanese,
                                 MB_OK);
    }

    m_pMainWnd->show();

    if (state.geForceMode) {
        m_pMainWnd->SetWindowText(m_pMainWnd->GetWindowText() + kGeForceSuffix);
        if (!state.startupFile.empty() && !view->FileRead()) {
            // The start-up file is read later than the suffix is added; it keeps the suffix
            // as it would had it been read first. Other files (also the first one loaded
            // after the start-up file could not be) set the whole title again.
            QObject::connect(
                view, &CChildView::sceneLoaded, m_pMainWnd,
                [frame = m_pMainWnd, startupFile = state.startupFile]() {
                    if (frame->View()->GetFilePath() != startupFile) {
                        return;
                    }
                    const std::wstring title = frame->GetWindowText();
                    if (title.size() < std::size(kGeForceSuffix) - 1 ||
                        title.compare(title.size() - (std::size(kGeForceSuffix) - 1), std::wstring::npos,
                                      kGeForceSuffix) != 0) {
                        frame->SetWindowText(title + kGeForceSuffix);
                    }
                },
                Qt::SingleShotConnection);
        }
    }

    if (state.oculus || state.openVR) {
        StartIdleRendering();
    }
    return true;
}

void COrbiscopeEXEApp::StartIdleRendering() {
    // A zero-interval timer fires whenever the event loop has nothing else to do.
    if (m_idleTimer == nullptr) {
        m_idleTimer = new QTimer(m_pMainWnd);
        m_idleTimer->setInterval(0);
        QObject::connect(m_idleTimer, &QTimer::timeout, [this]() {
            // The message loop of a modal box (About, a message) runs no idle processing:
            // the headset picture and the animation hold until it is closed.
            if (QApplication::activeModalWidget() != nullptr) {
                return;
            }
            if (!OnIdle(m_idleCount++)) {
                m_idleTimer->stop();
            }
        });
    }
    m_idleTimer->start();
}

bool COrbiscopeEXEApp::OnIdle(long /*count*/) {
    const AppState& state = GetAppState();
    if (!state.oculus && !state.openVR) {
        return false;
    }
    if (m_pMainWnd == nullptr) {
        return true;
    }
    CChildView* view = m_pMainWnd->View();
    if (view->m_bInSizeMove || view->m_bSizing || view->m_bMoving || view->m_bInIdleTick) {
        return true;
    }
    if (view->isVisible()) {
        view->m_bInIdleTick = 1;
        view->OnIdleTick();
        view->m_bInIdleTick = 0;
        ++m_idleTicksRun;
    }
    if (state.oculusCloseRequested) {
        GetAppState().oculusCloseRequested = false;
        m_pMainWnd->DestroyWindow();
    }
    return true;
}

int COrbiscopeEXEApp::ExitInstance(int exitCode) {
    GetViewSettings().Save();
    return exitCode;
}

CMainFrame* COrbiscopeEXEApp::MainFrame() const {
    return m_pMainWnd;
}

void COrbiscopeEXEApp::DestroyMainFrame() {
    if (m_idleTimer != nullptr) {
        m_idleTimer->stop();
        m_idleTimer = nullptr;  // owned by the frame
    }
    host::SetWindowTitleAccess(nullptr, nullptr);
    delete m_pMainWnd;
    m_pMainWnd = nullptr;
}
