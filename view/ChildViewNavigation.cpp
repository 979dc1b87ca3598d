// The view's own navigation: pointer, gesture and key steps turned into command matrices on
// the field cameras, the choice of the fields they act on, and the view presets. The maths
// lives in navigation/ViewNavigation.h.
#include <algorithm>
#include <cmath>

#include "ChildView.h"
#include "GLObjectFLD.h"
#include "HostServices.h"
#include "IViewFrame.h"
#include "ViewNavigation.h"
#include "VirtualKeys.h"

namespace {

// Fields are found by this tag with its trailing space; FieldObjects compares each object's tag
// against it before the type check.
constexpr wchar_t kFieldTag[] = L"FLD ";

// A binary search: ids must be sorted ascending, as GetActiveFieldIds returns them, or ids that
// are present can be missed.
bool IsActive(const std::vector<int>& ids, int id) {
    return std::binary_search(ids.begin(), ids.end(), id);
}

// The centre of an object's bounding box; an empty box (minimum above maximum) gives the
// origin, as the halves of +FLT_MAX and -FLT_MAX cancel.
void BoxCentre(const float box[6], double c[3]) {
    // Each sum is taken in double, so two large floats of the same sign add without overflow; a
    // box from -2 to 4 in x, 0 to 0 in y and 1 to 3 in z gives the centre (1, 0, 2).
    c[0] = (static_cast<double>(box[0]) + box[1]) / 2.0;
    c[1] = (static_cast<double>(box[2]) + box[3]) / 2.0;
    c[2] = (static_cast<double>(box[4]) + box[5]) / 2.0;
}

}  // namespace

// Fields come back in scene order, skipping null entries and objects that carry the tag but are
// not field objects; the axis cache in RotateCommand is indexed by this order.
std::vector<CGLObjectFLD*> CChildView::FieldObjects() const {
    std::vector<CGLObjectFLD*> fields;
    for (CGLObject* object : SceneObjects()) {
        if (object && object->tag == kFieldTag) {
            if (auto* field = dynamic_cast<CGLObjectFLD*>(object)) {
                fields.push_back(field);
            }
        }
    }
    return fields;
}

// A width of 600 pixels gives k = 0.001, so a 100-pixel drag becomes a step of 0.1; zero when
// there is no width.
double CChildView::ScaleFactorK() const {
    const int w = ClientWidth();
    return w > 0 ? 0.6 / w : 0.0;
}

void CChildView::NavigateByDelta(int kind, const POINT* delta) {
    // Without a width every step would be infinite.
    if (ClientWidth() <= 0 || !delta) {
        return;
    }
    const double k = ScaleFactorK();
    // Kind 0 reads the mouse state: with no button held and no wheel turn there is nothing to do.
    // Kinds 1, 2 and 3 ask for scale, pan and rotation directly, whatever the buttons.
    if (kind == 0 && !m_bLeftDrag && !m_bMiddleDrag && !m_bRightDrag && m_nWheelDelta == 0) {
        return;
    }
    // True when exactly one of left and middle is held. Left or middle alone rotates, either with
    // right pans, right alone scales; left and middle together give no rotation, pan or scale. The
    // wheel adds a zoom to any of these, and commands keep the order rotate, pan, zoom, scale.
    const bool oneOfLeftMiddle = m_bLeftDrag != m_bMiddleDrag;
    NavigationCommandList commands;
    auto append = [&commands](NavigationCommandList more) {
        commands.insert(commands.end(), more.begin(), more.end());
    };
    if (kind == 3 || (kind == 0 && oneOfLeftMiddle && !m_bRightDrag)) {
        append(RotateCommand(*delta, k, kind));
    }
    if (kind == 2 || (kind == 0 && m_bRightDrag && oneOfLeftMiddle)) {
        append(PanCommand(*delta, k, kind));
    }
    if (kind == 0 && m_nWheelDelta != 0) {
        append(WheelZoomCommand(k));
    }
    if (kind == 1 || (kind == 0 && m_bRightDrag && !m_bLeftDrag && !m_bMiddleDrag)) {
        append(ScaleCommand(*delta, kind));
    }
    ApplyCameraCommands(commands);
}

