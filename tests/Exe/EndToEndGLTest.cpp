// The real Orbiscope program, started as users start it, on an X server of the test's own (so
// that windows of other tests never cover it): a scene named on the command line is shown, the
// help is written and opened in the interface language, a refused scene ends the program with
// an error status after its message, and a bare path brings the warning.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <xcb/xcb.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

#include "SceneRecordsENV.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsLIGH.h"
#include "SceneWriter.h"
#include "SurfaceRecords.h"

namespace {

using namespace scenewriter;

const QString kExe = QStringLiteral(ORBISCOPE_EXE_PATH);

// An Xvfb server that picks a free display number itself. It must not reset when its last
// client leaves: a program ending between two checks would otherwise have it refuse the next.
class PrivateDisplay {
public:
    PrivateDisplay() {
        m_server.start(QStringLiteral("Xvfb"),
                       {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                        QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp"), QStringLiteral("-noreset")});
        QByteArray out;
        for (int i = 0; i < 100 && !out.contains('\n'); ++i) {
            m_server.waitForReadyRead(100);
            out += m_server.readAllStandardOutput();
        }
        if (!out.contains('\n')) {
            return;
        }
        // The server may still be getting ready right after it named its display.
        const QByteArray name = ":" + out.trimmed();
        for (int attempt = 0; attempt < 50 && m_name.isEmpty(); ++attempt) {
            xcb_connection_t* probe = xcb_connect(name.constData(), nullptr);
            if (xcb_connection_has_error(probe) == 0) {
                m_name = QString::fromLatin1(name);
            } else {
                QTest::qWait(100);
            }
            xcb_disconnect(probe);
        }
    }
    ~PrivateDisplay() {
        m_server.terminate();
        m_server.waitForFinished(5000);
    }
    const QString& Name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

// Reads window titles and pixels of a display.
class DisplayReader {
public:
    explicit DisplayReader(const QString& display) {
        m_connection = xcb_connect(display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(m_connection) == 0) {
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
            m_netWmName = Atom("_NET_WM_NAME");
            m_utf8 = Atom("UTF8_STRING");
        }
    }
    ~DisplayReader() { xcb_disconnect(m_connection); }
    bool Ok() const { return m_root != 0; }

    // The top-level window whose title satisfies match.
    template <typename Match>
    std::optional<xcb_window_t> FindWindow(Match match, QStringList* titles = nullptr) {
        std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr), &free);
        if (!tree) {
            return std::nullopt;
        }
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
            const QString title = Title(children[i]);
            if (titles != nullptr && !title.isEmpty()) {
                titles->append(title);
            }
            if (match(title)) {
                return children[i];
            }
        }
        return std::nullopt;
    }

    QImage Grab(xcb_window_t window) {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr), &free);
        if (!geometry) {
            return {};
        }
        std::unique_ptr<xcb_get_image_reply_t, decltype(&free)> image(
            xcb_get_image_reply(m_connection,
                                xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                              geometry->width, geometry->height, ~0u),
                                nullptr),
            &free);
        if (!image || image->depth != 24 ||
            xcb_get_image_data_length(image.get()) < geometry->width * geometry->height * 4) {
            return {};
        }
        // 24-bit depth comes as 32 bits per pixel, blue in the lowest byte: QImage's RGB32.
        return QImage(xcb_get_image_data(image.get()), geometry->width, geometry->height, geometry->width * 4,
                      QImage::Format_RGB32)
            .copy();
    }

    // Position and size of a top-level window on the screen, in device pixels.
    QRect Geometry(xcb_window_t window) {
        std::unique_ptr<xcb_get_geometry_reply_t, decltype(&free)> geometry(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr), &free);
        return geometry ? QRect(geometry->x, geometry->y, geometry->width, geometry->height) : QRect();
    }

