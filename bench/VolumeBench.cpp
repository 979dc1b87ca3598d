// Volume ray casting speed, printed as ratios from one run:
//   1. the frame time of a 960 x 540 view filled by a 64^3 volume (opacity low enough that no
//      ray ends early, so every pixel takes all 100 samples), against a minimal stand-alone ray
//      caster running the same sampling loop (the same textures, index maths, mask test,
//      transfer lookups, depth and compositing) in the same context, where the rays' entry and
//      exit come from a ray-box intersection instead of two rendered passes and no copy of the
//      scene is taken: the viewer's time per covered sample over the minimal one's;
//   2. the frame time over 50 unchanged frames (median of the first ten against the last ten) and the uploads
//   and
//      target reallocations in them (there should be none);
//   3. the frame time with the volume covering all, a half and a quarter of the view, per
//      covered pixel.
//   4. a frame of 100 small volumes (2 x 2 x 2 grids in a 10 x 10 grid of boxes) against a
//      frame of one of them, each volume casting over its box's rectangle and, as before,
//      over the whole viewport; and the OpenGL objects the 100 keep against the one.
//   5. a frame of two small volumes in fields of different sizes (a quarter-window field in
//      the lower left corner, then the whole window) against the same two in fields that
//      reach equally far (the quarter field in the upper right corner), and the target
//      allocations per frame of each.
// The rasteriser's thread count matters; run it with each:
//   LP_NUM_THREADS=2 xvfb-run -a build-dir/bench/volume_bench
//   LP_NUM_THREADS=8 xvfb-run -a build-dir/bench/volume_bench
// With --write-scenes <folder> it writes instead the scene files to time the real viewer
// with (volume-1, -10 and -100.Orbiscope: that many of the scene writer's 2 x 2 x 2 volume
// records; small-1, -10 and -100.Orbiscope: as many small boxes side by side) and ends.
#include <GL/gl.h>

#include <QGuiApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FakeChildView.h"
#include "GLEntryPoints.h"
#include "GLObjectVOLR.h"
#include "Matrix4.h"
#include "SceneRecordsENV.h"
#include "SceneRecordsVOLR.h"
#include "SurfaceFormat.h"
#include "ViewSettings.h"
#include "VisGL.h"
#include "VolumeContextResources.h"
#include "VolumeShaders.h"

using namespace scenewriter;

namespace {

constexpr int kWidth = 960;
constexpr int kHeight = 540;
constexpr int kGrid = 64;
constexpr double kOpacityStep = 0.001;  // 100 samples reach an alpha of about 0.1

// The minimal caster: one full-viewport quad; entry and exit from the box slabs.
const char* const kMinimalVertex = R"(#version 400
in vec3 VertexPosition;
void main() { gl_Position = vec4(VertexPosition.xy * 2.0 - 1.0, 0.0, 1.0); }
)";

// Its fragment shader: the ray caster's own sampling helpers and march, the entry and exit
// found from the slabs of the box in place of the two textures.
const std::string kMinimalFragment = std::string(R"(#version 400
uniform float bounds[6];
uniform sampler3D volume_texture;
uniform sampler3D volume_mask_texture;
uniform vec3 volume_texture_size;
uniform sampler1D transfer_function_texture;
uniform mat4 ModelViewProjectionMatrix2;
uniform mat4 InverseMatrix;
uniform float step;
uniform float colorbar_range_min;
uniform float colorbar_range_max;
uniform float value_range_min;
uniform float value_range_max;
uniform int ov_mode;
uniform int view_width;
uniform int view_height;
uniform vec3 background;
out vec4 FragColor;

)") + volume_shaders::RayCastFunctions +
                                     R"(
void main() {
    vec2 ndc = vec2(gl_FragCoord.x / float(view_width), gl_FragCoord.y / float(view_height)) * 2.0 - 1.0;
    vec4 n4 = InverseMatrix * vec4(ndc, -1.0, 1.0);
    vec4 f4 = InverseMatrix * vec4(ndc, 1.0, 1.0);
    vec3 n = n4.xyz / n4.w;
    vec3 f = f4.xyz / f4.w;
    vec3 d = f - n;
    vec3 bmin = vec3(bounds[0], bounds[2], bounds[4]);
    vec3 bmax = vec3(bounds[1], bounds[3], bounds[5]);
    vec3 t0 = (bmin - n) / d;
    vec3 t1 = (bmax - n) / d;
    vec3 lo = min(t0, t1);
    vec3 hi = max(t0, t1);
    float tnear = max(max(lo.x, lo.y), lo.z);
    float tfar = min(min(hi.x, hi.y), hi.z);
    float depth0 = 1.0;
    vec3 color0 = background;
    if (!(tnear < tfar)) {
        FragColor = vec4(color0, 1.0);
        return;
    }
    vec3 start = n + d * tnear;
    vec3 end = n + d * tfar;
)" + volume_shaders::RayMarch;

