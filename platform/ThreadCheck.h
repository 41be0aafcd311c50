#pragma once
// TAVIX_ASSERT_UI_THREAD(): at the entry of a method that only the UI thread may run. With
// the checks on (debug builds and every build that makes the tests), a call on another
// thread logs the file and line of the check and aborts; with them off it does nothing.
// Without an application object there is no UI thread to compare with, and nothing is
// checked. A target whose sources use it gets TAVIX_THREAD_CHECKS from
// tavix_thread_checks(<target>) (cmake/TavixTargets.cmake).
#if !defined(TAVIX_THREAD_CHECKS)
#error "TAVIX_THREAD_CHECKS is not defined: call tavix_thread_checks() on the target"
#endif

#if TAVIX_THREAD_CHECKS
#include <QCoreApplication>
#include <QThread>
#include <cstdlib>
#include <string>

#include "platform/Log.h"

namespace tavix::platform {

inline void CheckUiThread(const char* file, int line, const char* function) {
  const QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() == app->thread()) return;
  LogMessage(LogLevel::Error, file, line, std::string(function) + " called off the UI thread");
  std::abort();
}

}  // namespace tavix::platform

#define TAVIX_ASSERT_UI_THREAD() ::tavix::platform::CheckUiThread(__FILE__, __LINE__, __func__)
#else
#define TAVIX_ASSERT_UI_THREAD() ((void)0)
#endif