private:
    xcb_atom_t Atom(const char* name) {
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, strlen(name), name),
                                  nullptr),
            &free);
        return reply ? reply->atom : 0;
    }
    QString Title(xcb_window_t window) {
        std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
            xcb_get_property_reply(m_connection,
                                   xcb_get_property(m_connection, 0, window, m_netWmName, m_utf8, 0, 1024),
                                   nullptr),
            &free);
        if (!reply) {
            return {};
        }
        return QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply.get())),
                                 xcb_get_property_value_length(reply.get()));
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_netWmName = 0;
    xcb_atom_t m_utf8 = 0;
};

class EndToEndGLTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFileInfo(kExe).isExecutable()) << kExe.toStdString();
        ASSERT_TRUE(m_folder.isValid());
        ASSERT_FALSE(m_display.Name().isEmpty()) << "Xvfb did not start";
        // A browser that only notes what it was asked to open.
        QDir(m_folder.path()).mkdir(QStringLiteral("bin"));
        QDir(m_folder.path()).mkdir(QStringLiteral("tmp"));
        QDir(m_folder.path()).mkdir(QStringLiteral("runtime"));
        QFile::setPermissions(m_folder.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile opener(m_folder.filePath(QStringLiteral("bin/xdg-open")));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"$ORBISCOPE_TEST_OPENED\"\n");
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QProcessEnvironment Environment(const QString& locale = QStringLiteral("C")) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display.Name());
        env.remove(QStringLiteral("XAUTHORITY"));
        env.insert(QStringLiteral("PATH"), m_folder.filePath(QStringLiteral("bin")) + QLatin1Char(':') +
                                               env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("ORBISCOPE_TEST_OPENED"), OpenedLog());
        env.insert(QStringLiteral("ORBISCOPE_MESSAGE_BOXES"), QStringLiteral("stderr"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_folder.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_folder.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_folder.filePath(QStringLiteral("runtime")));
        env.insert(QStringLiteral("TMPDIR"), m_folder.filePath(QStringLiteral("tmp")));
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return env;
    }
    QString OpenedLog() const { return m_folder.filePath(QStringLiteral("opened.txt")); }
    QString HelpFolder() const { return m_folder.filePath(QStringLiteral("cache/Nimbrel/Orbiscope/help")); }
    QStringList Opened() const {
        QFile log(OpenedLog());
        if (!log.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void Start(QProcess& program, const QStringList& args, const QProcessEnvironment& env,
               const QString& exe = kExe) {
        program.setProcessEnvironment(env);
        program.start(exe, args);
        ASSERT_TRUE(program.waitForStarted(10000));
    }
    static QString Errors(QProcess& program) { return QString::fromUtf8(program.readAllStandardError()); }

    // Starts the program through the shell, so that an argument can hold bytes that are not
    // UTF-8 (QProcess hands over text): backslash escapes in the arguments are expanded
    // ("\\377" for the byte 0xFF).
    void StartWithByteArguments(QProcess& program, const QStringList& formats,
                                const QProcessEnvironment& env) {
        QString script = QStringLiteral("exec \"$0\"");
        for (int i = 0; i < formats.size(); ++i) {
            script += QStringLiteral(" \"$(printf '%b' '%1')\"").arg(formats[i]);
        }
        program.setProcessEnvironment(env);
        program.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, kExe});
        ASSERT_TRUE(program.waitForStarted(10000));
    }

    std::string WriteScene(const char* name, const SceneWriter& writer) {
        const std::string path = m_folder.filePath(QString::fromLatin1(name)).toStdString();
        EXPECT_TRUE(writer.Save(path));
        return path;
    }

    QTemporaryDir m_folder;
    PrivateDisplay m_display;
};

