#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <tuple>

#include "NavigationTestSupport.h"

namespace {

constexpr int L = 1, M = 2, R = 4;
constexpr int CTRL = 1, SHIFT = 2, ALT = 4;
constexpr int ANY = -1;

struct Binding {
    int scheme, keys, buttons, code;
};

// Every binding of every scheme, as a fresh controller decides it (no drag memory, press
// time equal to the movement time). Anything not listed must decide 0.
const Binding kBindings[] = {
    {1, ANY, L, 6},
    {2, ANY, L, 2},
    {3, ANY, L, 1},
    {4, ANY, L, 9},
    {5, CTRL, L, 2},
    {5, CTRL, R, 9},
    {5, CTRL, L + R, 1},
    {6, CTRL, M, 2},
    {6, CTRL + SHIFT, M, 6},
    {6, CTRL, R, 9},
    {6, CTRL, M + R, 1},
    {7, 0, M, 2},
    {7, SHIFT, M, 6},
    {7, 0, R, 9},
    {7, 0, M + R, 1},
    {8, CTRL + ALT, L, 2},
    {8, CTRL + ALT, M, 1},
    {8, CTRL + ALT, R, 10},
    {9, 0, M, 1},
    {9, CTRL, M, 11},
    {9, ANY, L + M, 3},
    {9, ANY, M + R, 3},
    {10, 0, M, 4},
    {10, CTRL, M, 1},
    {10, SHIFT, M, 12},
    {11, CTRL, L, 2},
    {11, CTRL, R, 1},
    {11, CTRL + SHIFT, M, 13},
    {12, 0, M, 4},
    {12, SHIFT, M, 1},
    {12, CTRL, M, 8},  // first move of a drag, no movement:
                       // a tie
    {13, 0, M + R, 1},
    {13, 0, L + M, 14},
    {13, SHIFT, M, 1},
    {13, CTRL, M, 14},
    {13, 0, M, 2},  // moving at once after the press
    {14, 0, M, 1},
    {14, CTRL, M, 15},
    {14, SHIFT, M, 2},
};

TEST(DecisionTable, EveryCombinationOfEveryScheme) {
    std::map<std::tuple<int, int, int>, int> expected;
    for (const Binding& b : kBindings) {
        for (int keys = 0; keys < 8; ++keys) {
            if (b.keys == ANY || b.keys == keys) {
                expected[{b.scheme, keys, b.buttons}] = b.code;
            }
        }
    }
    for (int scheme = 0; scheme <= 15; ++scheme) {
        for (int keys = 0; keys < 8; ++keys) {
            for (int buttons = 0; buttons < 8; ++buttons) {
                ControllerPtr c = MakeController();
                c->SetClock([] { return std::uint32_t{1000}; });
                c->ButtonDown(0, 0);
                const auto it = expected.find({scheme, keys, buttons});
                const int want = it == expected.end() ? 0 : it->second;
                EXPECT_EQ(c->DecideOperation(scheme, keys, buttons, 0, 0), want)
                    << "scheme " << scheme << " keys " << keys << " buttons " << buttons;
            }
        }
    }
}

// The movements of a drag in the orthographic field; returns the decided operation codes.
class DragTest : public ::testing::Test {
protected:
    int MoveTo(int scheme, int keys, int buttons, int x, int y) {
        c->Move(scheme, keys, buttons, x, y, field.projection, field.viewport, field.camera);
        return c->State().operation;
    }
    void Press(int x, int y) {
        c->ButtonDown(x, y);
        c->SetViewportSize(800, 400);
    }
    ControllerPtr c = MakeController();
    OrthoField field;
};

TEST_F(DragTest, TrackballMemoryOfSchemeNine) {
    Press(400, 200);
    EXPECT_EQ(MoveTo(9, 0, M, 410, 200), 1);      // middle drag right after a press pans
    EXPECT_EQ(MoveTo(9, 0, L + M, 420, 200), 3);  // on the sphere
    EXPECT_EQ(c->State().subState, 1);
    EXPECT_EQ(MoveTo(9, 0, M, 430, 200), 11);     // left released after the trackball: zoom
    EXPECT_EQ(MoveTo(9, SHIFT, M, 440, 200), 0);  // other keys: nothing, memory kept
    EXPECT_EQ(c->State().subState, 1);
    EXPECT_EQ(MoveTo(9, 0, 0, 440, 200), 0);  // a plain movement ends the memory
    EXPECT_EQ(MoveTo(9, 0, M, 450, 200), 1);

    // A roll outside the sphere (radius 180 pixels) makes the next two-button move report 7.
    Press(592, 200);
    EXPECT_EQ(MoveTo(9, 0, M + R, 400, 8), 3);
    EXPECT_EQ(c->State().subState, 2);
    EXPECT_EQ(MoveTo(9, 0, M + R, 300, 20), 7);
}

TEST_F(DragTest, PressAndHoldChoosesTheRotationOnce) {
    struct Case {
        std::uint32_t pressedAt, movedAt;
        int code;
    };
    const Case cases[] = {
        {1000, 1300, 2},
        {1000, 1500, 2},  // exactly half a second
        {1000, 1501, 5},
        {1000, 1800, 5},
        {0xFFFFFF00u, 0x00000100u, 5},  // 512 ms across the clock's wrap
        {0xFFFFFF00u, 0xFFFFFF10u, 2},
    };
    for (const Case& k : cases) {
        std::uint32_t now = k.pressedAt;
        c->SetClock([&now] { return now; });
        Press(400, 200);
        now = k.movedAt;
        EXPECT_EQ(MoveTo(13, 0, M, 401, 200), k.code) << k.pressedAt << " -> " << k.movedAt;
        now += 5000;
        EXPECT_EQ(MoveTo(13, 0, M, 402, 200), k.code) << "the choice holds for the drag";
    }
}

TEST_F(DragTest, DominantAxisSticksForTheDrag) {
    Press(100, 100);
    EXPECT_EQ(MoveTo(12, CTRL, M, 105, 105), 8);  // a tie picks the roll
    EXPECT_EQ(MoveTo(12, CTRL, M, 105, 125), 8);  // vertical now, but the roll sticks
    EXPECT_EQ(MoveTo(12, 0, 0, 105, 125), 0);     // a move without buttons ends it
    EXPECT_EQ(MoveTo(12, CTRL, M, 106, 150), 14);
    EXPECT_EQ(MoveTo(12, CTRL, M, 150, 151), 14);
}

}  // namespace
