// The toggle button without a window system: its record in both layouts and hostile
// pictures, presses and releases, the texture image, and the child-window mode driven
// through a stand-in window that keeps the state a real one keeps.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "Bitmap24.h"
#include "ButtonWindow.h"
#include "CameraObjectsSupport.h"
#include "GLObjectBTN.h"
#include "SceneRecordsBTN.h"

using fieldtest::WrittenScene;
using scenewriter::ButtonRecord;
using scenewriter::CommonFields;
using scenewriter::SceneWriter;

namespace {

uint32_t Rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r | (g << 8) | (b << 16));
}

// Every pixel distinct: red = x, green = y, blue = 200.
ButtonRecord Gradient(int w, int h) {
    return ButtonRecord::Picture(w, h, [](int x, int y) { return Rgb(x, y, 200); });
}

CommonFields WithId(int id) {
    CommonFields common;
    common.id = id;
    return common;
}

// Reads the first "BTN " record of writer into button; returns where the reader left off
// relative to the payload's end (0 when it ended there).
int64 ReadButton(const SceneWriter& writer, CGLObjectBTN& button) {
    const WrittenScene scene(writer);
    int length = 0;
    const int64 payload = scene.FindPayload("BTN ", length);
    return scene.ReadFirst(button, "BTN ") - (payload + length);
}

// Writes record, id 1, into a tagged scene and reads it into button.
void ReadButton(const ButtonRecord& record, CGLObjectBTN& button) {
    SceneWriter writer(2);
    record.Write(writer, WithId(1));
    ReadButton(writer, button);
}

// A window as the button sees it: rectangle, shown and enabled flags, and its repaints.
struct FakeWindowState {
    RECT rect{};
    bool shown = false;
    bool enabled = true;
    int moves = 0;
    int redraws = 0;
    unsigned id = 0;
};

class FakeWindow : public IButtonWindow {
public:
    explicit FakeWindow(FakeWindowState* s) : m_s(s) {}
    RECT GetRect() const override { return m_s->rect; }
    void Move(const RECT& r) override {
        m_s->rect = r;
        ++m_s->moves;
    }
    bool IsShown() const override { return m_s->shown; }
    void Show(bool show) override { m_s->shown = show; }
    void Redraw() override { ++m_s->redraws; }
    void Enable(bool enable) override { m_s->enabled = enable; }
    bool IsEnabled() const override { return m_s->enabled; }

private:
    FakeWindowState* m_s;
};

class ButtonWindows : public ::testing::Test {
protected:
    void SetUp() override {
        SetButtonWindowFactory([this](CGLObjectBTN&, IChildView&, unsigned id) {
            ++created;
            state.id = id;
            return std::make_unique<FakeWindow>(&state);
        });
    }
    void TearDown() override { SetButtonWindowFactory(nullptr); }
    FakeWindowState state;
    int created = 0;
};

}  // namespace

TEST(ButtonObject, PictureIsReadAsRgbInFileRowOrderInBothLayouts) {
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        SceneWriter writer(version);
        Gradient(79, 56).Write(writer, WithId(4));
        FakeChildView view;
        view.header.version = version;
        CGLObjectBTN button(&view);
        EXPECT_EQ(ReadButton(writer, button), 0);
        EXPECT_EQ(button.id, 4);
        ASSERT_EQ(button.width, 79);
        ASSERT_EQ(button.height, 56);
        ASSERT_EQ(button.image.size(), 79u * 56u * 4u);
        EXPECT_EQ(Bitmap24::Stride(79), 240);
        // The first row is the bottom one (y = 55 from the top), as in the file.
        for (const auto& [col, row] : std::vector<std::pair<int, int>>{{0, 0}, {78, 0}, {5, 55}, {78, 30}}) {
            const unsigned char* p = button.image.data() + (row * 79 + col) * 4;
            EXPECT_EQ(p[0], col) << col << "," << row;
            EXPECT_EQ(p[1], 55 - row) << col << "," << row;
            EXPECT_EQ(p[2], 200) << col << "," << row;
        }
        EXPECT_EQ(button.state, 1);
        EXPECT_TRUE(button.enabled);
    }
}

