// The view's side of the object tree across animation cycles: the checks a tree pane reports
// decide what each new cycle block shows, and a tree the pane cannot show any node of hides
// nothing.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "AppState.h"
#include "SceneRecordsFLD.h"
#include "SurfaceRecords.h"
#include "ViewTestSupport.h"

using namespace scenewriter;

namespace {

TreeNode Node(int data, int id, int parent) {
    TreeNode node;
    node.name = u"node";
    node.data = data;
    node.id = id;
    node.parent = parent;
    return node;
}

// Two cycle blocks of objects 5 and 6 (stand-ins), with the given tree.
SceneWriter CycledScene(const std::vector<TreeNode>& nodes) {
    SceneWriter writer(2);
    FieldRecord().Write(writer, CommonFields::Of(1, 1));
    for (int i = 0; i < 2; ++i) {
        writer.BeginCycle();
        for (int id : {5, 6}) {
            writer.Object("UFO ", CommonFields::Of(id, 1), ItemBlock(), ByteSink());
        }
        writer.EndCycle();
    }
    writer.Tree(nodes);
    return writer;
}

TEST(ViewTree, CycleStepsShowWhatAFreshlyBuiltTreeHasChecked) {
    const struct {
        const char* what;
        std::vector<TreeNode> nodes;
        std::vector<int> unchecked;  // object ids whose nodes the user unchecks
        int visible5, visible6;
    } cases[] = {
        {"every node checked after the build", {Node(5, 1, -1), Node(6, 2, 1)}, {}, 1, 1},
        {"an unchecked node hides its objects", {Node(5, 1, -1), Node(6, 2, 1)}, {6}, 1, 0},
        {"an object without a node is hidden", {Node(5, 1, -1)}, {}, 1, 0},
        // No node reachable (a cycle and an orphan): the pane shows nothing, so no checks are
        // carried over and the objects keep their own visibility.
        {"a tree with no node the pane can show", {Node(5, 1, 2), Node(6, 2, 1), Node(6, 3, 9)}, {}, 1, 1},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CChildView::SetSampleTried(true);
    GetAppState().startupFile.clear();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = folder.filePath(QStringLiteral("tree.Orbiscope"));
        ASSERT_TRUE(CycledScene(c.nodes).Save(path.toStdString()));
        TestView view;
        FakeFrame frame;
        view.SetFrame(&frame);
        view.OpenFile(path.toStdWString());
        ASSERT_TRUE(view.HasTree());
        for (int id : c.unchecked) {
            frame.SetNodeChecked(id, false);
        }
        for (int step = 0; step < 3; ++step) {
            view.StepCycle();
            int visible5 = -1;
            int visible6 = -1;
            for (CGLObject* o : view.GetObjects()) {
                if (o->tag == L"UFO ") {
                    (o->id == 5 ? visible5 : visible6) = o->visible;
                }
            }
            EXPECT_EQ(visible5, c.visible5) << "step " << step;
            EXPECT_EQ(visible6, c.visible6) << "step " << step;
        }
    }
}

}  // namespace
