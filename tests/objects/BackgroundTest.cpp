/*
 * Checks that a SKY backdrop record written in the legacy layout (0) and the tagged layout (2)
 * reads back into CGLObjectSKY with all its vertices and colours. It also checks that the bounding
 * box stays at its empty FLT_MAX / -FLT_MAX state. A second test hand-builds legacy payloads whose
 * quadrilateral count disagrees with the vertices present, and expects SceneFormatError with no
 * vertices kept.
 */
#include <gtest/gtest.h>

#include <cfloat>

#include "CameraObjectsSupport.h"
#include "GLObjectSKY.h"
#include "SceneRecordsSKY.h"

using namespace fieldtest;

using scenewriter::BackgroundRecord;
using scenewriter::CommonFields;
using scenewriter::SceneWriter;

TEST(Background, ReadsVerticesAndColoursInBothLayouts) {
    BackgroundRecord record;
    for (int i = 0; i < 8; ++i) {
        // Vertex i has y = -i and colour 0xFF + i, so vertex 7 carries y -7 and colour 0x106,
        // which the asserts below check.
        record.vertices.push_back({float(i), float(-i), 0.5f, 0x0000FFu + static_cast<uint32_t>(i)});
    }
    for (int version : {0, 2}) {
        SCOPED_TRACE(version);
        SceneWriter writer(version);
        record.Write(writer, CommonFields());
        FakeChildView view;
        // The view's header version is set to match the writer's layout for each pass.
        view.header.version = version;
        CGLObjectSKY sky(&view);
        WrittenScene(writer).ReadFirst(sky, "SKY ");
        ASSERT_EQ(sky.m_aVertices.GetSize(), 8);
        ASSERT_EQ(sky.m_aVertexColors.GetSize(), 8);
        EXPECT_EQ(sky.m_aVertices[7].y, -7.0f);
        EXPECT_EQ(sky.m_aVertexColors[7], 0x106u);
        EXPECT_EQ(sky.bbox[0], FLT_MAX);  // a backdrop never widens the scene
        EXPECT_EQ(sky.bbox[1], -FLT_MAX);
    }
}

TEST(Background, MalformedLegacyCountsAreRefused) {
    for (int32_t quads : {-1, 2}) {  // two quadrilaterals announced, one present
        SCOPED_TRACE(quads);
        scenewriter::ByteSink fields;
        fields.I32(quads);
        // Each vertex is three floats and a 32-bit colour, so these four make exactly one
        // quadrilateral; a count of -1 matches no vertices at all.
        for (int i = 0; i < 4; ++i) fields.F32(0).F32(0).F32(0).U32(0);
        SceneWriter writer(0);
        writer.Record("SKY ", SceneWriter::LegacyPayload(CommonFields(), fields));
        FakeChildView view;
        CGLObjectSKY sky(&view);
        EXPECT_THROW(WrittenScene(writer).ReadFirst(sky, "SKY "), SceneFormatError);
        // A refused record leaves no partial vertices behind.
        EXPECT_TRUE(sky.m_aVertices.IsEmpty());
    }
}
