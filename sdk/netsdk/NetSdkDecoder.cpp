// Network decoder operations. Until devices answer them, each refuses as not supported.
#include "sdk/netsdk/NetSdk.h"
#include "sdk/netsdk/internal/LastError.h"

using namespace tavix::netsdk;

namespace {
int32_t Unsupported(int32_t login) {
  if (!FindSession(login)) return 0;
  return FailWith(NETSDK_ERR_NOT_SUPPORTED);
}
}  // namespace

int32_t NetSdk_QueryDecoderInfo(int32_t login, void*, int32_t) { return Unsupported(login); }
int32_t NetSdk_QueryDecodeChannel(int32_t login, int32_t, void*, int32_t) { return Unsupported(login); }
int32_t NetSdk_Ordinal147(int32_t login, int32_t, void*, int32_t) { return Unsupported(login); }
int32_t NetSdk_Ordinal136(int32_t login, int32_t, void*, int32_t) { return Unsupported(login); }
int32_t NetSdk_Ordinal138(int32_t login, int32_t, int32_t, int32_t, const uint8_t*, int32_t, int32_t) {
  return Unsupported(login);
}
int32_t NetSdk_GetDecoderTour(int32_t login, int32_t, void*, int32_t) { return Unsupported(login); }
int32_t NetSdk_GetDecoderTourItem(int32_t login, int32_t, int32_t, void*, int32_t) { return Unsupported(login); }
int32_t NetSdk_SetDecoderTour(int32_t login, int32_t, const void*, int32_t) { return Unsupported(login); }
int32_t NetSdk_AddDecoderTourItem(int32_t login, int32_t, int32_t, const uint8_t*, int32_t, int32_t) {
  Unsupported(login);
  return -1;
}
int32_t NetSdk_Ordinal141(int32_t login, int32_t, int32_t, int32_t) { return Unsupported(login); }
int32_t NetSdk_ControlDecoderTour(int32_t login, int32_t, int32_t, int32_t) {
  Unsupported(login);
  return -1;
}
