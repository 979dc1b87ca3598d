// The view window itself: construction and destruction, the context, the host interface,
// the view's bitmap font, the paint and file drops. Frames are drawn in ChildViewRender.cpp,
// files loaded in ChildViewLoad.cpp, timers run in ChildViewTimers.cpp.
#include "ChildView.h"

#include <GL/gl.h>

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QMimeData>
#include <QOpenGLContext>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "AppState.h"
#include "FontFaces.h"
#include "GLFontManager.h"
#include "GLObject.h"
#include "MessageBox.h"
#include "NativePath.h"
#include "PhaseTrace.h"
#include "ScreenTexts.h"
#include "SurfaceFormat.h"
#include "ViewFont.h"
#include "VolumeCanvas.h"
#include "VrFrameHooks.h"

Q_LOGGING_CATEGORY(lcViewTrace, "orbiscope.trace", QtWarningMsg)

namespace {

// Shown while the view has no scene.
constexpr const char16_t* kDropHint = u"Please Drag and Drop an *.Orbiscope File";

}  // namespace

CChildView::CChildView(QWidget* parent)
    : QOpenGLWidget(parent),
      m_wnd(this),
      m_parser(std::make_unique<SceneParser>(static_cast<IChildView&>(*this),
                                             static_cast<ISceneParserHost&>(*this))),
      m_desktopHooks(std::make_unique<IVrFrameHooks>()) {
    m_vr = m_desktopHooks.get();
    // The program's one surface format, also when no default was installed.
    setFormat(platform::SceneSurfaceFormat());
    // The scene has no alpha channel; the window shows the colour channels only.
    setTextureFormat(GL_RGB8);
    setAcceptDrops(true);
    m_dwButtonBarTick = VGLib::Timer::NowMs();
    const AppState& app = GetAppState();
    m_bRotateAboutModelCentre = app.oculus || app.openVR;
    m_pFontManager = std::make_unique<CGLFontManager>();
    InitInput();
    InitButtonBar();
    InitTouch();
    InitListRecording();
    InitVolumeRefinement();
    // The first composed frame after a scene was drawn is when the user sees it.
    connect(this, &QOpenGLWidget::frameSwapped, this, [this] {
        if (m_releaseAfterShownFrame && (m_sceneFrameUnshown || SceneObjects().empty())) {
            // What the driver still held for the frames of the scene that went is free now.
            m_releaseAfterShownFrame = false;
            ReleaseSceneMemory();
        }
        if (m_sceneFrameUnshown) {
            m_sceneFrameUnshown = false;
            phasetrace::Mark("scene-frame-shown", true);
            if (!m_volumesDeferred) {
                phasetrace::Mark("scene-frame-complete", true);
            }
        }
    });
    StartTimers();
}

CChildView::~CChildView() {
    StopTimers();
    RemoveOptionsListener(this);
    // Everything below deletes GL objects; they belong to this view's context.
    if (m_glReady && context()) {
        disconnect(context(), nullptr, this, nullptr);
        makeCurrent();
        m_bContextCurrent = true;
    }
    AbandonVolumeRefinement();
    ReleaseVolumeCanvas();
    ClearObjects();
    ReleaseMouseOperations();
    m_pFontManager.reset();
    if (m_glReady && context() && m_viewFontBuilt) {
        glDeleteLists(viewfont::kViewFontListBase, viewfont::kViewFontGlyphs);
    }
    m_strFilePath.clear();
    if (m_glReady && context()) {
        doneCurrent();
    }
    m_pDC.reset();
    m_bContextCurrent = false;
}

void CChildView::SetVrHooks(IVrFrameHooks* hooks) {
    m_vr = hooks ? hooks : m_desktopHooks.get();
}

void CChildView::AdoptVrHooks(std::unique_ptr<IVrFrameHooks> hooks) {
    SetVrHooks(hooks.get());
    m_ownedVrHooks = std::move(hooks);
}

CClientDC* CChildView::GetClientDC() {
    return m_pDC.get();  // null until the context exists
}

CWnd* CChildView::GetWnd() {
    return &m_wnd;
}

int CChildView::AddPolygonCount(int n) {
    const int before = m_nPolygonCount;
    m_nPolygonCount += n;
    return before;
}

void CChildView::MakeCurrent() {
    if (!m_glReady || !context()) {
        return;  // no context before the first show; GL work waits for initializeGL
    }
    // Qt's compositor takes the context between frames, so the flag alone cannot tell.
    if (QOpenGLContext::currentContext() != context()) {
        makeCurrent();
    }
    m_bContextCurrent = true;
}

