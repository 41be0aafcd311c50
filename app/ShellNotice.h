#pragma once
// A pop-up notice as an owned record (WM_NOTICE_RECORD payload): texts and display values.
#include <cstdint>
#include <string>

namespace tavix {

struct ShellNotice { std::string title, text; int32_t kind, appearMs, stayMs, disappearMs, spare; };

}  // namespace tavix
