// Placement of object-tree nodes: breadth-first insertion, siblings in list order, only nodes
// reachable from the top level, and hostile parent links that must neither hang nor recurse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TreePlacement.h"

namespace {

// A tree item in literal form; in the cases below, a parent of -1 marks a top-level item.
struct Node {
    const char* name;
    int id;
    int parent;
};

// Widens each byte of the name to one wide character by value, which keeps the plain ASCII names
// used here intact.
std::vector<TreeItem> Items(const std::vector<Node>& nodes) {
    std::vector<TreeItem> items;
    for (const Node& node : nodes) {
        TreeItem item;
        item.name = std::wstring(node.name, node.name + std::char_traits<char>::length(node.name));
        item.id = node.id;
        item.parent = node.parent;
        items.push_back(item);
    }
    return items;
}

// Narrows each wide character back to a char for readable expectations; only the ASCII names built
// by Items round-trip.
std::string Name(const TreeItem& item) {
    return std::string(item.name.begin(), item.name.end());
}

// The placed tree depth-first, one dot per level: "a .b ..c d".
std::string Shape(const std::vector<TreeItem>& items) {
    const std::vector<TreePlacement> placed = PlaceTreeNodes(items);
    std::string shape;
    // DepthFirstOrder yields indices into placed, and each placement's item indexes back into
    // items for the name.
    for (size_t at : DepthFirstOrder(placed)) {
        if (!shape.empty()) {
            shape += ' ';
        }
        shape += std::string(static_cast<size_t>(placed[at].depth), '.') + Name(items[placed[at].item]);
    }
    return shape;
}

// The insertion order: names as placed.
std::string Inserted(const std::vector<TreeItem>& items) {
    std::string order;
    // PlaceTreeNodes returns placements in insertion order, so this string spells out that order.
    for (const TreePlacement& p : PlaceTreeNodes(items)) {
        order += Name(items[p.item]);
    }
    return order;
}

TEST(TreePlacement, ShapesOfWellFormedAndHostileTrees) {
    const struct {
        const char* what;
        std::vector<Node> nodes;
        const char* shape;
    } cases[] = {
        {"empty", {}, ""},
        {"flat, list order kept", {{"a", 1, -1}, {"b", 2, -1}, {"c", 3, -1}}, "a b c"},
        {"nested", {{"a", 1, -1}, {"b", 2, 1}, {"c", 3, 2}, {"d", 4, 1}, {"e", 5, -1}}, "a .b ..c .d e"},
        {"child listed before its parent", {{"c", 3, 2}, {"b", 2, 1}, {"a", 1, -1}}, "a .b ..c"},
        {"siblings keep list order across parents",
         {{"x", 9, 2}, {"a", 1, -1}, {"y", 8, 1}, {"b", 2, -1}},
         "a .y b .x"},
        {"orphan and its descendants dropped",
         {{"a", 1, -1}, {"o", 5, 77}, {"p", 6, 5}, {"b", 2, 1}},
         "a .b"},
        {"own parent dropped", {{"a", 1, -1}, {"s", 4, 4}}, "a"},
        {"own parent under a reachable twin", {{"a", 4, -1}, {"s", 4, 4}}, "a .s"},
        {"cycle dropped", {{"a", 1, -1}, {"x", 2, 3}, {"y", 3, 2}}, "a"},
        {"cycle hanging off the tree",
         {{"a", 1, -1}, {"x", 2, 1}, {"y", 3, 2}, {"z", 2, 3}},
         "a .x ..y ...z"},
        {"duplicate ids: children go to the first placed",
         {{"a", 1, -1}, {"b", 1, -1}, {"c", 2, 1}},
         "a .c b"},
        {"a node with id -1 gets no children", {{"a", -1, -1}, {"b", 2, -1}}, "a b"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Shape(Items(c.nodes)), c.shape) << c.what;
    }
}

TEST(TreePlacement, InsertionIsBreadthFirstAndParentsComeFirst) {
    const std::vector<TreeItem> items =
        Items({{"d", 4, 2}, {"a", 1, -1}, {"c", 3, 1}, {"b", 2, 1}, {"e", 5, 3}, {"f", 6, -1}});
    // a and f form the top level in list order; the next level is a's children c and b in list
    // order; last come e under c and d under b, so e precedes d although d is listed first,
    // because c was placed before b.
    EXPECT_EQ(Inserted(items), "afcbed");
    const std::vector<TreePlacement> placed = PlaceTreeNodes(items);
    for (size_t i = 0; i < placed.size(); ++i) {
        // Every placement's parent index is below its own, so inserting in this order always finds
        // the parent already placed; the first entry passes only with a negative parent.
        EXPECT_LT(placed[i].parent, static_cast<int>(i));
    }
}

TEST(TreePlacement, LongChainsAndWideLevelsNeitherRecurseNorSlowDown) {
    // A chain far deeper than any call stack would take, listed leaf first, and a level of
    // the same width: both linear.
    constexpr int kCount = 200000;
    std::vector<TreeItem> chain(kCount);
    std::vector<TreeItem> wide(kCount);
    for (int i = 0; i < kCount; ++i) {
        // Item i has id kCount - i and a parent one less, so the leaf comes first and the item
        // with id 1 is the only top-level one.
        chain[static_cast<size_t>(i)].id = kCount - i;
        chain[static_cast<size_t>(i)].parent = kCount - i - 1 == 0 ? -1 : kCount - i - 1;
        // Every item shares id 7, so by the duplicate-id rule each child attaches under the first
        // placed node rather than under one another; otherwise this would become a second deep
        // chain.
        wide[static_cast<size_t>(i)].id = 7;  // every id the same
        wide[static_cast<size_t>(i)].parent = i == 0 ? -1 : 7;
    }
    const std::vector<TreePlacement> deep = PlaceTreeNodes(chain);
    ASSERT_EQ(deep.size(), static_cast<size_t>(kCount));
    // The leaf is placed last, at depth kCount - 1 = 199999.
    EXPECT_EQ(deep.back().depth, kCount - 1);
    const std::vector<size_t> order = DepthFirstOrder(deep);
    ASSERT_EQ(order.size(), static_cast<size_t>(kCount));
    for (size_t i = 0; i < order.size(); ++i) {
        // For a single chain, depth-first order equals the breadth-first insertion order.
        ASSERT_EQ(order[i], i);
    }
    // Shared ids: everything attaches below the first node.
    const std::vector<TreePlacement> flat = PlaceTreeNodes(wide);
    ASSERT_EQ(flat.size(), static_cast<size_t>(kCount));
    EXPECT_EQ(flat.back().depth, 1);
    EXPECT_EQ(DepthFirstOrder(flat).size(), static_cast<size_t>(kCount));
}

}  // namespace
