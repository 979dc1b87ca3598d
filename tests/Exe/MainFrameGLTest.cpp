// The main frame: titles, menus and panes in both languages, resizing to a view size, help
// files, drops, the size/move guard, and the About box.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <memory>

#include "AboutDlg.h"
#include "ChildView.h"
#include "MainFrame.h"
#include "ShellTestSupport.h"

namespace {

// Fixture over ShellTest that adds two helpers: a factory for a fresh frame, and a helper that
// shows a frame and blocks until its view reports that no size or move is in progress.
class MainFrameGLTest : public ShellTest {
protected:
    // Each test owns its frame through a unique_ptr, so resetting the pointer destroys the frame
    // at a chosen moment; the help-file test relies on this to check that files are removed on
    // close.
    std::unique_ptr<CMainFrame> MakeFrame() { return std::make_unique<CMainFrame>(); }

    void ShowAndSettle(CMainFrame& frame) {
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        // Waits past the frame's own settle delay plus a 100 ms margin, so the settle timer
        // started by the first show has had a chance to fire.
        QTest::qWait(CMainFrame::kSizeMoveSettleMs + 100);
        // On a busy machine the window system's last move or resize of a new window can come
        // late; wait until the window has kept still.
        CChildView* view = frame.View();
        // The three flags are summed, so the wait ends only when every one of them is zero; it
        // gives up after 5000 ms.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return view->m_bInSizeMove + view->m_bSizing + view->m_bMoving == 0; }, 5000));
    }
};

// WindowTitleFor keeps only the last path component, extension included, and puts it before the
// fixed title. Folders with spaces or dots are dropped: "/data/v1.2/a.b.Orbiscope" gives
// "a.b.Orbiscope - …". An empty path gives the bare title.
TEST_F(MainFrameGLTest, Titles) {
    const struct {
        std::wstring path;
        std::wstring title;
    } cases[] = {
        {L"", L"Orbiscope Version 20181018"},
        {L"/data/run 3/pump.Orbiscope", L"pump.Orbiscope - Orbiscope Version 20181018"},
        {L"/data/pump", L"pump - Orbiscope Version 20181018"},
        {L"/data/v1.2/a.b.Orbiscope", L"a.b.Orbiscope - Orbiscope Version 20181018"},
    };
    for (const auto& c : cases) {
        // The wide strings are compared with EXPECT_TRUE and ==, and the failing path is streamed
        // as UTF-8 so the case can be identified.
        EXPECT_TRUE(CMainFrame::WindowTitleFor(c.path) == c.title)
            << QString::fromStdWString(c.path).toStdString();
    }

    auto frame = MakeFrame();
    EXPECT_TRUE(frame->GetWindowText() == L"Orbiscope Version 20181018");
    // A file name holding Qt's modified-marker placeholder keeps it.
    const std::wstring odd = CMainFrame::WindowTitleFor(L"/x/a[*]b.Orbiscope");
    // Round trip through SetWindowText and GetWindowText, which must hand back the text exactly as
    // set.
    frame->SetWindowText(odd);
    EXPECT_TRUE(frame->GetWindowText() == odd);
}

// For each language, SetJapanese runs before the frame is built. Each case then checks every
// command's text, the top-level menu titles in order, the title of the rotation-centre submenu and
// both pane titles.
TEST_F(MainFrameGLTest, MenusAndPanesInBothLanguages) {
    const struct {
        int id;
        const char* english;
        const char* japanese;
    } items[] = {
        {CMainFrame::ID_APP_EXIT, "E&xit", "終了(&X)"},
        {CMainFrame::ID_VIEW_OBJECTVIEW, "Object View", "オブジェクト ビュー"},
        {CMainFrame::ID_VIEW_OPTION, "Option", "オプション"},
        {CMainFrame::ID_VIEW_BUTTON, "&Button", "ボタン"},
        {CMainFrame::ID_VIEW_CENTER, "View Center", "ビュー中心"},
        {CMainFrame::ID_MODEL_CENTER, "Model Center", "モデル中心"},
        {CMainFrame::ID_HELP_VIEWER, "Orbiscope &Help", "Orbiscope ヘルプ(&H)"},
        {CMainFrame::ID_HELP_ABOUT_VR, "About &VR function", "VR機能について(&V)"},
        {CMainFrame::ID_HELP_WEBPAGE, "&Web page of Software Nimbrel", "ソフトウェアNimbrelのWebページ(&W)"},
        {CMainFrame::ID_APP_ABOUT, "&About OrbiscopeEXE...", "OrbiscopeEXE のバージョン情報(&A)..."},
    };
    for (bool japanese : {false, true}) {
        SetJapanese(japanese);
        auto frame = MakeFrame();
        for (const auto& item : items) {
            // An id with no action fails here, before the text check below would dereference null.
            ASSERT_NE(frame->Action(item.id), nullptr) << item.id;
            EXPECT_EQ(frame->Action(item.id)->text(),
                      QString::fromUtf8(japanese ? item.japanese : item.english));
        }
        QStringList menus;
        // menuBar()->actions() lists the top-level menus in bar order, so the list comparison also
        // checks their order.
        for (QAction* menu : frame->menuBar()->actions()) {
            menus << menu->text();
        }
        EXPECT_EQ(menus, japanese ? QStringList({"ファイル(&F)", "表示(&V)", "ヘルプ(&H)"})
                                  : QStringList({"&File", "&View", "&Help"}));
        // The View Center item's parent is taken as a QMenu, the submenu, and that submenu's title
        // is the one checked.
        EXPECT_EQ(qobject_cast<QMenu*>(frame->Action(CMainFrame::ID_VIEW_CENTER)->parent())->title(),
                  QString::fromUtf8(japanese ? "回転中心" : "Rotational Center"));
        EXPECT_EQ(frame->TreePane()->windowTitle(),
                  QString::fromUtf8(japanese ? "オブジェクト ビュー" : "Object View"));
        EXPECT_EQ(frame->OptionPane()->windowTitle(), QString::fromUtf8(japanese ? "オプション" : "Option"));
    }
}

// The two panes start docked on the left as tabs of one dock area. Hiding both and then using each
// View menu item brings back only the pane that item names.
TEST_F(MainFrameGLTest, PanesShareOneTabbedDockAndTheViewMenuBringsThemBack) {
    auto frame = MakeFrame();
    ShowAndSettle(*frame);
    EXPECT_EQ(frame->dockWidgetArea(frame->TreePane()), Qt::LeftDockWidgetArea);
    // tabifiedDockWidgets lists the other docks tabbed with the tree pane, and it must be exactly
    // the option pane.
    EXPECT_EQ(frame->tabifiedDockWidgets(frame->TreePane()), QList<QDockWidget*>{frame->OptionPane()});
    // The pane behind the front tab has an empty visible region, which is how the front tab is
    // told apart.
    EXPECT_FALSE(frame->TreePane()->visibleRegion().isEmpty());  // in front
    EXPECT_TRUE(frame->OptionPane()->visibleRegion().isEmpty());

    frame->ShowPanes(false);
    EXPECT_FALSE(frame->TreePane()->isVisible());
    EXPECT_FALSE(frame->OptionPane()->isVisible());
    frame->Action(CMainFrame::ID_VIEW_OPTION)->trigger();
    EXPECT_TRUE(frame->OptionPane()->isVisible());
    EXPECT_FALSE(frame->TreePane()->isVisible());
    frame->Action(CMainFrame::ID_VIEW_OBJECTVIEW)->trigger();
    EXPECT_TRUE(frame->TreePane()->isVisible());
}

// Without OpenVR the view takes the requested size. With OpenVR the arguments are ignored and
// theApp's size is used, here 700x400. With the camera flag also set the height doubles, giving
// 700x800.
TEST_F(MainFrameGLTest, ResizeToClientGivesTheViewExactlyThatSize) {
    const struct {
        bool openVR;
        bool camera;
        int width, height;
        QSize expected;
    } cases[] = {
        {false, false, 640, 480, {640, 480}},
        {false, false, 500, 333, {500, 333}},
        {true, false, 640, 480, {700, 400}},  // OpenVR mode: the command line's size
        {true, true, 640, 480, {700, 800}},   // doubled height for the spectator pass
    };
    for (const auto& c : cases) {
        auto frame = MakeFrame();
        ShowAndSettle(*frame);
        // The global mode is switched only after the frame is built and shown. Building a frame
        // with openVR already set takes the missing-runtime path tested further down.
        GetAppState().openVR = c.openVR;
        GetAppState().camera = c.camera;
        theApp.m_nWidth = 700;
        theApp.m_nHeight = 400;
        frame->ResizeToClient(c.width, c.height);
        // The resize reaches the view asynchronously through the window system, so the test polls
        // for up to 3 s instead of checking at once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return frame->View()->size() == c.expected; }, 3000))
            << c.width << "x" << c.height << " gave " << frame->View()->width() << "x"
            << frame->View()->height();
        // Resets the global flags so later cases and tests start in desktop mode.
        GetAppState().openVR = false;
        GetAppState().camera = false;
    }
}

// The whole window stays on the screen's available area: a view size that fits is kept and
// the window moved onto the screen where needed; one that does not fit gives the view what is
// left beside the panes and the menu bar.
TEST_F(MainFrameGLTest, ResizeToClientKeepsTheWholeWindowOnTheScreen) {
    // Starting at (900, 700), a 600x400 view can leave the window running past the available area,
    // so that case only fits if the frame is moved. The 3000x2500 and 500x2000 requests cannot fit
    // and must be cut down.
    const struct {
        const char* name;
        QPoint start;
        int width, height;
        bool fits;
    } cases[] = {
        {"fits where it is", {0, 0}, 600, 400, true},
        {"fits once moved", {900, 700}, 600, 400, true},
        {"wider and taller than the screen", {0, 0}, 3000, 2500, false},
        {"taller than the screen", {100, 100}, 500, 2000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = MakeFrame();
        ShowAndSettle(*frame);
        frame->move(c.start);
        // The available area is read after the move, so it belongs to the screen the frame is on
        // now.
        const QRect available = frame->screen()->availableGeometry();
        frame->ResizeToClient(c.width, c.height);
        const QSize requested(c.width, c.height);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QSize view = frame->View()->size();
                // When the size cannot fit, the final view size is not known in advance. The wait
                // only needs the view to have grown past half the available height.
                return c.fits ? view == requested : view.height() > available.height() / 2;
            },
            3000));
        // A short extra wait lets a late move of the window land before the frame geometry is
        // checked.
        QTest::qWait(100);
        // frameGeometry includes the title bar and borders, so the whole window, not just the
        // client area, must lie inside the available area.
        EXPECT_TRUE(available.contains(frame->frameGeometry()))
            << frame->frameGeometry().x() << "," << frame->frameGeometry().y() << " "
            << frame->frameGeometry().width() << "x" << frame->frameGeometry().height();
        if (c.fits) {
            EXPECT_EQ(frame->View()->size(), requested);
        } else {
            // The panes and the menu bar keep their room; the view gets the rest.
            EXPECT_LT(frame->View()->height(), c.height);
            EXPECT_GT(frame->View()->height(), available.height() / 2);
            // A requested width under half the available width fits across and is kept exactly;
            // for example, 500 is kept on any screen wider than 1000. A wider request only needs
            // to get more than half.
            if (c.width < available.width() / 2) {
                EXPECT_EQ(frame->View()->width(), c.width);
            } else {
                EXPECT_GT(frame->View()->width(), available.width() / 2);
            }
        }
    }
}

