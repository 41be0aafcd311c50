#pragma once
// What the configuration host control calls of the network SDK, the JSON helper and the
// play SDK, as one table of entry points: the real libraries by default, so that a test
// can count, time or fail every call.
#include "sdk/netsdk/NetSdk.h"
#include "sdk/playsdk/PlaySdk.h"
#include "sdk/webjson/WebJson.h"

namespace tavix::optionhost {

// X(name): one entry per exported NetSdk_<name> function the control calls.
#define TAVIX_HOST_NETSDK_ENTRIES(X) \
  X(Init)                            \
  X(Cleanup)                         \
  X(GetLastError)                    \
  X(SetNetworkParam)                 \
  X(LoginEx)                         \
  X(Login)                           \
  X(Logout)                          \
  X(QueryDdnsAddress)                \
  X(GetChannelConfig)                \
  X(SetChannelConfig)                \
  X(GetDevConfig)                    \
  X(GetDevConfigEx)                  \
  X(SetDevConfigEx)                  \
  X(QueryDevState)                   \
  X(ControlDevice)                   \
  X(QueryRecordState)                \
  X(SetRecordState)                  \
  X(OperateUser)                     \
  X(OperateUserEx)                   \
  X(Ordinal57)                       \
  X(Ordinal124)                      \
  X(Ordinal77)                       \
  X(Ordinal78)                       \
  X(Ordinal112)                      \
  X(Ordinal114)                      \
  X(Ordinal117)                      \
  X(QueryDeviceLog)                  \
  X(GetJsonConfig)                   \
  X(SetJsonConfig)                   \
  X(StartRealPlay)                   \
  X(StopRealPlay)                    \
  X(SetRealDataCallback)

// X(name): the play SDK's PlaySdk_<name> functions of the control's own preview.
#define TAVIX_HOST_PLAYSDK_ENTRIES(X) \
  X(SetStreamMode)                    \
  X(OpenStream)                       \
  X(CloseStream)                      \
  X(InputData)                        \
  X(SetDrawCallback)                  \
  X(Play)                             \
  X(Stop)                             \
  X(Ordinal39)

struct HostSdkApi {
#define TAVIX_HOST_NETSDK_FIELD(name) decltype(&NetSdk_##name) name = &NetSdk_##name;
  TAVIX_HOST_NETSDK_ENTRIES(TAVIX_HOST_NETSDK_FIELD)
#undef TAVIX_HOST_NETSDK_FIELD
  // The JSON helper.
  decltype(&WEB_CLIENT_ParseData) ParseData = &WEB_CLIENT_ParseData;
  decltype(&WEB_CLIENT_PacketData) PacketData = &WEB_CLIENT_PacketData;
  // The play SDK, prefixed so the names do not meet the network SDK's.
#define TAVIX_HOST_PLAYSDK_FIELD(name) decltype(&PlaySdk_##name) Play##name = &PlaySdk_##name;
  TAVIX_HOST_PLAYSDK_ENTRIES(TAVIX_HOST_PLAYSDK_FIELD)
#undef TAVIX_HOST_PLAYSDK_FIELD
};

// The table of the real libraries.
const HostSdkApi& RealHostSdkApi();

}  // namespace tavix::optionhost
