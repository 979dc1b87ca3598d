// The navigation controller: one per field camera, created by CreateMouseOperation.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "CameraOperations.h"
#include "IMouseOperation.h"
#include "MouseMath.h"

// What the controller remembers between events.
struct MouseOperationState {
    int operation = 0;  // code the last Move decided (0 to 15)
    // Trackball and press-and-hold memory: 0 neutral, 1 trackball rotated on its sphere, 2
    // trackball rolled outside it (or a drag rotation chosen by press-and-hold), 5 rotation
    // about the press point chosen by press-and-hold.
    int subState = 0;
    int lastX = -1;  // pointer of the last Move or ButtonDown
    int lastY = -1;
    int pressX = -1;  // pointer of the last ButtonDown; no press has that point before the first
    int pressY = -1;
    int viewportWidth = 0;  // pixels
    int viewportHeight = 0;
    double panFactor = MouseOperationLibrary::kDefaultPanFactor;
    double rotationCenter[3] = {0.0, 0.0, 0.0};
    std::uint32_t pressTime = 0;  // milliseconds of the millisecond clock
    std::uint32_t currentTime = 0;
};

class MouseOperation final : public MouseOperationLibrary::IMouseOperation {
public:
    // Milliseconds of a monotonic clock; may wrap around.
    using Clock = std::function<std::uint32_t()>;

    ~MouseOperation() override;
    MouseOperation(const MouseOperation&) = delete;
    MouseOperation& operator=(const MouseOperation&) = delete;

    void Release() override;
    void ButtonDown(int x, int y) override;
    void SetRotationCenter(double x, double y, double z) override;
    void SetViewportSize(int width, int height) override;
    bool MoveMatrix(int scheme, int keys, int buttons, int x, int y, const double projection[16],
                    const int viewport[4], double viewMatrix[16]) override;
    bool Move(int scheme, int keys, int buttons, int x, int y, const double projection[16],
              const int viewport[4], MouseCamera& camera) override;
    bool KeyDownMatrix(int scheme, int keys, int direction, double viewMatrix[16]) override;
    bool KeyDown(int scheme, int keys, int direction, MouseCamera& camera) override;
    bool CharKeyMatrix(int keys, char character, double viewMatrix[16]) override;
    bool CharKey(int keys, char character, MouseCamera& camera) override;
    bool WheelMatrix(int scheme, int keys, int x, int y, double delta, const double projection[16],
                     const int viewport[4], double viewMatrix[16]) override;
    bool Wheel(int scheme, int keys, int x, int y, double delta, const double projection[16],
               const int viewport[4], MouseCamera& camera) override;
    bool ButtonUpMatrix(int scheme, int keys, int buttons, int x, int y, double viewMatrix[16]) override;
    bool ButtonUp(int scheme, int keys, int buttons, int x, int y, MouseCamera& camera) override;
    void PickMatrix(int x, int y, double depth, const double projection[16], const int viewport[4],
                    double viewMatrix[16]) override;
    int Pick(int x, int y, double depth, const double projection[16], const int viewport[4],
             MouseCamera& camera) override;
    bool CameraToMatrix(const MouseCamera& camera, double viewMatrix[16]) override;
    bool MatrixToCamera(const double viewMatrix[16], MouseCamera& camera) override;

    // The operation code (OperationTable.h) of a movement; reads and writes the state's
    // trackball and press-and-hold memory and reads the previous operation.
    int DecideOperation(int scheme, int keys, int buttons, int x, int y);

    // Fixed-angle rotation of the keyboard bindings, angles in radians.
    static bool RotateByAngles(double a, double b, MouseCamera& camera);

    // Replaces the millisecond clock of the press-and-hold rule (tests).
    void SetClock(Clock clock);
    const MouseOperationState& State() const { return *m_state; }

private:
    MouseOperation();
    friend int CreateMouseOperation(const wchar_t* name, MouseOperationLibrary::IMouseOperation** out,
                                    const wchar_t* version);

    bool RunOperation(int code, int x, int y, double dx, double dy, const double projection[16],
                      const int viewport[4], MouseCamera& camera);
    bool TrackballRotate(int x, int y, double dx, double dy, const double projection[16],
                         const int viewport[4], MouseCamera& camera);
    bool PointOnScreen(const MouseCamera& camera, const double projection[16], const int viewport[4], int x,
                       int y, MouseOperationLibrary::Vec3& point) const;
    // Runs a camera form on the camera of a view matrix and writes the changed camera back.
    template <class CameraForm>
    bool ThroughMatrix(double viewMatrix[16], CameraForm&& form);

    std::unique_ptr<MouseOperationState> m_state;
    Clock m_clock;
};

// Version text a caller must pass (or null to skip the check) and the one class name.
inline constexpr const wchar_t* kMouseOperationVersion = L"20161115";
inline constexpr const wchar_t* kMouseOperationClassName = L"MouseOperation2";

// Creates a controller. Returns 0 and stores the controller in out; 2 when version is not null
// and not exactly kMouseOperationVersion; 3 when name is null or not exactly
// kMouseOperationClassName; 1 when out is null or the controller cannot be allocated (out
// unchanged). The version is checked first.
int CreateMouseOperation(const wchar_t* name, MouseOperationLibrary::IMouseOperation** out,
                         const wchar_t* version);
int CreateMouseOperation(const wchar_t* name, MouseOperation** out, const wchar_t* version);
