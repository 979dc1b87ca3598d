// Scene loading in the view: opening a file, the load operation that wires a parsed scene
// into the view and its frame, the embedded sample scene and object visibility.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <unordered_map>

#include "AppState.h"
#include "ChildView.h"
#include "GLFontManager.h"
#include "GLObjectBTN.h"
#include "GLObjectENV.h"
#include "GLObjectFLD.h"
#include "HeapPages.h"
#include "IViewFrame.h"
#include "MessageBox.h"
#include "MouseOperation.h"
#include "PhaseTrace.h"
#include "TreePlacement.h"
#include "ViewSettings.h"
#include "ViewportMath.h"

Q_DECLARE_LOGGING_CATEGORY(lcViewTrace)

static void InitSampleSceneResource() {
    Q_INIT_RESOURCE(SampleScene);
}

namespace {

bool g_sampleTried = false;

// Resources of the embedded sample: the scene and its viewpoint text (used in the VR modes).
const char* const kSampleResource = ":/sample/OrbiscopeSample.Orbiscope";
const char* const kSampleViewpointResource = ":/sample/OrbiscopeSample.Orbiscope_opt";
const char* const kSampleFileName = "OrbiscopeSample.Orbiscope";

bool IsTag(const CGLObject* object, const wchar_t* tag) {
    return object && object->tag == tag;
}

// Restores what an open changes before it knows whether the file can be read.
struct OpenSnapshot {
    std::wstring path;
    int generation;
    int cycle;
    bool fileRead;
    SceneFileHeader header;
    int gradient;
};

}  // namespace

void CChildView::SetSampleTried(bool tried) {
    g_sampleTried = tried;
}

void CChildView::OpenFile(const std::wstring& path) {
    if (path == m_strFilePath) {
        return;
    }
    if (!m_glReady) {
        // Objects build GL resources while they load; the open waits for the context.
        m_pendingOpen = path;
        m_hasPendingOpen = true;
        update();
        return;
    }
    const OpenSnapshot before{m_strFilePath,        m_nLoadGeneration,  m_parser->CurrentCycle(),
                              m_parser->FileRead(), m_parser->Header(), m_bGradient};
    m_nLoadGeneration = 0;
    m_strFilePath = path;
    m_bGradient = 0;
    m_parser->ResetForNewFile();  // cycle -1, not read, zero header, no tree

    const bool hadObjects = !SceneObjects().empty();
    const unsigned revision = SceneObjectsRevision();
    const bool loaded = LoadFile(path, 0);
    if (hadObjects && SceneObjectsRevision() != revision) {
        // The objects of the scene shown before are gone (also when the new file then failed
        // to load): what they, their display lists and their frames held goes back now, and
        // the new scene's first draw gets fresh memory as the first scene's did.
        ReleaseSceneMemory();
        m_releaseAfterShownFrame = true;
    }
    if (!loaded) {
        if (SceneObjects().empty()) {
            // The parser had already dropped the old objects: the view stays as with no file
            // (no cycle for the timer to step), and reopening the old file loads it again.
            m_strFilePath.clear();
        } else {
            // The scene shown before stays usable: its path, header and cycle come back, so
            // the same file can be tried again.
            m_nLoadGeneration = before.generation;
            m_parser->SetCurrentCycle(before.cycle);
            m_parser->SetFileRead(before.fileRead);
            m_parser->Header() = before.header;
            m_bGradient = before.gradient;
            m_strFilePath = before.path;
        }
        update();
        WakeTimers();  // the cycle timer follows the cycle the scene has now
        return;
    }
    update();
    m_nLoadGeneration += 1;
    // New objects to step or cycles to play; the bar shows for its second.
    WakeTimers();
}

