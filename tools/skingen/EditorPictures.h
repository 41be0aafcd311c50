#pragma once
// The e-map editor control's icons by resource id (32 x 32 with alpha): cameras by facing
// and their crossed-out partners, half sphere, speed domes, recorders, the alarm light,
// the network camera, the globe and the map. Compiled into the control; null for another id.
#include <QImage>
#include <vector>

namespace tavix::skingen {

QImage RenderEditorIcon(int id);
// The 26 icon resources in the order of the editor's image lists.
const std::vector<int>& EditorIconOrder();

}  // namespace tavix::skingen