CChildView::NavigationCommandList CChildView::RotateCommand(POINT delta, double k, int kind) {
    NavigationCommandList commands;
    const std::vector<CGLObjectFLD*> fields = FieldObjects();
    // The first held key in the order X, Y, Z, I, A becomes the constraint.
    const bool held[kMarkCount] = {host::IsKeyDown('X'), host::IsKeyDown('Y'), host::IsKeyDown('Z'),
                                   host::IsKeyDown('I'), host::IsKeyDown('A')};
    const bool shift = host::IsKeyDown(VK_SHIFT);
    const double dx = delta.x;
    const double dy = delta.y;
    // A build that returns false adds no command for that field, which then keeps its camera for
    // this step.
    auto forEvery = [&](auto&& build) {
        for (CGLObjectFLD* field : fields) {
            NavigationCommand command;
            command.field = field;
            if (build(field, command.matrix)) {
                commands.push_back(command);
            }
        }
    };
    // With k = 0.001, a 10-pixel move rolls by 0.03.
    auto roll = [&](CGLObjectFLD*, double* m) {
        MakeRollMatrix(3.0 * k * dx, m);
        return true;
    };

    if (kind == 3) {
        forEvery([&](CGLObjectFLD*, double* m) {
            // Kind-3 steps are a hundredth of the mouse step and ignore the constraint keys and
            // Shift.
            MakeDragRotationMatrix(dx / 100.0, dy / 100.0, m);
            return true;
        });
    } else if (kind == 0) {
        int constraint = -1;
        for (int i = 0; i < kMarkCount; ++i) {
            if (held[i]) {
                constraint = i;
                break;
            }
        }
        if (constraint == kMarkA) {
            // The axis of each field is taken once per held A, by the field's position.
            if (!m_bAxisCacheLatched || m_axisCache.size() < fields.size()) {
                // While A stays held the cached axes are reused and only fields added since get
                // one, so a field's axis does not change as its camera turns; a fresh press of A
                // takes them all again.
                const size_t known = m_bAxisCacheLatched ? m_axisCache.size() : 0;
                m_axisCache.resize(fields.size());
                for (size_t i = known; i < fields.size(); ++i) {
                    m_axisCache[i] = ::NearestAxis(fields[i]->currentCamera, nullptr);
                }
            }
            size_t index = 0;
            forEvery([&](CGLObjectFLD* field, double* m) {
                // index advances once per field, in step with the FieldObjects order, even when a
                // command is refused.
                return MakeAxisRotationCommand(field->currentCamera, dx * k, m_axisCache[index++], m);
            });
            m_constraintMarks[kMarkA] = true;
            m_bAxisCacheLatched = true;
        } else if (constraint >= 0) {
            static const int kAxisOfMark[] = {0, 1, 2, 4};
            const int axis = kAxisOfMark[constraint];
            forEvery([&](CGLObjectFLD* field, double* m) {
                return MakeAxisRotationCommand(field->currentCamera, dx * k, axis, m);
            });
            m_constraintMarks[static_cast<size_t>(constraint)] = true;
        }
        // With a constraint, Shift adds a roll after the axis turn of each field; without one,
        // Shift rolls instead of the free drag rotation.
        if (constraint >= 0) {
            if (shift) {
                forEvery(roll);
            }
        } else if (shift) {
            forEvery(roll);
        } else {
            forEvery([&](CGLObjectFLD*, double* m) {
                MakeDragRotationMatrix(dx, dy, m);
                return true;
            });
        }
    }
    // Marks of released keys are cleared after every call, whatever the kind; releasing A also
    // drops the latch so the next press takes the axes again.
    for (int i = 0; i < kMarkCount; ++i) {
        if (!held[i]) {
            m_constraintMarks[static_cast<size_t>(i)] = false;
        }
    }
    if (!held[kMarkA]) {
        m_bAxisCacheLatched = false;
    }
    return commands;
}

