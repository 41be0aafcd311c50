// The exported entry points of live video, PTZ and talk.
#include <cstring>

#include "sdk/devproto/MediaPackets.h"
#include "sdk/netsdk/internal/LastError.h"
#include "sdk/netsdk/internal/LivePlay.h"
#include "sdk/netsdk/NetSdk.h"
#include "sdk/netsdk/internal/SdkContext.h"
#include "sdk/netsdk/internal/TalkManager.h"

using tavix::netsdk::FailWith;
using tavix::netsdk::LivePlay;
using tavix::netsdk::SdkContext;
using tavix::netsdk::Succeed;
using tavix::netsdk::TalkManager;
namespace devproto = tavix::devproto;

namespace {
// Records NETSDK_ERR_NOT_INIT itself, so callers only return their failure value. It guards the
// calls that take a login, apart from the rate query; calls that take a handle leave the check to
// its lookup.
bool Ready() {
  if (SdkContext::Instance().initialised()) return true;
  FailWith(NETSDK_ERR_NOT_INIT);
  return false;
}
}  // namespace

extern "C" {

// Returns a positive handle for the other live calls, or 0 on failure. The window argument is
// ignored; the stream is available through NetSdk_SetRealDataCallback.
NETSDK_API int32_t NetSdk_StartRealPlay(int32_t login, int32_t channel, intptr_t /*window*/, int32_t streamType) {
  if (!Ready()) return 0;
  int32_t error = NETSDK_NOERROR;
  const int32_t handle = LivePlay::Instance().Start(login, channel, streamType, &error);
  // The manager reports failure through a handle that isn't positive and puts the reason in error,
  // which becomes the last error here.
  if (handle <= 0) return FailWith(error);
  Succeed();
  return handle;
}

NETSDK_API int32_t NetSdk_StopRealPlay(int32_t handle) {
  const int32_t code = LivePlay::Instance().Stop(handle);
  return code == NETSDK_NOERROR ? Succeed() : FailWith(code);
}

NETSDK_API int32_t NetSdk_SetRealDataCallback(int32_t handle, NetSdkRealDataCallback callback, intptr_t user) {
  const int32_t code = LivePlay::Instance().SetCallback(handle, callback, user);
  return code == NETSDK_NOERROR ? Succeed() : FailWith(code);
}

// A rate of 0 is a valid answer, so failure is -1. Any negative rate is reported as a bad handle.
NETSDK_API int32_t NetSdk_GetStreamRate(int32_t login, int32_t handle) {
  const int32_t rate = LivePlay::Instance().Rate(login, handle);
  if (rate < 0) {
    FailWith(NETSDK_ERR_BAD_HANDLE);
    return -1;
  }
  Succeed();
  return rate;
}

// Sends one PTZ command over the login's session. Success means that Send accepted it; no answer
// from the device is awaited here.
NETSDK_API int32_t NetSdk_PtzControl(int32_t login, int32_t channel, int32_t command, int32_t param1,
                                     int32_t param2, int32_t param3, int32_t stop) {
  if (!Ready()) return 0;
  auto session = SdkContext::Instance().Find(login);
  if (!session) return FailWith(NETSDK_ERR_BAD_HANDLE);
  const devproto::LoginReply& reply = session->loginReply();
  // The login reply's own channel count takes precedence, and the summary is used only if that
  // count is 0. With 16 channels, 0 to 15 are accepted.
  const int channels = reply.channels != 0 ? reply.channels : reply.summary.channels;
  // The command is sent as a single byte, so a value above 255 is refused instead of being cut:
  // 256 would otherwise go out as command 0.
  if (channel < 0 || channel >= channels || command < 0 || command > 255) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  devproto::PtzCommand ptz;
  ptz.command = static_cast<uint8_t>(command);
  ptz.channel = static_cast<uint8_t>(channel);
  ptz.stop = stop != 0;
  // The casts keep the bit pattern, so a negative parameter is sent as its two's complement: -1
  // becomes 0xFFFFFFFF.
  ptz.param1 = static_cast<uint32_t>(param1);
  ptz.param2 = static_cast<uint32_t>(param2);
  ptz.param3 = static_cast<uint32_t>(param3);
  const int32_t code = session->Send(devproto::EncodePtz(ptz));
  return code == NETSDK_NOERROR ? Succeed() : FailWith(code);
}

NETSDK_API int32_t NetSdk_SetTalkOption(int32_t login, int32_t option, const void* value) {
  if (!Ready()) return 0;
  int32_t error = NETSDK_NOERROR;
  // SetOption fills error on failure. The option and its value are passed through unchecked, so
  // their rules are TalkManager's.
  return TalkManager::Instance().SetOption(login, option, value, &error) ? Succeed() : FailWith(error);
}

// Follows the convention of NetSdk_StartRealPlay: a positive talk handle, or 0 with the reason as
// the last error. The handle is what NetSdk_SendTalkData and NetSdk_StopTalk expect.
NETSDK_API int32_t NetSdk_StartTalk(int32_t login, NetSdkTalkDataCallback callback, intptr_t user) {
  if (!Ready()) return 0;
  int32_t error = NETSDK_NOERROR;
  const int32_t talk = TalkManager::Instance().Start(login, callback, user, &error);
  if (talk <= 0) return FailWith(error);
  Succeed();
  return talk;
}

NETSDK_API int32_t NetSdk_StopTalk(int32_t talk) {
  int32_t error = NETSDK_NOERROR;
  return TalkManager::Instance().Stop(talk, &error) ? Succeed() : FailWith(error);
}

NETSDK_API int32_t NetSdk_SendTalkData(int32_t talk, const void* data, uint32_t length) {
  int32_t error = NETSDK_NOERROR;
  return TalkManager::Instance().Send(talk, data, length, &error) ? Succeed() : FailWith(error);
}

// Capture takes no login or talk handle, as it belongs to the one TalkManager of the process.
// StartCapture's outcome is not reported, so the return value says nothing about the device.
NETSDK_API int32_t NetSdk_StartAudioCapture(void) {
  TalkManager::Instance().StartCapture();
  return Succeed();
}

NETSDK_API int32_t NetSdk_StopAudioCapture(void) {
  TalkManager::Instance().StopCapture();
  return Succeed();
}

// Needs no talk handle. Null or empty data is refused here, so Play gets at least one byte.
NETSDK_API int32_t NetSdk_PlayTalkAudio(const void* data, uint32_t length) {
  if (data == nullptr || length == 0) return FailWith(NETSDK_ERR_BAD_ARGUMENT);
  TalkManager::Instance().Play(static_cast<const uint8_t*>(data), length);
  return Succeed();
}

}  // extern "C"