// Every file a help page links to or shows, by its plain name.
QSet<QString> LocalReferences(const QString& pagePath) {
    QFile page(pagePath);
    // EXPECT rather than ASSERT, because the function returns a value. If the page fails to open,
    // the text is empty and an empty set is returned.
    EXPECT_TRUE(page.open(QIODevice::ReadOnly)) << pagePath.toStdString();
    const QString html = QString::fromUtf8(page.readAll());
    QSet<QString> names;
    // The capture stops at a quote or '#', so a fragment is dropped: href="b.html#top" gives
    // "b.html". The pattern is static, so it is compiled once.
    static const QRegularExpression reference(QStringLiteral("(?:src|href)=\"([^\"#]+)"));
    for (auto match = reference.globalMatch(html); match.hasNext();) {
        const QString target = match.next().captured(1);
        // Values holding a colon, such as those with an http: or mailto: scheme, are skipped,
        // leaving only plain relative names.
        if (!target.contains(QLatin1Char(':'))) {
            names.insert(target);
        }
    }
    return names;
}

// For each help kind and language, one command writes the kind's whole file set into one private
// folder and opens the page for that language. The test also checks that the pages reference only
// their own set, that repeated commands append to the list, and that destroying the frame deletes
// every file listed.
TEST_F(MainFrameGLTest, HelpFilesAreWrittenTogetherOpenedInTheLanguageAndRemoved) {
    const struct {
        bool vr;
        bool japanese;
        const char* page;
    } cases[] = {
        {false, false, "Orbiscope_Help_0_E.html"},
        {false, true, "Orbiscope_Help_0_J.html"},
        {true, false, "Orbiscope_Help5_0_E.html"},
        {true, true, "Orbiscope_Help5_0_J.html"},
    };
    for (const auto& c : cases) {
        SetJapanese(c.japanese);
        m_opened.clear();
        auto frame = MakeFrame();
        const std::vector<HelpFile>& set = c.vr ? VRHelpFiles() : ViewerHelpFiles();
        c.vr ? frame->ShowVRHelp() : frame->ShowHelp();

        // HelpFiles lists the written paths in the same order as the set, so entry i must be the
        // folder plus set[i]'s file name.
        ASSERT_EQ(frame->HelpFiles().size(), static_cast<qsizetype>(set.size()));
        const QString folder = QFileInfo(frame->HelpFiles().first()).path();
        QSet<QString> written;
        for (size_t i = 0; i < set.size(); ++i) {
            const QString& path = frame->HelpFiles()[static_cast<qsizetype>(i)];
            EXPECT_EQ(path, folder + QLatin1Char('/') + QLatin1String(set[i].fileName));
            EXPECT_GT(QFileInfo(path).size(), 0) << path.toStdString();
            written.insert(QLatin1String(set[i].fileName));
        }
        // Neither read nor write permission may be granted to others on the folder.
        EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadOther | QFile::WriteOther), 0);  // private
        // Exactly one URL is opened, and it is the page for the current language as a local file
        // URL.
        ASSERT_EQ(m_opened.size(), 1u);
        EXPECT_EQ(m_opened[0], QUrl::fromLocalFile(folder + QLatin1Char('/') + QLatin1String(c.page)));

        // Both pages show only pictures of their set and link to each other.
        for (int page = 0; page < 2; ++page) {
            // The first two entries of each set are taken as its two HTML pages.
            const QSet<QString> references = LocalReferences(frame->HelpFiles()[page]);
            // QSet::contains with a set argument is a subset test: every local name a page
            // references must be a file of this set.
            EXPECT_TRUE(written.contains(references)) << set[page].fileName;
            // Page i must reference page 1 − i, so each page links to the other.
            EXPECT_TRUE(references.contains(QLatin1String(set[1 - page].fileName))) << set[page].fileName;
        }

        // A second command writes and lists everything again; closing removes each file once.
        c.vr ? frame->ShowVRHelp() : frame->ShowHelp();
        // The list is appended, not replaced: a set of n files gives 2n paths after the second
        // command.
        EXPECT_EQ(frame->HelpFiles().size(), static_cast<qsizetype>(2 * set.size()));
        const QStringList files = frame->HelpFiles();
        frame.reset();
        for (const QString& path : files) {
            EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
        }
    }
}

