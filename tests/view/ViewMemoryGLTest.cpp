// Memory that the objects of a scene held goes back to the system when an open deletes them.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "AppState.h"
#include "HeapPages.h"
#include "SceneFileTest.h"
#include "SurfaceRecords.h"
#include "ViewTestSupport.h"

using namespace scenewriter;

namespace {

// The real view, which notes the objects listed whenever it gives memory back.
class ReleaseView : public TestView {
public:
    std::vector<size_t> releases;

protected:
    void ReleaseSceneMemory() override {
        releases.push_back(GetObjects().size());
        TestView::ReleaseSceneMemory();
    }
};

class SceneMemory : public SceneFileTest {};

// A flat lit sheet of side x side vertices facing the camera, two triangles a cell.
PolyRecord Sheet(int side) {
    PolyRecord sheet;
    sheet.color = SurfaceMesh::Rgb(255, 0, 0);
    sheet.surfaceFlags = 0x2 | 0x4 | 0x800;
    std::fill(std::begin(sheet.min), std::end(sheet.min), -1.0f);
    std::fill(std::begin(sheet.range), std::end(sheet.range), 2.0f);
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            sheet.AddVertex(-0.9f + 1.8f * i / (side - 1), -0.9f + 1.8f * j / (side - 1), 0, 0, 0, 1);
        }
    }
    sheet.AddGridTriangles(side);
    return sheet;
}

// Environment, light, field 1 and the surfaces, one per cycle block when cycles is set.
SceneWriter SheetScene(int side, bool cycles = false) {
    SceneWriter writer = LitFieldScene();
    const PolyRecord sheet = Sheet(side);
    for (int block = 0; block < (cycles ? 2 : 1); ++block) {
        if (cycles) {
            writer.BeginCycle();
        }
        writer.Object("POLY", CommonFields::Of(5, 1), sheet.Tagged(), sheet.Legacy());
        if (cycles) {
            writer.EndCycle();
        }
    }
    return writer;
}

bool Reddish(QRgb p) {
    return qRed(p) > 120 && qGreen(p) < 60 && qBlue(p) < 60;
}

// Whether malloc hands out glibc's own heap (not a sanitizer's allocator): only then does
// the heap's tuning decide what stays resident.
bool MallocIsGlibcHeap() {
    const size_t before = mallinfo2().uordblks;
    void* volatile block = std::malloc(64 * 1024);  // volatile: the pair is not optimised away
    const size_t after = mallinfo2().uordblks;
    std::free(block);
    return after >= before + 64 * 1024;
}

long ResidentBytes() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) {
        return -1;
    }
    const int read = std::fscanf(statm, "%ld %ld", &pages, &resident);
    std::fclose(statm);
    return read == 2 ? resident * ::sysconf(_SC_PAGESIZE) : -1;
}

}  // namespace

// Memory goes back when an open has deleted the objects shown before, whether the new file
// loads or not, and once more after the next frame has been shown (the driver keeps what it
// drew the old objects with until then); a first open, a failed open that keeps the scene and
// a cycle step (which replaces objects block by block) give nothing back.
TEST_F(SceneMemory, GivenBackWhenAnOpenHasDeletedTheShownScene) {
    ReleaseView view;
    auto showFrame = [&view] {
        EXPECT_TRUE(Reddish(view.Frame().pixel(32, 32)) || view.GetObjects().empty());
        emit view.frameSwapped();
    };
    view.OpenFile(Save(SheetScene(3), "first.Orbiscope"));
    showFrame();
    EXPECT_TRUE(view.releases.empty());

    view.OpenFile(Save(SheetScene(3, true), "cycled.Orbiscope"));
    // After the load: the new scene's objects are listed, the old ones are gone.
    ASSERT_EQ(view.releases, std::vector<size_t>{4});
    showFrame();
    EXPECT_EQ(view.releases, (std::vector<size_t>{4, 4}));
    showFrame();
    view.StepCycle();
    showFrame();
    EXPECT_EQ(view.releases.size(), 2u);

    view.OpenFile(QDir(m_folder.path()).filePath("missing.Orbiscope").toStdWString());
    EXPECT_EQ(view.GetObjects().size(), 4u);
    showFrame();
    EXPECT_EQ(view.releases.size(), 2u);

    // The file shrank while it was read: the old objects are gone and nothing came instead.
    view.parse = [&view](const std::wstring&, int) {
        view.Parser().ClearObjects();
        return 0;
    };
    view.OpenFile(QDir(m_folder.path()).filePath("shrinking.Orbiscope").toStdWString());
    view.parse = nullptr;
    EXPECT_EQ(view.releases, (std::vector<size_t>{4, 4, 0}));
    showFrame();  // the drop hint
    EXPECT_EQ(view.releases, (std::vector<size_t>{4, 4, 0, 0}));
}

// A large surface, drawn, then replaced by a small one: the process comes back near where it
// was before the large one. Measured with malloc tuned as the program tunes it at its start
// (the heap reserved ahead and never trimmed by a free), where glibc's heap serves malloc; a
// sanitizer's allocator keeps memory by its own rules, and the test above covers that build.
TEST_F(SceneMemory, LargeSceneReplacedBySmallGivesItsMemoryBack) {
    if (!MallocIsGlibcHeap()) {
        GTEST_SKIP() << "malloc is not glibc's heap here (a sanitizer build)";
    }
    platform::ReserveHugePageHeap(size_t(1) << 30);
    ReleaseView view;
    view.OpenFile(Save(SheetScene(3), "small.Orbiscope"));
    ASSERT_TRUE(Reddish(view.Frame().pixel(32, 32)));
    const long base = ResidentBytes();

    view.OpenFile(Save(SheetScene(1000), "large.Orbiscope"));
    ASSERT_TRUE(Reddish(view.Frame().pixel(32, 32)));
    ASSERT_TRUE(Reddish(view.Frame().pixel(32, 32)));
    const long large = ResidentBytes();
    // The large scene must have grown the process for the comparison to mean anything.
    ASSERT_GT(large - base, 100L << 20) << (large >> 20) << " MB with the large scene";

    view.OpenFile(Save(SheetScene(3), "small again.Orbiscope"));
    ASSERT_TRUE(Reddish(view.Frame().pixel(32, 32)));
    emit view.frameSwapped();
    const long after = ResidentBytes();
    EXPECT_LT(after - base, (large - base) / 5)
        << "resident: " << (base >> 20) << " MB before the large scene, " << (large >> 20) << " MB with it, "
        << (after >> 20) << " MB after it was replaced";
}