// An orthographic view (half size 1) on a dark blue background, one light, and field 1 looking
// at the origin from z = 5; env's other settings are written as they are.
void WriteFrontView(SceneWriter& writer, EnvironmentRecord env) {
    env.perspective = 0;
    env.halfSize = 1.0f;
    env.gradient = 0;
    env.backgroundColor = SurfaceMesh::Rgb(0, 0, 90);
    env.Write(writer, CommonFields::Of(-1, -1));
    LightRecord().Write(writer, CommonFields::Of(2, -1));
    FieldRecord field;
    field.camera = std::array<float, 9>{0, 0, 5, 0, 0, 0, 0, 1, 0};
    field.viewport = std::array<float, 4>{0, 0, 1, 1};
    field.Write(writer, CommonFields::Of(1, 1));
}

// The square of side 1.2 centred on the origin, facing +z, lit and filled in color: object 3
// of field 1.
void WriteSquare(SceneWriter& writer, uint32_t color) {
    PolyRecord square;
    square.color = color;
    square.surfaceFlags = 0x2 | 0x4 | 0x800;  // lit, filled
    square.min[0] = square.min[1] = -0.6f;
    square.range[0] = square.range[1] = 1.2f;
    const int32_t a = square.AddVertex(-0.6f, -0.6f, 0, 0, 0, 1);
    const int32_t b = square.AddVertex(0.6f, -0.6f, 0, 0, 0, 1);
    const int32_t c = square.AddVertex(0.6f, 0.6f, 0, 0, 0, 1);
    const int32_t d = square.AddVertex(-0.6f, 0.6f, 0, 0, 0, 1);
    square.AddPolygon({a, b, c});
    square.AddPolygon({a, c, d});
    writer.Object("POLY", CommonFields::Of(3, 1), square.Tagged(), square.Legacy());
}

// A red square facing the camera on a dark blue background, in a 400 x 300 view.
SceneWriter RedSquareScene(int32_t version) {
    SceneWriter writer(version);
    EnvironmentRecord env;
    env.windowSize = std::pair<int32_t, int32_t>{400, 300};
    WriteFrontView(writer, env);
    WriteSquare(writer, SurfaceMesh::Rgb(230, 20, 20));
    return writer;
}

constexpr int kViewArea = 400 * 300;

bool IsSceneRed(QRgb p) {
    return qRed(p) > 120 && qRed(p) > 2 * qGreen(p) && qRed(p) > 2 * qBlue(p);
}
bool IsBackgroundBlue(QRgb p) {
    return qBlue(p) > 60 && qRed(p) < 30 && qGreen(p) < 30;
}

TEST_F(EndToEndGLTest, StartUpFileIsShownWithItsTitleAndPixels) {
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        const std::string scene =
            WriteScene(version == 0 ? "square-v0.Orbiscope" : "square-v2.Orbiscope", RedSquareScene(version));
        const QString expectedTitle = QFileInfo(QString::fromStdString(scene)).fileName() +
                                      QStringLiteral(" - Orbiscope Version 20181018");
        QProcess program;
        Start(program, {QStringLiteral("-OST"), QString::fromStdString(scene)}, Environment());
        DisplayReader display(m_display.Name());
        ASSERT_TRUE(display.Ok());

        std::optional<xcb_window_t> window;
        QStringList titles;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                titles.clear();
                window = display.FindWindow([&](const QString& t) { return t == expectedTitle; }, &titles);
                return window.has_value();
            },
            15000))
            << "titles seen: " << titles.join(QStringLiteral(" | ")).toStdString()
            << "\nerrors: " << Errors(program).toStdString();

        // Red square and blue background, once the window has its scene size and has drawn.
        int red = 0;
        int blue = 0;
        QImage shot;
        (void)QTest::qWaitFor(
            [&] {
                shot = display.Grab(*window);
                red = blue = 0;
                for (int y = 0; y < shot.height(); ++y) {
                    for (int x = 0; x < shot.width(); ++x) {
                        red += IsSceneRed(shot.pixel(x, y)) ? 1 : 0;
                        blue += IsBackgroundBlue(shot.pixel(x, y)) ? 1 : 0;
                    }
                }
                // The square takes about an eighth of the 400 x 300 view, the background most of
                // the rest.
                return red > kViewArea / 12 && blue > kViewArea / 2;
            },
            10000);
        EXPECT_GT(red, kViewArea / 12) << "in a window of " << shot.width() << "x" << shot.height();
        EXPECT_GT(blue, kViewArea / 2);
        EXPECT_FALSE(Errors(program).contains(QStringLiteral("MessageBox:")));
        program.kill();
        program.waitForFinished(5000);
    }
}

