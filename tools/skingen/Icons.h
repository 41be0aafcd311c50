#pragma once
// The skin's vector icons.
#include <QColor>
#include <QRect>

#include "tools/skingen/SkinGen.h"

class QPainter;

namespace tavix::skingen {

// Draws the icon centred in the box in one colour; split-mode grids take their cell count.
void DrawIcon(QPainter& p, Icon icon, const QRect& box, const QColor& c, int gridCells = 0);

}  // namespace tavix::skingen
