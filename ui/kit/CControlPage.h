#pragma once
// The base of the pages a page control makes and drives with its page message 0x7FFF: the
// message reaches the page as a call now or queued (a queued one is dropped when the page
// is gone by then). (0, 0) is the control's "load": the page answers it as its control's
// base says (load and show, or show and load on showing); (1, 0) tells the page that its
// node was inserted; every other pair is ignored. Loads() counts the loads the page ran.
#include <cstdint>

#include "ui/kit/CTemplatePage.h"

namespace tavix::ui {

class CControlPage : public CTemplatePage {
 public:
  static constexpr int kPageMessage = 0x7FFF;

  using CTemplatePage::CTemplatePage;

  // Message 0x7FFF handled now.
  void PageMessage(int32_t wParam, int32_t lParam);
  // The same as a queued call.
  void PostPageMessage(int32_t wParam, int32_t lParam);
  // Loads run so far.
  int Loads() const { return loads_; }

 protected:
  // Message (0, 0).
  virtual void OnLoadMessage() = 0;
  // Message (1, 0).
  virtual void OnInserted() {}
  // Reads the page's records and shows them; the default reads nothing.
  virtual void Load() {}
  // Counts a load and runs it.
  void RunLoad();

 private:
  int loads_ = 0;
};

}  // namespace tavix::ui