bool CChildView::LoadFile(const std::wstring& path, int cycle) {
    if (m_loading) {
        return false;  // a timer or a nested paint inside a load (a modal message runs events)
    }
    struct LoadingFlag {
        bool& flag;
        explicit LoadingFlag(bool& f) : flag(f) { flag = true; }
        ~LoadingFlag() { flag = false; }
    } loading(m_loading);
    // New objects (a cycle step replaces them too): the volumes still being drawn from the
    // old ones start over in the frame that shows the new.
    PictureChanged();
    if (AbandonVolumeRefinement()) {
        update();
    }

    const bool firstRead = !m_parser->FileRead();
    std::wstring oldTitle;
    if (firstRead) {
        if (m_frame) {
            oldTitle = m_frame->GetWindowText();
            m_frame->SetWindowText(GetAppState().englishUI ? L"Loading..." : L"読み込み中...");
        }
        m_nButtonBarOffset = 0;
    }
    int ok = 0;
    std::string error;
    try {
        const phasetrace::Scope phase("parse");
        ok = ParseScene(path, cycle);
    } catch (const SceneFormatError& e) {
        qCWarning(lcViewTrace) << "scene file refused:" << e.detail().c_str();
        error = e.what();
    } catch (const VersionMismatchError& e) {
        error = e.what();
    }
    if (firstRead && m_frame) {
        m_frame->SetWindowText(oldTitle);
    }
    if (!error.empty()) {
        ReportSceneError(error);
        return false;
    }
    if (!ok) {
        return false;
    }

    MakeCurrent();
    // A new file compiles every font again. A cycle step keeps the lists of the fonts that
    // stay the same: the markers of the new cycle block add theirs again, which costs nothing
    // unless their face or size changed.
    if (firstRead) {
        m_pFontManager->DeleteAll();
    }
    m_pFontManager->AddFont(L"WNDOPENGL", L"Arial", 90);
    ReleaseCurrent();

    m_bHasTree = GetFileHeader()->version >= 2;
    // The parser carries the tree's check marks over a cycle step as object visibility. A
    // tagged file without tree nodes has no check marks: carrying "none checked" over would
    // hide every object of the next cycle block. The same holds for a tree none of whose
    // nodes the pane can show (every parent link broken). The nodes are read with the file
    // only, and a failed open of another file empties the parser's copy: remembered per file.
    if (firstRead) {
        m_bTreeHasNodes = !PlaceTreeNodes(m_parser->Tree()).empty();
    }
    m_parser->SetHasTree(m_bHasTree && m_bTreeHasNodes);
    if (!firstRead && m_bHasTree && m_bTreeHasNodes) {
        ShowButtonOnlyGroups();
    }
    const std::vector<CGLObject*>& objects = SceneObjects();
    if (firstRead) {
        if (m_frame) {
            // Emptied only now, so that a failed open keeps the old scene's tree.
            m_frame->TreeDeleteAllItems();
        }
        if (m_bHasTree) {
            if (m_frame) {
                m_frame->TreeBuild(m_parser->Tree());
                for (CGLObject* object : objects) {
                    if (IsTag(object, L"FLD ")) {
                        m_frame->TreeSelectById(object->id);
                    }
                }
            }
            SetButtonLayoutMode(1);
        } else {
            SetButtonLayoutMode(0);
        }
        const AppState& app = GetAppState();
        const bool showPanes = m_bHasTree && !app.oculus && !app.openVR;
        // Showing panes and resizing the frame lay the window out again, which resizes this
        // widget and its framebuffer: not while a paint (the first one opens the sample) is
        // drawing into it.
        AfterPaint([this, showPanes] {
            if (m_frame) {
                m_frame->ShowPanes(showPanes);
            }
            ApplyEnvWindowSize();
        });
    }
    LinkFields();
    m_nFieldCount = static_cast<size_t>(
        std::count_if(objects.begin(), objects.end(), [](const CGLObject* o) { return IsTag(o, L"FLD "); }));
    if (firstRead) {
        ReleaseMouseOperations();
        CreateMouseOperations();
        if (m_frame) {
            m_frame->SetWindowText(m_frame->BuildWindowTitle(path));
        }
    }
    m_parser->SetFileRead(true);
    m_bHasVolume = HasVolumeObject();
    RebuildFontsAndTexts();
    if (firstRead) {
        emit sceneLoaded();
    }
    return true;
}

int CChildView::ParseScene(const std::wstring& path, int cycleIndex) {
    return m_parser->ParseScene(path.c_str(), cycleIndex);
}

void CChildView::ClearObjects() {
    m_parser->ClearObjects();
}

void CChildView::ReleaseSceneMemory() {
    platform::ReleaseFreedHeap();
}

void CChildView::AfterPaint(std::function<void()> work) {
    if (m_inPaint) {
        // Until it has run, a frame would be laid out again at once: the paints only clear.
        ++m_layoutsPending;
        QTimer::singleShot(0, this, [this, work = std::move(work)] {
            work();
            // The frame applies a new size when the event loop next runs; the scene is drawn
            // after that.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // The window system applies the new size meanwhile.
                    PrepareObjects();
                    --m_layoutsPending;
                    update();
                },
                Qt::QueuedConnection);
        });
    } else {
        work();
    }
}

void CChildView::ReportSceneError(const std::string& message) {
    // The process ends; no timer may start another load meanwhile (the message box runs
    // its own event loop).
    StopTimers();
    if (m_sceneErrorHandler) {
        m_sceneErrorHandler(message);
        return;
    }
    platform::ShowMessageBox(QString::fromStdString(message).toStdWString(), MB_OK | MB_ICONERROR);
    GetViewSettings().Save();
    QCoreApplication::exit(1);
}

