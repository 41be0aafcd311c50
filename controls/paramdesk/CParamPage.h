#pragma once
// The base of the control's pages: a template page living as a child of the control, with
// its dialog id and node type. Of the page message (ui/kit/CControlPage.h), (0, 0) loads
// the page's data and then shows it; (1, 0) announces that its node was inserted.
#include <cstdint>
#include <functional>
#include <span>

#include "controls/paramdesk/PageContext.h"
#include "ui/kit/CControlPage.h"

namespace tavix::paramdesk {

class CParamPage : public ui::CControlPage {
 public:
  CParamPage(const ui::DialogTemplate& dialogTemplate, int dialogId, QWidget* parent,
             PageContext context = PageContext{});

  int DialogId() const { return dialogId_; }
  // Whether the control shows this page now; a load that ends after another page was
  // chosen leaves the page hidden.
  void SetShownCheck(std::function<bool(const CParamPage*)> check) { shownCheck_ = std::move(check); }

 protected:
  // Message (0, 0): the page loads, and shows itself when it has loaded.
  void OnLoadMessage() override { RunLoad(); }
  // Reads the page's records and shows them; the default only shows the page.
  void Load() override;
  // Shows the page when it is still the control's current page.
  void ShowLoaded();
  // The translated "Operation failed!" box with the caption "Error!".
  void ShowOperationFailed();
  // The restart notice when the host's "FUNC_Save_Notice" is on: 1 when shown.
  int ShowRestartNotice();
  // Runs one task of the kind on the page command into the buffer; true when it reports
  // success, false without a task runner.
  bool RunRecordTask(int kind, int32_t pageCommand, std::span<uint8_t> buffer, int32_t channel = -1);
  // Saves the record and, in the same batch, the refresh that only signals the host; true
  // when the save reports success.
  bool SaveRecordAndSignal(int32_t pageCommand, std::span<uint8_t> buffer);
  // After a save: a failed one shows the failure box, a good one clears the changed mark
  // and shows the restart notice.
  void EndSave(bool saved);
  // Empties the combo boxes among the controls and enables or disables them all.
  void ClearLists(std::span<const int> ids, bool enable);
  const PageContext& Context() const { return context_; }

 private:
  PageContext context_;
  std::function<bool(const CParamPage*)> shownCheck_;
  int dialogId_;
};

}  // namespace tavix::paramdesk
