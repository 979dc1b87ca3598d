// Object tree pane: building the pane for a tree of 100,000 nodes against filling a plain
// QTreeWidget with the same nodes (text, icon, check box, every parent expanded), both up to
// the first paint of the shown widget. Printed as a ratio per tree shape, best of three runs.
//   xvfb-run -a build-dir/bench/pane_tree_bench [node count (default 100000)]
#include <QApplication>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "PaneTree.h"
#include "TreeIcons.h"

namespace {

using Clock = std::chrono::steady_clock;

// Nodes listed parents first; parentOf(i) gives the index of node i's parent or -1.
std::vector<TreeItem> MakeTree(int count, const std::function<int(int)>& parentOf) {
    std::vector<TreeItem> items(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        TreeItem& item = items[static_cast<size_t>(i)];
        item.name = L"node " + std::to_wstring(i);
        item.data = i;
        item.id = i;
        const int parent = parentOf(i);
        item.parent = parent;
        item.icon = i % 29;
    }
    return items;
}

// The plain fill: items made detached, added in one step, every parent expanded.
void FillPlain(QTreeWidget& tree, const std::vector<TreeItem>& items, const std::vector<QIcon>& icons) {
    tree.clear();
    std::unordered_map<int, QTreeWidgetItem*> byId;
    byId.reserve(items.size());
    QList<QTreeWidgetItem*> top;
    std::vector<QTreeWidgetItem*> made;
    made.reserve(items.size());
    for (const TreeItem& node : items) {
        auto* item = new QTreeWidgetItem();
        item->setText(0, QString::fromStdWString(node.name));
        item->setIcon(0, icons[static_cast<size_t>(node.icon)]);
        item->setCheckState(0, Qt::Checked);
        byId.emplace(node.id, item);
        made.push_back(item);
        if (node.parent < 0) {
            top.append(item);
        } else {
            byId[node.parent]->addChild(item);
        }
    }
    tree.addTopLevelItems(top);
    for (QTreeWidgetItem* item : made) {
        if (item->childCount() > 0) {
            item->setExpanded(true);
        }
    }
}

double Seconds(const std::function<void()>& work) {
    double best = 1e30;
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;

    const struct {
        const char* name;
        std::function<int(int)> parentOf;
    } shapes[] = {
        {"flat (all top level)", [](int) { return -1; }},
        {"1,000 groups", [](int i) { return i < 1000 ? -1 : i % 1000; }},
        {"ten children per node", [](int i) { return i == 0 ? -1 : (i - 1) / 10; }},
    };

    std::vector<QIcon> icons;
    for (int i = 0; i < kTreeIconCount; ++i) {
        icons.push_back(TreeIcon(i));
    }
    CPaneTree pane(QStringLiteral("Object View"));
    pane.resize(300, 700);
    pane.show();
    QTreeWidget plain;
    plain.setIconSize(QSize(CPaneTreeCtrl::kIconSize, CPaneTreeCtrl::kIconSize));
    plain.setHeaderHidden(true);
    plain.resize(300, 700);
    plain.show();
    QApplication::processEvents();

    std::printf("Object tree pane, %d nodes: build + first paint (best of 3)\n", count);
    double worst = 0;
    for (const auto& shape : shapes) {
        const std::vector<TreeItem> items = MakeTree(count, shape.parentOf);
        const double paneSeconds = Seconds([&] {
            pane.DeleteAllItems();
            pane.BuildTree(items);
            pane.TreeCtrl()->viewport()->repaint();
        });
        const double plainSeconds = Seconds([&] {
            FillPlain(plain, items, icons);
            plain.viewport()->repaint();
        });
        const double ratio = paneSeconds / plainSeconds;
        worst = std::max(worst, ratio);
        std::printf("  %-24s pane %7.1f ms   plain QTreeWidget %7.1f ms   ratio %.2f\n", shape.name,
                    paneSeconds * 1e3, plainSeconds * 1e3, ratio);
    }
    // A hostile chain as deep as the tree is large: only the pane can show it (the plain
    // widget's recursive layout of expanded levels would run out of stack).
    const std::vector<TreeItem> chain = MakeTree(count, [](int i) { return i - 1; });
    const double chainSeconds = Seconds([&] {
        pane.DeleteAllItems();
        pane.BuildTree(chain);
        pane.TreeCtrl()->viewport()->repaint();
    });
    std::printf("  %-24s pane %7.1f ms\n", "one chain", chainSeconds * 1e3);
    pane.DeleteAllItems();
    std::printf("worst ratio %.2f (limit 2)\n", worst);
    return worst <= 2.0 ? 0 : 1;
}
