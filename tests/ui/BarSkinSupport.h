#pragma once
// Ids of the main window's bar button groups and a check of which are created.
#include <set>
#include <string>
#include <vector>

#include "tests/support/GeneratedSkin.h"
#include "ui/ControlIds.h"

namespace tavix::test {

namespace bar = ids::titlebar;
inline const std::vector<int> kSystemIds = {bar::kClose, bar::kSizeSwitch, bar::kMinimize, bar::kMenu, bar::kLock};
inline const std::vector<int> kViewIds = {bar::kViewQuality, bar::kRealSmooth, bar::kFullScreen};
inline const std::vector<int> kSplitIds = {bar::k1Win,  bar::k4Win,  bar::k6Win,  bar::k7Win,  bar::k8Win,
                                           bar::k9Win,  bar::k13Win, bar::k16Win, bar::k20Win, bar::k25Win,
                                           bar::k36Win, bar::k49Win, bar::k64Win};

// The ids of the buttons the bar has a window for.
inline std::set<int> CreatedButtonIds(QWidget& bar) {
  std::set<int> created;
  for (QObject* child : bar.children()) {
    if (auto* button = dynamic_cast<CxSkinButton*>(child)) created.insert(ui::CDialogControls::ControlId(button));
  }
  return created;
}

// The ids of the bar's controls in the order they were made (labels carry kNoId).
inline std::vector<int> CreationOrder(QWidget& bar) {
  std::vector<int> order;
  for (QObject* child : bar.children()) {
    if (auto* widget = dynamic_cast<QWidget*>(child)) order.push_back(ui::CDialogControls::ControlId(widget));
  }
  return order;
}

inline void Add(std::set<int>& to, const std::vector<int>& ids) { to.insert(ids.begin(), ids.end()); }

}  // namespace tavix::test