void CChildView::ReleaseCurrent() {
    // The keep flag is never cleared: the context stays current on the UI thread.
    if (!m_bKeepContextCurrent && m_bContextCurrent) {
        doneCurrent();
        m_bContextCurrent = false;
    }
}

int CChildView::ClientWidth() const {
    return static_cast<int>(width() * devicePixelRatioF());
}

int CChildView::ClientHeight() const {
    return static_cast<int>(height() * devicePixelRatioF());
}

void CChildView::initializeGL() {
    const QSurfaceFormat actual = context() ? context()->format() : QSurfaceFormat();
    if (!context() || !context()->isValid()) {
        ReportContextFailure(QStringLiteral("no OpenGL context"));
        return;
    }
    if (actual.profile() == QSurfaceFormat::CoreProfile) {
        // A core profile draws nothing of the fixed-function scene; it is no context for us.
        ReportContextFailure(QStringLiteral("only a core profile is available"));
        return;
    }
    m_glReady = true;
    m_bContextCurrent = true;
    if (!m_pDC) {
        m_pDC = std::make_unique<CClientDC>(&m_wnd);
    }
    SetButtonLayoutMode(m_nButtonLayoutMode);
    connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, &CChildView::ReleaseContextResources,
            Qt::DirectConnection);
    RebuildFontsAndTexts();
    // A context made again (the widget moved to another window) needs the scene's fonts again.
    CGLFontManager& fonts = *m_pFontManager;
    if (fonts.GetFontCount() > 0) {
        fonts.AddFont(fonts.fontNames[0].c_str(), fonts.fontFaces[0].c_str(), fonts.fontPointSizes[0]);
    }
    emit contextReady();
}

void CChildView::ReleaseContextResources() {
    // The widget is moving to another window and gets a new context: free what belongs to
    // the old one; the objects build their lists again on their next draw.
    makeCurrent();
    AbandonVolumeRefinement();
    if (m_volumeCanvas) {
        m_volumeCanvas->Release();
    }
    for (CGLObject* object : SceneObjects()) {
        if (object) {
            object->ReleaseGL();
        }
    }
    if (m_pFontManager) {
        m_pFontManager->DeleteAll();
    }
    if (m_viewFontBuilt) {
        glDeleteLists(viewfont::kViewFontListBase, viewfont::kViewFontGlyphs);
        m_viewFontBuilt = false;
    }
    m_glReady = false;
    m_bContextCurrent = false;
}

void CChildView::ReportContextFailure(const QString& why) {
    m_contextFailed = true;
    qCWarning(lcViewTrace) << "OpenGL context:" << why;
    const QString text =
        GetAppState().englishUI
            ? QStringLiteral("OpenGL could not be started (%1). The scene cannot be shown.").arg(why)
            : QStringLiteral("OpenGL を開始できません (%1)。シーンを表示できません。").arg(why);
    platform::ShowMessageBox(text.toStdWString(), MB_OK | MB_ICONERROR);
}

void CChildView::paintEvent(QPaintEvent* event) {
    QOpenGLWidget::paintEvent(event);
    // The base creates the context on the first paint; when that failed initializeGL never ran.
    if (!m_glReady && !m_contextFailed) {
        ReportContextFailure(QStringLiteral("context creation failed"));
    }
}

void CChildView::resizeGL(int, int) {
    phasetrace::Mark("view-resize", true);
    qCDebug(lcViewTrace) << "CChildView::OnSize()";
    // The canvas has the old size; the frame of the new one starts the volumes over.
    PictureChanged();
    AbandonVolumeRefinement();
    ReleaseVolumeCanvas();
    if (m_pDC) {
        m_pDC->Resize();
    }
    RebuildFontsAndTexts();
}

void CChildView::RebuildFontsAndTexts() {
    if (!m_glReady) {
        return;
    }
    MakeCurrent();
    // Glyphs are drawn in device pixels: on a scaled screen they are rasterised larger.
    const double scale = devicePixelRatioF();
    const bool scaleChanged = scale != platform::FontScale();
    platform::SetFontScale(scale);
    // The same font at the same scale comes out the same: a resize only renders the texts.
    if (!m_viewFontBuilt || scaleChanged) {
        m_viewFontBuilt = viewfont::CompileViewFont() || m_viewFontBuilt;
    }
    CGLFontManager& fonts = *m_pFontManager;
    if (scaleChanged && fonts.GetFontCount() > 0) {
        // Every font of the scene again, at the new scale.
        fonts.DeleteAll();
        fonts.AddFont(fonts.fontNames[0].c_str(), fonts.fontFaces[0].c_str(), fonts.fontPointSizes[0]);
    }
    RenderScreenTexts(SceneObjects());
    ReleaseCurrent();
}

