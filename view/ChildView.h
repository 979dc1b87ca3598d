// The OpenGL scene view: the child window of the main frame in which the scene is drawn. It
// owns the scene (through its scene parser), the OpenGL context of its QOpenGLWidget and its
// own bitmap font, and it is the host every scene object talks to (IChildView). Frames, the
// loading of scene files, the timers and the idle tick live here; mouse, keyboard, touch and
// the button bar are added by their own files.
//
// The context: a QOpenGLWidget has one only after it has been shown (or grabbed); from then
// on IChildView::MakeCurrent makes it current whenever another context has taken its place,
// and IChildView::ReleaseCurrent never releases it. GL work requested before the context
// exists (an open from the command line) waits for the first paint.
#pragma once

#include <QOpenGLWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DeviceContext.h"
#include "IChildView.h"
#include "IEnvironmentTarget.h"
#include "ListRecorder.h"
#include "SceneParser.h"
#include "SceneTypes.h"
#include "Stopwatch.h"

class CGLObjectBTN;
class CGLObjectENV;
class CGLObjectFLD;
class CGLObjectLIGH;
class CManipulationEventSink;
class IViewFrame;
class IVrFrameHooks;
class QTimer;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QMouseEvent;
class QUrl;
class QPaintEvent;
class QTouchEvent;
class QWheelEvent;
struct LookAtCamera;

class VolumeCanvas;

namespace MouseOperationLibrary {
class IMouseOperation;
}

namespace viewmath {
struct RenderPass;
}

