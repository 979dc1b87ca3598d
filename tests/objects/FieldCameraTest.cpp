/*
 * Tests how a field object reads its FLD record and settles its cameras. FieldScene writes one
 * field record with a chosen id in the legacy (0) or tagged (2) layout, and ReadField reads it
 * back through WrittenScene. The view fake supplies the header version, the scene file path, the
 * generation and the object list. The tests cover the record's fields and the choice of home view
 * between the record, a viewpoint file beside the scene and one in the OPT folder. They also cover
 * the home view kept on a cycle reload, the file written when the field is destroyed while F12 is
 * held, malformed records and where TriadOrigin puts the axis triad.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CameraObjectsSupport.h"
#include "GLObjectFLD.h"
#include "Matrix4.h"
#include "SceneRecordsFLD.h"
#include "ViewpointFile.h"

using namespace fieldtest;

using scenewriter::CommonFields;
using scenewriter::FieldRecord;
using scenewriter::SceneWriter;

namespace {

// Nine values in the order eye, centre, up, three of each.
LookAtCamera Camera(std::array<double, 9> v) {
    LookAtCamera camera;
    for (int i = 0; i < 3; ++i) {
        camera.eye[i] = v[i];
        camera.center[i] = v[3 + i];
        camera.up[i] = v[6 + i];
    }
    return camera;
}

const LookAtCamera kRecordCamera = Camera({1, 2, 3, 4, 5, 6, 0, 1, 0});
const LookAtCamera kBesideCamera = Camera({10, 0, 0, 0, 0, 0, 0, 0, 1});
const LookAtCamera kOptCamera = Camera({0, -20, 0, 0, 0, 0, 0, 0, 1});

// Converts back to the nine floats a FieldRecord stores, in the same order.
std::array<float, 9> Floats(const LookAtCamera& c) {
    return {float(c.eye[0]),    float(c.eye[1]), float(c.eye[2]), float(c.center[0]), float(c.center[1]),
            float(c.center[2]), float(c.up[0]),  float(c.up[1]),  float(c.up[2])};
}

// Cameras that passed through a viewpoint file are compared with a 1e-5 tolerance.
void ExpectNear(const LookAtCamera& a, const LookAtCamera& b) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a.eye[i], b.eye[i], 1e-5);
        EXPECT_NEAR(a.center[i], b.center[i], 1e-5);
        EXPECT_NEAR(a.up[i], b.up[i], 1e-5);
    }
}

// A scene of one field record in the given layout.
WrittenScene FieldScene(int version, const FieldRecord& record, int id = 2) {
    // Only the id of the common fields is set. Its default of 2 is the id the cycle test's
    // replacement shares with the old field.
    SceneWriter writer(version);
    CommonFields common;
    common.id = id;
    record.Write(writer, common);
    return WrittenScene(writer);
}

std::unique_ptr<CGLObjectFLD> ReadField(FakeChildView& view, const WrittenScene& scene) {
    auto field = std::make_unique<CGLObjectFLD>(&view);
    scene.ReadFirst(*field, "FLD ");
    return field;
}

// The text that a ViewpointFile holding this camera and default values for its other fields
// writes, used as file content below.
std::string ViewpointText(const LookAtCamera& camera) {
    ViewpointFile file;
    file.camera = camera;
    return file.ToText();
}

}  // namespace

TEST(FieldCamera, ReadsItsRecordInBothLayouts) {
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        FieldRecord record;
        record.bbox[0] = -3.0f;
        record.bbox[5] = 7.0f;
        record.item501 = 7;
        record.axisPlacement = 2;
        record.axisAutoColor = 1;
        // The colour comes back as bytes, lowest first: 0x44332211 gives axisColor[0] = 0x11 and
        // axisColor[2] = 0x33.
        record.axisColor = 0x44332211;
        record.items505To508[3] = 9;
        record.camera = Floats(kRecordCamera);
        // Only layout 2 carries a viewport; after a legacy read the fraction stays at 1.
        record.viewport = std::array<float, 4>{0.5f, 0.0f, 1.0f, 0.75f};
        const WrittenScene scene = FieldScene(version, record);

        FakeChildView view;
        view.header.version = version;
        CGLObjectFLD field(&view);
        int length = 0;
        const int64 payload = scene.FindPayload("FLD ", length);
        // The reader must stop exactly at the payload's end.
        EXPECT_EQ(scene.ReadFirst(field, "FLD "), payload + length);

        EXPECT_EQ(field.id, 2);
        EXPECT_EQ(field.bbox[0], -3.0f);
        EXPECT_EQ(field.bbox[5], 7.0f);
        EXPECT_EQ(field.item501Value, 7);
        EXPECT_EQ(field.axisPlacement, 2);
        EXPECT_EQ(field.axisAutoColor, 1);
        EXPECT_EQ(field.axisColor[0], 0x11);
        EXPECT_EQ(field.axisColor[2], 0x33);
        EXPECT_EQ(field.items505To508[3], 9);
        EXPECT_EQ(field.currentCamera, kRecordCamera);
        // With no viewpoint file present, the record's camera becomes both the home view and the
        // current view.
        EXPECT_EQ(field.homeCamera, kRecordCamera);
        const float expectedFraction = version >= 2 ? 0.75f : 1.0f;  // no viewport in the legacy layout
        EXPECT_EQ(field.viewportFraction[3], expectedFraction);
        double identity[16];
        IdentityMatrix4(identity);
        // The projection matrix is the identity after reading.
        EXPECT_TRUE(std::equal(identity, identity + 16, field.projection));
    }
}

TEST(FieldCamera, FirstLoadTakesTheViewpointFileBesideTheSceneElseFromOpt) {
    // The viewpoint text is written and read while the process formats 0.5 as 0,5. Without such a
    // locale installed, the test is skipped.
    CommaDecimalLocale comma;
    if (!comma.Active())
        GTEST_SKIP() << "no comma-decimal locale installed";
    struct Case {
        const char* name;
        const char* beside;  // null: no file
        const char* opt;
        LookAtCamera expected;
    };
    const std::string beside = ViewpointText(kBesideCamera);
    const std::string opt = ViewpointText(kOptCamera);
    // The cases show the order of choice: a readable file beside the scene wins over the OPT file,
    // and the OPT file wins over the record. A short line, a word in place of a number or only two
    // lines make a file unusable. A malformed file beside the scene is not passed over for the OPT
    // file, so the record's camera is kept.
    const Case cases[] = {
        {"no file", nullptr, nullptr, kRecordCamera},
        {"beside only", beside.c_str(), nullptr, kBesideCamera},
        {"OPT only", nullptr, opt.c_str(), kOptCamera},
        {"beside wins over OPT", beside.c_str(), opt.c_str(), kBesideCamera},
        {"short lines", "1 2 3\n4 5\n6 7 8\n", nullptr, kRecordCamera},
        {"text for numbers", "1 2 3\n4 5 6\nup is y\n", nullptr, kRecordCamera},
        {"only two lines", "1 2 3\n4 5 6\n", nullptr, kRecordCamera},
        {"malformed beside hides OPT", "garbage\n", opt.c_str(), kRecordCamera},
        {"malformed OPT", nullptr, "1 2 3\n4 5 6\n7 eight 9\n", kRecordCamera},
    };
    for (int version : {0, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", version " + std::to_string(version));
            // A fresh folder for each case keeps one case's files from reaching the next.
            ScratchFolder folder;
            const std::filesystem::path scenePath = folder.Path() / "case.Orbiscope";
            if (c.beside)
                WriteWholeFile(ViewpointFile::BesidePath(scenePath), c.beside);
            if (c.opt) {
                // The OPT subfolder has to exist before the file in it can be written.
                std::filesystem::create_directory(folder.Path() / "OPT");
                WriteWholeFile(ViewpointFile::OptFolderPath(scenePath), c.opt);
            }
            FieldRecord record;
            record.camera = Floats(kRecordCamera);
            FakeChildView view;
            view.header.version = version;
            // The field looks for viewpoint files next to the view's file path.
            view.filePath = scenePath.wstring();
            const auto field = ReadField(view, FieldScene(version, record));
            ExpectNear(field->homeCamera, c.expected);
            // On first load the current view starts at the chosen home view.
            EXPECT_EQ(field->currentCamera, field->homeCamera);
        }
    }
}

TEST(FieldCamera, RecordWithoutCameraKeepsTheDefaultAndStillReadsTheFile) {
    ScratchFolder folder;
    const std::filesystem::path scenePath = folder.Path() / "nocam.Orbiscope";
    FieldRecord record;
    // A record without a camera leaves the default LookAtCamera in place.
    record.camera.reset();
    FakeChildView view;
    view.header.version = 2;
    view.filePath = scenePath.wstring();
    EXPECT_EQ(ReadField(view, FieldScene(2, record))->currentCamera, LookAtCamera());

    WriteWholeFile(ViewpointFile::BesidePath(scenePath), ViewpointText(kBesideCamera));
    // Even then, a file beside the scene supplies the home view.
    EXPECT_EQ(ReadField(view, FieldScene(2, record))->homeCamera, kBesideCamera);
}

TEST(FieldCamera, CycleStepKeepsTheHomeViewOfTheReplacedField) {
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        ScratchFolder folder;
        const std::filesystem::path scenePath = folder.Path() / "cycle.Orbiscope";
        FakeChildView view;
        view.header.version = version;
        view.filePath = scenePath.wstring();
        FieldRecord first;
        first.camera = Floats(kRecordCamera);
        auto old = ReadField(view, FieldScene(version, first));
        // Only the current view moves. The old field's home view stays kRecordCamera, and that
        // home view is what the replacement inherits.
        old->SetView(kOptCamera);  // the user has navigated

        // The next cycle block holds field 2 with another camera, and a viewpoint file has
        // appeared meanwhile: neither applies to a reload.
        WriteWholeFile(ViewpointFile::BesidePath(scenePath), ViewpointText(kBesideCamera));
        FieldRecord next;
        next.camera = Floats(kBesideCamera);
        // As after a cycle step, the generation is 1 and the old field with the same id 2 is
        // already listed.
        view.generation = 1;
        view.objects = {old.get()};
        auto replacement = std::make_unique<CGLObjectFLD>(&view);
        view.objects.push_back(replacement.get());  // the walker lists it before reading it
        FieldScene(version, next).ReadFirst(*replacement, "FLD ");

        // The replacement takes the old home view, not its own record's kBesideCamera and not the
        // file's camera.
        EXPECT_EQ(replacement->homeCamera, kRecordCamera);
        EXPECT_EQ(replacement->currentCamera, LookAtCamera());  // the walker carries it afterwards
        replacement->SetView(kOptCamera);
        // ResetView returns to the inherited home view.
        replacement->ResetView();
        EXPECT_EQ(replacement->currentCamera, kRecordCamera);

        // A field of another id takes nothing.
        auto other = std::make_unique<CGLObjectFLD>(&view);
        // Id 5 matches no listed field, yet the home view stays default even though the viewpoint
        // file exists.
        FieldScene(version, next, 5).ReadFirst(*other, "FLD ");
        EXPECT_EQ(other->homeCamera, LookAtCamera());
    }
}

TEST(FieldCamera, DestroyedWhileF12IsHeldWritesTheCurrentView) {
    for (bool held : {false, true}) {
        SCOPED_TRACE(held);
        CommaDecimalLocale comma;
        ScratchFolder folder;
        const std::filesystem::path scenePath = folder.Path() / "close.Orbiscope";
        FakeChildView view;
        view.header.version = 2;
        view.filePath = scenePath.wstring();
        // The polygon count is written into the viewpoint file along with the camera.
        view.polygonCount = 321;
        {
            auto field = ReadField(view, FieldScene(2, FieldRecord()));
            field->SetView(kOptCamera);
            // Created after the field and still alive when field.reset() runs the destructor.
            HeldF12 f12(held);
            field.reset();
        }
        const std::string written = ReadWholeFile(ViewpointFile::BesidePath(scenePath));
        if (!held) {
            // Without F12 held, destruction writes no file.
            EXPECT_FALSE(std::filesystem::exists(ViewpointFile::BesidePath(scenePath)));
            continue;
        }
        ViewpointFile expected;
        expected.camera = kOptCamera;
        expected.polygonCount = 321;
        // The file text is exactly what ViewpointFile writes for the current view and the polygon
        // count.
        EXPECT_EQ(written, expected.ToText());
        // Reopening the scene starts from the saved view.
        EXPECT_EQ(ReadField(view, FieldScene(2, FieldRecord()))->currentCamera, kOptCamera);
    }
}

TEST(FieldCamera, OpeningAnotherSceneWithF12HeldGivesItTheOldView) {
    ScratchFolder folder;
    const std::filesystem::path sceneA = folder.Path() / "a.Orbiscope";
    const std::filesystem::path sceneB = folder.Path() / "b.Orbiscope";
    FakeChildView view;
    view.header.version = 2;
    view.filePath = sceneA.wstring();
    auto fieldA = ReadField(view, FieldScene(2, FieldRecord()));
    fieldA->SetView(kBesideCamera);

    // The view takes the new path, then deletes the old objects.
    view.filePath = sceneB.wstring();
    {
        // The destructor reads the view's file path when it runs, so the file goes next to scene
        // B, not scene A.
        HeldF12 f12;
        fieldA.reset();
    }
    EXPECT_FALSE(std::filesystem::exists(ViewpointFile::BesidePath(sceneA)));
    ASSERT_TRUE(std::filesystem::exists(ViewpointFile::BesidePath(sceneB)));

    FieldRecord recordB;
    recordB.camera = Floats(kRecordCamera);
    const auto fieldB = ReadField(view, FieldScene(2, recordB));
    // Scene B's first load takes that file over its record's camera.
    EXPECT_EQ(fieldB->currentCamera, kBesideCamera);
    EXPECT_EQ(fieldB->homeCamera, kBesideCamera);
}

TEST(FieldCamera, MalformedRecordsAreRefusedWithoutTouchingTheCamera) {
    FieldRecord record;
    record.camera = Floats(kRecordCamera);
    CommonFields common;

    // Legacy: the camera floats cut short.
    scenewriter::ItemBlock unused;
    scenewriter::ByteSink fields;
    // Legacy payload: the bounding box, eight integers and then one float where nine camera floats
    // are expected.
    fields.Raw(record.bbox, sizeof(record.bbox));
    for (int i = 0; i < 8; ++i) fields.I32(0);
    fields.F32(9.0f);
    SceneWriter legacy(0);
    legacy.Record("FLD ", SceneWriter::LegacyPayload(common, fields));

    // Tagged: the leading word is not 0.
    scenewriter::ItemBlock items;
    // Item 509 carries the camera floats in these tagged payloads.
    items.Item(509, Floats(kBesideCamera).data(), 36);
    scenewriter::ByteSink payload = SceneWriter::TaggedPayload(common, items);
    // PatchI32 overwrites the first 32-bit word of the finished payload with 1.
    payload.PatchI32(0, 1);
    SceneWriter tagged(2);
    tagged.Record("FLD ", payload);

    // Tagged: item 509 claims more bytes than the record holds.
    scenewriter::ItemBlock longItem;
    // RawItem states a length of 4000, while only 36 bytes follow.
    longItem.RawItem(509, 4000, Floats(kBesideCamera).data(), 36);
    SceneWriter overlong(2);
    overlong.Record("FLD ", SceneWriter::TaggedPayload(common, longItem));

    for (const SceneWriter* writer : {&legacy, &tagged, &overlong}) {
        FakeChildView view;
        // Each scene is read with the version it was written in.
        view.header.version = writer->Version();
        CGLObjectFLD field(&view);
        try {
            WrittenScene(*writer).ReadFirst(field, "FLD ");
            ADD_FAILURE() << "accepted";
        } catch (const SceneFormatError& error) {
            // Every refusal carries the same message, and neither camera is touched.
            EXPECT_STREQ(error.what(), "File format is invalid!");
        }
        EXPECT_EQ(field.currentCamera, LookAtCamera());
        EXPECT_EQ(field.homeCamera, LookAtCamera());
    }
}

TEST(FieldCamera, TriadOriginFollowsThePlacement) {
    FakeChildView view;
    // Perspective view with a 2 by 1 window. The corner placements below expect (-1.6, -0.8),
    // which is 0.8 of the window's half-extents.
    view.perspective = 1;
    view.viewSize = 0.3;  // s = 1
    view.viewport.xmax = 2.0;
    view.viewport.ymax = 1.0;
    CGLObjectFLD field(&view);
    field.scale = 0.5f;
    for (int i = 0; i < 6; ++i) field.bbox[i] = (i % 2 == 0) ? -1.0f : 1.0f;  // centred on the origin
    struct Case {
        int placement;
        double x, y;
    } cases[] = {
        {0, -1.6, -0.8},  // 80 % towards the lower-left corner
        {1, -1.6, -0.8},
        {3, 0.0, 0.0},    // the model origin
        {2, -2.0, -1.0},  // box centre, moved by k = 0.1 x scale / axis length = 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.placement);
        field.axisPlacement = c.placement;
        double origin[3];
        double length = 0.0;
        field.TriadOrigin(origin, length);
        // With the identity camera, the axes are 0.05 long for every placement.
        EXPECT_DOUBLE_EQ(length, 0.05);
        EXPECT_NEAR(origin[0], c.x, 1e-12);
        EXPECT_NEAR(origin[1], c.y, 1e-12);
        EXPECT_NEAR(origin[2], 0.0, 1e-12);
    }

    // Eye 4 units from the centre: the view matrix scales by 1/4, its inverse by 4, so the
    // axes are 0.2 long. The box centre (2, 0, -4) lies at (0.5, 0, -1) in view space, which
    // gives w = 10, x = 0.125, k = 0.25 and the triad at N (-0.25, -0.25, 0) = (-1, -1, 0).
    {
        LookAtCamera far;
        far.eye[2] = 4.0;
        field.SetView(far);
        const float box[6] = {1.0f, 3.0f, -1.0f, 1.0f, -5.0f, -3.0f};
        std::copy(box, box + 6, field.bbox);
        const struct {
            int placement;
            double x, y;
        } farCases[] = {{2, -1.0, -1.0}, {0, -6.4, -3.2}, {3, 0.0, 0.0}};
        for (const auto& c : farCases) {
            SCOPED_TRACE(c.placement);
            field.axisPlacement = c.placement;
            double origin[3];
            double length = 0.0;
            field.TriadOrigin(origin, length);
            EXPECT_NEAR(length, 0.2, 1e-12);
            EXPECT_NEAR(origin[0], c.x, 1e-12);
            EXPECT_NEAR(origin[1], c.y, 1e-12);
            EXPECT_NEAR(origin[2], 0.0, 1e-12);
        }
        // Restores the centred box for the checks below.
        for (int i = 0; i < 6; ++i) field.bbox[i] = (i % 2 == 0) ? -1.0f : 1.0f;
    }

    // A camera whose eye is its centre has no view matrix: the identity camera's place.
    LookAtCamera degenerate;
    // Eye equal to centre: the triad falls back to the identity camera's origin and length.
    degenerate.eye[2] = degenerate.center[2] = 4.0;
    field.SetView(degenerate);
    field.axisPlacement = 2;
    double degenerateOrigin[3];
    double degenerateLength = 0.0;
    field.TriadOrigin(degenerateOrigin, degenerateLength);
    EXPECT_NEAR(degenerateOrigin[0], -2.0, 1e-12);
    EXPECT_DOUBLE_EQ(degenerateLength, 0.05);
    // Back to the identity camera, so the orthographic check starts from the first setup.
    field.SetView(LookAtCamera());

    // Orthographic projections widen the window by 5.
    view.perspective = 0;
    field.axisPlacement = 0;
    double origin[3];
    double length = 0.0;
    field.TriadOrigin(origin, length);
    // The corner x becomes -1.6 / 5 = -0.32.
    EXPECT_NEAR(origin[0], -1.6 / 5.0, 1e-12);
}
