#pragma once
// The decode-card library: one flat list of decode channels and one of display channels
// over the media processors (DSPs) of the PC decode card, driven through the board layer
// (libs/qbx). Exported with C linkage. Every JQ_* export returns 0 or a negative code
// (JQ_ERR_*); JQ_InputData returns the number of bytes taken.
//
// Decode channels are addressed by handle (index + 1, from JQ_ChannelOpen); three routing
// exports take the 0-based index. Display channels, DSPs and boards by 0-based index.
// One process at a time may use the library: in a second process every export is -18.
#include <stdint.h>

#define CARDLINK_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Result codes.
#define JQ_OK 0
#define JQ_ERR_NO_MEMORY (-1)       // no memory for a preview object
#define JQ_ERR_NO_SURFACE (-10)     // the channel has no preview surface
#define JQ_ERR_FILE (-12)           // a file cannot be opened, created or written
#define JQ_ERR_ARGUMENT (-16)       // bad handle, index or argument, or wrong mode
#define JQ_ERR_RAW_MODE (-17)       // the kind of input does not fit the raw mode
#define JQ_ERR_REFUSED (-18)        // refused in this process; already running, nothing to stop,
                                    // a preview window already set, no timer
#define JQ_ERR_UNSUPPORTED (-19)    // not supported
#define JQ_ERR_THREAD (-26)         // the file-play thread cannot be created
#define JQ_ERR_BUSY (-27)           // the channel stayed busy, or a stop timed out
#define JQ_ERR_NO_DSP (-28)         // no DSP found, or no preview window for the channel
#define JQ_ERR_NOT_INITIALISED (-29)

#define JQ_LIBRARY_VERSION 0x30009

#pragma pack(push, 4)
// JQ_GetDspDetail. Fields 3 and 4 are written only when the DSP has a decode channel,
// 5 and 6 only when it has a display channel; `unused` is not written.
typedef struct JqDspDetail {
  int32_t zero;                 // set to 0
  int32_t unused;
  int32_t playChannels;
  int32_t firstDecodeChannel;   // decode channel index
  int32_t displayChannels;
  int32_t firstDisplayChannel;  // display channel index
} JqDspDetail;

// JQ_GetBoardDetail (all fields zeroed first).
typedef struct JqBoardDetail {
  int32_t boardInfo[6];         // words 1..6 of the board layer's board record;
                                // [0] 1 for a board of second-kind DSPs, [5] its DSP count
  int32_t firstDsp;             // 0-based index of the board's first DSP
  int32_t zero1[2];
  int32_t playChannels;         // over all DSPs of the board
  int32_t firstDecodeChannel;
  int32_t displayChannels;
  int32_t firstDisplayChannel;
  int32_t zero2[4];
} JqBoardDetail;

// JQ_GetVersion.
typedef struct JqVersion {
  int32_t library;              // JQ_LIBRARY_VERSION
  int32_t zero;
  int32_t managerVersion;
  int32_t managerBuild;
  int32_t dspVersion;           // major << 16 | minor
  int32_t reserved;             // 0
} JqVersion;

// Times of file playback: the layout of a system-time record. All zero for no time.
typedef struct JqTime {
  uint16_t year;                // full year, e.g. 2009
  uint16_t month;               // 1..12
  uint16_t dayOfWeek;           // always 0
  uint16_t day;
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint16_t milliseconds;        // always 0
} JqTime;

// A region of a display channel for JQ_SetDisplayRegion, in 704 x 576 units (24 bytes).
typedef struct JqRegionRecord {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  int32_t reserved[2];          // not read
} JqRegionRecord;

// Preview rectangle of JQ_SetDisplayPara, JQ_SetDisplayPara2 and JQ_GetDisplayPara.
typedef struct JqDisplayPara {
  int32_t enable;               // 0 hides the preview (set exports only)
  int32_t reserved1;
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  int32_t reserved2;
} JqDisplayPara;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(JqDspDetail) == 24, "six words");
static_assert(sizeof(JqBoardDetail) == 68, "seventeen words");
static_assert(sizeof(JqVersion) == 24, "six words");
static_assert(sizeof(JqTime) == 16, "eight half-words");
static_assert(sizeof(JqRegionRecord) == 24, "region record stride");
static_assert(sizeof(JqDisplayPara) == 28, "seven words");
#endif

// Called once per DSP during JQ_InitDecDevice, after that DSP's channels exist.
typedef void (*JQ_ProgressCallback)(int dspIndex, int dspCount, int user);