using bench::Clock;
using bench::Median;

VolumeRecordFields Grid(double halfSide) {
    VolumeRecordFields fields = VolumeRecordFields::Grid(kGrid, kGrid, kGrid, [](int x, int y, int z) {
        return 0.5 + 0.4 * std::sin(x * 0.2) * std::cos(y * 0.15) * std::sin(z * 0.1 + 1.0);
    });
    fields.bounds = std::vector<double>{-halfSide, halfSide, -halfSide, halfSide, -1.0, 1.0};
    fields.opacityY = std::vector<double>{1.0, 1.0};
    fields.opacityStep = kOpacityStep;
    return fields;
}

std::unique_ptr<CGLObjectVOLR> MakeVolume(FakeChildView& view, const VolumeRecordFields& fields,
                                          std::vector<uint8_t>& bytes) {
    CommonFields common;
    common.id = 1;
    const ByteSink payload = SceneWriter::TaggedPayload(common, fields.Items());
    ByteSink sink;
    sink.I32(static_cast<int32_t>(payload.Size())).Append(payload);
    bytes = sink.Bytes();
    auto object = std::make_unique<CGLObjectVOLR>(&view);
    int64 offset = 4;
    object->ReadData(offset, FileImage{bytes.data(), static_cast<int64>(bytes.size())},
                     static_cast<int>(payload.Size()));
    return object;
}

