#include <gtest/gtest.h>

#include <vector>

#include "PolygonClip.h"

namespace {

struct Polygon {
    std::vector<float> x, y, z;
};

// The unit square in the plane z = 0, counter-clockwise.
Polygon Square() {
    return {{0, 1, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}};
}

int Clip(Polygon& p, float a, float b, float c, float d, bool keepPositive, float* attr = nullptr) {
    int count = static_cast<int>(p.x.size());
    p.x.resize(100);
    p.y.resize(100);
    p.z.resize(100);
    ClipPolygonByPlane(a, b, c, d, count, p.x.data(), p.y.data(), p.z.data(), attr, nullptr, nullptr, nullptr,
                       nullptr, nullptr, keepPositive);
    p.x.resize(static_cast<size_t>(count));
    p.y.resize(static_cast<size_t>(count));
    p.z.resize(static_cast<size_t>(count));
    return count;
}

}  // namespace

TEST(PolygonClip, KeepsTheChosenSideOfThePlane) {
    const struct {
        const char* name;
        float a, b, c, d;
        bool keepPositive;
        std::vector<float> x;  // expected, in order
        std::vector<float> y;
    } cases[] = {
        {"x >= 0.5", 1, 0, 0, -0.5f, true, {0.5f, 1, 1, 0.5f}, {0, 0, 1, 1}},
        {"x <= 0.5", 1, 0, 0, -0.5f, false, {0, 0.5f, 0.5f, 0}, {0, 0, 1, 1}},
        {"whole square inside", 1, 0, 0, 1, true, {0, 1, 1, 0}, {0, 0, 1, 1}},
        {"whole square outside", 1, 0, 0, -2, true, {}, {}},
        {"corner cut x + y >= 1.5", 1, 1, 0, -1.5f, true, {1, 1, 0.5f}, {0.5f, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Polygon p = Square();
        ASSERT_EQ(Clip(p, c.a, c.b, c.c, c.d, c.keepPositive), static_cast<int>(c.x.size()));
        for (size_t i = 0; i < c.x.size(); ++i) {
            EXPECT_FLOAT_EQ(p.x[i], c.x[i]) << i;
            EXPECT_FLOAT_EQ(p.y[i], c.y[i]) << i;
        }
    }
}

// A vertex on the plane counts as inside; the vertex that follows an outside vertex onto
// the plane is emitted twice (the cap builder removes such repeats).
TEST(PolygonClip, VerticesOnThePlaneStay) {
    Polygon p = Square();
    ASSERT_EQ(Clip(p, 1, 0, 0, -1, true), 4);
    EXPECT_EQ(p.x, (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(p.y, (std::vector<float>{0, 0, 1, 1}));
}

TEST(PolygonClip, AttributesAreInterpolatedAtTheCrossing) {
    Polygon p = Square();
    std::vector<float> attr = {0, 10, 20, 30};
    attr.resize(100);
    ASSERT_EQ(Clip(p, 0, 1, 0, -0.25f, true, attr.data()), 4);
    // (1, 0.25) lies a quarter of the way from 10 to 20, (0, 0.25) three quarters of the way
    // from 30 to 0.
    EXPECT_FLOAT_EQ(attr[0], 12.5f);
    EXPECT_FLOAT_EQ(attr[1], 20.0f);
    EXPECT_FLOAT_EQ(attr[2], 30.0f);
    EXPECT_FLOAT_EQ(attr[3], 7.5f);
}

// Counts that do not describe a polygon the buffers can hold clip to nothing.
TEST(PolygonClip, CountsOutsideTheBuffersGiveNothing) {
    for (int bad : {-1, 101, 1 << 30}) {
        std::vector<float> x(100, 0.0f), y(100, 0.0f), z(100, 0.0f);
        int count = bad;
        EXPECT_EQ(ClipPolygonByPlane(1, 0, 0, 0, count, x.data(), y.data(), z.data(), nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr, true),
                  0);
        EXPECT_EQ(count, 0);
        std::vector<double> dx(100, 0.0), dy(100, 0.0), dz(100, 0.0);
        count = bad;
        ClipProxyPolygon(1, 0, 0, 0, count, dx.data(), dy.data(), dz.data());
        EXPECT_EQ(count, 0);
    }
}

TEST(PolygonClip, DoublePrecisionCallbackKeepsThePositiveSide) {
    std::vector<double> x = {0, 1, 1, 0}, y = {0, 0, 1, 1}, z = {0, 0, 0, 0};
    x.resize(100);
    y.resize(100);
    z.resize(100);
    int count = 4;
    ClipProxyPolygon(-1, 0, 0, 0.5, count, x.data(), y.data(), z.data());
    ASSERT_EQ(count, 4);
    for (int i = 0; i < count; ++i) {
        EXPECT_LE(x[i], 0.5) << i;
    }
}