// How JQ_SetFileEndMsg's message reaches its window: the program installs a poster (its
// application messages); without one the message is dropped. Both values are 0.
typedef void (*JQ_MessagePoster)(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam);
CARDLINK_API void JQ_SetMessagePoster(JQ_MessagePoster poster);

// A preview window is a play-library surface handle (the video grid's window handle).
typedef intptr_t JQ_Window;

// ---- Frame ------------------------------------------------------------------------------
CARDLINK_API int JQ_InitDecDevice(int* channelCount);
CARDLINK_API int JQ_ReleaseDecDevice(void);
CARDLINK_API int JQ_SetDECProgressCB(JQ_ProgressCallback callback, int user);
CARDLINK_API int JQ_GetDspCount(void);
CARDLINK_API int JQ_GetDspDetail(int dspIndex, JqDspDetail* out);
CARDLINK_API int JQ_GetBoardCount(void);
CARDLINK_API int JQ_GetBoardDetail(int boardIndex, JqBoardDetail* out);
CARDLINK_API int JQ_GetVersion(JqVersion* out);
CARDLINK_API int JQ_ChannelOpen(int index, int* handle);

// ---- Decode channels --------------------------------------------------------------------
CARDLINK_API int JQ_ChannelClose(int handle);
CARDLINK_API int JQ_OpenStream(int handle, int ignored1, int ignored2);
CARDLINK_API int JQ_ResetStream(int handle);
CARDLINK_API int JQ_CloseStream(int handle);
CARDLINK_API int JQ_InputData(int handle, const uint8_t* data, int length);
CARDLINK_API int JQ_OpenFile(int handle, const char* path);
CARDLINK_API int JQ_CloseFile(int handle);
CARDLINK_API int JQ_Play(int handle);
CARDLINK_API int JQ_Stop(int handle);
CARDLINK_API int JQ_Pause(int handle, int pause);
CARDLINK_API int JQ_PlaySound(int handle);
CARDLINK_API int JQ_StopSound(int handle);
CARDLINK_API int JQ_SetVolume(int handle, int volume);           // 0..65535
CARDLINK_API int JQ_StartCapFile(int handle, const char* path);
CARDLINK_API int JQ_StopCapFile(int handle);
CARDLINK_API int JQ_GetSpeed(int handle, int* speed);
CARDLINK_API int JQ_SetSpeed(int handle, int speed);             // -4 (single step) .. 4
CARDLINK_API int JQ_Jump(int handle, int value);
CARDLINK_API int JQ_SetJumpInterval(int handle, int value);
CARDLINK_API int JQ_GetCurrentFrameRate(int handle, int* rate);
CARDLINK_API int JQ_SetFileEndMsg(int handle, JQ_Window window, uint32_t message);
CARDLINK_API int JQ_SetStreamOpenMode(int handle, int mode);     // 0..5
CARDLINK_API int JQ_GetStreamOpenMode(int handle, int* mode);
CARDLINK_API int JQ_SetAudioPreview(int handle, int on);
CARDLINK_API int JQ_SetDecoderAudioOutput(int channelIndex, int output, int ignored);
// Raw pictures: kinds 0 I420, 1 YV12, 2 packed Y0 U Y1 V, 3 packed U Y0 V Y1.
CARDLINK_API int JQ_SetRawPlayMode(int handle, int on);
CARDLINK_API int JQ_InputRawData(int handle, const uint8_t* data, int length);
CARDLINK_API int JQ_UpdateVideoFormat(int handle, int width, int height, int frameRate, int kind);

// ---- File positions and times -------------------------------------------------------------
CARDLINK_API int JQ_SetPlayPos(int handle, int percent);
CARDLINK_API int JQ_GetPlayPos(int handle, int* percent);
CARDLINK_API int JQ_GetCurrentFrameNum(int handle, int* frame);
CARDLINK_API int JQ_GetFileTotalFrames(int handle, int* frames);
CARDLINK_API int JQ_GetFileTime(int handle, int* seconds);
CARDLINK_API int JQ_GetCurrentFrameTime(int handle, int* seconds);
CARDLINK_API int JQ_GetPlayedFrames(int handle, int* frames);
CARDLINK_API int JQ_GetFileAbsoluteTime(int handle, JqTime* start, JqTime* end);
CARDLINK_API int JQ_GetCurrentAbsoluteTime(int handle, JqTime* time);
CARDLINK_API int JQ_LocateByAbsoluteTime(int handle, JqTime time);
CARDLINK_API int JQ_LocateByFrameNumber(int handle, uint32_t frame);