// MakerWebPage takes a flag that is true for English, hence !japanese. The final check makes sure
// the two addresses differ, so the loop really tells the languages apart.
TEST_F(MainFrameGLTest, WebPageInTheInterfaceLanguage) {
    for (bool japanese : {false, true}) {
        SetJapanese(japanese);
        m_opened.clear();
        auto frame = MakeFrame();
        frame->Action(CMainFrame::ID_HELP_WEBPAGE)->trigger();
        ASSERT_EQ(m_opened.size(), 1u);
        EXPECT_EQ(m_opened[0], MakerWebPage(!japanese));
    }
    EXPECT_NE(MakerWebPage(true), MakerWebPage(false));
}

// Each of the three Help items that open a page says so when no browser can be started, in the
// interface language and naming what it was to show; with a browser none of them shows a box.
TEST_F(MainFrameGLTest, EveryPageCommandSaysSoWhenNoBrowserStarts) {
    const struct {
        const char* name;
        int command;
        const char* englishPage;  // the file name, or the whole address
        const char* japanesePage;
    } rows[] = {
        {"viewer help", CMainFrame::ID_HELP_VIEWER, "Orbiscope_Help_0_E.html", "Orbiscope_Help_0_J.html"},
        {"VR help", CMainFrame::ID_HELP_ABOUT_VR, "Orbiscope_Help5_0_E.html", "Orbiscope_Help5_0_J.html"},
        {"web page", CMainFrame::ID_HELP_WEBPAGE, "https://www.nimbrel.example/en/",
         "https://www.nimbrel.example/ja/"},
    };
    for (const auto& row : rows) {
        for (bool japanese : {false, true}) {
            for (bool browser : {true, false}) {
                SCOPED_TRACE(std::string(row.name) + (japanese ? ", Japanese" : ", English") +
                             (browser ? "" : ", no browser"));
                SetJapanese(japanese);
                std::vector<QUrl> asked;
                // Replaces the URL opener with a lambda that records each URL it is asked for and
                // reports success or failure according to browser.
                SetOpenUrlFunction([&](const QUrl& url) {
                    asked.push_back(url);
                    return browser;
                });
                m_boxes->shown.clear();
                auto frame = MakeFrame();
                frame->Action(row.command)->trigger();
                ASSERT_EQ(asked.size(), 1u);
                const QString page = QString::fromUtf8(japanese ? row.japanesePage : row.englishPage);
                // Local files are compared by file path and web pages by the full URL. endsWith
                // lets the temporary folder part vary between runs.
                const QString shown = asked[0].isLocalFile() ? asked[0].toLocalFile() : asked[0].toString();
                EXPECT_TRUE(shown.endsWith(page)) << shown.toStdString();
                if (browser) {
                    EXPECT_TRUE(m_boxes->shown.empty());
                    continue;
                }
                ASSERT_EQ(m_boxes->shown.size(), 1u);
                // The expected message is the language-specific sentence, a newline, then exactly
                // the path or address that was asked for.
                const QString expected =
                    QString::fromUtf8(japanese ? "ヘルプ ページを表示する Web ブラウザーを起動できません。\n"
                                               : "No web browser could be started to show the help page\n") +
                    shown;
                EXPECT_EQ(QString::fromStdWString(m_boxes->shown[0].text), expected);
            }
        }
    }
}

