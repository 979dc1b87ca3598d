// Test entry point for tests that need a QApplication (GL contexts, widgets).
#include <gtest/gtest.h>

#include <QApplication>

#include "PlatformServices.h"
#include "SurfaceFormat.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();  // test discovery at build time has no display
    }
    platform::InstallDefaultSurfaceFormat();
    QApplication app(argc, argv);
    platform::InstallScreenDC();  // bitmap fonts get real glyphs in every GL test
    return RUN_ALL_TESTS();
}