void CChildView::LinkFields() {
    const std::vector<CGLObject*>& objects = SceneObjects();
    // The first field of each id, in one pass: a cycle step links every object of the scene.
    std::unordered_map<int, CGLObjectFLD*> firstField;
    for (CGLObject* candidate : objects) {
        if (IsTag(candidate, L"FLD ") && !firstField.count(candidate->id)) {
            if (auto* field = dynamic_cast<CGLObjectFLD*>(candidate)) {
                firstField.emplace(candidate->id, field);
            }
        }
    }
    for (CGLObject* object : objects) {
        if (!object || object->fieldId < 0) {
            continue;
        }
        const auto found = firstField.find(object->fieldId);
        if (found != firstField.end()) {
            object->field = found->second;
        }
    }
}

void CChildView::CreateMouseOperations() {
    m_mouseOperations.assign(m_nFieldCount, nullptr);
    for (auto& operation : m_mouseOperations) {
        MouseOperationLibrary::IMouseOperation* created = nullptr;
        CreateMouseOperation(kMouseOperationClassName, &created, kMouseOperationVersion);
        operation = created;
    }
}

void CChildView::ReleaseMouseOperations() {
    for (auto* operation : m_mouseOperations) {
        if (operation) {
            operation->Release();
        }
    }
    m_mouseOperations.clear();
}

bool CChildView::HasVolumeObject() {
    const std::vector<CGLObject*>& objects = SceneObjects();
    return std::any_of(objects.begin(), objects.end(), [](const CGLObject* o) { return IsTag(o, L"VOLR"); });
}

CGLObjectENV* CChildView::FindEnvObject() {
    for (CGLObject* object : SceneObjects()) {
        if (IsTag(object, L"ENV ")) {
            return dynamic_cast<CGLObjectENV*>(object);
        }
    }
    return nullptr;
}

void CChildView::ApplyEnvWindowSize() {
    if (m_parser->CurrentCycle() >= 0 || !m_frame) {
        return;  // a scene with animation cycles keeps the window size
    }
    const CGLObjectENV* env = FindEnvObject();
    if (!env) {
        return;
    }
    const auto [wantedWidth, wantedHeight] = env->GetWindowSize();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen ? screen->availableGeometry().size() : QSize(wantedWidth, wantedHeight);
    const auto [w, h] =
        viewmath::ClampWindowSize(wantedWidth, wantedHeight, available.width(), available.height());
    m_frame->ResizeToClient(w, h);
}

void CChildView::SetVisibleObjects(const std::vector<int>& ids) {
    std::vector<int> sorted(ids);
    std::sort(sorted.begin(), sorted.end());
    for (CGLObject* object : SceneObjects()) {
        if (!object || object->tag == L"LOGO" || object->tag == L"BTN ") {
            continue;
        }
        object->visible = std::binary_search(sorted.begin(), sorted.end(), object->id) ? 1 : 0;
    }
    PictureChanged();
}

std::vector<int> CChildView::GetCheckedTreeIds() {
    return m_frame ? m_frame->TreeGetCheckedIds() : std::vector<int>();
}

void CChildView::SetButtonLayoutMode(int mode) {
    m_nButtonLayoutMode = mode;
    m_nButtonBarOffset = 0;
    m_dwButtonBarTick = VGLib::Timer::NowMs();
    WakeTimers();  // the row slides away a second later
    for (CGLObject* object : SceneObjects()) {
        if (auto* button = IsTag(object, L"BTN ") ? dynamic_cast<CGLObjectBTN*>(object) : nullptr) {
            button->SetEnabled(mode == 0 || mode == 2);
        }
    }
}

bool CChildView::ExtractResourceToFile(const QString& path, const QString& resource) {
    QFile in(resource);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const QByteArray bytes = in.readAll();
    return out.write(bytes) == bytes.size();
}

void CChildView::OpenSampleScene() {
    if (!GetAppState().startupFile.empty() || g_sampleTried || width() <= 0 || height() <= 0) {
        return;
    }
    g_sampleTried = true;
    InitSampleSceneResource();
    // A folder of our own, not a fixed name in the shared temporary folder: nobody else can
    // place a file there for us to open, and two viewers do not overwrite each other's.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return;
    }
    const QString path = folder.filePath(QString::fromLatin1(kSampleFileName));
    ExtractResourceToFile(path, QString::fromLatin1(kSampleResource));
    const AppState& app = GetAppState();
    const bool vrMode = app.oculus || app.openVR;
    if (vrMode) {
        // The field cameras read the sample's viewpoint on their first load.
        ExtractResourceToFile(path + QStringLiteral("_opt"), QString::fromLatin1(kSampleViewpointResource));
    }
    const QFileInfo info(path);
    if (info.exists() && info.size() > 0) {
        OpenFile(path.toStdWString());
    }
    // The view keeps the file's image in memory; the folder and its files go now.
    QFile::remove(path);
    if (vrMode) {
        QFile::remove(path + QStringLiteral("_opt"));
    }
}
