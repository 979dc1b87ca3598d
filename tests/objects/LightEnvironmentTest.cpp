/*
 * Checks that light ("LIGH") and environment ("ENV ") records reach CGLObjectLIGH and CGLObjectENV
 * objects bound to fake views, in both the legacy layout (version 0) and the tagged layout
 * (version 2). Each test builds a record and serialises it with a SceneWriter of the chosen
 * version. It then reads the first record of that tag back through WrittenScene::ReadFirst and
 * inspects the object or the view. The view's header version is always set to the writer's
 * version, so the reader decodes the layout the writer produced. Malformed or refused records must
 * throw without changing the view.
 */
#include <gtest/gtest.h>

#include "CameraObjectsSupport.h"
#include "GLObjectENV.h"
#include "GLObjectLIGH.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsLIGH.h"

using namespace fieldtest;

using scenewriter::CommonFields;
using scenewriter::EnvironmentRecord;
using scenewriter::LightRecord;
using scenewriter::SceneWriter;

namespace {

// Writes the record with default common fields into a writer of the given version and returns the
// scene ready to read; the environment overload below differs only in the record type.
WrittenScene Scene(int version, const LightRecord& record) {
    SceneWriter writer(version);
    record.Write(writer, CommonFields());
    return WrittenScene(writer);
}

WrittenScene Scene(int version, const EnvironmentRecord& record) {
    SceneWriter writer(version);
    record.Write(writer, CommonFields());
    return WrittenScene(writer);
}

}  // namespace

// The default LightRecord must give identical derived OpenGL values in both layouts; Values()
// returns the computed GL parameters, not the raw stored fields.
TEST(Light, SampleLightGivesTheOpenGLValuesInBothLayouts) {
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        FakeChildView view;
        view.header.version = version;
        CGLObjectLIGH light(&view);
        Scene(version, LightRecord()).ReadFirst(light, "LIGH");

        const GLLightValues v = light.Values();
        EXPECT_EQ(v.spotCutoff, 180.0f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(v.ambient[i], 0.2f);
            EXPECT_FLOAT_EQ(v.diffuse[i], 1.0f);
            EXPECT_FLOAT_EQ(v.specular[i], 0.2f);
        }
        EXPECT_EQ(v.specular[3], 1.0f);
        EXPECT_FLOAT_EQ(v.position[0], 1.0f);
        EXPECT_FLOAT_EQ(v.position[1], 1.0f);
        EXPECT_FLOAT_EQ(v.position[2], 30.0f);
        EXPECT_EQ(v.position[3], 1.0f);
        EXPECT_FLOAT_EQ(v.spotDirection[2], -3.0f);
        EXPECT_FLOAT_EQ(v.shininess, 14.0f);
    }
}

TEST(Light, MissingItemsAndAZeroDivisor) {
    LightRecord record;
    // Resetting these optionals leaves the items out of the record, so the reader has to supply
    // the position and spot direction checked below.
    record.position.reset();
    record.spotDirection.reset();
    // A zero divisor would otherwise divide by zero when shininess is derived; the expectation
    // below shows a finite capped value instead.
    record.shininessDivisor = 0.0f;
    FakeChildView view;
    view.header.version = 2;
    CGLObjectLIGH light(&view);
    Scene(2, record).ReadFirst(light, "LIGH");
    const GLLightValues v = light.Values();
    EXPECT_EQ(v.shininess, 100000.0f);     // the view caps it at what OpenGL accepts
    EXPECT_EQ(v.position[2], 10.0f);       // a light behind the viewer ...
    EXPECT_EQ(v.spotDirection[2], -1.0f);  // ... shining into the scene
}

// Every field gets a distinct value, so a swapped or shifted field in either layout fails; this
// checks the raw members rather than Values().
TEST(Light, EveryFloatLandsInItsOwnFieldInBothLayouts) {
    LightRecord record;
    record.spotCutoff = 45.0f;
    record.ambient = {0.1f, 0.2f, 0.3f};
    record.diffuse = {0.4f, 0.5f, 0.6f};
    record.specular = {0.7f, 0.8f, 0.9f};
    record.specularPercent = 50.0f;
    record.shininessDivisor = 2.0f;
    record.position = std::array<float, 3>{1.0f, 2.0f, 3.0f};
    record.spotDirection = std::array<float, 3>{4.0f, 5.0f, 6.0f};
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        FakeChildView view;
        view.header.version = version;
        CGLObjectLIGH light(&view);
        Scene(version, record).ReadFirst(light, "LIGH");
        EXPECT_EQ(light.spotCutoff, 45.0f);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(light.ambient[i], record.ambient[i]);
            EXPECT_EQ(light.diffuse[i], record.diffuse[i]);
            EXPECT_EQ(light.specular[i], record.specular[i]);
            EXPECT_EQ(light.position[i], (*record.position)[i]);
            EXPECT_EQ(light.spotDirection[i], (*record.spotDirection)[i]);
        }
        EXPECT_EQ(light.specularPercent, 50.0f);
        EXPECT_EQ(light.shininessDivisor, 2.0f);
    }
}

