#pragma once
// The program's touch points with the operating system: version class, DPI, date order,
// autostart, the single-instance guard, loading control files and opening help.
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

// Loads a control library and runs its self-registration entry "DllRegisterServer". Only
// absolute paths inside the module folder (also after resolving links) are loaded.
// Returns 1 on success (the library stays loaded); otherwise shows the message (error
// icon) and returns 0 (the library is released again).
int RegisterControlFile(const std::string& path, const std::string& message);

// The help address: the file, then "::/<topic>" when the topic is not empty, then
// "#<anchor>" when both topic and anchor are not empty (an anchor alone is dropped).
std::string BuildHelpAddress(const std::string& helpFile, const std::string& topic, const std::string& anchor);

// Opens help with the desktop's viewer. Help is HTML: when helpFile is a folder the topic is
// a page inside it ("file://<folder>/<topic>[#anchor]", or "<folder>/index.html" without a
// topic); when it is a file, that file is opened (topic and anchor ignored). Nothing is
// opened when it does not exist.
void ShowHelpTopic(const std::string& helpFile, const std::string& topic, const std::string& anchor);

}  // namespace tavix