CChildView::NavigationCommandList CChildView::PanCommand(POINT delta, double k, int kind) {
    NavigationCommandList commands;
    double x = k * delta.x;
    double y = -k * delta.y;  // window y grows downward
    // With k = 0.001, a delta of (50, 20) moves by (0.05, -0.02), or by (0.0005, -0.0002) for kind
    // 2.
    if (kind == 2) {
        x /= 100.0;
        y /= 100.0;
    }
    for (CGLObjectFLD* field : FieldObjects()) {
        NavigationCommand command;
        command.field = field;
        MakeXYTranslationMatrix(x, y, command.matrix);
        commands.push_back(command);
    }
    return commands;
}

CChildView::NavigationCommandList CChildView::WheelZoomCommand(double k) {
    NavigationCommandList commands;
    for (CGLObjectFLD* field : FieldObjects()) {
        NavigationCommand command;
        command.field = field;
        // The distance comes from each field's camera and box, the wheel amount and k;
        // m_nWheelDelta is only read here, not reset.
        MakeZTranslationMatrix(WheelZoomDistance(field->currentCamera, field->bbox, m_nWheelDelta, k),
                               command.matrix);
        commands.push_back(command);
    }
    return commands;
}

CChildView::NavigationCommandList CChildView::ScaleCommand(POINT delta, int kind) {
    NavigationCommandList commands;
    // Kind 1 takes delta.x as the factor in units of 1/100000, so 150000 scales by 1.5; a mouse
    // drag doubles per 100 pixels, so dx = 100 gives 2 and dx = -100 gives 0.5.
    const double s = kind == 1 ? delta.x / 100000.0 : std::pow(2.0, 0.01 * delta.x);
    // A factor of 0 or below (a pinch reported as nothing, a sign flip) or one that is not
    // finite would collapse or mirror the view: no scale at all.
    if (!(s > 0.0) || !std::isfinite(s)) {
        return commands;
    }
    for (CGLObjectFLD* field : FieldObjects()) {
        NavigationCommand command;
        command.field = field;
        MakeUniformScaleMatrix(s, command.matrix);
        commands.push_back(command);
    }
    return commands;
}

void CChildView::ApplyCameraCommands(const NavigationCommandList& commands) {
    if (commands.empty()) {
        return;
    }
    // Also where no frame is asked for with the step (touch steps are drawn by the idle tick).
    PictureChanged();
    // The active ids are taken once for the whole list, and commands are applied in list order, so
    // a rotation lands before a pan of the same step.
    const std::vector<int> ids = GetActiveFieldIds();
    for (const NavigationCommand& command : commands) {
        CGLObjectFLD* field = command.field;
        // An inactive field's result would be dropped: not computed at all.
        if (!field || !IsActive(ids, field->id)) {
            continue;
        }
        double pivot[3];
        BoxCentre(field->bbox, pivot);
        // A field whose camera has no view, or a step that would leave none, keeps its camera.
        ApplyCameraMatrix(field->currentCamera, command.matrix, m_bRotateAboutModelCentre ? pivot : nullptr);
    }
}

