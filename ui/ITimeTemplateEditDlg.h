#pragma once
// The time template editor as a window that holds one runs it: modally, and closed when
// the holder is cancelled while it is open. The schedule windows implement it; it lies
// below the alarm windows so the alarm plan dialog can hold an editor it does not build.
#include <functional>
#include <memory>

class QWidget;

namespace tavix {

class ITimeTemplateEditDlg {
 public:
  virtual ~ITimeTemplateEditDlg() = default;
  // Runs the editor on a fresh working copy: IDOK after the templates were stored and
  // saved, IDCANCEL otherwise.
  virtual int DoModal() = 0;
  // Closes an open editor with IDCANCEL; the store is untouched.
  virtual void CancelIfOpen() = 0;
};

// Makes the editor as a child of the holder.
using TimeTemplateEditMaker = std::function<std::unique_ptr<ITimeTemplateEditDlg>(QWidget* holder)>;

}  // namespace tavix
