#pragma once
// A page whose contents are not built yet: its dialog id and its title, and a line saying
// that the page has no settings here yet.
#include <string>

#include "controls/paramdesk/CParamPage.h"

namespace tavix::paramdesk {

class CEmptyPage final : public CParamPage {
 public:
  static constexpr int kTitleId = 1001;
  static constexpr int kNoticeId = 1002;

  CEmptyPage(int dialogId, const std::string& title, QWidget* parent);
  const std::string& Title() const { return title_; }

 private:
  std::string title_;
};

}  // namespace tavix::paramdesk