// Pictures that cannot be what they say: no picture (size 0 x 0), no error, the walker
// resumes at the record's end, and the button neither takes presses nor makes a window.
TEST(ButtonObject, UnusablePicturesLeaveNoPicture) {
    struct Case {
        const char* what;
        int32_t width;
        int32_t height;
        int dropBytes;  // taken off the end of the rows
        bool writeSize;
        bool writeRows;
    };
    const Case cases[] = {
        {"rows one byte short", 5, 4, 1, true, true},
        {"zero width", 0, 4, 0, true, true},
        {"zero height", 5, 0, 0, true, true},
        {"negative width", -5, 4, 0, true, true},
        {"negative height", 5, -4, 0, true, true},
        {"row count overflows", 0x7fffffff, 0x7fffffff, 0, true, true},
        {"row length overflows a 32-bit product", 0x40000000, 3, 0, true, true},
        {"no size item", 5, 4, 0, false, true},
        {"no rows item", 5, 4, 0, true, false},
    };
    for (const Case& c : cases) {
        for (int version : {0, 2}) {
            if (version == 0 && (!c.writeSize || !c.writeRows)) {
                continue;  // the legacy layout has no items to leave out
            }
            SCOPED_TRACE(std::string(c.what) + " v" + std::to_string(version));
            ButtonRecord record = Gradient(5, 4);
            record.width = c.width;
            record.height = c.height;
            record.rows.resize(record.rows.size() - static_cast<size_t>(c.dropBytes));
            record.writeSize = c.writeSize;
            record.writeRows = c.writeRows;
            SceneWriter writer(version);
            record.Write(writer, WithId(2));
            FakeChildView view;
            view.header.version = version;
            view.buttonMode = 0;
            CGLObjectBTN button(&view);
            EXPECT_EQ(ReadButton(writer, button), 0);
            EXPECT_FALSE(button.HasPicture());
            EXPECT_EQ(button.width, 0);
            EXPECT_EQ(button.height, 0);
            EXPECT_EQ(button.OnLButtonDown(POINT{0, 0}), 0);
            int W2 = -1, H2 = -1;
            EXPECT_TRUE(button.MakeTextureImage(W2, H2).empty());
            EXPECT_EQ(W2, 0);
            // Drawn in OpenGL mode: nothing is made (no texture, no switch to windows).
            button.Draw(POINT{}, &view.viewport, 1);
            EXPECT_EQ(button.textureName, CGLObjectBTN::kNoTexture);
            EXPECT_EQ(view.buttonMode, 0);
        }
    }
}

TEST(ButtonObject, LegacyRecordTooShortForItsSizeIsRefused) {
    scenewriter::ByteSink payload = SceneWriter::LegacyPayload(CommonFields(), scenewriter::ByteSink());
    payload.I32(4);  // the width; the height is missing
    SceneWriter writer(0);
    writer.Record("BTN ", payload);
    FakeChildView view;
    CGLObjectBTN button(&view);
    EXPECT_THROW(WrittenScene(writer).ReadFirst(button, "BTN "), SceneFormatError);
}

TEST(ButtonObject, PressInsideThenReleaseAnywhereToggles) {
    FakeChildView view;
    view.header.version = 2;
    CGLObjectBTN button(&view);
    ReadButton(Gradient(40, 30), button);
    button.x = 100;
    button.y = 0;

    struct Case {
        const char* what;
        POINT press;
        int taken;
    };
    const Case presses[] = {
        {"top-left corner", {100, 0}, 1}, {"last pixel", {139, 29}, 1}, {"right of it", {140, 10}, 0},
        {"below it", {110, 30}, 0},       {"left of it", {99, 10}, 0},  {"above the view", {110, -1}, 0},
    };
    for (const Case& c : presses) {
        SCOPED_TRACE(c.what);
        const int stateBefore = button.state;
        const int syncsBefore = view.syncButtonsToTreeCalls;
        EXPECT_EQ(button.OnLButtonDown(c.press), c.taken);
        EXPECT_EQ(button.pressed, c.taken);
        // The release is far away: only a press inside counts.
        EXPECT_EQ(button.OnLButtonUp(POINT{900, 900}), c.taken);
        EXPECT_EQ(button.pressed, 0);
        EXPECT_EQ(button.state, c.taken ? 1 - stateBefore : stateBefore);
        EXPECT_EQ(view.syncButtonsToTreeCalls, syncsBefore + c.taken);
    }
}

