/*
 * Builds the program's OpenGL surface format and installs it as the default, so contexts created
 * later without a format of their own get it.
 */
#include "SurfaceFormat.h"

#include <QSurfaceFormat>

namespace platform {

QSurfaceFormat SceneSurfaceFormat() {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSamples(0);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    return format;
}

void InstallDefaultSurfaceFormat() { QSurfaceFormat::setDefaultFormat(SceneSurfaceFormat()); }

}  // namespace platform