void SetUpFrame() {
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1, 1, -1, 1, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

double ViewerFrame(CGLObjectVOLR& volume) {
    SetUpFrame();
    glFinish();
    const auto t0 = Clock::now();
    glPushAttrib(0xFFFFF);
    volume.Draw(POINT{}, nullptr, 0);
    glPopAttrib();
    glFinish();
    return bench::Milliseconds(t0);
}

// The stand-alone caster with its own textures made from the same record fields.
class MinimalCaster {
public:
    explicit MinimalCaster(const VolumeRecordFields& fields) {
        vis_gl::BuildProgram(m_program, kMinimalVertex, kMinimalFragment.c_str());
        const std::vector<float>& values = *fields.values;
        std::vector<unsigned char> mask(values.size(), 255);
        m_volume.SetFormat(0x8817, GL_LUMINANCE, GL_FLOAT);
        m_mask.SetFormat(0x8049, GL_LUMINANCE, GL_UNSIGNED_BYTE);
        for (vis_gl::Texture3D* t : {&m_volume, &m_mask}) {
            t->wrapS = t->wrapT = t->wrapR = GL_CLAMP_TO_BORDER;
        }
        m_volume.Upload(kGrid, kGrid, kGrid, values.data());
        m_mask.Upload(kGrid, kGrid, kGrid, mask.data());
        std::vector<float> texels;
        for (int32_t c : DefaultColorBarColors()) {
            texels.insert(texels.end(), {(c & 0xFF) / 255.0f, ((c >> 8) & 0xFF) / 255.0f,
                                         ((c >> 16) & 0xFF) / 255.0f, 1.0f});
        }
        m_transfer.SetFormat(GL_RGBA32F, GL_RGBA, GL_FLOAT);
        m_transfer.wrapS = GL_CLAMP_TO_EDGE;
        m_transfer.Upload(static_cast<int>(texels.size() / 4), texels.data());
        static const float quad[12] = {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
        GL().GenVertexArrays(1, &m_vao);
        GL().GenBuffers(1, &m_vbo);
        GL().BindVertexArray(m_vao);
        GL().BindBuffer(GL_ARRAY_BUFFER, m_vbo);
        GL().BufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
        GL().EnableVertexAttribArray(0);
        GL().VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        GL().BindVertexArray(0);
        for (int i = 0; i < 6; ++i) {
            m_bounds[i] = static_cast<float>((*fields.bounds)[i]);
        }
    }
    ~MinimalCaster() {
        GL().DeleteVertexArrays(1, &m_vao);
        GL().DeleteBuffers(1, &m_vbo);
        vis_gl::DeleteProgram(m_program);
    }

    double Frame() {
        SetUpFrame();
        double mv[16];
        double pr[16];
        double mvp[16];
        glGetDoublev(GL_MODELVIEW_MATRIX, mv);
        glGetDoublev(GL_PROJECTION_MATRIX, pr);
        MultiplyMatrix4(mvp, pr, mv);
        double inverse[16];
        InvertMatrix4(mvp, inverse);
        float fm[16];
        float fi[16];
        for (int i = 0; i < 16; ++i) {
            fm[i] = static_cast<float>(mvp[i]);
            fi[i] = static_cast<float>(inverse[i]);
        }
        glFinish();
        const auto t0 = Clock::now();
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        vis_gl::UseProgram(m_program);
        const vis_gl::Texture* units[3] = {&m_volume, &m_mask, &m_transfer};
        for (int u = 0; u < 3; ++u) {
            GL().ActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + u));
            units[u]->Bind();
        }
        vis_gl::SetUniformInt(m_program, "volume_texture", 0);
        vis_gl::SetUniformInt(m_program, "volume_mask_texture", 1);
        vis_gl::SetUniformInt(m_program, "transfer_function_texture", 2);
        vis_gl::SetUniformFloatArray(m_program, "bounds", 6, m_bounds);
        const float size[3] = {kGrid, kGrid, kGrid};
        vis_gl::SetVolumeTextureSize(m_program, size);
        vis_gl::SetUniformMatrix4(m_program, "ModelViewProjectionMatrix2", fm);
        vis_gl::SetUniformMatrix4(m_program, "InverseMatrix", fi);
        vis_gl::SetUniformFloat(m_program, "step", static_cast<float>(kOpacityStep));
        vis_gl::SetUniformFloat(m_program, "colorbar_range_min", 0.0f);
        vis_gl::SetUniformFloat(m_program, "colorbar_range_max", 1.0f);
        vis_gl::SetUniformFloat(m_program, "value_range_min", 0.0f);
        vis_gl::SetUniformFloat(m_program, "value_range_max", 1.0f);
        vis_gl::SetUniformInt(m_program, "ov_mode", 1);
        vis_gl::SetUniformInt(m_program, "view_width", kWidth);
        vis_gl::SetUniformInt(m_program, "view_height", kHeight);
        GL().BindVertexArray(m_vao);
        glDrawArrays(GL_QUADS, 0, 4);
        GL().BindVertexArray(0);
        for (int u = 2; u >= 0; --u) {
            GL().ActiveTexture(static_cast<GLenum>(GL_TEXTURE0 + u));
            units[u]->Unbind();
        }
        vis_gl::UnuseProgram();
        glFinish();
        return bench::Milliseconds(t0);
    }

private:
    GLuint m_program = 0;
    GLuint m_vao = 0;
    GLuint m_vbo = 0;
    float m_bounds[6] = {};
    vis_gl::Texture3D m_volume;
    vis_gl::Texture3D m_mask;
    vis_gl::Texture1D m_transfer;
};

// Box i of n small boxes side by side in rows of ten, centred on the origin; the half side
// is a fifth of the spacing.
VolumeRecordFields SmallBox(int i, double spacing) {
    VolumeRecordFields fields;  // the writer's 2 x 2 x 2 grid
    const double x = spacing * ((i % 10) - 4.5);
    const double y = spacing * ((i / 10) - 4.5);
    const double h = spacing / 5.0;
    fields.bounds = std::vector<double>{x - h, x + h, y - h, y + h, -h, h};
    return fields;
}

int WriteScenes(const std::string& folder) {
    for (int count : {1, 10, 100}) {
        for (bool small : {false, true}) {
            SceneWriter writer(2);
            EnvironmentRecord().Write(writer, CommonFields());
            for (int i = 0; i < count; ++i) {
                CommonFields common;
                common.id = 10 + i;
                (small ? SmallBox(i, 0.025) : VolumeRecordFields()).Write(writer, common);
            }
            const std::string path =
                folder + "/" + (small ? "small-" : "volume-") + std::to_string(count) + ".Orbiscope";
            if (!writer.Save(path)) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf("%s\n", path.c_str());
        }
    }
    return 0;
}