// ---- Display channels -------------------------------------------------------------------
CARDLINK_API int JQ_GetDisplayChannelCount(void);
CARDLINK_API int JQ_SetDefaultVideoStandard(int standard);       // 1 PAL, 2 NTSC
CARDLINK_API int JQ_SetDisplayStandard(int display, int ntsc);   // nonzero NTSC
CARDLINK_API int JQ_SetDisplayRegion(int display, int count, const JqRegionRecord* regions, int ignored);
CARDLINK_API int JQ_ClearDisplayRegion(int display, uint32_t regionMask);
CARDLINK_API int JQ_SetDisplayRegionPosition(int display, int region, int x, int y);
// `picture`: planar 4:2:0 of the region's width x height.
CARDLINK_API int JQ_FillDisplayRegion(int display, int region, const uint8_t* picture);
CARDLINK_API int JQ_SetDecoderVideoExtOutput(int channelIndex, int port, int on, int display, int region,
                                             int ignored);
CARDLINK_API int JQ_SetDecoderVideoOutput(int channelIndex, int port, int on, int display, int region,
                                          int ignored);
CARDLINK_API int JQ_SetTVMargin(int display, int left, int top, int right, int bottom);
CARDLINK_API int JQ_SetDisplayVideoBrightness(int display, int brightness);  // 0..255
CARDLINK_API int JQ_GetVideoMode(int display, int* mode);        // 1 or 2
CARDLINK_API int JQ_SetVideoMode(int display, int mode);

// ---- PC preview -------------------------------------------------------------------------
CARDLINK_API int JQ_InitDirectDraw(JQ_Window window, int ignored);
CARDLINK_API int JQ_InitDirectDraw2(JQ_Window window, int dspIndex, int ignored);
CARDLINK_API int JQ_InitDirectDraw3(JQ_Window window, int handle, int ignored);
CARDLINK_API int JQ_ReleaseDirectDraw(void);
CARDLINK_API int JQ_SetDisplayPara(int handle, const JqDisplayPara* para);   // window pixels
CARDLINK_API int JQ_SetDisplayPara2(int handle, const JqDisplayPara* para);  // 704 x 576 units
CARDLINK_API int JQ_GetDisplayPara(int handle, JqDisplayPara* para);

// ---- Snapshot ---------------------------------------------------------------------------
// The preview picture's size, and a copy of it as planar 4:2:0 (Y, then U, then V).
CARDLINK_API int JQ_GetPictureSize(int handle, int* width, int* height);
CARDLINK_API int JQ_GetYV12Image(int handle, uint8_t* buffer, int size);
// Writes a 24-bit BMP of a planar 4:2:0 picture of `size` bytes, creating the folders of
// `path` on the way. 0 when the file was written; -16 for a bad picture or size; -12
// when nothing was written.
CARDLINK_API int JQ_ConvertToBmpFile(const uint8_t* picture, int size, int width, int height, const char* path,
                                     int ignored);

// ---- Not supported (-19) ----------------------------------------------------------------
CARDLINK_API int JQ_SetVideoOutStandard(int a, int b);
CARDLINK_API int JQ_SetDspDeadlockMsg(int a, int b);
CARDLINK_API int JQ_GetChannelNum(int a, int b, int c, int d);
CARDLINK_API int JQ_ResetDsp(int a);
CARDLINK_API int JQ_OpenStreamEx(int a, int b, int c);
CARDLINK_API int JQ_CloseStreamEx(int a);
CARDLINK_API int JQ_InputVideoData(int a, int b, int c);
CARDLINK_API int JQ_InputAudioData(int a, int b, int c);
CARDLINK_API int JQ_SetFileRef(int a, int b, int c);
CARDLINK_API int JQ_ImportFileRef(int a, int b, int c);
CARDLINK_API int JQ_ExportFileRef(int a, int b, int c);
CARDLINK_API int JQ_SetDisplayVideoCapture(int a, int b, int c, int d, int e, int f);
CARDLINK_API int JQ_SetDecoderPostProcess(int a, int b);
CARDLINK_API int JQ_RegisterDisplayVideoCaptureCallback(int a, int b);

#ifdef __cplusplus
}
#endif
