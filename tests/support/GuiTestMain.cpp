// Test entry point for tests that need a QApplication (GL contexts, widgets).
#include <gtest/gtest.h>

#include <QApplication>

#include "SurfaceFormat.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();  // test discovery at build time has no display
    }
    platform::InstallDefaultSurfaceFormat();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
