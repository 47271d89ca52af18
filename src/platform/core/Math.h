/*
 * Supplies small value types with public members and no shared state, along with the scalar
 * helpers they lean on. The compound assignments, normalized(), distance() and the vector Lerps
 * are built from the basic operators, so a change to one of those reaches them too. Rotation goes
 * through Quaternion's two products: quaternion by quaternion composes two rotations, quaternion
 * by vector applies one. The vector product and inverse() skip any length check and rely on a unit
 * quaternion.
 */
#pragma once
// Shared maths of the engine and the game: single-precision vectors, quaternions and Euler angles.
//
// Coordinates: y is up, the track runs along +x. Euler angles are degrees, x pitch, y yaw, z roll,
// applied roll first, then pitch, then yaw (q = yaw * pitch * roll). A positive yaw turns +z
// towards +x, so a node facing +z with yaw 90 faces +x.
#include <algorithm>
#include <cmath>

namespace platform {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// The lower bound is tested first, and a NaN fails both comparisons and comes back unchanged.
// Callers keep lo <= hi; with the bounds swapped the result is still one of the two, never x
// itself.
inline float clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }
inline int clamp(int x, int lo, int hi) { return x < lo ? lo : (x > hi ? hi : x); }
inline float clamp01(float x) { return clamp(x, 0.0f, 1.0f); }
// Because t is clamped, the result does not run past the ends: Lerp(10, 20, 1.5) gives 20 and
// Lerp(10, 20, -1) gives 10.
inline float Lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    Vector2& operator*=(float s) { return *this = *this * s; }
    // Exact comparison of the components, with no tolerance, so two results that differ only by
    // rounding are unequal.
    bool operator==(const Vector2&) const = default;
    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector2 normalized() const {
        float m = magnitude();
        // At or below this length the direction is mostly rounding noise and the division could
        // blow up, so the result is the zero vector. Callers cannot assume that the result has
        // length 1.
        return m > 1e-5f ? *this / m : Vector2{};
    }
    static float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
};
inline Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    Vector3 operator+(const Vector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(const Vector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(const Vector3& o) { return *this = *this + o; }
    Vector3& operator-=(const Vector3& o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    bool operator==(const Vector3&) const = default;
    // Index 0 is x and 1 is y; whatever else is passed lands on z, so callers keep i within 0..2.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    // Saves the square root when lengths are only compared; the limit must then be squared too.
    // (3, 4, 0) gives 25, to be held against 5 * 5.
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector3 normalized() const {
        float m = magnitude();
        return m > 1e-5f ? *this / m : Vector3{};
    }
    static float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order of the arguments sets the sign: cross(right(), up()) is (0, 0, 1), which is
    // forward(), while swapping them gives (0, 0, -1).
    static Vector3 cross(const Vector3& a, const Vector3& b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float distance(const Vector3& a, const Vector3& b) { return (a - b).magnitude(); }
    static Vector3 scale(const Vector3& a, const Vector3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
};
inline Vector3 operator*(float s, const Vector3& v) { return v * s; }

inline Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * clamp01(t); }
inline Vector3 Lerp(const Vector3& a, const Vector3& b, float t) { return a + (b - a) * clamp01(t); }

struct Quaternion {
    // w starts at 1, so a default quaternion is the identity and leaves vectors as they are; all
    // zeros would not be a rotation.
    float x = 0, y = 0, z = 0, w = 1;
    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {}; }
    // Degrees; roll (z) first, then pitch (x), then yaw (y).
    static Quaternion euler(const Vector3& degrees);
    static Quaternion angleAxis(float degrees, const Vector3& axis);
    // Rotation that turns +z to face `forward` with `up` as close to up as possible.
    static Quaternion lookRotation(const Vector3& forward, const Vector3& up = Vector3::up());
    static Quaternion slerp(const Quaternion& a, const Quaternion& b, float t);
    static float dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

    // Degrees, each in [0, 360).
    Vector3 eulerAngles() const;
    Quaternion normalized() const;
    // This is the conjugate, which equals the inverse only at unit length. For other lengths q *
    // q.inverse() is the squared length rather than 1.
    Quaternion inverse() const { return {-x, -y, -z, w}; }
    // The right-hand factor acts first: (a * b) * v equals a * (b * v) for unit quaternions.
    // Swapping the factors gives a different rotation in general.
    Quaternion operator*(const Quaternion& o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vector3 operator*(const Vector3& v) const {
        // v' = v + 2w(q×v) + 2q×(q×v)
        Vector3 q{x, y, z};
        // Two cross products replace a conversion to a matrix. For a yaw of 90, q is (0, 0.707, 0)
        // with w 0.707; v = (0, 0, 1) gives t = (1.414, 0, 0), t * w = (1, 0, 0) and cross(q, t) =
        // (0, 0, -1), which add up to (1, 0, 0).
        Vector3 t = Vector3::cross(q, v) * 2.0f;
        return v + t * w + Vector3::cross(q, t);
    }
    // Compares components, not rotations: q and -q turn vectors alike but are unequal here.
    bool operator==(const Quaternion&) const = default;
};

// Wraps degrees into [0, 360).
float wrapDegrees(float degrees);

}  // namespace platform
