/*
 * Tests the camera-path object read from a UFO record. ReadPath writes a path record with the
 * given views, sets the fake view's header version to match and reads the record back with
 * ReadFirst. The tests then call MoveFieldCamera and AdvanceFrame to check that frames cycle
 * through the views and that an empty path moves nothing. They also check which field is moved,
 * the linked one or else the last field in the view's object list, and that bad view counts are
 * refused.
 */
#include <gtest/gtest.h>

#include <memory>

#include "CameraObjectsSupport.h"
#include "GLObjectFLD.h"
#include "GLObjectUFO.h"
#include "SceneRecordsUFO.h"

using namespace fieldtest;

using scenewriter::CameraPathRecord;
using scenewriter::CommonFields;
using scenewriter::SceneWriter;

namespace {

// Three distinct views, so each frame's camera can be told apart.
const std::array<float, 9> kViewA = {0, 0, 5, 0, 0, 0, 0, 1, 0};
const std::array<float, 9> kViewB = {5, 0, 0, 0, 0, 0, 0, 0, 1};
const std::array<float, 9> kViewC = {0, 5, 0, 1, 1, 1, 1, 0, 0};

LookAtCamera Camera(const std::array<float, 9>& v) {
    CGLObjectUFO::ufoview view;
    // Copies the nine floats bytewise into a ufoview, so the expected camera goes through the same
    // ToCamera conversion as the views that were read.
    std::memcpy(&view, v.data(), sizeof(view));
    return CGLObjectUFO::ToCamera(view);
}

std::unique_ptr<CGLObjectUFO> ReadPath(FakeChildView& view, int version,
                                       const std::vector<std::array<float, 9>>& views, int fieldId = -1) {
    SceneWriter writer(version);
    CommonFields common;
    common.fieldId = fieldId;
    CameraPathRecord{views}.Write(writer, common);
    // The reader picks the layout from the view's header version, which has to match the writer's.
    view.header.version = version;
    auto path = std::make_unique<CGLObjectUFO>(&view);
    WrittenScene(writer).ReadFirst(*path, "UFO ");
    return path;
}

}  // namespace

TEST(CameraPath, ReadsItsViewsInBothLayoutsAndCountsThemAsFrames) {
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        FakeChildView view;
        const auto path = ReadPath(view, version, {kViewA, kViewB});  // 72 bytes of views
        ASSERT_EQ(path->views.GetSize(), 2);
        EXPECT_EQ(path->anim.count, 2);
        EXPECT_EQ(CGLObjectUFO::ToCamera(path->views[1]), Camera(kViewB));
    }
}

TEST(CameraPath, FramesStepThroughTheViewsAndMoveTheField) {
    FakeChildView view;
    CGLObjectFLD field(&view);
    const auto path = ReadPath(view, 2, {kViewA, kViewB, kViewC});
    path->field = &field;
    // Four frames over three views: the fourth shows kViewA again, so the frame wraps from the
    // last view to the first.
    const std::array<float, 9>* expected[] = {&kViewA, &kViewB, &kViewC, &kViewA};
    for (const auto* v : expected) {
        EXPECT_TRUE(path->MoveFieldCamera());
        EXPECT_EQ(field.currentCamera, Camera(*v));
        path->AdvanceFrame();
    }
    // Moving along the path changes only the current camera, and the home view keeps its default.
    EXPECT_EQ(field.homeCamera, LookAtCamera());

    // While the path is paused, AdvanceFrame leaves the frame number alone.
    path->anim.paused = true;
    const int frame = path->anim.frame;
    path->AdvanceFrame();
    EXPECT_EQ(path->anim.frame, frame);
}

TEST(CameraPath, WithoutViewsNothingMovesAndTheFrameStays) {
    FakeChildView view;
    CGLObjectFLD field(&view);
    field.SetView(Camera(kViewC));
    const auto path = ReadPath(view, 2, {});
    path->field = &field;
    path->AdvanceFrame();
    // With zero views the frame does not advance, and the field keeps the camera it was given
    // before.
    EXPECT_EQ(path->anim.frame, 0);
    EXPECT_FALSE(path->MoveFieldCamera());
    EXPECT_EQ(field.currentCamera, Camera(kViewC));
}

TEST(CameraPath, UnlinkedPathMovesTheLastFieldOfTheList) {
    FakeChildView view;
    CGLObjectFLD first(&view);
    CGLObjectFLD last(&view);
    // The record names field 42, but no field is linked through path->field, so TargetField takes
    // the last field in view.objects.
    const auto path = ReadPath(view, 2, {kViewB}, /*fieldId=*/42);
    view.objects = {&first, path.get(), &last};
    EXPECT_EQ(path->TargetField(), &last);
    EXPECT_TRUE(path->MoveFieldCamera());
    EXPECT_EQ(last.currentCamera, Camera(kViewB));
    EXPECT_EQ(first.currentCamera, LookAtCamera());

    // A list holding only the path has no field, so nothing moves.
    view.objects = {path.get()};
    EXPECT_FALSE(path->MoveFieldCamera());  // no field at all
}

TEST(CameraPath, MalformedRecordsAreRefused) {
    CommonFields common;
    scenewriter::ByteSink negative;
    // Two bad payloads: a count of -1, and a count of 3 followed by only 36 bytes, which is one
    // view.
    negative.I32(-1);
    scenewriter::ByteSink pastTheEnd;
    pastTheEnd.I32(3).Raw(kViewA.data(), 36);  // three views announced, one present
    for (const scenewriter::ByteSink* fields : {&negative, &pastTheEnd}) {
        SceneWriter writer(0);
        writer.Record("UFO ", SceneWriter::LegacyPayload(common, *fields));
        FakeChildView view;
        CGLObjectUFO path(&view);
        // Each one must raise SceneFormatError and leave views empty, so nothing of a refused
        // record is kept.
        EXPECT_THROW(WrittenScene(writer).ReadFirst(path, "UFO "), SceneFormatError);
        EXPECT_TRUE(path.views.IsEmpty());
    }
}
