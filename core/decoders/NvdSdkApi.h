#pragma once
// The network SDK's operations that reach decoders, as a table of entry points: the real
// library by default, a fake one in tests. The core fills it from its own SDK table.
#include "sdk/netsdk/NetSdk.h"

namespace tavix {

// X(name): one entry per NetSdk_<name> function the decoder manager calls.
#define TAVIX_NVDSDK_ENTRIES(X) \
  X(Login) \
  X(Logout) \
  X(QueryDecoderInfo) \
  X(GetDevConfig) \
  X(GetChannelConfig) \
  X(SetChannelConfig) \
  X(Ordinal85) \
  X(SetTalkOption) \
  X(StartTalk) \
  X(SendTalkData) \
  X(StopTalk) \
  X(StopAudioCapture) \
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

struct NvdSdkApi {
#define TAVIX_NVDSDK_FIELD(name) decltype(&NetSdk_##name) name = &NetSdk_##name;
  TAVIX_NVDSDK_ENTRIES(TAVIX_NVDSDK_FIELD)
#undef TAVIX_NVDSDK_FIELD
};

// Fills the decoder table from any table that has the same entries (the core's).
template <typename Table>
NvdSdkApi NvdSdkApiFrom(const Table& table) {
  NvdSdkApi api;
#define TAVIX_NVDSDK_COPY(name) api.name = table.name;
  TAVIX_NVDSDK_ENTRIES(TAVIX_NVDSDK_COPY)
#undef TAVIX_NVDSDK_COPY
  return api;
}

}  // namespace tavix
