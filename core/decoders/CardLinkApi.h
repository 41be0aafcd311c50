/*
 * Describes the decode-card library as a struct of function pointers, so that code calls it
 * through a table and not by name. RealCardLinkApi returns the table for the current build, and a
 * test can pass its own with single entries replaced.
 */
#pragma once
// The decode-card library's entry points the decode-card manager calls, as a table, so
// that tests can fail single calls.
#include "libs/cardlink/CardLink.h"

namespace tavix {

struct CardLinkApi {
  // decltype takes each pointer type from the library's declaration, so a changed signature there
  // shows up as a compile error. Both tables in the source file are filled by position, so a field
  // added or moved here needs the same change in each.
  decltype(&JQ_GetDspCount) getDspCount;
  decltype(&JQ_SetDECProgressCB) setProgressCallback;
  decltype(&JQ_InitDecDevice) initDevice;
  decltype(&JQ_ReleaseDecDevice) releaseDevice;
  decltype(&JQ_GetDisplayChannelCount) getDisplayChannelCount;
  decltype(&JQ_GetBoardCount) getBoardCount;
  decltype(&JQ_GetBoardDetail) getBoardDetail;
  decltype(&JQ_ChannelOpen) channelOpen;
  decltype(&JQ_ChannelClose) channelClose;
  decltype(&JQ_OpenStream) openStream;
  decltype(&JQ_CloseStream) closeStream;
  decltype(&JQ_ResetStream) resetStream;
  decltype(&JQ_InputData) inputData;
  decltype(&JQ_Play) play;
  decltype(&JQ_Stop) stop;
  decltype(&JQ_PlaySound) playSound;
  decltype(&JQ_StopSound) stopSound;
  decltype(&JQ_SetAudioPreview) setAudioPreview;
  decltype(&JQ_SetStreamOpenMode) setStreamOpenMode;
  decltype(&JQ_InitDirectDraw3) initDirectDraw3;
  decltype(&JQ_SetDisplayPara2) setDisplayPara2;
  decltype(&JQ_SetDecoderVideoExtOutput) setDecoderVideoExtOutput;
  decltype(&JQ_SetDisplayRegion) setDisplayRegion;
  decltype(&JQ_SetVideoMode) setVideoMode;
  decltype(&JQ_SetDisplayVideoBrightness) setDisplayVideoBrightness;
  decltype(&JQ_SetTVMargin) setTVMargin;
  decltype(&JQ_GetPictureSize) getPictureSize;
  decltype(&JQ_GetYV12Image) getYV12Image;
  decltype(&JQ_ConvertToBmpFile) convertToBmpFile;
};

// The linked library's entry points.
const CardLinkApi& RealCardLinkApi();

}  // namespace tavix
