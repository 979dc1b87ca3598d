#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "TransferFunctionTable.h"

namespace {

TransferFunctionTable Built(const std::vector<std::pair<double, double>>& points) {
    TransferFunctionTable table;
    for (const auto& [x, y] : points) {
        table.AddPoint(x, y);
    }
    table.Build();
    return table;
}

}  // namespace

// The ramp (0, 0)-(1, 1) in either order of adding: sample i is i / 255 and the evaluation is
// the line itself.
TEST(TransferFunctionTable, RampIsResampledWhateverTheOrderOfPoints) {
    for (const auto& points : {std::vector<std::pair<double, double>>{{0, 0}, {1, 1}},
                               std::vector<std::pair<double, double>>{{1, 1}, {0, 0}}}) {
        const TransferFunctionTable table = Built(points);
        ASSERT_EQ(table.Samples().size(), 256u);
        for (int i = 0; i < 256; ++i) {
            EXPECT_NEAR(table.Samples()[i], i / 255.0, 1e-12) << i;
        }
        EXPECT_DOUBLE_EQ(table.XMin(), 0.0);
        EXPECT_DOUBLE_EQ(table.XMax(), 1.0);
        for (double x : {0.0, 0.1, 0.5, 0.77, 1.0}) {
            EXPECT_NEAR(table.Evaluate(x), x, 1e-12) << x;
        }
    }
}

TEST(TransferFunctionTable, OpacitiesAreClampedAndPositionsOutsideTheCurveAreTransparent) {
    const TransferFunctionTable table = Built({{0.2, 0.5}, {0.8, 1.5}});
    EXPECT_DOUBLE_EQ(table.Points()[1].y, 1.0);
    EXPECT_DOUBLE_EQ(table.Samples().front(), 0.5);
    EXPECT_DOUBLE_EQ(table.Samples().back(), 1.0);
    EXPECT_DOUBLE_EQ(table.Evaluate(0.1), 0.0);
    EXPECT_DOUBLE_EQ(table.Evaluate(0.9), 0.0);
    EXPECT_DOUBLE_EQ(table.Evaluate(0.8), 1.0);
    EXPECT_NEAR(table.Evaluate(0.5), 0.75, 1e-12);
    EXPECT_DOUBLE_EQ(Built({{0, -0.2}, {1, 0}}).Points()[0].y, 0.0);
}

// Fewer than two points: a table of ones over the range 0..0.
TEST(TransferFunctionTable, FewerThanTwoPointsGiveOnesAtZeroOnly) {
    for (const auto& points :
         {std::vector<std::pair<double, double>>{}, std::vector<std::pair<double, double>>{{0.5, 0.25}}}) {
        const TransferFunctionTable table = Built(points);
        for (double s : table.Samples()) {
            ASSERT_EQ(s, 1.0);
        }
        EXPECT_EQ(table.Evaluate(0.0), 1.0);
        EXPECT_EQ(table.Evaluate(0.5), 0.0);
        EXPECT_EQ(table.Evaluate(-0.1), 0.0);
    }
}

// Steps (equal x) and a curve whose every point has the same x do not divide by zero.
TEST(TransferFunctionTable, EqualPositionsNeverInterpolateAcrossTheStep) {
    const TransferFunctionTable step = Built({{0, 0}, {0.5, 0}, {0.5, 1}, {1, 1}});
    for (double s : step.Samples()) {
        ASSERT_TRUE(std::isfinite(s));
    }
    EXPECT_DOUBLE_EQ(step.Evaluate(0.25), 0.0);
    EXPECT_DOUBLE_EQ(step.Evaluate(0.75), 1.0);

    const TransferFunctionTable flat = Built({{0.3, 0.2}, {0.3, 0.6}});
    EXPECT_TRUE(std::isfinite(flat.Evaluate(0.3)));
    EXPECT_EQ(flat.Evaluate(0.31), 0.0);
}

// Positions that are not finite would leave the sort without an order (and the resampling
// without a step): such points are dropped, the rest of the curve stands.
TEST(TransferFunctionTable, NonFinitePositionsAreDropped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const TransferFunctionTable table = Built({{nan, 1}, {1, 1}, {inf, 0}, {0, 0}, {-inf, 1}, {0.5, nan}});
    ASSERT_EQ(table.Points().size(), 2u);
    EXPECT_DOUBLE_EQ(table.XMin(), 0.0);
    EXPECT_DOUBLE_EQ(table.XMax(), 1.0);
    EXPECT_NEAR(table.Evaluate(0.5), 0.5, 1e-12);
    EXPECT_EQ(table.Evaluate(nan), 0.0);
}

// Just below the end of the range the index can round up to the last sample; the read stays
// inside the table and gives the last value.
TEST(TransferFunctionTable, EvaluationJustBelowTheEndStaysInsideTheTable) {
    const struct {
        double xMin;
        double xMax;
    } ranges[] = {{0.0, 1.0}, {0.1, 0.7}, {-3.0, 1e-9}, {1e6, 1e6 + 1.0}};
    for (const auto& r : ranges) {
        const TransferFunctionTable table = Built({{r.xMin, 0.0}, {r.xMax, 1.0}});
        const double x = std::nextafter(r.xMax, -1e300);
        const double v = table.Evaluate(x);
        EXPECT_GE(v, 0.99) << r.xMax;
        EXPECT_LE(v, 1.0) << r.xMax;
    }
}

TEST(TransferFunctionTable, CopiesAreIndependent) {
    TransferFunctionTable a = Built({{0, 0}, {1, 1}});
    TransferFunctionTable b = a;
    a.AddPoint(0.5, 1.0);
    a.Build();
    EXPECT_NEAR(b.Evaluate(0.5), 0.5, 1e-12);
    EXPECT_NEAR(a.Evaluate(0.5), 1.0, 0.01);
    b = a;
    EXPECT_NEAR(b.Evaluate(0.5), 1.0, 0.01);
}

// The transfer texels: each colour's channels and the opacity at its bar position (a bar of
// one colour stands at position 0); an empty bar gives none.
TEST(TransferFunctionTable, TransferTexelsPairColoursWithOpacities) {
    const TransferFunctionTable ramp = Built({{0.0, 0.0}, {1.0, 1.0}});
    struct Case {
        std::vector<int32_t> colours;
        std::vector<float> texels;
    };
    const std::vector<Case> cases = {
        {{0x0000FF, 0x00FF00, static_cast<int32_t>(0xFFFF0000u)}, {1, 0, 0, 0, 0, 1, 0, 0.5f, 0, 0, 1, 1}},
        {{0x336699}, {0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 0}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<float> texels = {7, 7};
        MakeTransferTexels(c.colours, ramp, texels);
        ASSERT_EQ(texels.size(), c.texels.size());
        for (size_t i = 0; i < texels.size(); ++i) {
            EXPECT_NEAR(texels[i], c.texels[i], 1e-6) << i;
        }
    }
}