TEST_F(EndToEndGLTest, HelpIsWrittenAndOpenedInTheInterfaceLanguageThenTheProgramEnds) {
    const struct {
        const char* name;
        const char* locale;
        const char* marker;  // beside the executable
        QStringList args;
        const char* page;
        const char* box;
    } rows[] = {
        {"English user", "C", nullptr, {"-HELP"}, "Orbiscope_Help_0_E.html", nullptr},
        {"Japanese user", "ja_JP.UTF-8", nullptr, {"/help"}, "Orbiscope_Help_0_J.html", nullptr},
        {"Japanese marker", "C", "nimbrel_lang_jpn", {"-HELP"}, "Orbiscope_Help_0_J.html", nullptr},
        {"English marker, Japanese user",
         "ja_JP.UTF-8",
         "nimbrel_lang_eng",
         {"-HELP"},
         "Orbiscope_Help_0_E.html",
         nullptr},
        {"with the OpenVR runtime missing",
         "C",
         nullptr,
         {"-HTC", "-HELP"},
         "Orbiscope_Help_0_E.html",
         "MessageBox: Not found openvr_api.dll"},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(OpenedLog());
        // A copy of the program in a folder of its own, with the row's marker file beside it.
        const QString folder = m_folder.filePath(QStringLiteral("exe%1").arg(n++));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString exe = folder + QStringLiteral("/Orbiscope");
        ASSERT_TRUE(QFile::copy(kExe, exe));
        if (row.marker != nullptr) {
            QFile marker(folder + QLatin1Char('/') + QLatin1String(row.marker));
            ASSERT_TRUE(marker.open(QIODevice::WriteOnly));  // empty: only its existence counts
        }

        QProcess program;
        Start(program, row.args, Environment(QLatin1String(row.locale)), exe);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0);
        const QString errors = Errors(program);
        EXPECT_EQ(errors.count(QStringLiteral("MessageBox:")), row.box ? 1 : 0) << errors.toStdString();
        if (row.box != nullptr) {
            EXPECT_TRUE(errors.contains(QLatin1String(row.box))) << errors.toStdString();
        }

        // The browser is started detached; give it a moment.
        (void)QTest::qWaitFor([&] { return !Opened().isEmpty(); }, 5000);
        const QStringList opened = Opened();
        ASSERT_EQ(opened.size(), 1) << opened.join(QLatin1Char(' ')).toStdString();
        const QUrl url(opened[0]);
        ASSERT_TRUE(url.isLocalFile()) << opened[0].toStdString();
        const QFileInfo page(url.toLocalFile());
        EXPECT_EQ(page.fileName(), QLatin1String(row.page));
        // Every run writes into the same private folder of the user's cache, and nothing into
        // the temporary folder: runs leave nothing new behind.
        EXPECT_EQ(page.absolutePath(), HelpFolder());
        struct stat info {};
        ASSERT_EQ(::lstat(QFile::encodeName(HelpFolder()).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        const QStringList written = QDir(page.absolutePath()).entryList(QDir::Files, QDir::Name);
        EXPECT_EQ(written.size(), 9) << written.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(written.contains(QStringLiteral("Orbiscope_Help_7.png")));
        EXPECT_TRUE(QDir(m_folder.filePath(QStringLiteral("tmp"))).isEmpty())
            << QDir(m_folder.filePath(QStringLiteral("tmp")))
                   .entryList()
                   .join(QLatin1Char(' '))
                   .toStdString();
    }
}

// Without a browser to start the help is still written, and a message says the page could not
// be shown; a help folder that is a symbolic link (it might point anywhere) is not written
// through, and that is said too.
TEST_F(EndToEndGLTest, HelpThatCannotBeShownIsReported) {
    const struct {
        const char* name;
        bool browser;
        bool folderIsLink;
        const char* box;
    } rows[] = {
        {"no browser", false, false, "MessageBox: No web browser could be started to show the help page"},
        {"help folder is a link", true, true, "MessageBox: The help pages cannot be written to the folder"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QFile::remove(OpenedLog());
        QDir(HelpFolder()).removeRecursively();
        QFile::remove(HelpFolder());
        const QString elsewhere = m_folder.filePath(QStringLiteral("elsewhere"));
        if (row.folderIsLink) {
            ASSERT_TRUE(QDir().mkpath(elsewhere));
            ASSERT_TRUE(QDir().mkpath(QFileInfo(HelpFolder()).path()));
            ASSERT_TRUE(QFile::link(elsewhere, HelpFolder()));
        }
        QProcessEnvironment env = Environment();
        if (!row.browser) {
            // Nothing that opens a page can be found.
            QDir(m_folder.path()).mkdir(QStringLiteral("empty"));
            env.insert(QStringLiteral("PATH"), m_folder.filePath(QStringLiteral("empty")));
            for (const char* name : {"BROWSER", "DEFAULT_BROWSER", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                                     "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"}) {
                env.remove(QLatin1String(name));
            }
        }
        QProcess program;
        Start(program, {QStringLiteral("-HELP")}, env);
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitCode(), 0);
        const QString errors = Errors(program);
        EXPECT_EQ(errors.count(QStringLiteral("MessageBox:")), 1) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QLatin1String(row.box))) << errors.toStdString();
        if (row.folderIsLink) {
            EXPECT_TRUE(QDir(elsewhere).isEmpty());
            EXPECT_TRUE(Opened().isEmpty());
        } else {
            EXPECT_TRUE(QFileInfo::exists(HelpFolder() + QStringLiteral("/Orbiscope_Help_0_E.html")));
        }
        QFile::remove(HelpFolder());
    }
}

