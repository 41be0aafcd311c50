#pragma once
// The decoder-server client library's exports, by name with C linkage. Every export
// returns 0 or a positive session handle on success, else a negative code:
//   -1 no server address            -2 a session to that address and port exists
//   -3 session cannot be made       -4 the connection cannot be made
//   -5 no answer within 3000 ms     -6 status 427 (another user is logged in)
//   -7 status 423 (user name)       -8 status 424 (password)
//   -9 no session with this handle  -10 no made task with this id
//   -11 plan XML cannot be built    -12 status 406
//   -13 window index out of range   -14 project entry cannot be made
//   -15 no made task with this id   -16 no made project with this id
//   -17 status 430                  -18 an answer status no other code names
//   -19 a text holds a byte the form or the device info separates with ('&', '=', '@',
//       '$' or a control byte): refused, nothing sent or made
//   -20 an argument out of range (output outside 0 to 31, address of 20 characters or
//       more, port outside 1 to 65535)
// Calls that wait block their caller for at most 3000 ms per awaited answer. An answer
// belongs to the request whose sequence its "CFL_Asynch" line echoes; a late answer, or
// one that echoes no waiting request, is dropped with a diagnostic line.
#include <cstdint>
#include <functional>
#include <string>

#include "libs/wallclient/VornPlan.h"

extern "C" {

// Session handle, event (0: connection lost), 0, user value. Called on the library's poll
// thread: it must return quickly and must not call into the library.
typedef void (*VornNotifyCallback)(int32_t handle, int32_t event, int32_t reserved, int32_t user);

// Stores the callback and starts the poll thread (first call only); 1.
WALLCLIENT_API int32_t VORN_Init(VornNotifyCallback callback, int32_t user);
// 1; sessions are not touched.
WALLCLIENT_API int32_t VORN_Cleanup();
WALLCLIENT_API int32_t VORN_Login(const char* address, int32_t port, const char* user, const char* password);
WALLCLIENT_API int32_t VORN_Logoff(int32_t handle);
// kind nonzero: task; 0: project. 0, -5, -9, -10, -11, -12, -16, -17, -18, -20.
WALLCLIENT_API int32_t VORN_SetPlan(int32_t handle, int32_t output, int32_t id, int32_t kind);
// 0, -5 (no answer), -9, -12, -17, -18 (the answer's status as for a plan), -20.
WALLCLIENT_API int32_t VORN_StopPlan(int32_t handle, int32_t output);
WALLCLIENT_API int32_t VORN_ClearPlan(int32_t id, int32_t kind);
WALLCLIENT_API int32_t VORN_MakeTask(int32_t taskId, tavix::wallclient::VornTaskItem item);
WALLCLIENT_API int32_t VORN_MakeProject(int32_t projectId, int32_t taskId, int32_t hour, int32_t minute);
WALLCLIENT_API int32_t VORN_GetPlan();
WALLCLIENT_API int32_t VORN_GetWindowStatus();
WALLCLIENT_API int32_t VORN_ReadTaskFile();
WALLCLIENT_API int32_t VORN_SaveTaskFile();
}

namespace tavix::wallclient {

enum : int32_t {
  kVornUnexpectedStatus = -18,
  kVornSeparator = -19,
  kVornOutOfRange = -20,
};

// The shortest heartbeat period: an "expires" of 0 or 1 beats once a second.
constexpr uint32_t kMinHeartbeatMs = 1000;
// Sessions in the table (for tests).
WALLCLIENT_API int VornSessionCount();
// Where the library's diagnostic lines go (empty: standard output); the previous one.
WALLCLIENT_API std::function<void(const std::string&)> SetVornDiagnosticSink(std::function<void(const std::string&)> sink);

}  // namespace tavix::wallclient