TEST(Light, MalformedRecordsAreRefused) {
    CommonFields common;
    // The legacy light payload is a fixed run of eighteen floats, so writing seventeen leaves the
    // record one float short.
    scenewriter::ByteSink shortFields;  // seventeen of the eighteen floats
    for (int i = 0; i < 17; ++i) shortFields.F32(1.0f);
    SceneWriter legacy(0);
    legacy.Record("LIGH", SceneWriter::LegacyPayload(common, shortFields));

    const float ambient[3] = {0.5f, 0.5f, 0.5f};
    scenewriter::ItemBlock longItem;  // item 501 claims more bytes than the record holds
    // RawItem writes the declared length, here 4000, separately from the 12 bytes of data actually
    // supplied, so the header overstates the payload.
    longItem.RawItem(501, 4000, ambient, sizeof(ambient));
    SceneWriter overlong(2);
    overlong.Record("LIGH", SceneWriter::TaggedPayload(common, longItem));

    scenewriter::ItemBlock negativeItem;
    // The same item with a negative declared length, -12, must be refused rather than read
    // backwards or skipped.
    negativeItem.RawItem(501, -12, ambient, sizeof(ambient));
    SceneWriter negative(2);
    negative.Record("LIGH", SceneWriter::TaggedPayload(common, negativeItem));

    // Each writer carries its own version, which feeds both the trace and the view header, so each
    // case is decoded in the layout it was written in.
    for (const SceneWriter* writer : {&legacy, &overlong, &negative}) {
        SCOPED_TRACE(writer->Version());
        FakeChildView view;
        view.header.version = writer->Version();
        CGLObjectLIGH light(&view);
        EXPECT_THROW(WrittenScene(*writer).ReadFirst(light, "LIGH"), SceneFormatError);
    }
}

TEST(Environment, EveryValueLandsInItsOwnViewFieldInBothLayouts) {
    EnvironmentRecord record;
    record.date = 20100101;
    record.aspectMode = 1;
    record.perspective = 0;
    record.halfSize = 2.5f;
    record.windowSize = std::pair<int32_t, int32_t>{800, 600};
    record.brightBackground = 1;
    record.gradient = 1;
    record.backgroundColor = 0x00112233u;
    record.gradientTopColor = 0x00445566u;
    record.gradientBottomColor = 0x00778899u;
    record.labelDeclutter = 7;
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        FakeEnvironmentView view;
        view.header.version = version;
        // The view is prefilled so the test can tell a value the record overwrote from one the
        // reader left alone, such as the gradient top colour in the legacy layout.
        view.perspective = 1;
        view.gradientTopColor = 0x00ABCDEFu;
        CGLObjectENV env(&view);
        Scene(version, record).ReadFirst(env, "ENV ");
        EXPECT_EQ(view.aspectMode, 1);
        EXPECT_EQ(view.perspective, 0);
        EXPECT_EQ(view.viewSize, 2.5);
        EXPECT_EQ(env.GetWindowSize(), std::make_pair(800, 600));
        EXPECT_EQ(view.brightBackground, 1);
        EXPECT_EQ(view.backgroundColor, 0x00112233u);
        EXPECT_EQ(view.labelDeclutter, 7);
        // The gradient fields exist only in the tagged layout.
        EXPECT_EQ(view.gradient, version >= 2 ? 1 : 0);
        EXPECT_EQ(view.gradientTopColor, version >= 2 ? 0x00445566u : 0x00ABCDEFu);
        // In the legacy layout the bottom colour keeps the fake view's starting value, which the
        // expectation shows is 0.
        EXPECT_EQ(view.gradientBottomColor, version >= 2 ? 0x00778899u : 0u);
    }
}

TEST(Environment, SampleRecordReachesTheViewInBothLayouts) {
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        FakeEnvironmentView view;
        view.header.version = version;
        // These presets all differ from the sample record, so each expectation below shows a
        // write, except the gradient fields that one layout does not carry.
        view.labelDeclutter = 3;
        view.backgroundColor = 0x00FFFFFF;
        view.gradientTopColor = 0x123456;
        view.gradient = 1;
        view.perspective = 0;
        CGLObjectENV env(&view);
        Scene(version, EnvironmentRecord()).ReadFirst(env, "ENV ");

        EXPECT_EQ(view.aspectMode, 2);
        EXPECT_EQ(view.perspective, 1);
        // viewSize is a double filled from a float item, so the expected value is 0.68f widened,
        // not the double 0.68.
        EXPECT_EQ(view.viewSize, static_cast<double>(0.68f));
        EXPECT_EQ(env.GetWindowSize(), std::make_pair(715, 507));
        EXPECT_EQ(view.brightBackground, 0);
        EXPECT_EQ(view.backgroundColor, 0u);
        EXPECT_EQ(view.labelDeclutter, 10);
        EXPECT_EQ(view.gradientTopColor, 0x123456u);     // absent or not in the layout: kept
        EXPECT_EQ(view.gradient, version >= 2 ? 0 : 1);  // the legacy layout has no gradient
    }
}