// One frame of the volumes over the cleared view, with or without the box rectangles.
double ManyFrame(const std::vector<std::unique_ptr<CGLObjectVOLR>>& volumes, size_t count, bool limit) {
    SetUpFrame();
    glFinish();
    const auto t0 = Clock::now();
    glPushAttrib(0xFFFFF);
    for (size_t i = 0; i < count; ++i) {
        volumes[i]->Renderer()->limitToBoxRect = limit;
        volumes[i]->Draw(POINT{}, nullptr, 0);
    }
    glPopAttrib();
    glFinish();
    return bench::Milliseconds(t0);
}

void ManySmallVolumes(FakeChildView& view) {
    std::vector<std::unique_ptr<CGLObjectVOLR>> volumes;
    const vis_gl::LiveObjects before = vis_gl::CountLiveObjects();
    std::vector<uint8_t> bytes;
    volumes.push_back(MakeVolume(view, SmallBox(0, 0.2), bytes));
    const vis_gl::LiveObjects one = vis_gl::CountLiveObjects();
    for (int i = 1; i < 100; ++i) {
        volumes.push_back(MakeVolume(view, SmallBox(i, 0.2), bytes));
    }
    const vis_gl::LiveObjects hundred = vis_gl::CountLiveObjects();
    std::vector<double> oneBox, hundredBoxes, oneWhole, hundredWhole;
    for (bool limit : {true, false}) {
        ManyFrame(volumes, 100, limit);  // targets sized, transfer textures built
    }
    for (int round = 0; round < 7; ++round) {
        oneBox.push_back(ManyFrame(volumes, 1, true));
        hundredBoxes.push_back(ManyFrame(volumes, 100, true));
        oneWhole.push_back(ManyFrame(volumes, 1, false));
        hundredWhole.push_back(ManyFrame(volumes, 100, false));
    }
    std::printf("\n4. 100 small volumes against one (median of 7 frames):\n");
    std::printf("   over the box rectangles:  one %7.2f ms, 100 %8.2f ms  (ratio %.1f)\n", Median(oneBox),
                Median(hundredBoxes), Median(hundredBoxes) / Median(oneBox));
    std::printf("   over the whole viewport:  one %7.2f ms, 100 %8.2f ms  (ratio %.1f)\n", Median(oneWhole),
                Median(hundredWhole), Median(hundredWhole) / Median(oneWhole));
    std::printf("   100 volumes' frame, box rectangles over whole viewport: %.3f\n",
                Median(hundredBoxes) / Median(hundredWhole));
    std::printf(
        "   OpenGL objects of one volume: %d programs, %d framebuffers, %d textures; of 100: %d, %d, %d; "
        "shared sets %d\n",
        one.programs - before.programs, one.framebuffers - before.framebuffers,
        one.textures - before.textures, hundred.programs - before.programs,
        hundred.framebuffers - before.framebuffers, hundred.textures - before.textures,
        VolumeContextResources::LiveSets());
}

// One frame of two volumes, the first in a quarter-window field at (x, y), the second in the
// whole window.
double TwoFieldFrame(const std::vector<std::unique_ptr<CGLObjectVOLR>>& volumes, int x, int y) {
    SetUpFrame();
    glFinish();
    const auto t0 = Clock::now();
    glPushAttrib(0xFFFFF);
    glViewport(x, y, kWidth / 2, kHeight / 2);
    volumes[0]->Draw(POINT{}, nullptr, 0);
    glViewport(0, 0, kWidth, kHeight);
    volumes[1]->Draw(POINT{}, nullptr, 0);
    glPopAttrib();
    glFinish();
    return bench::Milliseconds(t0);
}

