#pragma once
// Texts the shell's prompts share.
#include <string>

namespace tavix {

// The translated notice of a prompt that refuses attempts for a while: a sentence for a
// message box, or the brief form for a prompt's error line.
std::string WaitText(int seconds);
std::string BriefWaitText(int seconds);

}  // namespace tavix