// Without a tree every field is active. With one, each selected object that links to a field makes
// that field active, and with nothing selected a scene of a single field still moves it. The
// result is sorted and free of duplicates, as IsActive needs.
std::vector<int> CChildView::GetActiveFieldIds() {
    std::vector<int> ids;
    const std::vector<CGLObjectFLD*> fields = FieldObjects();
    if (!m_bHasTree) {
        for (const CGLObjectFLD* field : fields) {
            ids.push_back(field->id);
        }
    } else {
        std::vector<int> selected = m_frame ? m_frame->TreeGetSelectedIds() : std::vector<int>();
        std::sort(selected.begin(), selected.end());
        for (const CGLObject* object : SceneObjects()) {
            if (object && object->field && IsActive(selected, object->id)) {
                ids.push_back(object->fieldId);
            }
        }
        if (ids.empty() && m_nFieldCount == 1) {
            for (const CGLObjectFLD* field : fields) {
                ids.push_back(field->id);
            }
        }
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

int CChildView::NearestAxis(const LookAtCamera& camera, bool* negative) {
    return ::NearestAxis(camera, negative);
}

namespace {

// The box covers only visible objects that are not fixed; with none it stays empty and the centre
// is the origin.
void SceneCentreOf(CChildView& view, double c[3]) {
    float box[6];
    view.GetSceneBounds(box[0], box[1], box[2], box[3], box[4], box[5]);
    BoxCentre(box, c);
}

}  // namespace

void CChildView::SnapToNearestAxis(const LookAtCamera& source, LookAtCamera& result) {
    double c[3];
    SceneCentreOf(*this, c);
    MakeViewPreset(ViewPreset::NearestAxis, false, source, c, result);
}

void CChildView::IsometricView(const LookAtCamera& source, LookAtCamera& result, bool shift) {
    double c[3];
    SceneCentreOf(*this, c);
    MakeViewPreset(ViewPreset::Isometric, shift, source, c, result);
}

void CChildView::LookAlongX(const LookAtCamera& source, LookAtCamera& result, bool shift) {
    double c[3];
    SceneCentreOf(*this, c);
    MakeViewPreset(ViewPreset::AlongX, shift, source, c, result);
}

void CChildView::LookAlongY(const LookAtCamera& source, LookAtCamera& result, bool shift) {
    double c[3];
    SceneCentreOf(*this, c);
    MakeViewPreset(ViewPreset::AlongY, shift, source, c, result);
}

void CChildView::LookAlongZ(const LookAtCamera& source, LookAtCamera& result) {
    double c[3];
    SceneCentreOf(*this, c);
    // Unlike the other presets, this one reads Shift itself rather than taking it from the caller.
    MakeViewPreset(ViewPreset::AlongZ, host::IsKeyDown(VK_SHIFT), source, c, result);
}

void CChildView::CenterOnScene(const LookAtCamera& source, LookAtCamera& result) {
    double c[3];
    SceneCentreOf(*this, c);
    CenterOnPoint(source, result, c);
}

void CChildView::KeepSceneCentre(const LookAtCamera& source, LookAtCamera& result) {
    double c[3];
    SceneCentreOf(*this, c);
    ::KeepPointInView(source, result, c[0], c[1], c[2]);
}

void CChildView::KeepPointInView(const LookAtCamera& source, LookAtCamera& result, double x, double y,
                                 double z) {
    ::KeepPointInView(source, result, x, y, z);
}

void CChildView::ApplyPreset(VGLib::Timer::Timer& timer, const std::vector<int>& ids,
                             const std::function<void(const LookAtCamera&, LookAtCamera&)>& preset) {
    // A second press of the key within half a second also centres the scene.
    const bool twice = timer.Elapsed() < 500u;
    for (CGLObjectFLD* field : FieldObjects()) {
        // ids are searched by binary search and must be sorted.
        if (!IsActive(ids, field->id)) {
            continue;
        }
        // The preset works on a copy; a result that CameraIsFinite rejects is dropped and the
        // field keeps its camera.
        LookAtCamera result = field->currentCamera;
        preset(field->currentCamera, result);
        if (twice) {
            LookAtCamera centred = result;
            CenterOnScene(result, centred);
            result = centred;
        }
        if (CameraIsFinite(result)) {
            field->currentCamera = result;
        }
    }
    PictureChanged();
    timer.Start();
}
