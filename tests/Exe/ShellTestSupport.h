// Shared set-up of the shell's window tests: a clean process-wide state, the settings store in a
// temporary folder, message boxes recorded instead of shown, the browser replaced.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <memory>
#include <string>
#include <vector>

#include "AppState.h"
#include "HelpPages.h"
#include "MessageBox.h"
#include "OrbiscopeEXEApp.h"
#include "RegistryStore.h"
#include "SceneWriter.h"
#include "UILanguage.h"

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        GetAppState() = AppState();
        g_bEnglishUI = 1;
        GetAppState().englishUI = true;
        theApp.m_bHelp = 0;
        theApp.m_nWidth = 960;
        theApp.m_nHeight = 540;
        platform::SetRegistryFolder(m_folder.filePath(QStringLiteral("config")));
        // Help pages go to the user's cache: a folder of the test's own.
        m_savedCache = qgetenv("XDG_CACHE_HOME");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_folder.filePath(QStringLiteral("cache"))));
        m_boxes = std::make_unique<platform::ScopedMessageBoxRecorder>();
        SetOpenUrlFunction([this](const QUrl& url) {
            m_opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        theApp.DestroyMainFrame();
        SetOpenUrlFunction(nullptr);
        m_boxes.reset();
        platform::SetRegistryFolder(QString());
        if (m_savedCache.isNull()) {
            qunsetenv("XDG_CACHE_HOME");
        } else {
            qputenv("XDG_CACHE_HOME", m_savedCache);
        }
        GetAppState() = AppState();
        g_bEnglishUI = 1;
    }

    void SetJapanese(bool japanese) {
        g_bEnglishUI = japanese ? 0 : 1;
        GetAppState().englishUI = !japanese;
    }

    // A valid scene holding nothing but its header.
    std::string EmptyScene(const char* name) {
        const std::string path = m_folder.filePath(QString::fromLatin1(name)).toStdString();
        EXPECT_TRUE(scenewriter::SceneWriter(2).Save(path));
        return path;
    }

    QTemporaryDir m_folder;
    std::unique_ptr<platform::ScopedMessageBoxRecorder> m_boxes;
    std::vector<QUrl> m_opened;
    QByteArray m_savedCache;
};
