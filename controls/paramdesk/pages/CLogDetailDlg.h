#pragma once
// The log detail dialog (dialog 343): one detailed entry of the paged log page at a time,
// its time, user and event, and its detail lines as item and value rows; "Pre-Record" and
// "Next Record" step through the page's rows. It reads the page's entries and writes
// nothing.
#include <span>

#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/LogRecords.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::paramdesk {

class CLogDetailDlg final : public ui::CTemplateDialog {
 public:
  enum Id : int {
    kTimeLabel = 431, kUserLabel = 432, kEventLabel = 433, kTime = 435, kUser = 440, kEvent = 596,
    kPrevious = 1023, kNext = 443, kList = 1025,
  };
  static constexpr int kDialogId = 343;

  // entries: the page's rows (at least rows of them); index: the row to show first.
  CLogDetailDlg(QWidget* parent, const PageContext& context, std::span<const DetailedLogEntry> entries, int rows,
                int index);

  int Index() const { return index_; }
  void OnPrevious();
  void OnNext();

 protected:
  void OnCommand(int id, int code) override;

 private:
  void ShowRecord();

  PageContext context_;
  std::span<const DetailedLogEntry> entries_;
  int rows_;
  int index_;
};

}  // namespace tavix::paramdesk
