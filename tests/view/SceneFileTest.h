// A fixture of the view's GL tests that write their scenes with the scene writer.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <string>

#include "AppState.h"
#include "ChildView.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsFLD.h"
#include "SceneRecordsLIGH.h"
#include "SceneWriter.h"

// A test that writes its scenes into a temporary folder of its own and opens them through
// the view's load path, with no sample scene and no start-up file in the way.
class SceneFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        CChildView::SetSampleTried(true);
        GetAppState().startupFile.clear();
        ASSERT_TRUE(m_folder.isValid());
    }
    // Writes the scene as name in the folder; returns its path for OpenFile.
    std::wstring Save(const scenewriter::SceneWriter& writer, const std::string& name) {
        const std::string path = m_folder.filePath(QString::fromStdString(name)).toStdString();
        EXPECT_TRUE(writer.Save(path));
        return QString::fromStdString(path).toStdWString();
    }
    QTemporaryDir m_folder;
};

// A tagged scene's start: an orthographic environment of half size 1, light 30 and field 1;
// the test adds its objects.
inline scenewriter::SceneWriter LitFieldScene() {
    using namespace scenewriter;
    SceneWriter writer(2);
    EnvironmentRecord env;
    env.perspective = 0;
    env.halfSize = 1.0f;
    env.Write(writer, CommonFields::Of(-1, -1));
    LightRecord().Write(writer, CommonFields::Of(30, -1));
    FieldRecord().Write(writer, CommonFields::Of(1, 1));
    return writer;
}
