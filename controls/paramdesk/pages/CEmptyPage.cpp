/*
 * Builds a fixed 330 by 250 page with a group box and one line of notice text, and handles no
 * input of its own.
 */
#include "controls/paramdesk/pages/CEmptyPage.h"

namespace tavix::paramdesk {

namespace {

ui::DialogTemplate EmptyTemplate(const std::string& title) {
  ui::DialogTemplate t;
  t.caption = title;
  t.cx = 330;
  t.cy = 250;
  t.controls = {
      {CEmptyPage::kTitleId, ui::CtrlKind::GroupBox, title, 7, 4, 316, 238},
      {CEmptyPage::kNoticeId, ui::CtrlKind::Static, "These settings are not available in this version.", 20, 24, 290,
       10},
  };
  return t;
}

}  // namespace

// The title serves as caption and box text, and title_ keeps it.
CEmptyPage::CEmptyPage(int dialogId, const std::string& title, QWidget* parent)
    : CParamPage(EmptyTemplate(title), dialogId, parent), title_(title) {}

}  // namespace tavix::paramdesk