TEST_F(EndToEndGLTest, RefusedSceneEndsWithAnErrorStatusAfterItsMessage) {
    SceneWriter tooNew(2, 20130101);
    SceneWriter truncated(2);
    truncated.Record("POLY", ByteSink().I32(0).I32(8));  // a tagged block cut short
    const struct {
        const char* name;
        const SceneWriter& scene;
        const char* message;
    } rows[] = {
        {"newer.Orbiscope", tooNew, "MessageBox: Version Missmatch !"},
        {"truncated.Orbiscope", truncated, "MessageBox: File format is invalid!"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string path = WriteScene(row.name, row.scene);
        QProcess program;
        Start(program, {QStringLiteral("/ost"), QString::fromStdString(path)}, Environment());
        ASSERT_TRUE(program.waitForFinished(20000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(program.exitCode(), 0);
        const QString errors = Errors(program);
        EXPECT_EQ(errors.count(QStringLiteral("MessageBox:")), 1) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QLatin1String(row.message))) << errors.toStdString();
    }
}

TEST_F(EndToEndGLTest, PathWithoutOptionIsWarnedAboutAndNotOpened) {
    const std::string scene = WriteScene("dropped-on-icon.Orbiscope", RedSquareScene(2));
    QProcess program;
    Start(program, {QString::fromStdString(scene)}, Environment());
    QString errors;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            errors += Errors(program);
            return errors.contains(
                QStringLiteral("MessageBox: File association and drag&drop to Orbiscope's icon "
                               "are forbidden."));
        },
        15000))
        << errors.toStdString();
    DisplayReader display(m_display.Name());
    std::optional<xcb_window_t> window;
    QStringList titles;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            titles.clear();
            window = display.FindWindow(
                [](const QString& t) { return t.endsWith(QStringLiteral("Orbiscope Version 20181018")); },
                &titles);
            return window.has_value();
        },
        15000));
    QTest::qWait(500);
    titles.clear();
    display.FindWindow([](const QString&) { return false; }, &titles);
    EXPECT_FALSE(titles.join(QLatin1Char('|')).contains(QStringLiteral("dropped-on-icon")))
        << titles.join(QLatin1Char('|')).toStdString();
    program.kill();
    program.waitForFinished(5000);
}