// A button that is not drawn takes no press: disabled (the tree alone switches objects),
// hidden, or on a bar that has slid away. Without this a disabled row would still toggle its
// groups and rewrite the tree's checks on clicks at the top of the view.
TEST(ButtonObject, ButtonThatIsNotDrawnTakesNoPress) {
    struct Case {
        const char* what;
        bool enabled;
        int visible;
        int barOffset;
    };
    const Case cases[] = {
        {"disabled", false, 1, 0},
        {"invisible", true, 0, 0},
        {"bar slid away", true, 1, -128},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeChildView view;
        view.header.version = 2;
        CGLObjectBTN button(&view);
        ReadButton(Gradient(16, 16), button);
        button.SetEnabled(c.enabled);
        button.visible = c.visible;
        view.buttonBarOffset = c.barOffset;
        EXPECT_EQ(button.OnLButtonDown(POINT{3, 3}), 0);
        EXPECT_EQ(button.OnLButtonUp(POINT{3, 3}), 0);
        EXPECT_EQ(button.state, 1);
        EXPECT_EQ(view.syncButtonsToTreeCalls, 0);
    }
    // A button disabled between press and release: the release toggles nothing.
    FakeChildView view;
    view.header.version = 2;
    CGLObjectBTN button(&view);
    ReadButton(Gradient(16, 16), button);
    ASSERT_EQ(button.OnLButtonDown(POINT{3, 3}), 1);
    button.SetEnabled(false);
    EXPECT_EQ(button.OnLButtonUp(POINT{3, 3}), 0);
    EXPECT_EQ(button.pressed, 0);
    EXPECT_EQ(button.state, 1);
    EXPECT_EQ(view.syncButtonsToTreeCalls, 0);
}

