#pragma once
// The base of the control's pages: a template page living as a child of the control, with
// its dialog id and node type. Message 0x7FFF reaches it as a queued call: (0, 0) loads
// the page's data and shows it, (1, 0) announces that its node was inserted; any other
// pair is ignored.
#include <cstdint>
#include <functional>
#include <span>

#include "controls/paramdesk/PageContext.h"
#include "ui/kit/CTemplatePage.h"

namespace tavix::paramdesk {

class CParamPage : public ui::CTemplatePage {
 public:
  CParamPage(const ui::DialogTemplate& dialogTemplate, int dialogId, QWidget* parent,
             PageContext context = PageContext{});

  int DialogId() const { return dialogId_; }
  // Queues message 0x7FFF with the two values.
  void PostPageMessage(int32_t wParam, int32_t lParam);
  // How many loads the page ran (message (0, 0)).
  int Loads() const { return loads_; }
  // Whether the control shows this page now; a load that ends after another page was
  // chosen leaves the page hidden.
  void SetShownCheck(std::function<bool(const CParamPage*)> check) { shownCheck_ = std::move(check); }

 protected:
  // Reads the page's records and shows them; the default only shows the page.
  virtual void Load();
  virtual void OnInserted() {}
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
  void OnPageMessage(int32_t wParam, int32_t lParam);

  PageContext context_;
  std::function<bool(const CParamPage*)> shownCheck_;
  int dialogId_;
  int loads_ = 0;
};

}  // namespace tavix::paramdesk