// Building a frame with openVR set shows exactly one message box and clears the flag. The frame is
// still built with its panes and the plain desktop title.
TEST_F(MainFrameGLTest, MissingOpenVRRuntimeShowsOneBoxAndRunsAsDesktopViewer) {
    GetAppState().openVR = true;
    auto frame = MakeFrame();
    ASSERT_EQ(m_boxes->shown.size(), 1u);
    EXPECT_TRUE(m_boxes->shown[0].text == L"Not found openvr_api.dll");
    EXPECT_FALSE(GetAppState().openVR);
    EXPECT_NE(frame->TreePane(), nullptr);
    EXPECT_TRUE(frame->GetWindowText() == L"Orbiscope Version 20181018");
}

TEST_F(MainFrameGLTest, MovingOrSizingHoldsTheIdleTickUntilTheWindowKeepsStill) {
    auto frame = MakeFrame();
    ShowAndSettle(*frame);
    CChildView* view = frame->View();
    ASSERT_EQ(view->m_bInSizeMove + view->m_bSizing + view->m_bMoving, 0);

    // A move sets both m_bMoving and m_bInSizeMove to 1. Both must fall back to 0 once the window
    // has kept still; a resize below does the same with m_bSizing.
    frame->move(frame->pos() + QPoint(30, 20));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->m_bMoving == 1; }, 2000));
    EXPECT_EQ(view->m_bInSizeMove, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->m_bInSizeMove == 0 && view->m_bMoving == 0; }, 2000));

    frame->resize(frame->size() + QSize(40, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->m_bSizing == 1; }, 2000));
    EXPECT_EQ(view->m_bInSizeMove, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->m_bInSizeMove == 0 && view->m_bSizing == 0; }, 2000));
}