TEST(ButtonObject, TextureImageIsPowerOfTwoWithAlphaFromBrightness) {
    EXPECT_EQ(CGLObjectBTN::NextPowerOfTwo(1), 1);
    EXPECT_EQ(CGLObjectBTN::NextPowerOfTwo(56), 64);
    EXPECT_EQ(CGLObjectBTN::NextPowerOfTwo(64), 64);
    EXPECT_EQ(CGLObjectBTN::NextPowerOfTwo(79), 128);
    struct Case {
        const char* what;
        uint32_t color;
        int bright;
        int alpha;
    };
    // t = (R + 4 G + 2 B) / 1785; alpha = sqrt(t) x 255, or (1 - sqrt(t)) x 255 on a bright
    // background, cut to an integer.
    const Case cases[] = {
        {"white on dark", Rgb(255, 255, 255), 0, 255},
        {"white on bright", Rgb(255, 255, 255), 1, 0},
        {"black on dark", Rgb(0, 0, 0), 0, 0},
        {"black on bright", Rgb(0, 0, 0), 1, 255},
        {"red on dark", Rgb(255, 0, 0), 0, static_cast<int>(std::sqrt(255.0 / 1785.0) * 255.0)},
        {"green on bright", Rgb(0, 255, 0), 1, static_cast<int>((1.0 - std::sqrt(1020.0 / 1785.0)) * 255.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeChildView view;
        view.header.version = 2;
        view.brightBackground = c.bright;
        CGLObjectBTN button(&view);
        ReadButton(ButtonRecord::Picture(79, 56, [&](int, int) { return c.color; }), button);
        int W2 = 0, H2 = 0;
        const std::vector<unsigned char> rgba = button.MakeTextureImage(W2, H2);
        ASSERT_EQ(W2, 128);
        ASSERT_EQ(H2, 64);
        ASSERT_EQ(rgba.size(), 128u * 64u * 4u);
        int wrong = 0;
        for (size_t p = 0; p < rgba.size(); p += 4) {
            wrong += rgba[p] != (c.color & 0xFF) || rgba[p + 1] != ((c.color >> 8) & 0xFF) ||
                     rgba[p + 2] != ((c.color >> 16) & 0xFF) || rgba[p + 3] != c.alpha;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ButtonObject, OpaquePassAndDisabledButtonDrawNothing) {
    FakeChildView view;
    view.header.version = 2;
    view.buttonMode = 1;
    CGLObjectBTN button(&view);
    ReadButton(Gradient(8, 8), button);
    button.Draw(POINT{}, &view.viewport, 0);
    EXPECT_EQ(view.buttonMode, 1);  // the opaque pass does not even switch the mode
    button.SetEnabled(false);
    button.Draw(POINT{}, &view.viewport, 1);
    EXPECT_EQ(view.buttonMode, 1);
    button.SetEnabled(true);
    button.Draw(POINT{}, &view.viewport, 1);
    EXPECT_EQ(view.buttonMode, 2);  // no window system here: the switch happens, no window
    EXPECT_EQ(button.Window(), nullptr);
}

TEST_F(ButtonWindows, WindowFollowsPositionPressAndBarOffset) {
    FakeChildView view;
    view.header.version = 2;
    view.buttonMode = 1;
    CGLObjectBTN other(&view);
    CGLObjectBTN button(&view);
    view.objects = {&other, &button};
    ReadButton(Gradient(40, 30), button);
    button.x = 80;

    button.Draw(POINT{}, &view.viewport, 1);
    EXPECT_EQ(view.buttonMode, 2);
    ASSERT_EQ(created, 1);
    EXPECT_EQ(state.id, 1001u);  // 1000 plus the index in the object list
    EXPECT_TRUE(state.shown);
    EXPECT_EQ(state.redraws, 1);
    EXPECT_EQ(state.rect.left, 80);
    EXPECT_EQ(state.rect.top, 0);
    EXPECT_EQ(state.rect.right, 120);
    EXPECT_EQ(state.rect.bottom, 30);

    // Pressed: 2 pixels right and down. A second draw with nothing changed moves nothing.
    ASSERT_EQ(button.OnLButtonDown(POINT{85, 5}), 1);
    button.Draw(POINT{}, &view.viewport, 1);
    EXPECT_EQ(state.rect.left, 82);
    EXPECT_EQ(state.rect.top, 2);
    EXPECT_EQ(state.rect.bottom, 32);
    const int moves = state.moves;
    button.Draw(POINT{}, &view.viewport, 1);
    EXPECT_EQ(state.moves, moves);
    button.OnLButtonUp(POINT{});

    // The bar slides away: the window hides (and repaints); back: it shows again.
    view.buttonBarOffset = -128;
    button.Draw(POINT{}, &view.viewport, 1);
    EXPECT_FALSE(state.shown);
    EXPECT_EQ(button.y, -128);
    view.buttonBarOffset = 0;
    button.Draw(POINT{}, &view.viewport, 1);
    EXPECT_TRUE(state.shown);
    EXPECT_EQ(created, 1);

    // A disabled button disables and hides its window, and its draws no longer move or show
    // it; enabled again, the next draw brings it back.
    button.SetEnabled(false);
    EXPECT_FALSE(state.enabled);
    EXPECT_FALSE(state.shown);
    button.x = 0;
    button.Draw(POINT{}, &view.viewport, 1);
    EXPECT_FALSE(state.shown);
    EXPECT_EQ(state.rect.left, 80);
    button.SetEnabled(true);
    button.Draw(POINT{}, &view.viewport, 1);
    EXPECT_TRUE(state.enabled);
    EXPECT_TRUE(state.shown);
    EXPECT_EQ(state.rect.left, 0);
}

TEST_F(ButtonWindows, ButtonWithoutPictureMakesNoWindow) {
    FakeChildView view;
    view.header.version = 2;
    view.buttonMode = 2;
    ButtonRecord record = Gradient(8, 8);
    record.rows.pop_back();
    CGLObjectBTN button(&view);
    ReadButton(record, button);
    button.Draw(POINT{}, &view.viewport, 1);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(button.Window(), nullptr);
}
