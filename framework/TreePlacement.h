// Where each node of a scene's object tree goes in the tree pane. The file lists nodes with a
// parent node id; the pane inserts them breadth-first from the top level, siblings in list
// order. Only nodes reachable from the top level are placed: a node whose parent id names no
// placed node (an orphan, a node that is its own parent, a cycle) is left out with its
// descendants. When two nodes share an id, children attach to the one placed first.
#pragma once

#include <cstddef>
#include <vector>

#include "SceneTypes.h"

struct TreePlacement {
    size_t item = 0;  // index into the node list
    int parent = -1;  // index into the placement list of the parent; -1 at top level
    int depth = 0;    // 0 at top level
};

// The placed nodes in insertion order: a parent always comes before its children. Takes
// n log n steps for n nodes whatever their ids; no recursion, so any depth is fine.
std::vector<TreePlacement> PlaceTreeNodes(const std::vector<TreeItem>& items);

// The same placement in depth-first order (parent, then its subtree, then the next sibling),
// as indexes into the placement list: the order of the pane's ranges and id lists.
std::vector<size_t> DepthFirstOrder(const std::vector<TreePlacement>& placed);
