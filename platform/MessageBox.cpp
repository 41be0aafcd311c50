/*
 * Routes a message box request to the installed handler, or logs it and picks an answer when none
 * is set. The handler is swapped and copied under one mutex but called without it, so a call
 * already under way can outlast a replacement. The pop-ups flag stands apart: showing a box
 * neither reads nor changes it.
 */
#include "platform/MessageBox.h"

#include <atomic>
#include <mutex>

#include "platform/Log.h"

namespace tavix::platform {
namespace {

std::mutex g_handlerMutex;
MessageBoxHandler g_handler;  // guarded by g_handlerMutex
std::atomic<bool> g_popupsAllowed{true};

int DefaultAnswer(const MessageBoxRequest& request) {
  TAVIX_LOG_INFO(request.caption + ": " + request.text);
  // The mask drops the icon and default-button bits: 0x124 (MB_YESNO, question icon, second
  // button) gives 0x04 and so IDNO.
  switch (request.type & MB_TYPEMASK) {
    case MB_OK:
      return IDOK;
    case MB_YESNO:
      return IDNO;
    case MB_ABORTRETRYIGNORE:
      return IDABORT;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
    default:
      return IDCANCEL;
  }
}

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  std::lock_guard<std::mutex> lock(g_handlerMutex);
  MessageBoxHandler previous = std::move(g_handler);
  g_handler = std::move(handler);
  return previous;
}

int ShowPlatformMessageBox(QObject* owner, const std::string& text, const std::string& caption, uint32_t type) {
  MessageBoxHandler handler;
  {
    // A copy runs outside the lock: a handler may run a modal loop that shows another box.
    std::lock_guard<std::mutex> lock(g_handlerMutex);
    handler = g_handler;
  }
  MessageBoxRequest request;
  request.owner = owner;
  request.text = text;
  request.caption = caption;
  request.type = type;
  if (handler) return handler(request);
  return DefaultAnswer(request);
}

bool PopupsAllowed() { return g_popupsAllowed.load(); }

void SetPopupsAllowed(bool allowed) { g_popupsAllowed.store(allowed); }

}  // namespace tavix::platform
