#pragma once
// Message boxes reachable from window-free code. The widget layer's modal seam installs
// the handler; without one, the box is logged and answered with a safe default.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Export.h"

class QObject;

namespace tavix::platform {

// Type flags and results keep the classic numbers callers pass and test.
constexpr uint32_t MB_OK = 0x00;
constexpr uint32_t MB_OKCANCEL = 0x01;
constexpr uint32_t MB_ABORTRETRYIGNORE = 0x02;
constexpr uint32_t MB_YESNOCANCEL = 0x03;
constexpr uint32_t MB_YESNO = 0x04;
constexpr uint32_t MB_RETRYCANCEL = 0x05;
constexpr uint32_t MB_TYPEMASK = 0x0F;
constexpr uint32_t MB_ICONERROR = 0x10;  // also the stop and hand icon
constexpr uint32_t MB_ICONSTOP = MB_ICONERROR;
constexpr uint32_t MB_ICONQUESTION = 0x20;
constexpr uint32_t MB_ICONWARNING = 0x30;  // also the exclamation icon
constexpr uint32_t MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr uint32_t MB_ICONINFORMATION = 0x40;
constexpr uint32_t MB_ICONMASK = 0xF0;
constexpr uint32_t MB_DEFBUTTON2 = 0x100;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

struct MessageBoxRequest {
  QObject* owner = nullptr;  // the owner window, may be null
  std::string text;
  std::string caption;
  uint32_t type = MB_OK;
};

using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;

// Installs the handler (an empty one restores the default). Returns the previous handler.
TAVIX_PLATFORM_API MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Shows a box through the installed handler and returns the button chosen. The default
// handler logs "caption: text" and answers IDOK for MB_OK; IDCANCEL for the types with a
// Cancel button (MB_OKCANCEL, MB_YESNOCANCEL, MB_RETRYCANCEL); IDNO for MB_YESNO; IDABORT
// for MB_ABORTRETRYIGNORE; IDCANCEL for any other type value.
TAVIX_PLATFORM_API int ShowPlatformMessageBox(QObject* owner, const std::string& text,
                                              const std::string& caption, uint32_t type);

// The "pop-ups allowed" flag that the modal seam clears while a box runs.
TAVIX_PLATFORM_API bool PopupsAllowed();
TAVIX_PLATFORM_API void SetPopupsAllowed(bool allowed);

}  // namespace tavix::platform
