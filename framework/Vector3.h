// The three-float vector of the scene records; its 12-byte layout is also the file layout.
#pragma once

#include <cmath>

namespace VGTL {
namespace Math {

template <class T>
struct Vector3_T {
    T x{};
    T y{};
    T z{};

    Vector3_T() = default;
    Vector3_T(T ax, T ay, T az) : x(ax), y(ay), z(az) {}

    Vector3_T Cross(const Vector3_T& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
    T Dot(const Vector3_T& b) const { return x * b.x + y * b.y + z * b.z; }
    T Length() const { return static_cast<T>(std::sqrt(x * x + y * y + z * z)); }

    // Returns the length before normalising; a zero vector is left as it is.
    T Normalize() {
        const T len = Length();
        if (len > 0) {
            x /= len;
            y /= len;
            z /= len;
        }
        return len;
    }

    // Division by 0 gives the zero vector rather than infinities.
    Vector3_T& operator/=(T s) {
        if (s != 0) {
            x /= s;
            y /= s;
            z /= s;
        } else {
            x = y = z = 0;
        }
        return *this;
    }
    Vector3_T operator*(T s) const { return {x * s, y * s, z * s}; }
    Vector3_T operator-(const Vector3_T& b) const { return {x - b.x, y - b.y, z - b.z}; }
    Vector3_T operator+(const Vector3_T& b) const { return {x + b.x, y + b.y, z + b.z}; }
    bool operator==(const Vector3_T& b) const { return x == b.x && y == b.y && z == b.z; }
};

static_assert(sizeof(Vector3_T<float>) == 12, "Vector3_T<float> is read straight from scene records");

}  // namespace Math
}  // namespace VGTL
