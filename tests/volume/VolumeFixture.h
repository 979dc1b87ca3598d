// A GL fixture for volume objects read from writer-made records: a fake view of a version-2
// file, near clip off for the test (restored afterwards), and the objects made so far, deleted
// with the fixture's context still current.
#pragma once

#include <memory>
#include <vector>

#include "FakeChildView.h"
#include "GLFixture.h"
#include "GLObjectVOLR.h"
#include "SceneRecordsVOLR.h"
#include "SceneWriter.h"
#include "ViewSettings.h"

class VolumeFixture : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        m_view.header.version = 2;
        m_savedSettings = GetViewSettings();
        GetViewSettings().nearClipEnabled = 0;
    }
    void TearDown() override {
        m_objects.clear();  // with the context current
        GetViewSettings() = m_savedSettings;
        GLFixture::TearDown();
    }

    // A volume object that has read a tagged record of these fields; ids count up from 3.
    CGLObjectVOLR* Make(const scenewriter::VolumeRecordFields& fields) {
        scenewriter::CommonFields common;
        common.id = static_cast<int>(m_objects.size()) + 3;
        const scenewriter::ByteSink payload = scenewriter::SceneWriter::TaggedPayload(common, fields.Items());
        scenewriter::ByteSink bytes;
        bytes.I32(static_cast<int32_t>(payload.Size())).Append(payload);
        const std::vector<uint8_t> image = bytes.Bytes();
        auto object = std::make_unique<CGLObjectVOLR>(&m_view);
        int64 offset = 4;  // the walker hands the object its payload start
        object->ReadData(offset, FileImage{image.data(), static_cast<int64>(image.size())},
                         static_cast<int>(payload.Size()));
        m_objects.push_back(std::move(object));
        return m_objects.back().get();
    }

    FakeChildView m_view;
    ViewSettings m_savedSettings;
    std::vector<std::unique_ptr<CGLObjectVOLR>> m_objects;
};
