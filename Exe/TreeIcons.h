// The 29 node pictures of the object tree pane, drawn in code at any size. The scene file
// chooses one per node by its image index.
#pragma once

#include <QIcon>
#include <QImage>

constexpr int kTreeIconCount = 29;

// Picture ids in image-index order (the ids the exporter's icon indexes were made for).
extern const int kTreeIconTable[kTreeIconCount];

// The picture of an image index as an icon with 16, 20, 32 and 40 pixel versions. An index
// outside 0..28 gives picture 0.
QIcon TreeIcon(int index);

// One picture of size x size pixels on a transparent ground; an index outside 0..28 gives
// picture 0.
QImage DrawTreeIcon(int index, int size);
