#pragma once
// A pop-up notice as a record that travels with WM_NOTICE_RECORD (WM_USER + 119) to the main
// window: posted with platform::PostToMainWindow(WM_NOTICE_RECORD, 0, 0,
// std::make_unique<ShellNotice>(...)), owned by the message and freed with it. The main
// window's handler takes the record and calls
//   PopupNotice(title, text, kind, appearMs, stayMs, disappearMs, spare)
// with the five values in the order of the members below; the record is never read after
// the handler returns. Both texts are already translated.
#include <cstdint>
#include <string>

namespace tavix {

struct ShellNotice {
  std::string title;
  std::string text;
  int32_t kind = 0;
  int32_t appearMs = 0;
  int32_t stayMs = 0;
  int32_t disappearMs = 0;
  int32_t spare = 0;
};

}  // namespace tavix
