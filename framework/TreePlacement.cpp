#include "TreePlacement.h"

#include <algorithm>

std::vector<TreePlacement> PlaceTreeNodes(const std::vector<TreeItem>& items) {
    // The nodes ordered by parent id, list order kept among siblings: the children waiting
    // for a parent id are one run of this order. A run is taken once, by the first placed
    // node with that id; later nodes of the same id find it taken.
    std::vector<size_t> byParent(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        byParent[i] = i;
    }
    std::stable_sort(byParent.begin(), byParent.end(),
                     [&](size_t a, size_t b) { return items[a].parent < items[b].parent; });
    std::vector<int> parents(items.size());  // the parent id of each entry of byParent
    for (size_t k = 0; k < byParent.size(); ++k) {
        parents[k] = items[byParent[k]].parent;
    }
    std::vector<char> taken(items.size(), 0);  // by run start

    std::vector<TreePlacement> placed;
    placed.reserve(items.size());
    // The queue of (node id, placement index) is the tail of placed itself, with the top
    // level (-1, -1) before it.
    const auto attach = [&](int parentId, int parentIndex, int depth) {
        const auto run = std::equal_range(parents.begin(), parents.end(), parentId);
        if (run.first == run.second) {
            return;
        }
        const size_t first = static_cast<size_t>(run.first - parents.begin());
        const size_t last = static_cast<size_t>(run.second - parents.begin());
        char& runTaken = taken[first];
        if (runTaken) {
            return;
        }
        runTaken = 1;
        for (size_t k = first; k < last; ++k) {
            placed.push_back(TreePlacement{byParent[k], parentIndex, depth});
        }
    };
    attach(-1, -1, 0);
    for (size_t next = 0; next < placed.size(); ++next) {
        const TreePlacement node = placed[next];
        attach(items[node.item].id, static_cast<int>(next), node.depth + 1);
    }
    return placed;
}

std::vector<size_t> DepthFirstOrder(const std::vector<TreePlacement>& placed) {
    // Children of each placement in insertion order (which is sibling order), as a linked
    // list through first-child and next-sibling indexes.
    constexpr size_t kNone = static_cast<size_t>(-1);
    std::vector<size_t> firstChild(placed.size(), kNone);
    std::vector<size_t> nextSibling(placed.size(), kNone);
    std::vector<size_t> lastChild(placed.size(), kNone);
    size_t firstTop = kNone;
    size_t lastTop = kNone;
    for (size_t i = 0; i < placed.size(); ++i) {
        const int parent = placed[i].parent;
        size_t& last = parent < 0 ? lastTop : lastChild[static_cast<size_t>(parent)];
        if (last == kNone) {
            (parent < 0 ? firstTop : firstChild[static_cast<size_t>(parent)]) = i;
        } else {
            nextSibling[last] = i;
        }
        last = i;
    }

    std::vector<size_t> order;
    order.reserve(placed.size());
    std::vector<size_t> stack;
    if (firstTop != kNone) {
        stack.push_back(firstTop);
    }
    while (!stack.empty()) {
        const size_t node = stack.back();
        stack.pop_back();
        order.push_back(node);
        // The sibling waits below the subtree.
        if (nextSibling[node] != kNone) {
            stack.push_back(nextSibling[node]);
        }
        if (firstChild[node] != kNone) {
            stack.push_back(firstChild[node]);
        }
    }
    return order;
}
