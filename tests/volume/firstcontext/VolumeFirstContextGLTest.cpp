// A program of its own, so that no context has been made before the test runs: the support
// question asked before the view's context exists says no without fixing that answer, and a
// scene opened before the first paint (as from the command line) shows its volume.
#include <gtest/gtest.h>

#include <QOpenGLContext>
#include <QTemporaryDir>

#include "FakeChildView.h"
#include "GLEntryPoints.h"
#include "GLObjectVOLR.h"
#include "ObjectFactory.h"
#include "ViewTestSupport.h"
#include "VolumeSceneSupport.h"

using namespace volumetest;

TEST(VolumeBeforeTheContext, QuestionBeforeTheContextIsNotRememberedAndTheVolumeAppears) {
    ASSERT_EQ(QOpenGLContext::currentContext(), nullptr);
    FakeChildView noContext;
    EXPECT_FALSE(CGLObjectVOLR::IsVolumeRenderingSupported(&noContext));
    EXPECT_FALSE(GetGLInfo().queried);
    EXPECT_FALSE(InitGLOnce());

    RegisterVolumeObjects();
    CChildView::SetSampleTried(true);
    QTemporaryDir folder;
    const std::wstring path = Save(folder, SquareAndVolumeScene(), "first.Orbiscope");
    TestView view;
    view.ResizeClient(120, 120);
    view.OpenFile(path);  // waits for the context when there is none yet
    const QImage image = view.Frame();
    ASSERT_TRUE(view.FileRead());
    EXPECT_TRUE(view.HasVolume());
    EXPECT_TRUE(GetGLInfo().queried);
    EXPECT_TRUE(Near(image.pixel(PixelX(-0.15, 120), 60), 255, 0, 0, 60));
    EXPECT_TRUE(Near(image.pixel(PixelX(0.15, 120), 60), 0, 255, 0))
        << std::hex << image.pixel(PixelX(0.15, 120), 60);
    ObjectFactory::RegisterVolumeObject(nullptr, nullptr);
}