// Counts of the scene's red, its blue background and the drop hint's white in a window image.
struct Colours {
    int red = 0;
    int blue = 0;
    int white = 0;
};
Colours CountColours(const QImage& shot) {
    Colours c;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y);
            c.red += IsSceneRed(p) ? 1 : 0;
            c.blue += IsBackgroundBlue(p) ? 1 : 0;
            c.white += (p & 0xFFFFFF) == 0xFFFFFF ? 1 : 0;
        }
    }
    return c;
}

// Files named on the command line that a careless open would wait on for ever (a FIFO as the
// scene, a FIFO as its viewpoint file) leave the program working, and a scene whose name is not
// UTF-8 is opened by its bytes.
TEST_F(EndToEndGLTest, SpecialFilesAndNamesThatAreNotUtf8FromTheCommandLine) {
    const std::string folder = m_folder.path().toStdString();
    const std::string fifo = folder + "/fifo.Orbiscope";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    WriteScene("square.Orbiscope", RedSquareScene(2));
    ASSERT_EQ(::mkfifo((folder + "/square.Orbiscope_opt").c_str(), 0600), 0);
    ASSERT_TRUE(RedSquareScene(2).Save(folder + "/\xff-square.Orbiscope"));
    const struct {
        const char* name;
        QString argument;  // with backslash escapes
        bool sceneShown;   // else the drop hint
    } rows[] = {
        {"scene is a FIFO", QString::fromStdString(fifo), false},
        {"viewpoint file is a FIFO", QString::fromStdString(folder + "/square.Orbiscope"), true},
        {"name is not UTF-8", QString::fromStdString(folder) + QStringLiteral("/\\377-square.Orbiscope"),
         true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QProcess program;
        StartWithByteArguments(program, {QStringLiteral("-OST"), row.argument}, Environment());
        DisplayReader display(m_display.Name());
        ASSERT_TRUE(display.Ok());
        std::optional<xcb_window_t> window;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                window = display.FindWindow([](const QString& t) {
                    return t.endsWith(QStringLiteral("Orbiscope Version 20181018"));
                });
                return window.has_value();
            },
            15000))
            << Errors(program).toStdString();
        Colours colours;
        const bool drawn = QTest::qWaitFor(
            [&] {
                colours = CountColours(display.Grab(*window));
                return row.sceneShown ? colours.red > kViewArea / 12 && colours.blue > kViewArea / 2
                                      : colours.white > kViewArea;
            },
            15000);
        EXPECT_TRUE(drawn) << "red " << colours.red << " blue " << colours.blue << " white " << colours.white;
        EXPECT_FALSE(Errors(program).contains(QStringLiteral("MessageBox:")));
        program.kill();
        program.waitForFinished(5000);
    }
}