void FieldsOfTwoSizes(FakeChildView& view) {
    std::vector<std::unique_ptr<CGLObjectVOLR>> volumes;
    std::vector<uint8_t> bytes;
    volumes.push_back(MakeVolume(view, SmallBox(44, 0.2), bytes));
    volumes.push_back(MakeVolume(view, SmallBox(55, 0.2), bytes));
    // The lower left field asks for targets of a quarter window, the upper right one for the
    // whole window, as the second field does.
    const int corner[2][2] = {{0, 0}, {kWidth / 2, kHeight / 2}};
    std::vector<double> times[2];
    int allocations[2] = {0, 0};
    constexpr int kFrames = 15;
    for (int c = 0; c < 2; ++c) {
        TwoFieldFrame(volumes, corner[c][0], corner[c][1]);  // targets sized, transfer textures built
        const int before = volumes[0]->Renderer()->TargetAllocations();
        for (int i = 0; i < kFrames; ++i) {
            times[c].push_back(TwoFieldFrame(volumes, corner[c][0], corner[c][1]));
        }
        allocations[c] = volumes[0]->Renderer()->TargetAllocations() - before;
    }
    std::printf("\n5. Two small volumes in fields of two sizes (median of %d frames):\n", kFrames);
    std::printf("   fields of two sizes:          %7.2f ms, target allocations per frame %.1f\n",
                Median(times[0]), static_cast<double>(allocations[0]) / kFrames);
    std::printf("   fields reaching equally far:  %7.2f ms, target allocations per frame %.1f\n",
                Median(times[1]), static_cast<double>(allocations[1]) / kFrames);
    std::printf("   ratio %.3f\n", Median(times[0]) / Median(times[1]));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-scenes") == 0) {
        return WriteScenes(argv[2]);
    }
    platform::InstallDefaultSurfaceFormat();
    QGuiApplication app(argc, argv);
    bench::OffscreenGL gl;
    if (!gl.Create(kWidth, kHeight)) {
        return 1;
    }
    InitGLOnce();
    GetViewSettings().nearClipEnabled = 1;  // the default, as the viewer runs
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("%s, LP_NUM_THREADS=%s, %d x %d view, %d^3 volume, 100 samples per ray, no early end\n",
                bench::RendererName(), threads ? threads : "(default)", kWidth, kHeight, kGrid);

    FakeChildView view;
    view.header.version = 2;
    {
        std::vector<uint8_t> bytes;
        const VolumeRecordFields fields = Grid(1.0);
        std::unique_ptr<CGLObjectVOLR> volume = MakeVolume(view, fields, bytes);
        MinimalCaster minimal(fields);
        ViewerFrame(*volume);  // first frame: targets sized, transfer texture built
        minimal.Frame();
        std::vector<double> viewer;
        std::vector<double> caster;
        const int uploads = volume->Renderer()->TransferUploads();
        const int allocations = volume->Renderer()->TargetAllocations();
        for (int i = 0; i < 50; ++i) {
            viewer.push_back(ViewerFrame(*volume));
            caster.push_back(minimal.Frame());
        }
        const double pixels = static_cast<double>(kWidth) * kHeight;
        std::printf("\n1. Frame of the filled view (median of 50):\n");
        std::printf("   viewer   %8.2f ms  (%.2f ns per sample)\n", Median(viewer),
                    Median(viewer) * 1e6 / (pixels * 100));
        std::printf("   minimal  %8.2f ms  (%.2f ns per sample)\n", Median(caster),
                    Median(caster) * 1e6 / (pixels * 100));
        std::printf("   ratio per covered sample: %.3f  (target <= 1.2)\n", Median(viewer) / Median(caster));
        std::printf(
            "\n2. 50 unchanged frames: median of the first ten %.2f ms, of the last ten %.2f ms (ratio "
            "%.3f); transfer uploads "
            "%d, "
            "target reallocations %d\n",
            Median(viewer, 0, 10), Median(viewer, 40, 50), Median(viewer, 40, 50) / Median(viewer, 0, 10),
            volume->Renderer()->TransferUploads() - uploads,
            volume->Renderer()->TargetAllocations() - allocations);
    }
    std::printf("\n3. Covered pixels (median of 15 frames):\n");
    double fullPerPixel = 0.0;
    for (double side : {1.0, std::sqrt(0.5), 0.5}) {
        std::vector<uint8_t> bytes;
        std::unique_ptr<CGLObjectVOLR> volume = MakeVolume(view, Grid(side), bytes);
        ViewerFrame(*volume);
        std::vector<double> times;
        for (int i = 0; i < 15; ++i) {
            times.push_back(ViewerFrame(*volume));
        }
        const double covered = side * side * kWidth * kHeight;
        const double perPixel = Median(times) * 1e6 / covered;
        if (side == 1.0) {
            fullPerPixel = perPixel;
        }
        std::printf("   covered %5.1f %%  %8.2f ms  %.1f ns per covered pixel (%.2f of the full view's)\n",
                    side * side * 100.0, Median(times), perPixel, perPixel / fullPerPixel);
    }
    ManySmallVolumes(view);
    FieldsOfTwoSizes(view);
    gl.Framebuffer().release();
    return 0;
}
