#pragma once
// The high-definition pair of configuration controls the host control can make in place of
// the standard pair: the configuration control (lenssetup) and the extended-pages control
// (lenspanel). Header only. Callbacks cross as the records of ParamdeskContract.h; windows
// as object handles.
#include <cstdint>

#include "platform/com/ParamdeskContract.h"

namespace tavix::lenssetup {

inline constexpr const char* kClassId = "{4A75457C-9F57-4E9B-A128-89523F5044B4}";
inline constexpr const char* kProgId = "LENSSETUP.LenssetupCtrl.1";

// The configuration control's members and event are those of the device configuration
// control; it takes 1 to 13 and the about box.
using enum paramdesk::Dispatch;
using enum paramdesk::Event;

}  // namespace tavix::lenssetup

namespace tavix::lenspanel {

inline constexpr const char* kClassId = "{F46D1E93-5CC3-4E1E-836E-369779FFD061}";
inline constexpr const char* kProgId = "LENSPANEL.LenspanelCtrl.1";

enum Dispatch : int {
  kRegisterGetParmBackcall = 1,   // ParmCallbackRecord
  kRegisterSaveParmBackcall = 2,  // ParmCallbackRecord
  kSetLanguageIniFilePath = 3,    // text path
  kRefreshParm = 4,               //
  kSetExParam = 5,                // long
  kGetWndInterDlg = 6,            // long page type, long parent window handle -> long page window handle
  kRegisterGetConfigValue = 7,    // ConfigValueRecord
  kRegisterPreview = 8,           // PreviewCallbackRecord
  kRegisterJsonGet = 9,           // JsonGetCallbackRecord
  kRegisterJsonSet = 10,          // JsonSetCallbackRecord
  kSetHdValue = 11,               // long
};

// The preview request of a page: the window handle to show in (0: none), the draw callback
// and its user value, and the start flag (0 stops).
struct PreviewRequest {
  int32_t window = 0;
  void (*draw)(int32_t port, void* context, intptr_t user) = nullptr;
  int32_t start = 0;
  intptr_t drawUser = 0;
};
// Starts or stops the preview of a request: 0, or -1 when the play port failed.
using PreviewBackcall = int32_t (*)(const PreviewRequest* request, intptr_t user);
// Reads the JSON text of a name on a channel into text (size bytes): non-zero for success.
using JsonGetBackcall = int32_t (*)(const char* name, int32_t channel, char* text, int32_t size, int32_t* error,
                                    int32_t waitMs, intptr_t user);
// Writes the JSON text of a name on a channel: non-zero for success; *restart set when the
// device must restart for it.
using JsonSetBackcall = int32_t (*)(const char* name, int32_t channel, const char* text, int32_t size,
                                    int32_t* error, int32_t* restart, int32_t waitMs, intptr_t user);

struct PreviewCallbackRecord {
  static constexpr int kRecordKind = 0x48445056;  // "HDPV"
  PreviewBackcall callback = nullptr;
  intptr_t user = 0;
};
struct JsonGetCallbackRecord {
  static constexpr int kRecordKind = 0x48444A47;  // "HDJG"
  JsonGetBackcall callback = nullptr;
  intptr_t user = 0;
};
struct JsonSetCallbackRecord {
  static constexpr int kRecordKind = 0x48444A53;  // "HDJS"
  JsonSetBackcall callback = nullptr;
  intptr_t user = 0;
};

}  // namespace tavix::lenspanel