TEST(Environment, AbsentTaggedItemsKeepTheViewsValues) {
    EnvironmentRecord record;
    // Every optional item except gradientBottomColor is removed, so only that one field may change
    // in the view.
    record.aspectMode.reset();
    record.perspective.reset();
    record.halfSize.reset();
    record.windowSize.reset();
    record.gradient.reset();
    record.backgroundColor.reset();
    record.labelDeclutter.reset();
    record.gradientBottomColor = 0x0000FF;
    FakeEnvironmentView view;
    view.header.version = 2;
    view.aspectMode = 1;
    view.perspective = 0;
    view.viewSize = 0.1;  // kept, passed through float
    view.gradient = 1;
    view.backgroundColor = 0x808080;
    view.labelDeclutter = 4;
    CGLObjectENV env(&view);
    Scene(2, record).ReadFirst(env, "ENV ");
    EXPECT_EQ(view.aspectMode, 1);
    EXPECT_EQ(view.perspective, 0);
    EXPECT_EQ(view.viewSize, static_cast<double>(0.1f));
    EXPECT_EQ(view.gradient, 1);
    EXPECT_EQ(view.backgroundColor, 0x808080u);
    EXPECT_EQ(view.labelDeclutter, 4);
    EXPECT_EQ(view.gradientBottomColor, 0x0000FFu);
    // The window size is held by the object, not the view; with the item absent it falls back to
    // 640 by 480.
    EXPECT_EQ(env.GetWindowSize(), std::make_pair(640, 480));
}

// Each refused case must throw a runtime_error with its exact message and leave aspectMode,
// perspective and labelDeclutter at the fake view's starting values 0, 0 and 10.
TEST(Environment, RefusedRecordsChangeNothing) {
    struct Case {
        const char* name;
        SceneWriter writer;
        const char* message;
    };
    // The two dates differ by one day: the record dated 20120727 is accepted below and the one
    // dated 20120728 is refused, which pins the newest accepted date.
    EnvironmentRecord late;
    late.date = 20120728;
    EnvironmentRecord onTheDay;
    onTheDay.date = 20120727;

    SceneWriter lateWriter(0);
    late.Write(lateWriter, CommonFields());
    SceneWriter badLeadingWord(2);
    scenewriter::ItemBlock items;
    items.Value(500, 1).Value(509, 99);
    scenewriter::ByteSink payload = SceneWriter::TaggedPayload(CommonFields(), items);
    // Overwrites the first 32-bit word of the tagged payload with 7, where the reader requires 0.
    payload.PatchI32(0, 7);
    badLeadingWord.Record("ENV ", payload);
    SceneWriter truncated(0);
    scenewriter::ByteSink fields;
    // Only three 32-bit fields are written, far fewer than the legacy environment layout reads.
    fields.I32(20120101).I32(1).I32(0);
    truncated.Record("ENV ", SceneWriter::LegacyPayload(CommonFields(), fields));

    const Case cases[] = {
        {"legacy date after the newest accepted", lateWriter, "Version Missmatch !"},
        {"tagged leading word not 0", badLeadingWord, "File format is invalid!"},
        {"legacy record cut short", truncated, "File format is invalid!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeEnvironmentView view;
        view.header.version = c.writer.Version();
        CGLObjectENV env(&view);
        try {
            WrittenScene(c.writer).ReadFirst(env, "ENV ");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
        EXPECT_EQ(view.aspectMode, 0);
        EXPECT_EQ(view.perspective, 0);
        EXPECT_EQ(view.labelDeclutter, 10);
    }
    // With a null view the late record still raises VersionMismatchError, so the date check needs
    // no view.
    EXPECT_THROW(WrittenScene(lateWriter).ReadFirst(*std::make_unique<CGLObjectENV>(nullptr), "ENV "),
                 VersionMismatchError);

    FakeEnvironmentView view;
    CGLObjectENV env(&view);
    SceneWriter accepted(0);
    onTheDay.Write(accepted, CommonFields());
    EXPECT_NO_THROW(WrittenScene(accepted).ReadFirst(env, "ENV "));
    // Aspect mode 2 comes from the sample record and shows the on-the-day record was applied, not
    // merely not refused.
    EXPECT_EQ(view.aspectMode, 2);
}

TEST(Environment, AHostWithoutTheSettingsInterfaceKeepsOnlyTheWindowSize) {
    // FakeChildView lacks the environment settings, so the read values have to stay in
    // env.settings while the window size still reaches the object.
    FakeChildView view;
    view.header.version = 2;
    CGLObjectENV env(&view);
    Scene(2, EnvironmentRecord()).ReadFirst(env, "ENV ");
    EXPECT_EQ(env.GetWindowSize(), std::make_pair(715, 507));
    EXPECT_EQ(view.perspective, 0);
    // ASSERT stops the test before the next line dereferences an empty optional.
    ASSERT_TRUE(env.settings.aspectMode);
    EXPECT_EQ(*env.settings.aspectMode, 2);
}