TEST_F(MainFrameGLTest, DropOnTheFrameOpensOnlyTheFirstFile) {
    auto frame = MakeFrame();
    ShowAndSettle(*frame);
    // The drop is sent only after the view reports its context ready, with a wait of up to 5 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->View()->ContextReady(); }, 5000));
    const std::string first = EmptyScene("first.Orbiscope");
    QMimeData data;
    // Three files are dropped in order; only the first should be loaded.
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(first)),
                  QUrl::fromLocalFile(QString::fromStdString(EmptyScene("second.Orbiscope"))),
                  QUrl::fromLocalFile(QString::fromStdString(EmptyScene("third.Orbiscope")))});
    // The application delivers a drop only to the widget that accepted the drag's entry.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame.get(), &drop);
    // The expected path goes through QString to a wide string so it matches GetFilePath's form.
    // The load is awaited for up to 3 s.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return frame->View()->GetFilePath() == QString::fromStdString(first).toStdWString(); }, 3000));
    EXPECT_TRUE(frame->GetWindowText() == L"first.Orbiscope - Orbiscope Version 20181018")
        << QString::fromStdWString(frame->GetWindowText()).toStdString();
    // No message box may appear. If one does, its first text is streamed to explain the failure.
    EXPECT_TRUE(m_boxes->shown.empty())
        << (m_boxes->shown.empty() ? std::string()
                                   : QString::fromStdWString(m_boxes->shown[0].text).toStdString());
}

