/*
 * Answers a few questions about the system and performs the start-up steps that can fail:
 * autostart, the single-instance lock and control registration. A second running instance and a
 * control file that is refused or fails to register end in the same translated error box. A lock
 * that cannot be made is only logged.
 */
#include "ui/base/SystemUtils.h"

#include <QLocale>

#include <cstdlib>

#include "platform/Autostart.h"
#include "platform/Folders.h"
#include "platform/Log.h"
#include "platform/MessageBox.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ControlRegistration.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/FileUtils.h"
#include "ui/base/Product.h"

namespace tavix {

namespace {

void ShowSystemErrorBox(const std::string& message) {
  platform::ShowPlatformMessageBox(nullptr, message, CInitLanguage::GetInstance()->GetString(kProductName),
                                   platform::MB_ICONERROR | platform::MB_OK);
}

}  // namespace

int GetOsVersionClass() { return 2; }

int EnableDpiAwareness() { return 1; }

// Walks the format in runs of equal characters and notes where the first day, month and year runs
// begin; the order of these positions decides the result.
int DateOrderFromFormat(const std::string& format) {
  size_t day = std::string::npos, month = std::string::npos, year = std::string::npos;
  size_t i = 0;
  while (i < format.size()) {
    const char c = format[i];
    if (c == '\'') {
      // Quoted literal text ('' is a quote character).
      size_t close = format.find('\'', i + 1);
      // An unclosed quote takes the rest of the format with it, so fields after it count as
      // missing.
      i = close == std::string::npos ? format.size() : close + 1;
      continue;
    }
    size_t run = 1;
    while (i + run < format.size() && format[i + run] == c) ++run;
    // In "dddd, d MMMM yyyy" the run of four is skipped as a day name, so day is 6, month 8 and
    // year 13, which gives 1.
    if (c == 'd' && run <= 2 && day == std::string::npos) day = i;
    if (c == 'M' && month == std::string::npos) month = i;
    if (c == 'y' && year == std::string::npos) year = i;
    i += run;
  }
  if (day == std::string::npos || month == std::string::npos || year == std::string::npos) return 2;
  if (month < day && month < year) return 0;
  if (day < month && day < year) return 1;
  return 2;
}

int GetDateOrder() { return DateOrderFromFormat(QLocale::system().dateFormat(QLocale::ShortFormat).toStdString()); }

int SetAutoStart(const std::string& valueName, const std::string& commandLine, int enable) {
  return platform::SetAutostartEntry(valueName, commandLine, "", enable != 0) ? 0 : -2;
}

bool CreateSingleInstanceMutex(const std::string& name, std::unique_ptr<platform::SingleInstanceLock>& handle,
                               const std::string& message) {
  handle = std::make_unique<platform::SingleInstanceLock>();
  switch (handle->Acquire(name)) {
    case platform::SingleInstanceLock::Result::Acquired:
      return true;
    case platform::SingleInstanceLock::Result::AlreadyRunning:
      handle.reset();
      ShowSystemErrorBox(message);
      return false;
    case platform::SingleInstanceLock::Result::Failed:
      break;
  }
  // The handle is null here although the result is true, so true alone does not mean that a lock
  // is held.
  handle.reset();
  TAVIX_LOG_WARN("the single-instance lock \"" + name + "\" cannot be made; starting anyway");
  return true;
}

int RegisterControlFile(const std::string& path, const std::string& message) {
  std::string reason;
  // An empty result means refused. The check comes first so that a refused file never reaches the
  // registration; the reason goes to the log, the user sees only the message.
  if (com::CheckLibraryPath(path, &reason).empty()) {
    TAVIX_LOG_WARN("control file refused (" + reason + "): " + path);
    ShowSystemErrorBox(message);
    return 0;
  }
  if (!com::RegisterControlFile(path).Ok()) {  // logs its own failure
    ShowSystemErrorBox(message);
    return 0;
  }
  return 1;
}

}  // namespace tavix
