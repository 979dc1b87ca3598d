// Polygon surface speed and memory, printed as ratios from one run:
//   1. ReadData of a generated surface record of about one million triangles, against reading
//      the same record bytes from a file into memory;
//   2. the first frame (drawn from the surface's arrays, with the polygon sort), the recording
//      of its display lists, and the frame time of drawing it from them (lit, both faces),
//      against a minimal loop drawing the same triangles in their stored order from buffer
//      objects with the same states, in the same context and viewport (the object's path
//      should not be slower by over 10 %). Medians of interleaved frames;
//   3. peak memory per million triangles after loading, and while the lists are recorded; the
//      resident figure also as the viewer holds it, with the file image it keeps;
//   4. the polygon sort, and recording the list three ways: a call per vertex attribute (as the
//      surface records it), one drawing of indices per run, one drawing of arrays per run
//      (main-thread CPU time, best of several, so that other work on the machine counts less).
//   xvfb-run -a build-dir/bench/surface_bench [grid side (default 708: 999,698 triangles)]
#include <GL/gl.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "BenchSurface.h"
#include "FakeChildView.h"
#include "GLObjectPOLY.h"
#include "SurfaceFormat.h"
#include "SurfaceRecords.h"

using namespace scenewriter;

namespace {

using Clock = std::chrono::steady_clock;

// CPU time of the calling thread in milliseconds.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec * 1e-6;
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// CPU time of the whole process, all threads.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9;
}

// A value in kB from /proc/self/status ("VmRSS", "VmHWM").
long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::atol(line.c_str() + prefix.size());
        }
    }
    return -1;
}

// Resets the peak resident size to the current one (Linux 4.0 and later).
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

PolyRecord MakeSurface(int side) {
    return bench::MakeWavySheet(side);
}

struct RecordFile {
    std::vector<uint8_t> bytes;  // the whole file: header, tag, length, payload
    int64 payloadStart = 0;
    int32_t length = 0;
};

std::unique_ptr<CGLObjectPOLY> Load(const RecordFile& file, FakeChildView& view) {
    auto poly = std::make_unique<CGLObjectPOLY>(&view);
    int64 offset = file.payloadStart;
    const FileImage image{file.bytes.data(), file.payloadStart + file.length};
    poly->ReadData(offset, image, file.length);
    return poly;
}

void SetCommonStates() {
    const float none[4] = {0, 0, 0, 1};
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -100, 100);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_SPECULAR, none);
}

}  // namespace