// On a screen scaled by two (1280 x 1024 device pixels, 640 x 512 of Qt's) the whole window
// stays on the screen: the first window, a scene whose view and panes are wider than the
// screen, and a scene asking for more than the screen on an unscaled screen alike.
TEST_F(EndToEndGLTest, WindowStaysOnTheScreen) {
    SceneWriter noEnvironment(0);
    LightRecord().Write(noEnvironment, CommonFields::Of(2, -1));
    SceneWriter huge = RedSquareScene(0);
    const struct {
        const char* name;
        const char* scale;
        const SceneWriter& scene;
        const char* file;
    } rows[] = {
        {"first window, scaled screen", "2", noEnvironment, "plain.Orbiscope"},
        {"scene with panes, scaled screen", "2", RedSquareScene(2), "panes.Orbiscope"},
        {"scene larger than the screen", "1", huge, "huge.Orbiscope"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SceneWriter scene = row.scene;
        if (std::string(row.file) == "huge.Orbiscope") {
            SceneWriter big(0);
            EnvironmentRecord env;
            env.windowSize = std::pair<int32_t, int32_t>{3000, 2400};
            env.Write(big, CommonFields::Of(-1, -1));
            scene = big;
        }
        const std::string path = WriteScene(row.file, scene);
        QProcessEnvironment env = Environment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QLatin1String(row.scale));
        QProcess program;
        Start(program, {QStringLiteral("-OST"), QString::fromStdString(path)}, env);
        DisplayReader display(m_display.Name());
        ASSERT_TRUE(display.Ok());
        const QString title = QLatin1String(row.file) + QStringLiteral(" - Orbiscope Version 20181018");
        std::optional<xcb_window_t> window;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                window = display.FindWindow([&](const QString& t) { return t == title; });
                return window.has_value();
            },
            15000))
            << Errors(program).toStdString();
        // The size a scene asks for is applied after it has loaded: wait until the window
        // has kept its geometry for a while.
        QRect geometry = display.Geometry(*window);
        for (int still = 0; still < 10;) {
            QTest::qWait(100);
            const QRect now = display.Geometry(*window);
            still = now == geometry ? still + 1 : 0;
            geometry = now;
        }
        EXPECT_TRUE(QRect(0, 0, 1280, 1024).contains(geometry))
            << geometry.x() << "," << geometry.y() << " " << geometry.width() << "x" << geometry.height();
        EXPECT_GT(geometry.width(), 400);
        program.kill();
        program.waitForFinished(5000);
    }
}

// The drop hint's text follows the screen's scale: twice as wide in device pixels on a screen
// scaled by two.
TEST_F(EndToEndGLTest, DropHintFollowsTheScreenScale) {
    const auto textWidth = [&](const char* scale) {
        QProcessEnvironment env = Environment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QLatin1String(scale));
        QProcess program;
        // A file that cannot be opened: no sample scene, the drop hint stays.
        Start(program, {QStringLiteral("-OST"), m_folder.filePath(QStringLiteral("missing.Orbiscope"))}, env);
        DisplayReader display(m_display.Name());
        std::optional<xcb_window_t> window;
        int width = 0;
        (void)QTest::qWaitFor(
            [&] {
                window = display.FindWindow([](const QString& t) {
                    return t.endsWith(QStringLiteral("Orbiscope Version 20181018"));
                });
                if (!window) {
                    return false;
                }
                // The view is the white area around the window's middle (the panes beside it
                // are white too, but walled off by the view's border); the text is the dark
                // pixels inside it.
                const QImage shot = display.Grab(*window);
                auto isWhite = [&](int x, int y) { return (shot.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF; };
                QPoint seed(shot.width() / 2, shot.height() / 2);
                while (seed.y() > 0 && !isWhite(seed.x(), seed.y())) {
                    seed.ry() -= 1;
                }
                QRect white;
                std::vector<bool> seen(static_cast<size_t>(shot.width()) * shot.height(), false);
                std::vector<QPoint> stack{seed};
                while (!stack.empty()) {
                    const QPoint p = stack.back();
                    stack.pop_back();
                    if (p.x() < 0 || p.y() < 0 || p.x() >= shot.width() || p.y() >= shot.height())
                        continue;
                    const size_t i = static_cast<size_t>(p.y()) * shot.width() + p.x();
                    if (seen[i] || !isWhite(p.x(), p.y()))
                        continue;
                    seen[i] = true;
                    white |= QRect(p, QSize(1, 1));
                    stack.push_back(p + QPoint(1, 0));
                    stack.push_back(p - QPoint(1, 0));
                    stack.push_back(p + QPoint(0, 1));
                    stack.push_back(p - QPoint(0, 1));
                }
                const QRect inside = white.adjusted(3, 3, -3, -3);
                int left = INT_MAX;
                int right = -1;
                for (int y = inside.top(); y <= inside.bottom(); ++y) {
                    for (int x = inside.left(); x <= inside.right(); ++x) {
                        if (qGray(shot.pixel(x, y)) < 100) {
                            left = std::min(left, x);
                            right = std::max(right, x);
                        }
                    }
                }
                width = right - left + 1;
                return right >= 0;
            },
            15000);
        program.kill();
        program.waitForFinished(5000);
        return width;
    };
    const int unscaled = textWidth("1");
    const int scaled = textWidth("2");
    ASSERT_GT(unscaled, 100);
    EXPECT_NEAR(scaled, 2 * unscaled, unscaled / 8) << unscaled << " then " << scaled;
}

}  // namespace

