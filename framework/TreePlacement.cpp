#include "TreePlacement.h"

#include <unordered_map>

std::vector<TreePlacement> PlaceTreeNodes(const std::vector<TreeItem>& items) {
    // The children waiting for each parent id, in list order. A parent id is taken from the
    // queue once per placed node with that id; only the first such node finds any children,
    // since taking them empties the list.
    std::unordered_map<int, std::vector<size_t>> waiting;
    waiting.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        waiting[items[i].parent].push_back(i);
    }

    std::vector<TreePlacement> placed;
    placed.reserve(items.size());
    // The queue of (node id, placement index) is the tail of placed itself, with the top
    // level (-1, -1) before it.
    const auto attach = [&](int parentId, int parentIndex, int depth) {
        const auto found = waiting.find(parentId);
        if (found == waiting.end()) {
            return;
        }
        std::vector<size_t> children;
        children.swap(found->second);
        for (size_t child : children) {
            placed.push_back(TreePlacement{child, parentIndex, depth});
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
