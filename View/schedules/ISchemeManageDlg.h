#pragma once
// The scheme manager as the run panel holds it: made on first use with the panel as
// parent (the widget is owned by Qt's parent chain; the panel deletes it through Window()),
// shown, and reloaded after logins, imports and device changes.
#include <functional>

class QWidget;

namespace tavix {

class ISchemeManageDlg {
 public:
  virtual ~ISchemeManageDlg() = default;
  virtual QWidget* Window() = 0;
  // Rebuilds the task and project pages from the monitor scheme store.
  virtual void ReloadPages() = 0;
};

// Makes the manager as a hidden child of parent; null when it cannot be made.
using SchemeManageMaker = std::function<ISchemeManageDlg*(QWidget* parent)>;

}  // namespace tavix
