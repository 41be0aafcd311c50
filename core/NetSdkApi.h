#pragma once
// The network SDK as a table of entry points. The core calls the SDK only through such a
// table, the real library by default, so that a test can count or fail calls.
#include "sdk/netsdk/NetSdk.h"

namespace tavix {

// X(name): one entry per exported NetSdk_<name> function.
#define TAVIX_NETSDK_ENTRIES(X) \
  X(Init) \
  X(Cleanup) \
  X(GetLastError) \
  X(SetNetworkParam) \
  X(SetConnectTime) \
  X(GetConnectTime) \
  X(SetMessageCallback) \
  X(Ordinal157) \
  X(SetMediaSilenceTime) \
  X(GetQueueStats) \
  X(LoginEx) \
  X(Login) \
  X(Logout) \
  X(GetDevConfig) \
  X(GetChannelConfig) \
  X(SetChannelConfig) \
  X(GetDevConfigEx) \
  X(SetDevConfigEx) \
  X(QueryRecordState) \
  X(SetRecordState) \
  X(GetJsonConfig) \
  X(SetJsonConfig) \
  X(OperateUser) \
  X(OperateUserEx) \
  X(QueryDevState) \
  X(QueryChannelNames) \
  X(SetChannelNames) \
  X(QueryDeviceTime) \
  X(SetDeviceTime) \
  X(RebootDevice) \
  X(Ordinal82) \
  X(ControlDevice) \
  X(Ordinal85) \
  X(Ordinal8) \
  X(StartRealPlay) \
  X(StopRealPlay) \
  X(SetRealDataCallback) \
  X(GetStreamRate) \
  X(PtzControl) \
  X(SetTalkOption) \
  X(StartTalk) \
  X(StopTalk) \
  X(SendTalkData) \
  X(StartAudioCapture) \
  X(StopAudioCapture) \
  X(PlayTalkAudio) \
  X(QueryRecordFile) \
  X(QueryRecordExists) \
  X(PlayBackByTime) \
  X(PlayBackByFile) \
  X(DownloadByTime) \
  X(DownloadByFile) \
  X(SeekPlayBack) \
  X(PlayBackControl) \
  X(StopPlayBack) \
  X(StopDownload) \
  X(QueryDeviceLog) \
  X(Ordinal112) \
  X(Ordinal57) \
  X(Ordinal124) \
  X(Ordinal77) \
  X(Ordinal78) \
  X(Ordinal114) \
  X(Ordinal117) \
  X(QueryDdnsAddress) \
  X(QueryDecoderInfo) \
  X(QueryDecodeChannel) \
  X(Ordinal147) \
  X(Ordinal136) \
  X(Ordinal138) \
  X(GetDecoderTour) \
  X(GetDecoderTourItem) \
  X(SetDecoderTour) \
  X(AddDecoderTourItem) \
  X(Ordinal141) \
  X(ControlDecoderTour)

struct NetSdkApi {
#define TAVIX_NETSDK_FIELD(name) decltype(&NetSdk_##name) name = &NetSdk_##name;
  TAVIX_NETSDK_ENTRIES(TAVIX_NETSDK_FIELD)
#undef TAVIX_NETSDK_FIELD
};

// The table of the real library.
const NetSdkApi& RealNetSdkApi();

}  // namespace tavix