int main(int argc, char** argv) {
    const int side = argc > 1 ? std::max(3, std::atoi(argv[1])) : 708;
    const double triangles = 2.0 * (side - 1) * (side - 1);
    const double millions = triangles / 1e6;
    std::printf("surface: %d x %d vertices, %.0f triangles\n", side, side, triangles);

    // The record, in a scene file on disk.
    RecordFile file;
    {
        const PolyRecord rec = MakeSurface(side);
        SceneWriter writer(2);
        writer.Object("POLY", CommonFields{}, rec.Tagged(), rec.Legacy());
        file.bytes = writer.Bytes();
    }
    file.payloadStart = 12 + 8;
    std::memcpy(&file.length, file.bytes.data() + 16, 4);
    char path[] = "/tmp/surface_benchXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 ||
        write(fd, file.bytes.data(), file.bytes.size()) != static_cast<ssize_t>(file.bytes.size())) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    close(fd);
    std::printf("record: %.1f MB\n", file.length / 1e6);

    FakeChildView view;
    view.header.version = 2;
    view.viewSize = 0.3;

    // 3. Peak memory of a load (the decoded arrays and the read's temporaries).
    const long rssBefore = StatusKb("VmRSS");
    ResetPeak();
    std::unique_ptr<CGLObjectPOLY> poly = Load(file, view);
    const long loadPeak = StatusKb("VmHWM") - rssBefore;
    const long loadResident = StatusKb("VmRSS") - rssBefore;

    // 1. ReadData against reading the record's bytes from the file, best of several runs.
    const int runs = 5;
    double bestRead = 1e9, bestFile = 1e9;
    for (int r = 0; r < runs; ++r) {
        Clock::time_point t = Clock::now();
        {
            std::ifstream in(path, std::ios::binary);
            std::vector<uint8_t> copy(file.bytes.size());
            in.read(reinterpret_cast<char*>(copy.data()), static_cast<std::streamsize>(copy.size()));
            if (copy[16] != file.bytes[16]) {
                return 1;
            }
        }
        bestFile = std::min(bestFile, Seconds(t));
        t = Clock::now();
        { const std::unique_ptr<CGLObjectPOLY> again = Load(file, view); }
        bestRead = std::min(bestRead, Seconds(t));
    }
    std::remove(path);
    std::printf("read: ReadData %.1f ms, file read %.1f ms, ratio %.2f\n", bestRead * 1e3, bestFile * 1e3,
                bestRead / bestFile);

    // 2. Drawing.
    platform::InstallDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    QOffscreenSurface surface;
    surface.setFormat(platform::SceneSurfaceFormat());
    surface.create();
    QOpenGLContext context;
    context.setFormat(platform::SceneSurfaceFormat());
    if (!context.create() || !context.makeCurrent(&surface)) {
        std::fprintf(stderr, "no OpenGL context (run under xvfb-run)\n");
        return 1;
    }
    const int size = 512;
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    QOpenGLFramebufferObject fbo(size, size, format);
    fbo.bind();
    glViewport(0, 0, size, size);
    SetCommonStates();
    std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

    const double camera[16] = {0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 0.2, 0, 0, 0, 0, 1};
    poly->SetMatrix(camera);
    auto objectFrame = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        poly->DrawInPass({}, nullptr, 0, 1);
        glFinish();
    };
    // A second copy that never records its lists: the frames drawn before the lists exist.
    const std::unique_ptr<CGLObjectPOLY> unlisted = Load(file, view);
    unlisted->SetMatrix(camera);
    auto arraysFrame = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        unlisted->DrawInPass({}, nullptr, 0, 1);
        glFinish();
    };

    // The same triangles from buffer objects in their stored order, with the states the
    // object sets for 0xC06. Taken before the first draw, which puts the surface's polygons
    // into its drawing order.
    std::vector<float> positions, normals;
    for (int64 k = 0; k < poly->vertices.GetSize(); ++k) {
        const auto& p = poly->vertices[k];
        const auto& n = poly->normals[k];
        positions.insert(positions.end(), {p.x, p.y, p.z});
        normals.insert(normals.end(), {n.x, n.y, n.z});
    }
    const std::vector<GLuint> storedIndices(poly->indices.begin(), poly->indices.end());
    std::vector<GLuint> sortedIndices;
    {
        std::vector<size_t> order;
        std::vector<int> starts;
        poly->ComputePolygonOrder(order, starts);
        sortedIndices.reserve(storedIndices.size());
        for (size_t j : order) {
            for (int i = 0; i < poly->polygonSizes[static_cast<int64>(j)]; ++i) {
                sortedIndices.push_back(storedIndices[static_cast<size_t>(starts[j] + i)]);
            }
        }
    }
    QOpenGLFunctions* gl = context.functions();
    GLuint buffers[3] = {0, 0, 0};
    gl->glGenBuffers(3, buffers);
    gl->glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(positions.size() * 4), positions.data(),
                     GL_STATIC_DRAW);
    gl->glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
    gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(normals.size() * 4), normals.data(),
                     GL_STATIC_DRAW);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
    gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(storedIndices.size() * 4),
                     storedIndices.data(), GL_STATIC_DRAW);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    auto bufferFrame = [&] {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        double placement[16];
        poly->PlacementMatrix(placement);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(0, 0, -5);
        glScaled(5, 5, 5);
        glMultMatrixd(placement);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1, 1);
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        const float c[4] = {80 / 255.0f, 160 / 255.0f, 240 / 255.0f, 1}, white[4] = {1, 1, 1, 1};
        glEnable(GL_LIGHTING);
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, c);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        glDisable(GL_CULL_FACE);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        gl->glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glVertexPointer(3, GL_FLOAT, 0, nullptr);
        gl->glBindBuffer(GL_ARRAY_BUFFER, buffers[1]);
        glNormalPointer(GL_FLOAT, 0, nullptr);
        gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[2]);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(storedIndices.size()), GL_UNSIGNED_INT, nullptr);
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glFinish();
    };

    // The first object frame draws from the arrays (and sorts); the lists follow. A frame
    // drawn before it compiles the rasteriser's code for these states.
    bufferFrame();
    Clock::time_point t = Clock::now();
    objectFrame();
    const double firstFrame = Seconds(t);
    const QRgb arraysCentre = fbo.toImage().pixel(size / 2, size / 2);
    ResetPeak();
    const long rssBeforeLists = StatusKb("VmRSS");
    t = Clock::now();
    poly->CompileList(std::numeric_limits<int64>::max());
    glFinish();
    const double record = Seconds(t);
    const long listPeak = StatusKb("VmHWM") - rssBeforeLists;
    const long listResident = StatusKb("VmRSS") - rssBeforeLists;
    t = Clock::now();
    objectFrame();
    const double firstReplay = Seconds(t);
    const QRgb objectCentre = fbo.toImage().pixel(size / 2, size / 2);
    bufferFrame();
    const QRgb bufferCentre = fbo.toImage().pixel(size / 2, size / 2);

    // Interleaved rounds, so that a busy machine slows both alike. Wall time is the frame
    // time; the process's CPU time (all rasteriser threads) is the cost least disturbed by other
    // work on the machine. Medians of the per-round ratios.
    const int frames = 31;
    std::vector<double> wallRatios, cpuRatios, arrayRatios, objectWalls, bufferWalls, arrayWalls;
    auto measure = [&](const auto& frame, double& wall, double& cpu) {
        const double cpu0 = CpuSeconds();
        const Clock::time_point wall0 = Clock::now();
        frame();
        wall = Seconds(wall0);
        cpu = CpuSeconds() - cpu0;
    };
    unlisted->PrepareGL();  // its sort is not a frame's cost
    for (int f = 0; f < frames; ++f) {
        double wall[3], cpu[3];
        const std::function<void()> kinds[3] = {objectFrame, bufferFrame, arraysFrame};
        for (int i = 0; i < 3; ++i) {
            const int k = (f + i) % 3;  // each kind first in turn
            measure(kinds[k], wall[k], cpu[k]);
        }
        wallRatios.push_back(wall[0] / wall[1]);
        cpuRatios.push_back(cpu[0] / cpu[1]);
        arrayRatios.push_back(wall[2] / wall[1]);
        objectWalls.push_back(wall[0]);
        bufferWalls.push_back(wall[1]);
        arrayWalls.push_back(wall[2]);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("first frame (from the arrays, with the sort): %.0f ms\n", firstFrame * 1e3);
    std::printf("recording the lists: %.0f ms; first frame from them: %.0f ms\n", record * 1e3,
                firstReplay * 1e3);
    std::printf("centre pixel: arrays #%06x, lists #%06x, buffer objects #%06x\n", arraysCentre & 0xFFFFFF,
                objectCentre & 0xFFFFFF, bufferCentre & 0xFFFFFF);
    std::printf("frame, display lists: %.1f ms; buffer objects in stored order: %.1f ms (medians)\n",
                median(objectWalls) * 1e3, median(bufferWalls) * 1e3);
    std::printf(
        "frame, the surface before its lists (from its arrays): %.1f ms (median), ratio to buffer objects "
        "%.2f (median of per-round ratios)\n",
        median(arrayWalls) * 1e3, median(arrayRatios));
    std::printf(
        "  ratio lists / buffer objects, median of %d per-round ratios: %.2f (CPU %.2f); limit 1.10\n",
        frames, median(wallRatios), median(cpuRatios));
    gl->glDeleteBuffers(3, buffers);
    std::printf(
        "memory per million triangles: load peak %.1f MB (resident %.1f MB); list compile peak %.1f MB "
        "(resident %.1f MB)\n",
        loadPeak / 1024.0 / millions, loadResident / 1024.0 / millions, listPeak / 1024.0 / millions,
        listResident / 1024.0 / millions);

    std::printf(
        "  with the file image the viewer keeps (%.1f MB): resident %.1f MB after loading, %.1f MB with the "
        "lists\n",
        file.bytes.size() / 1e6 / millions,
        (loadResident / 1024.0 + file.bytes.size() / 1048576.0) / millions,
        (loadResident / 1024.0 + listResident / 1024.0 + file.bytes.size() / 1048576.0) / millions);

    // 4. The sort and three ways of recording the same list.
    {
        std::vector<size_t> order;
        std::vector<int> starts;
        double bestSort = 1e30;
        for (int r = 0; r < 5; ++r) {
            const double c0 = ThreadCpuMs();
            poly->ComputePolygonOrder(order, starts);
            bestSort = std::min(bestSort, ThreadCpuMs() - c0);
        }
        std::printf("polygon sort: %.1f ms CPU (best of 5)\n", bestSort);
        const size_t n = sortedIndices.size();
        std::vector<float> interleaved;
        const struct {
            const char* name;
            std::function<void()> record;
        } ways[] = {
            {"a call per vertex attribute",
             [&] {
                 glBegin(GL_TRIANGLES);
                 for (GLuint k : sortedIndices) {
                     const auto& p = poly->vertices[k];
                     const auto& nn = poly->normals[k];
                     glNormal3f(nn.x, nn.y, nn.z);
                     glVertex3f(p.x, p.y, p.z);
                 }
                 glEnd();
             }},
            {"indices, one drawing per 65,535",
             [&] {
                 glEnableClientState(GL_VERTEX_ARRAY);
                 glEnableClientState(GL_NORMAL_ARRAY);
                 glVertexPointer(3, GL_FLOAT, 0, poly->vertices.GetData());
                 glNormalPointer(GL_FLOAT, 0, poly->normals.GetData());
                 for (size_t s = 0; s < n; s += 65535) {
                     glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(std::min<size_t>(65535, n - s)),
                                    GL_UNSIGNED_INT, sortedIndices.data() + s);
                 }
                 glDisableClientState(GL_VERTEX_ARRAY);
                 glDisableClientState(GL_NORMAL_ARRAY);
             }},
            {"arrays in drawing order, one drawing per 65,535",
             [&] {
                 interleaved.resize(6 * n);
                 for (size_t i = 0; i < n; ++i) {
                     const auto& p = poly->vertices[sortedIndices[i]];
                     const auto& nn = poly->normals[sortedIndices[i]];
                     float* out = &interleaved[6 * i];
                     out[0] = nn.x, out[1] = nn.y, out[2] = nn.z, out[3] = p.x, out[4] = p.y, out[5] = p.z;
                 }
                 glInterleavedArrays(GL_N3F_V3F, 0, interleaved.data());
                 for (size_t s = 0; s < n; s += 65535) {
                     glDrawArrays(GL_TRIANGLES, static_cast<GLint>(s),
                                  static_cast<GLsizei>(std::min<size_t>(65535, n - s)));
                 }
                 glDisableClientState(GL_VERTEX_ARRAY);
                 glDisableClientState(GL_NORMAL_ARRAY);
             }},
        };
        double best[3] = {1e30, 1e30, 1e30};
        for (int r = 0; r < 5; ++r) {
            for (int w = 0; w < 3; ++w) {
                const GLuint list = glGenLists(1);
                const double c0 = ThreadCpuMs();
                glNewList(list, GL_COMPILE);
                ways[w].record();
                glEndList();
                best[w] = std::min(best[w], ThreadCpuMs() - c0);
                glDeleteLists(list, 1);
            }
        }
        for (int w = 0; w < 3; ++w) {
            std::printf("recording the list, %s: %.0f ms CPU (best of 5), %.2f x a call per attribute\n",
                        ways[w].name, best[w], best[w] / best[0]);
        }
    }

    poly->ReleaseGL();
    context.doneCurrent();
    return 0;
}
