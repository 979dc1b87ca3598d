// Scenes of the volume tests, made with the scene writer: an orthographic view over a dark
// background with a small red square and volume records beside it.
#pragma once

#include <QImage>
#include <QTemporaryDir>
#include <string>

#include "SceneRecordsENV.h"
#include "SceneRecordsVOLR.h"
#include "SceneWriter.h"
#include "SurfaceRecords.h"

namespace volumetest {

using namespace scenewriter;

inline CommonFields Common(int id) {
    CommonFields common;
    common.id = id;
    return common;
}

// The view's object placement scales by 5 / 0.3 with the default half size: a record unit
// of 0.1 is a third of the orthographic window (-5..5).
inline void AddEnvironment(SceneWriter& writer) {
    EnvironmentRecord env;
    env.perspective = 0;
    env.aspectMode = 0;
    env.halfSize = 1.0f;
    env.gradient = 0;
    env.backgroundColor = SurfaceMesh::Rgb(0, 0, 200);
    env.Write(writer, Common(-1));
}

// An unlit red square of half size h centred at (cx, cy), facing +z.
inline void AddSquare(SceneWriter& writer, int id, float cx, float cy, float h) {
    PolyRecord poly;
    poly.color = SurfaceMesh::Rgb(255, 0, 0);
    poly.surfaceFlags = 0x2 | 0x4;
    std::fill(std::begin(poly.min), std::end(poly.min), -1.0f);
    std::fill(std::begin(poly.range), std::end(poly.range), 2.0f);
    const int a = poly.AddVertex(cx - h, cy - h, 0, 0, 0, 1);
    const int b = poly.AddVertex(cx + h, cy - h, 0, 0, 0, 1);
    const int c = poly.AddVertex(cx + h, cy + h, 0, 0, 0, 1);
    const int d = poly.AddVertex(cx - h, cy + h, 0, 0, 0, 1);
    poly.AddPolygon({a, b, c, d});
    writer.Object("POLY", Common(id), poly.Tagged(), poly.Legacy());
}

// A uniform, fully opaque green volume over x in [x0, x1], y and z in +-h.
inline VolumeRecordFields GreenBox(double x0, double x1, double h) {
    VolumeRecordFields volume = VolumeRecordFields::Grid(4, 4, 4, [](int, int, int) { return 0.5; });
    volume.bounds = std::vector<double>{x0, x1, -h, h, -h, h};
    volume.colors = std::vector<int32_t>{static_cast<int32_t>(SurfaceMesh::Rgb(0, 255, 0))};
    volume.opacityStep = 1.0;
    return volume;
}

// The square on the left, a volume on the right.
inline SceneWriter SquareAndVolumeScene() {
    SceneWriter writer(2);
    AddEnvironment(writer);
    AddSquare(writer, 1, -0.15f, 0.0f, 0.05f);
    GreenBox(0.05, 0.25, 0.1).Write(writer, Common(2));
    return writer;
}

// Pixel positions in an image of the view drawn at w x h: the window spans -5..5 horizontally,
// and a record unit is 5 / 0.3 window units.
inline int PixelX(double recordX, int w) {
    return static_cast<int>((recordX * 5.0 / 0.3 + 5.0) / 10.0 * w);
}

inline bool Near(QRgb p, int r, int g, int b, int tolerance = 12) {
    return std::abs(qRed(p) - r) <= tolerance && std::abs(qGreen(p) - g) <= tolerance &&
           std::abs(qBlue(p) - b) <= tolerance;
}

inline std::wstring Save(const QTemporaryDir& folder, const SceneWriter& writer, const std::string& name) {
    const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
    writer.Save(path);
    return QString::fromStdString(path).toStdWString();
}

}  // namespace volumetest
