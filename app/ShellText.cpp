/*
 * Makes the translated wait notices by putting the seconds into the looked-up text.
 */
#include "app/ShellText.h"

#include "ui/CSkinDialog.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

namespace {
std::string WithSeconds(std::string text, int seconds) {
  const size_t at = text.find("%d");
  // The first %d alone is replaced; a translation without one comes back unchanged.
  if (at != std::string::npos) text.replace(at, 2, std::to_string(seconds));
  return text;
}
}  // namespace

std::string WaitText(int seconds) {
  return WithSeconds(Tr("Too many failed attempts. Try again in %d s."), seconds);
}

std::string BriefWaitText(int seconds) { return WithSeconds(Tr("Try again in %d s."), seconds); }

}  // namespace tavix
