#include "core/decoders/CardLinkApi.h"

namespace tavix {

#ifdef TAVIX_HAVE_CARDLINK

const CardLinkApi& RealCardLinkApi() {
  static const CardLinkApi api{
      &JQ_GetDspCount,       &JQ_SetDECProgressCB,      &JQ_InitDecDevice,       &JQ_ReleaseDecDevice,
      &JQ_GetDisplayChannelCount,
      &JQ_GetBoardCount,     &JQ_GetBoardDetail,        &JQ_ChannelOpen,         &JQ_ChannelClose,
      &JQ_OpenStream,        &JQ_CloseStream,           &JQ_ResetStream,         &JQ_InputData,
      &JQ_Play,              &JQ_Stop,                  &JQ_PlaySound,           &JQ_StopSound,
      &JQ_SetAudioPreview,   &JQ_SetStreamOpenMode,     &JQ_InitDirectDraw3,     &JQ_SetDisplayPara2,
      &JQ_SetDecoderVideoExtOutput, &JQ_SetDisplayRegion, &JQ_SetVideoMode,      &JQ_SetDisplayVideoBrightness,
      &JQ_SetTVMargin,       &JQ_GetPictureSize,        &JQ_GetYV12Image,        &JQ_ConvertToBmpFile,
  };
  return api;
}

#else

// Built without the card library: no processor is ever found.
namespace {
int NoDsp() { return 0; }
// Taking its address for a table field deduces Args from that field's type, so one template fits
// every signature that returns int.
template <typename... Args>
int Refuse(Args...) { return JQ_ERR_ARGUMENT; }
}  // namespace

const CardLinkApi& RealCardLinkApi() {
  // Filled by position: the four NoDsp entries must stay at the three count calls and
  // releaseDevice.
  static const CardLinkApi api{
      &NoDsp,   &Refuse,  &Refuse,  &NoDsp,   &NoDsp,   &NoDsp,   &Refuse,  &Refuse,  &Refuse,  &Refuse,  &Refuse,
      &Refuse,  &Refuse,  &Refuse,  &Refuse,  &Refuse,  &Refuse,  &Refuse,  &Refuse,  &Refuse,  &Refuse,
      &Refuse,  &Refuse,  &Refuse,  &Refuse,  &Refuse,  &Refuse,  &Refuse,  &Refuse,
  };
  return api;
}

#endif

}  // namespace tavix