class CChildView : public QOpenGLWidget,
                   public IChildView,
                   public IEnvironmentTarget,
                   public ISceneParserHost {
    Q_OBJECT

public:
    // Window timers of the view.
    static constexpr int IDT_IDLE_TICK = 301;  // 10 ms: button bar, animation, redraw
    static constexpr int IDT_CYCLE = 302;      // 50 ms: next animation-cycle block
    static constexpr int IDT_INERTIA = 309;    // 5 ms: touch inertia (started by the touch input)

    explicit CChildView(QWidget* parent = nullptr);
    // Deletes the scene objects, the fonts and the controllers with the context current.
    ~CChildView() override;

    // The main window that holds the view (title, tree pane, panes, resizing); may be null.
    void SetFrame(IViewFrame* frame) { m_frame = frame; }
    IViewFrame* Frame() const { return m_frame; }
    // The head-mounted-display output; null restores the desktop frame.
    void SetVrHooks(IVrFrameHooks* hooks);
    // The same, the view keeping the output for as long as it lives.
    void AdoptVrHooks(std::unique_ptr<IVrFrameHooks> hooks);

    // ---- IChildView
    int GetButtonBarOffset() override { return m_nButtonBarOffset; }
    int GetButtonMode() override { return m_nButtonMode; }
    void SetButtonMode(int mode) override { m_nButtonMode = mode; }
    SceneFileHeader* GetFileHeader() override { return &m_parser->Header(); }
    int GetLoadGeneration() override { return m_nLoadGeneration; }
    int GetLabelDeclutter() override { return m_nLabelDeclutter; }
    std::vector<CGLObject*> GetObjects() override { return SceneObjects(); }
    unsigned GetObjectListRevision() override { return SceneObjectsRevision(); }
    CGLFontManager* GetFontManager() override { return m_pFontManager.get(); }
    int GetPerspective() override { return m_bPerspective; }
    double GetViewSize() override { return m_dHalfSize; }
    ViewportRecord GetViewport() override { return m_viewport; }
    int GetTextEncoding() override { return m_parser->TextEncoding(); }
    CClientDC* GetClientDC() override;
    CWnd* GetWnd() override;
    int GetBrightBackground() override { return m_bBrightBackground; }
    void SetSkipSlowFrameCheck(int skip) override { m_bSkipSlowFrameCheck = skip; }
    std::wstring GetFilePath() override { return m_strFilePath; }
    int GetPolygonCount() override { return m_nPolygonCount; }
    int AddPolygonCount(int n) override;
    void SyncButtonsToTree() override;
    void MakeCurrent() override;
    void ReleaseCurrent() override;

    // ---- IEnvironmentTarget (written by the scene's environment record while it is read)
    void SetAspectMode(int mode) override { m_nAspectMode = mode; }
    void SetPerspective(int perspective) override { m_bPerspective = perspective; }
    void SetHalfSize(double halfSize) override { m_dHalfSize = halfSize; }
    void SetBrightBackground(int bright) override { m_bBrightBackground = bright; }
    int GetGradient() override { return m_bGradient; }
    void SetGradient(int gradient) override { m_bGradient = gradient; }
    void SetBackgroundColor(uint32_t color) override { m_backgroundColor = color; }
    void SetGradientTopColor(uint32_t color) override { m_gradientTopColor = color; }
    void SetGradientBottomColor(uint32_t color) override { m_gradientBottomColor = color; }
    void SetLabelDeclutter(int level) override { m_nLabelDeclutter = level; }

    // ---- ISceneParserHost
    int GetButtonLayoutMode() override { return m_nButtonLayoutMode; }
    std::vector<int> GetCheckedTreeIds() override;
    // Visibility from the tree pane's check boxes: objects whose id is in ids are shown, the
    // others hidden; logos and buttons keep theirs.
    void SetVisibleObjects(const std::vector<int>& ids) override;

    // ---- Calls of the object tree pane (also SetButtonStates of the button bar)
    // Ends the pause of every object's animation that holding Ctrl started; nothing when no
    // pause is on. The tree calls it at every key release it receives.
    void ResumeAnimations();

    // ---- Frames
    // Requests a frame; a request made while a frame is being drawn is dropped.
    void RenderFrame();
    // The frame body: clear, then per eye and pass of a head-mounted display (one of each on
    // the desktop) a view pass.
    void DrawScene();
    // Pixel rectangle and projection window of a field (fraction x0, y0, x1, y1 of the client
    // area) into m_viewport; loads the projection and sets viewport and scissor.
    void SetViewport(int width, int height, const float fraction[4]);
    void SetProjection(const ViewportRecord* vp);
    void DrawObjectList(const std::vector<CGLObject*>& list, bool depthTest, int transparentPass, int phase);
    void DrawBackgroundGradient();
    void SetupLight(CGLObjectLIGH* light, unsigned glLight);
    void DrawFieldFrames();
    // Union of the bounding boxes of the visible objects that are not fixed; stays at
    // +FLT_MAX / -FLT_MAX when there is none.
    void GetSceneBounds(float& xmin, float& xmax, float& ymin, float& ymax, float& zmin, float& zmax);
    // The largest material shininess the context accepted (1 until the first light probed it).
    static int MaxShininess();
    // Lets the next light probe the context again.
    static void ResetShininessProbe();

    // ---- Fonts
    // Compiles the view's own bitmap font (display lists 10 to 265), the scene's fonts again
    // when the screen's scale changed, and renders the texts of the screen-text objects for
    // the window's size. On a resize, after a load, and when the context is made.
    void RebuildFontsAndTexts();

    // ---- Loading
    // The only way to open a scene file (drop, command line, sample). The same path again does
    // nothing while the shown scene came from it.
    void OpenFile(const std::wstring& path);
    // The path of a dropped local-file address as OpenFile takes it: the file name's own
    // bytes, also where they are not UTF-8 (NativePath.h); empty for any other address.
    static std::wstring PathOfDroppedUrl(const QUrl& url);
    // First read of the file (when it has not been read) or one animation-cycle step.
    // Returns whether the scene was parsed.
    bool LoadFile(const std::wstring& path, int cycle);
    // Runs the scene parser. Returns 1 when parsed, 0 when the file could not be read.
    virtual int ParseScene(const std::wstring& path, int cycleIndex);
    // Deletes every scene object with the context current.
    void ClearObjects();
    bool HasVolumeObject();
    CGLObjectENV* FindEnvObject();
    // Resizes the frame to the environment record's window size (within the screen).
    void ApplyEnvWindowSize();
    void SetButtonLayoutMode(int mode);
    void LayoutButtons();

    // ---- Timers and idle tick
    void StartTimers();
    void StopTimers();
    // The work of one timer, with its guards (visibility, size/move flags, Ctrl keys).
    void OnTimer(int id);
    void OnIdleTick();
    // The cycle timer's step without its guards: next cycle block and generation.
    void StepCycle();
    // Whether the timers are on (started and not stopped); the idle timer of a view that is on
    // may still sleep (IdleTimerAwake) and the cycle timer runs only for scenes with cycles.
    bool TimersRunning() const;
    bool IdleTimerRunning() const;
    // The idle timer sleeps while no tick could change anything (a static scene, the button
    // bar settled, no touch steps); whatever can change that wakes it. The cycle timer runs
    // only while the scene has animation cycles.
    bool IdleTimerAwake() const;
    bool CycleTimerAwake() const;
    void WakeTimers();
    // The touch input's inertia timer: step runs every 5 ms (timer 309) until stopped.
    void StartInertiaTimer(std::function<void()> step);
    void StopInertiaTimer();

    // The embedded sample is tried once per process, on the first paint without a start-up
    // file; tests that draw their own scenes mark it as tried.
    static void SetSampleTried(bool tried);

    // Where the idle tick reads the cursor (client pixels; by default the position of the
    // last pointer event of the view or its button windows) and whether the view is visible;
    // tests replace them.
    void SetCursorSource(std::function<POINT()> source) { m_cursorSource = std::move(source); }
    void SetVisibleSource(std::function<bool()> source) { m_visibleSource = std::move(source); }
    // Called with the message of a scene file that cannot be shown (malformed, version
    // mismatch). The default shows it in a message box, saves the settings and ends the
    // application with status 1.
    void SetSceneErrorHandler(std::function<void(const std::string&)> handler) {
        m_sceneErrorHandler = std::move(handler);
    }

    // ---- State the frame, the panes and the input read
    // The frame's size/move state; while any is set the idle tick does not run.
    int m_bInSizeMove = 0;
    int m_bSizing = 0;
    int m_bMoving = 0;
    int m_bInIdleTick = 0;

    // Index of the animation cycle shown next; -1 when the scene has none.
    int Cycle() const { return m_parser->CurrentCycle(); }
    int CycleCount() const { return m_parser->CycleCount(); }
    bool FileRead() const { return m_parser->FileRead(); }
    bool HasTree() const { return m_bHasTree; }
    bool HasVolume() const { return m_bHasVolume; }
    size_t FieldCount() const { return m_nFieldCount; }
    const std::vector<MouseOperationLibrary::IMouseOperation*>& MouseOperations() const {
        return m_mouseOperations;
    }
    int ButtonLayoutMode() const { return m_nButtonLayoutMode; }
    bool RotateAboutModelCentre() const { return m_bRotateAboutModelCentre; }
    void SetRotateAboutModelCentre(bool on) { m_bRotateAboutModelCentre = on; }
    bool ContextReady() const { return m_glReady; }
    // Whether creating the OpenGL context (or finding a compatibility profile) failed.
    bool ContextFailed() const { return m_contextFailed; }
    POINT CursorPoint() const { return m_ptCursor; }
    uint32_t BackgroundColor() const { return m_backgroundColor; }
    int AspectMode() const { return m_nAspectMode; }

    // Client size in device pixels, as the GL viewport counts.
    int ClientWidth() const;
    int ClientHeight() const;

    // Frames requested so far (RenderFrame calls that were not dropped).
    int FrameRequests() const { return m_frameRequests; }

    // ---- What a frame shows
    // Counts the changes of what a frame would draw: the cameras, what is visible, the
    // objects, the client size, the options, a cycle step, an animation step. It is bumped
    // where the change is made, whether or not a frame is asked for with it (a touch step
    // moves the cameras and leaves the frame to the idle tick); asking for a frame bumps it
    // too. A picture kept from an earlier frame (the volume canvas) is used only while the
    // count is the one it was drawn at.
    void PictureChanged() { ++m_pictureRevision; }
    uint64_t PictureRevision() const { return m_pictureRevision; }

    // ---- Display lists recorded after a shown frame (ChildViewLists.cpp)
    // One step of the recording (what the timer started by a shown frame runs).
    void RecordListsStep();
    // Whether steps of the recording are due.
    bool ListRecordingPending() const;

    // ---- Volumes beyond a frame's allowance (ChildViewVolumes.cpp)
    // A desktop frame ray-casts volumes over at most this many client areas of pixels; the
    // volumes from the one that would go beyond on are drawn afterwards into an offscreen
    // canvas, and a later frame copies the complete picture from it.
    static constexpr double kVolumeAreaWindows = 4.0;
    // Another allowance, in client areas (tests: a few volumes go beyond a small one).
    void SetVolumeAreaAllowance(double clientAreas) { m_volumeAreaAllowance = clientAreas; }
    // Whether volumes left out of the shown frame are being drawn into the canvas, or are all
    // drawn and wait for the frame that shows them.
    bool VolumeRefinementPending() const;
    // Whether the timer that draws them runs.
    bool VolumeRefinementRunning() const;
    bool HasVolumeCanvas() const;
    // One step of that timer: the volumes of about one client area more into the canvas.
    void RefineVolumesStep();

    // ---- Mouse and keyboard input (ChildViewInput.cpp) and the view's own navigation
    //      (ChildViewNavigation.cpp)
    // One step for one field: V := matrix * V on the field's view matrix.
    struct NavigationCommand {
        CGLObjectFLD* field = nullptr;  // not owned
        double matrix[16] = {};         // set by the command builders
    };
    using NavigationCommandList = std::vector<NavigationCommand>;

    // The navigation entry point. kind 0: mouse (delta = pointer movement in pixels since the
    // last move, y downward; the drag flags and the stored wheel delta decide); 1: pinch
    // (delta.x = scale factor * 100000); 2: two-finger pan; 3: one-finger rotation. Does
    // nothing while the client area has no width.
    void NavigateByDelta(int kind, const POINT* delta);
    // The command builders: one command per field object (fields whose camera has no view are
    // left out). k = 0.6 / client width.
    NavigationCommandList RotateCommand(POINT delta, double k, int kind);
    NavigationCommandList PanCommand(POINT delta, double k, int kind);
    NavigationCommandList WheelZoomCommand(double k);
    NavigationCommandList ScaleCommand(POINT delta, int kind);
    // Applies the commands in order to the active fields; the others keep their cameras.
    void ApplyCameraCommands(const NavigationCommandList& commands);
    // Ids of the fields that navigation, arrow keys and presets act on, ascending, unique:
    // every field without an object tree; otherwise the fields of the objects selected in the
    // tree pane, or the only field when that selects none.
    std::vector<int> GetActiveFieldIds();
    static int NearestAxis(const LookAtCamera& camera, bool* negative);
    // The view presets (result is the source where it has no view).
    void SnapToNearestAxis(const LookAtCamera& source, LookAtCamera& result);
    void IsometricView(const LookAtCamera& source, LookAtCamera& result, bool shift);
    void LookAlongX(const LookAtCamera& source, LookAtCamera& result, bool shift);
    void LookAlongY(const LookAtCamera& source, LookAtCamera& result, bool shift);
    // Reads the Shift key itself.
    void LookAlongZ(const LookAtCamera& source, LookAtCamera& result);
    // The scene centre becomes the look-at point; direction and distance kept.
    void CenterOnScene(const LookAtCamera& source, LookAtCamera& result);
    void KeepSceneCentre(const LookAtCamera& source, LookAtCamera& result);
    void KeepPointInView(const LookAtCamera& source, LookAtCamera& result, double x, double y, double z);

    // The left-button logic (also driven by the button windows): objects first, then a drag.
    void HandleLButtonDown(POINT point);
    void HandleLButtonUp(POINT point);
    // Controller schemes: the active fields' controllers start or end a drag.
    void BeginDrag(POINT point);
    void EndDrag(POINT point, int buttonBit, int keys = -1);
    // Hands a mouse event to the controller of every active field. kind 0 move, 1 button up,
    // 2 wheel; buttons and keys are the controller's bits (keys -1: read the held keys now).
    // Returns whether a camera changed.
    bool NavigateWithMouseOperations(const POINT* point, int wheelDelta, int kind, int buttons,
                                     int keys = -1);
    // Binding scheme of a mouse-operation id and sub-selector (0 when there is none).
    static int GetMouseOperationScheme(int id, int sub);
    // Whether the settings choose the view's own navigation (scheme 7), read at every event.
    static bool IsBuiltInNavigation();
    // Modifier bits (1 Ctrl, 2 Shift, 4 Alt) of the keys held now.
    static int GetModifierKeys();
    bool LeftDrag() const { return m_bLeftDrag; }
    bool MiddleDrag() const { return m_bMiddleDrag; }
    bool RightDrag() const { return m_bRightDrag; }
    bool CtrlPause() const { return m_bCtrlPause; }
    // The key handlers by virtual-key code (VirtualKeys.h).
    void OnKeyDown(int key);
    void OnKeyUp(int key);

    // ---- Button bar (ChildViewButtons.cpp)
    // The frame's Button command: shows the buttons of a scene with a tree (layout mode 1 to
    // 2) or hides them again (2 to 1); a scene without a tree (mode 0) is left alone.
    void ShowButtons(bool show);
    // From the tree pane's check marks: a button is on when its id is among ids.
    void SetButtonStates(const std::vector<int>& ids);
    // After a cycle step of a scene with a tree: the objects of every button's id that no
    // tree node stands for take the button's state (the tree's marks decide the others).
    void ShowButtonOnlyGroups();
    // For a click in the tree: checkedIds and the ids of the buttons that are on and that no
    // tree node stands for (those groups follow their buttons, not the tree).
    std::vector<int> WithButtonOnlyGroupsOn(std::vector<int> checkedIds);
    // Mouse input of the button windows; point in client pixels (device pixels).
    void OnButtonWndLButtonDown(POINT point);
    void OnButtonWndMouseMove(POINT point);
    void OnButtonWndLButtonUp(POINT point);
    int ButtonBarOffset() const { return m_nButtonBarOffset; }

    // ---- Touch input (ChildViewTouch.cpp)
    // Makes the view a touch window with its manipulation and inertia processors and their
    // two sinks; called once by the constructor. Returns whether touch is on.
    bool InitTouch();
    // A step of either sink: translation (hundredths of a pixel), scale factor, expansion and
    // rotation (not used). A scale other than 1 pinches and pans, else a translation turns
    // the fields. Steps that are not numbers are ignored.
    void OnManipulationDelta(float tx, float ty, float scale, float expansion, float rotation);
    // Whether a sink has reported a step since its last completion (the idle tick redraws).
    bool TouchDeltaPending() const;
    // Whether the 5 ms inertia timer runs.
    bool InertiaRunning() const;
    // The sinks of the manipulation and the inertia processor; null without touch.
    const CManipulationEventSink* ManipulationSink() const;
    const CManipulationEventSink* InertiaSink() const;
    // ---- end of touch input

signals:
    // A scene was parsed for the first time (the frame refreshes its panes).
    void sceneLoaded();
    // The OpenGL context exists and is current (end of initializeGL); GL set-up that waited
    // for it runs now.
    void contextReady();

protected:
    SceneParser& Parser() { return *m_parser; }
    // The scene objects in list order; the parser owns them.
    virtual const std::vector<CGLObject*>& SceneObjects() const { return m_parser->Objects(); }
    // Changes whenever objects enter or leave SceneObjects().
    virtual unsigned SceneObjectsRevision() const { return m_parser->ObjectListRevision(); }
    // Gives the memory that the deleted objects of a scene held back to the system; called
    // when an open has deleted the objects of the scene shown before it.
    virtual void ReleaseSceneMemory();

    void initializeGL() override;
    void resizeGL(int w, int h) override;
    // The paint: pending open or sample on the first paint, then the frame or the drop hint.
    void paintGL() override;
    // Reports a context that could not be created (the base then never calls initializeGL).
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Input (ChildViewInput.cpp). Pointer positions are taken in device pixels, as the GL
    // viewport counts them.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Touch events (ChildViewTouch.cpp); everything else goes to the base.
    bool event(QEvent* event) override;
    // Follows the pointer through the pointer events of the view and its child windows (the
    // button windows), for the idle tick (ChildViewTimers.cpp). Lets every event through.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DrawFrame();
    // ---- Pieces of DrawScene (ChildViewRender.cpp)
    // Clears the whole window to the background colour (depth too): the only clear of a frame.
    void ClearFrame(int w, int h);
    // One view pass into a w x h client area: gradient, lights, field cameras, the seven
    // render passes, field frames; in OpenVR mode pass 0 and 1 are the eyes, 2 the spectator.
    void DrawViewPass(int pass, int w, int h);
    // Lights GL_LIGHT0 onwards from the "LIGH" objects in list order; the rest stay off.
    void SetupLights();
    // Every object's camera matrix from the current camera of its field.
    void ApplyFieldCameras();
    // m_volumeList gets the "VOLR" objects, m_otherList all others, both in list order.
    void SplitVolumeObjects();
    // The seven passes of the pass table over m_otherList and m_volumeList.
    void DrawRenderPasses();
    void DrawDropHint();
    void OpenSampleScene();
    bool ExtractResourceToFile(const QString& path, const QString& resource);
    void ReleaseContextResources();
    void ReportContextFailure(const QString& why);
    void ReportSceneError(const std::string& message);
    // Runs work now, or once the paint being drawn has finished.
    void AfterPaint(std::function<void()> work);
    void LinkFields();
    void CreateMouseOperations();
    void ReleaseMouseOperations();
    bool IsViewVisible() const;
    POINT CursorInClient() const;

    CWnd m_wnd;
    std::unique_ptr<CClientDC> m_pDC;  // the client area's device context, made with the context
    std::unique_ptr<SceneParser> m_parser;
    IViewFrame* m_frame = nullptr;
    IVrFrameHooks* m_vr = nullptr;
    std::unique_ptr<IVrFrameHooks> m_desktopHooks;
    std::unique_ptr<IVrFrameHooks> m_ownedVrHooks;

    int m_bSkipSlowFrameCheck = 0;
    int m_nButtonMode = 1;
    int m_nLoadGeneration = 0;
    std::wstring m_strFilePath;
    int m_nLabelDeclutter = 10;
    int m_nAspectMode = 0;
    int m_bPerspective = 0;
    double m_dHalfSize = 1.0;
    int m_bBrightBackground = 0;
    int m_bGradient = 0;
    uint32_t m_backgroundColor = 0;  // red in the lowest byte, then green, blue
    uint32_t m_gradientTopColor = 0;
    uint32_t m_gradientBottomColor = 0;
    ViewportRecord m_viewport;
    int m_nPolygonCount = 0;
    int m_nButtonBarOffset = 0;
    uint32_t m_dwButtonBarTick = 0;
    bool m_bRotateAboutModelCentre = false;

    bool m_bContextCurrent = false;
    bool m_bKeepContextCurrent = true;
    bool m_glReady = false;
    bool m_contextFailed = false;
    bool m_viewFontBuilt = false;

    std::vector<MouseOperationLibrary::IMouseOperation*> m_mouseOperations;
    POINT m_ptCursor;
    POINT m_ptPrevCursor;
    VGLib::Timer::Timer m_animTimer;

    bool m_bHasTree = false;
    bool m_bTreeHasNodes = false;  // the file's "TREE" record lists at least one node
    int m_nButtonLayoutMode = 0;
    size_t m_nFieldCount = 0;
    std::unique_ptr<CGLFontManager> m_pFontManager;
    bool m_bCtrlPause = false;
    bool m_bHasVolume = false;

    // Frame and paint guards, and the open waiting for the context.
    bool m_inFrame = false;
    int m_frameRequests = 0;
    uint64_t m_pictureRevision = 0;
    uint32_t m_lastFrameMs = 0;  // how long the last frame took to draw
    bool m_inPaint = false;
    bool m_loading = false;
    std::wstring m_pendingOpen;
    bool m_hasPendingOpen = false;
    // The frame's object list split into volumes and the rest.
    std::vector<CGLObject*> m_volumeList;
    std::vector<CGLObject*> m_otherList;
    // The objects whose animation tick can change anything, in list order; made again
    // whenever the object list changes (a load, a cycle step).
    const std::vector<CGLObject*>& AnimatedObjects();
    std::vector<CGLObject*> m_animatedObjects;
    unsigned m_animatedRevision = 0;
    bool m_animatedKnown = false;
    // Animation frames seen at the last idle tick, indexed like the animated objects.
    std::vector<int> m_seenFrames;
    std::vector<int> m_tickFrames;
    // The pointer in client pixels as the last pointer event left it; asked of the window
    // system once, before the first event.
    POINT m_pointer{0, 0};
    bool m_pointerKnown = false;

    // ---- Input and the view's own navigation
    void InitInput();
    void OnMouseMove(POINT point, int buttons, int keys);
    void OnMouseWheel(int zDelta, POINT point, int buttons, int keys);
    // The field objects in object-list order.
    std::vector<CGLObjectFLD*> FieldObjects() const;
    // Applies a preset to every active field with the key's timer: a second press within
    // 500 ms also centres the scene.
    void ApplyPreset(VGLib::Timer::Timer& timer, const std::vector<int>& ids,
                     const std::function<void(const LookAtCamera&, LookAtCamera&)>& preset);
    double ScaleFactorK() const;
    bool m_bLeftDrag = false;
    bool m_bMiddleDrag = false;
    bool m_bRightDrag = false;
    int m_nWheelDelta = 0;
    // Drag-constraint marks of the keys X, Y, Z, I and A (in that order): set when the key
    // constrained a drag rotation; while set, the key's release applies no preset.
    enum { kMarkX, kMarkY, kMarkZ, kMarkI, kMarkA, kMarkCount };
    std::array<bool, kMarkCount> m_constraintMarks{};
    // The A key's nearest axis per field position, taken once per held A.
    std::vector<int> m_axisCache;
    bool m_bAxisCacheLatched = false;
    VGLib::Timer::Timer m_timerX;
    VGLib::Timer::Timer m_timerY;
    VGLib::Timer::Timer m_timerZ;
    VGLib::Timer::Timer m_timerA;
    VGLib::Timer::Timer m_timerI;

    // ---- Button bar
    void InitButtonBar();
    std::vector<CGLObjectBTN*> m_buttonRow;  // the buttons in bar order, laid out every frame

    // ---- Frames that would not be seen
    // A frame with the scene drawn that has not reached the screen yet.
    bool m_sceneFrameUnshown = false;
    // An open deleted the objects of the scene shown before: the memory they held went back
    // at once, what the driver held for their frames goes after the next frame is shown.
    bool m_releaseAfterShownFrame = false;
    // Layout changes queued by a paint (panes, window size of a newly opened scene).
    int m_layoutsPending = 0;
    // Whether a frame drawn now would reach the screen as it is: not while the shown window
    // is not exposed yet, nor while a layout change is queued. A hidden view draws (grabs).
    bool FrameWouldBeSeen() const;
    void ClearToBackground();
    // Lets the visible objects build their OpenGL resources ahead of the frame that shows them.
    void PrepareObjects();
    void InitListRecording();

    QTimer* m_idleTimer = nullptr;
    QTimer* m_cycleTimer = nullptr;
    // Set by StartTimers, cleared by StopTimers; the idle timer is on outside the VR modes.
    bool m_timersOn = false;
    bool m_idleTimerOn = false;
    // Whether the tick that just ran leaves nothing for later ticks to do (ChildViewTimers.cpp).
    bool IdleTickSettled();
    QTimer* m_inertiaTimer = nullptr;
    std::function<void()> m_inertiaStep;
    std::function<POINT()> m_cursorSource;
    std::function<bool()> m_visibleSource;
    std::function<void(const std::string&)> m_sceneErrorHandler;

    // ---- Touch input (ChildViewTouch.cpp)
    struct TouchInput;  // processors and sinks
    void OnTouch(QTouchEvent* event);
    std::shared_ptr<TouchInput> m_touch;  // null while touch is off
    // ---- end of touch input

    // ---- Display lists recorded after a shown frame (ChildViewLists.cpp)
    ListRecorder m_listRecorder;
    QTimer* m_listTimer = nullptr;

    // ---- Volumes beyond a frame's allowance (ChildViewVolumes.cpp)
    void InitVolumeRefinement();
    // The field's viewport and projection of an object, as its draw in a render pass has them.
    void SetObjectViewport(CGLObject* object, int w, int h);
    // The volume pass of a view pass: within the allowance on the desktop, everything in VR.
    void DrawVolumePass(const viewmath::RenderPass& pass);
    // Draws the volume list from first on within allowance pixels; the index of the first volume
    // left out (the list's size when none is).
    size_t DrawVolumeSlice(size_t first, int64 allowance, int transparentPass, int phase);
    // So many client areas in pixels.
    int64 VolumeAllowancePixels(double clientAreas) const;
    // What one step of the timer draws into the canvas, in client areas.
    static constexpr double kVolumeStepWindows = 1.0;
    // Stops the refinement; whether one was under way (drawing, or waiting to be shown).
    bool AbandonVolumeRefinement();
    // Whether the canvas holds the picture a frame drawn now would show up to its volume pass:
    // the client size, the object list and the picture count it was captured at.
    bool VolumeCanvasFits() const;
    void ReleaseVolumeCanvas();
    enum class VolumeRefinement { kNone, kRunning, kDrawn };
    VolumeRefinement m_volumeRefinement = VolumeRefinement::kNone;
    double m_volumeAreaAllowance = kVolumeAreaWindows;
    size_t m_nextVolume = 0;         // the first volume not yet in the canvas
    unsigned m_volumeRevision = 0;   // the object list the canvas was drawn from
    uint64_t m_volumePicture = 0;    // the picture count the canvas was captured at
    bool m_volumesDeferred = false;  // the frame being drawn (or last drawn) left volumes out
    std::unique_ptr<VolumeCanvas> m_volumeCanvas;
    QTimer* m_volumeTimer = nullptr;
};
