#pragma once
// Pieces the network-service pages share: a template edit replaced by a filtering edit
// that keeps the id, place and change notices of the one it replaces.
#include <functional>

namespace tavix::configkit {
class CFilterEdit;
}
namespace tavix::ui {
class CDialogControls;
}

namespace tavix::paramdesk::serviceparts {

// The filtering edit in place of the edit of the id (null when there is none); each text
// the operator types calls changed.
configkit::CFilterEdit* ReplaceWithFilterEdit(ui::CDialogControls& controls, int id, std::function<void()> changed = {});

}  // namespace tavix::paramdesk::serviceparts
