// Run with Mesa told to report OpenGL 3.3 and GLSL 3.30: a scene with a volume loads without
// it and draws the rest.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <string>

#include "GLObjectVOLR.h"
#include "ObjectFactory.h"
#include "ViewTestSupport.h"
#include "VolumeSceneSupport.h"

using namespace volumetest;

TEST(VolumeOnAnOlderContext, SceneLoadsWithoutItsVolumesAndDrawsTheRest) {
    RegisterVolumeObjects();
    CChildView::SetSampleTried(true);
    QTemporaryDir folder;
    const std::wstring path = Save(folder, SquareAndVolumeScene(), "low.Orbiscope");
    TestView view;
    view.ResizeClient(120, 120);
    view.OpenFile(path);
    const QImage image = view.Frame();
    view.MakeCurrent();
    const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_EQ(version.rfind("3.3", 0), 0u) << "the version override did not apply: " << version;
    EXPECT_FALSE(CGLObjectVOLR::IsVolumeRenderingSupported(&view));

    ASSERT_TRUE(view.FileRead());
    EXPECT_FALSE(view.HasVolume());
    const std::vector<CGLObject*> objects = view.GetObjects();
    ASSERT_EQ(objects.size(), 2u);  // the environment and the square
    EXPECT_EQ(objects[1]->tag, L"POLY");
    EXPECT_TRUE(Near(image.pixel(PixelX(-0.15, 120), 60), 255, 0, 0, 60));
    EXPECT_TRUE(Near(image.pixel(PixelX(0.15, 120), 60), 0, 0, 200));
    ObjectFactory::RegisterVolumeObject(nullptr, nullptr);
}
