#include <GL/gl.h>

#include <QString>

#include "GLFixture.h"

using GLContext = GLFixture;

// Display lists, glBegin and glBitmap draw nothing in a core profile: every module relies
// on the compatibility profile that the shared surface format asks for.
TEST_F(GLContext, IsCompatibilityProfileThatDrawsFixedFunction) {
    const QString version = QString::fromLatin1(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    EXPECT_TRUE(version.contains("Compatibility")) << version.toStdString();

    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE);
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex2f(-1, -1);
    glVertex2f(1, -1);
    glVertex2f(1, 1);
    glVertex2f(-1, 1);
    glEnd();
    glEndList();
    glCallList(list);
    glFinish();
    EXPECT_EQ(PixelAt(Width() / 2, Height() / 2), qRgb(255, 0, 0));
    glDeleteLists(list, 1);
}
