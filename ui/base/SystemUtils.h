#pragma once
// The program's touch points with the operating system: version class, DPI, date order,
// autostart, the single-instance guard and loading control files.
#include <memory>
#include <string>

#include "platform/SingleInstance.h"

namespace tavix {

// Always 2, the class of "any version not listed": the classes tell old Windows releases
// apart, none of which applies here, and class 2 keeps start-up registering the controls.
int GetOsVersionClass();

// Qt scales for the screen's resolution by itself: nothing to switch on. Returns 1.
int EnableDpiAwareness();

// The order of day, month and year in a Qt date format: 0 month-day-year, 1 day-month-year,
// 2 year-month-day, and 2 when the format lacks one of them. Quoted text and day names
// ("ddd", "dddd") are not day fields.
int DateOrderFromFormat(const std::string& format);
// DateOrderFromFormat of the system locale's short date format.
int GetDateOrder();

// Writes (enable != 0) or removes the user's autostart entry of the value name that runs
// the command line. 0 on success, -2 on failure.
int SetAutoStart(const std::string& valueName, const std::string& commandLine, int enable);

// Takes the named single-instance lock into handle, which the caller keeps for the
// program's lifetime. Another running instance: shows the message (error icon), handle
// null, false. A lock that cannot be made is logged and the start goes on: true.
bool CreateSingleInstanceMutex(const std::string& name, std::unique_ptr<platform::SingleInstanceLock>& handle,
                               const std::string& message);

// Runs the self-registration of a control library (com::RegisterControlFile). Only absolute
// paths inside the module folder (also after resolving links) are loaded. Returns 1 on
// success (the library stays loaded); otherwise shows the message (error icon) and returns
// 0 (the library is released again).
int RegisterControlFile(const std::string& path, const std::string& message);

}  // namespace tavix