namespace {

// The red square scene whose square changes colour in each of two animation cycles, with an
// object tree naming every object.
SceneWriter CycledSquareSceneWithTree() {
    SceneWriter writer(2);
    WriteFrontView(writer, EnvironmentRecord());
    for (const uint32_t color : {SurfaceMesh::Rgb(230, 20, 20), SurfaceMesh::Rgb(20, 230, 20)}) {
        writer.BeginCycle();
        WriteSquare(writer, color);
        writer.EndCycle();
    }
    std::vector<TreeNode> nodes(4);
    const char16_t* names[] = {u"scene", u"field", u"light", u"square"};
    const int32_t data[] = {-1, 1, 2, 3};
    for (size_t i = 0; i < nodes.size(); ++i) {
        nodes[i].name = names[i];
        nodes[i].data = data[i];
        nodes[i].id = static_cast<int32_t>(i) + 1;
        nodes[i].parent = i == 0 ? -1 : 1;
    }
    writer.Tree(nodes);
    return writer;
}

bool IsSceneGreen(QRgb p) {
    return qGreen(p) > 120 && qGreen(p) > 2 * qRed(p) && qGreen(p) > 2 * qBlue(p);
}

}  // namespace

// The animation cycles of a scene with an object tree keep showing their objects: the square
// is seen in both of its colours while the program steps through the cycles on its own.
TEST_F(EndToEndGLTest, CycledSceneWithATreeKeepsShowingItsObjects) {
    const std::string scene = WriteScene("cycled-tree.Orbiscope", CycledSquareSceneWithTree());
    const QString expectedTitle = QStringLiteral("cycled-tree.Orbiscope - Orbiscope Version 20181018");
    QProcess program;
    Start(program, {QStringLiteral("-OST"), QString::fromStdString(scene)}, Environment());
    DisplayReader display(m_display.Name());
    ASSERT_TRUE(display.Ok());
    std::optional<xcb_window_t> window;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window = display.FindWindow([&](const QString& t) { return t == expectedTitle; });
            return window.has_value();
        },
        15000))
        << Errors(program).toStdString();

    // Enough pixels of each colour for the square, seen at some moment each.
    constexpr int kSquarePixels = 2000;
    bool redSeen = false;
    bool greenSeen = false;
    int shots = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage shot = display.Grab(*window);
            ++shots;
            int red = 0;
            int green = 0;
            for (int y = 0; y < shot.height(); y += 2) {
                for (int x = 0; x < shot.width(); x += 2) {
                    red += IsSceneRed(shot.pixel(x, y)) ? 4 : 0;
                    green += IsSceneGreen(shot.pixel(x, y)) ? 4 : 0;
                }
            }
            redSeen = redSeen || red > kSquarePixels;
            greenSeen = greenSeen || green > kSquarePixels;
            return redSeen && greenSeen;
        },
        15000))
        << "red seen " << redSeen << ", green seen " << greenSeen << " in " << shots << " shots";
    EXPECT_FALSE(Errors(program).contains(QStringLiteral("MessageBox:")));
    program.kill();
    program.waitForFinished(5000);
}
