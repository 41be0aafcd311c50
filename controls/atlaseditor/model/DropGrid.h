#pragma once
// Where the items of one drop from a tree land on the map picture: a row to the right of
// the drop point, wrapping to a new row at the picture's right edge and restarting at the
// top left when the bottom is passed.
#include <cstddef>
#include <vector>

namespace tavix::atlaseditor {

struct DropPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const DropPoint&, const DropPoint&) = default;
};

// The positions of count items dropped at (x, y) in picture coordinates.
std::vector<DropPoint> DropPositions(int x, int y, int pictureWidth, int pictureHeight, size_t count);

}  // namespace tavix::atlaseditor