TEST_F(MainFrameGLTest, MenuChecksFollowTheView) {
    auto frame = MakeFrame();
    CChildView* view = frame->View();
    // Syncs the check marks from the view before any command runs.
    frame->UpdateMenuChecks();
    ASSERT_FALSE(view->HasTree());
    // No tree: the command changes nothing and the item keeps its mark.
    const int mode = view->ButtonLayoutMode();
    frame->Action(CMainFrame::ID_VIEW_BUTTON)->trigger();
    EXPECT_EQ(view->ButtonLayoutMode(), mode);
    EXPECT_TRUE(frame->Action(CMainFrame::ID_VIEW_BUTTON)->isChecked());

    // Model Center and View Center behave as an exclusive pair. Each sets the view's rotation mode
    // and moves the single check mark to itself.
    frame->Action(CMainFrame::ID_MODEL_CENTER)->trigger();
    EXPECT_TRUE(view->RotateAboutModelCentre());
    EXPECT_TRUE(frame->Action(CMainFrame::ID_MODEL_CENTER)->isChecked());
    EXPECT_FALSE(frame->Action(CMainFrame::ID_VIEW_CENTER)->isChecked());
    frame->Action(CMainFrame::ID_VIEW_CENTER)->trigger();
    EXPECT_FALSE(view->RotateAboutModelCentre());
    EXPECT_TRUE(frame->Action(CMainFrame::ID_VIEW_CENTER)->isChecked());
    EXPECT_FALSE(frame->Action(CMainFrame::ID_MODEL_CENTER)->isChecked());
}

TEST_F(MainFrameGLTest, AboutStopsTheViewTimersWhileItIsOpen) {
    auto frame = MakeFrame();
    ShowAndSettle(*frame);
    ASSERT_TRUE(frame->View()->TimersRunning());
    bool runningWhileOpen = true;
    // The About command blocks in the dialog's modal loop, so this timer fires inside that loop.
    // It records the timer state while the dialog is open, then accepts so trigger can return.
    QTimer::singleShot(100, [&] {
        auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        runningWhileOpen = frame->View()->TimersRunning();
        about->accept();
    });
    frame->Action(CMainFrame::ID_APP_ABOUT)->trigger();
    EXPECT_FALSE(runningWhileOpen);
    // Once the dialog closes, the view's timers must be running again.
    EXPECT_TRUE(frame->View()->TimersRunning());
}

TEST(AboutDlgGLTest, TextsInBothLanguages) {
    for (bool japanese : {false, true}) {
        // The flag is set directly: 0 gives Japanese texts, 1 gives English.
        g_bEnglishUI = japanese ? 0 : 1;
        CAboutDlg about;
        EXPECT_EQ(about.windowTitle(),
                  QString::fromUtf8(japanese ? "Orbiscopeのバージョン情報" : "About Orbiscope"));
        EXPECT_EQ(about.VersionLabel()->text(), QStringLiteral("7001.00300.2018.1018"));
        if (japanese) {
            // In Japanese the build-name label shows the running executable's file name; in
            // English it shows a fixed description.
            EXPECT_EQ(about.BuildNameLabel()->text(),
                      QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        } else {
            EXPECT_EQ(about.BuildNameLabel()->text(), QStringLiteral("Orbiscope scene viewer"));
        }
        EXPECT_FALSE(about.RightsLabel()->text().isEmpty());
    }
    // Restores English so later tests start from the default language.
    g_bEnglishUI = 1;
}

}  // namespace