void CChildView::paintGL() {
    if (!m_glReady) {
        // The context cannot draw the scene (reported once): an open waiting for it would
        // otherwise ask for the next paint from every paint.
        return;
    }
    if (m_inPaint) {
        return;  // a paint requested from inside a load or a frame
    }
    m_inPaint = true;
    if (m_hasPendingOpen) {
        m_hasPendingOpen = false;
        const std::wstring path = m_pendingOpen;
        m_pendingOpen.clear();
        OpenFile(path);
    }
    OpenSampleScene();
    if (SceneObjects().empty()) {
        DrawDropHint();
    } else if (!FrameWouldBeSeen()) {
        // The first paint of a shown window comes before the window is on the screen, and the
        // open of a new scene queues its layout: a frame drawn now would be wasted. The
        // objects build their lists meanwhile; the exposure or the layout brings the paint
        // that draws the scene.
        ClearToBackground();
        if (m_layoutsPending == 0) {
            PrepareObjects();  // else once the layout is under way, while the window follows it
        }
    } else {
        DrawFrame();
        m_sceneFrameUnshown = true;
    }
    m_inPaint = false;
}

bool CChildView::FrameWouldBeSeen() const {
    const QWindow* handle = window() ? window()->windowHandle() : nullptr;
    if (handle == nullptr) {
        return true;  // never shown: only grabs paint it
    }
    // The paint of a window being shown, before it is on the screen. A widget nobody asked
    // to show (hidden, drawn only by grabs) draws.
    if (!isHidden() && !isVisible() && !handle->isExposed()) {
        return false;
    }
    return m_layoutsPending == 0;
}

void CChildView::PrepareObjects() {
    MakeCurrent();
    for (CGLObject* object : SceneObjects()) {
        if (object && object->visible) {
            object->PrepareGL();
        }
    }
    ReleaseCurrent();
}

void CChildView::ClearToBackground() {
    const GLubyte r = m_backgroundColor & 0xFF, g = (m_backgroundColor >> 8) & 0xFF,
                  b = (m_backgroundColor >> 16) & 0xFF;
    glDisable(GL_SCISSOR_TEST);
    glClearColor(r / 255.0f, g / 255.0f, b / 255.0f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CChildView::DrawDropHint() {
    const int w = ClientWidth();
    const int h = ClientHeight();
    if (w <= 0 || h <= 0) {
        return;
    }
    // Drawn on the CPU like a GDI paint, then copied into the frame: a QPainter on the GL
    // widget would leave its own GL state behind for the scene's fixed-function drawing.
    QImage image(w, h, QImage::Format_RGBA8888);
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(Qt::white);
        painter.drawRect(0, 0, w - 1, h - 1);
        const QFont font = viewfont::PointFont(L"ＭＳ Ｐゴシック", 120);
        painter.setFont(font);
        const QString text = QString::fromUtf16(kDropHint);
        const QFontMetrics metrics(font);
        const int cx = metrics.horizontalAdvance(text);
        const int cy = metrics.height();
        painter.drawText((w - cx) / 2, (h - cy) / 2 + metrics.ascent(), text);
    }
    const QImage bottomUp = image.mirrored(false, true);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPixelZoom(1.0f, 1.0f);
    glRasterPos2f(-1.0f, -1.0f);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDrawPixels(w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.constBits());
}

void CChildView::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (mime && mime->hasUrls() && !mime->urls().isEmpty() && mime->urls().first().isLocalFile()) {
        event->acceptProposedAction();
    }
}

void CChildView::dropEvent(QDropEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty()) {
        return;
    }
    // Only the first dropped file is opened.
    const std::wstring path = PathOfDroppedUrl(mime->urls().first());
    if (path.empty()) {
        return;
    }
    event->acceptProposedAction();
    OpenFile(path);
}

std::wstring CChildView::PathOfDroppedUrl(const QUrl& url) {
    if (!url.isLocalFile()) {
        return {};
    }
    if (!url.host().isEmpty()) {
        return QFileInfo(url.toLocalFile()).absoluteFilePath().toStdWString();  // a share: //host/...
    }
    // The address keeps a file name's bytes percent-encoded; QUrl::toLocalFile would turn
    // bytes that are not UTF-8 into U+FFFD and name another (missing) file.
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (bytes.isEmpty()) {
        return {};
    }
    return nativepath::FromBytes(bytes.startsWith('/')
                                     ? bytes.toStdString()
                                     : QFile::encodeName(QDir::currentPath()).toStdString() + '/' +
                                           bytes.toStdString());
}
