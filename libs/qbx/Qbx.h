#pragma once
// The decode board layer: finds the media processors (DSPs) of the PCI decode boards,
// loads and starts their program, and offers play channels, raw-play channels and display
// channels on them. C linkage; every result is 0 or a positive code (QBX_ERR_*).
//
// Numbering: DSP numbers count from 1 (0 = every DSP where a function says so), board,
// channel, display and region numbers likewise. Unlike the card's original layer, every
// export checks its numbers against the DSPs and board objects that exist and answers
// QBX_ERR_ARGUMENT (6) for one out of range.
//
// Nothing runs while the library is merely loaded: the first QbxOpen starts the log, the
// four 10 ms channel clocks and the PC-screen updater; they end at process exit.
#include <stddef.h>
#include <stdint.h>

#define QBX_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

// Results.
enum {
  QBX_OK = 0,
  QBX_ERR_OPEN = 1,          // open sequence failed; DMA arena not valid or too small; a wait timed out
  QBX_ERR_START = 2,         // run-time server, message channel or DSP start failed; out of memory
  QBX_ERR_NOT_RUNNING = 3,   // message channel not running; no STUP in 20 s; no grant for a stream piece
  QBX_ERR_IMAGE = 4,         // image load failed (inside the packet layer: endpoint closing)
  QBX_ERR_NO_PICTURE = 5,    // an endpoint close waited in vain; no PC picture available
  QBX_ERR_ARGUMENT = 6,      // bad argument (also: unknown DSP, board object missing, DSP type 255)
  QBX_ERR_DSP = 7,           // DSP cannot be opened or queried; any other packet error
  QBX_ERR_CLOSING = 8,       // endpoint closing (as the packet exports return it)
  QBX_ERR_RESTARTING = 9,    // a load-and-start of this DSP is already in progress
  QBX_ERR_REGION_BUSY = 10,  // the region already has a source
  QBX_ERR_NOT_ATTACHED = 11, // the raw-play channel is not attached to a region
  QBX_ERR_NO_NEW_PICTURE = 13,
  QBX_ERR_DMA_EXHAUSTED = 21
};

// DSP kinds (QbxGetCpuType).
enum { QBX_CPU_TYPE0 = 0, QBX_CPU_TYPE1 = 1, QBX_CPU_UNKNOWN = 255 };

// Display standards.
enum { QBX_STANDARD_PAL = 1, QBX_STANDARD_NTSC = 2 };

// Video output modes of a type-1 DSP.
enum { QBX_OUT_TV = 1, QBX_OUT_VGA = 2 };

// VideoPacket kinds.
enum { QBX_KIND_I420 = 0, QBX_KIND_YV12 = 34, QBX_KIND_STREAM = 255 };

// Picture space of regions and preview rectangles, whatever the TV standard.
enum { QBX_SPACE_WIDTH = 704, QBX_SPACE_HEIGHT = 576 };

#pragma pack(push, 4)
// A packet between the decode-card library and the board layer. The fields keep the order
// of the card's 12-word record; the three plane pointers are pointer-sized, so `size` is
// sizeof(VideoPacket) (QBX_VIDEO_PACKET_SIZE) rather than 48.
//  - stream data (kind 255): plane[0] the bytes, planeBytes[0] their count;
//  - pictures (kind 0: plane[1] is U, plane[2] V; kind 34: plane[1] is V, plane[2] U):
//    planar 4:2:0 with the strides and plane sizes given.
typedef struct VideoPacket {
  uint32_t size;
  uint32_t kind;
  uint32_t width;
  uint32_t height;
  uint32_t lumaStride;
  uint32_t chromaStride;
  uint8_t* plane[3];
  uint32_t planeBytes[3];
  uint32_t reserved;
} VideoPacket;

// Board information (QbxGetBoardInfo): size must be 28.
typedef struct QbxBoardInfo {
  uint32_t size;
  uint32_t secondKind;    // 1 when the board's first DSP is of a type other than 0
  uint32_t reserved[4];
  uint32_t dspCount;      // 4
} QbxBoardInfo;

// Play channel information (QbxPlayQueryChannelInfo): size must be 36; the DSP fills
// `info` (run state, speed mode, direction, file state, decoded pictures, width, height,
// audio on, as the board's program reports them).
typedef struct QbxChannelInfo {
  uint32_t size;
  uint32_t info[8];
} QbxChannelInfo;

// Version record (QbxGetVersion).
typedef struct QbxVersionRecord {
  uint32_t dspVersion;      // major << 16 | minor of the DSP program
  uint32_t zero;
  uint32_t managerVersion;  // major << 16 | minor of the board manager
  uint32_t managerBuild;
  uint32_t layerVersion;    // 0x00030014 (3.20)
  uint32_t one;             // 1
} QbxVersionRecord;
#pragma pack(pop)

// sizeof(VideoPacket): 64 on a 64-bit build.
#define QBX_VIDEO_PACKET_SIZE (40u + 3u * sizeof(void*))
#define QBX_BOARD_INFO_SIZE 28u
#define QBX_CHANNEL_INFO_SIZE 36u

// Called every 10 ms of the board clock per play channel of a started DSP, on one of the
// layer's four clock threads, with the DSP and channel numbers (from 1) and the user
// value. The result is not used. It may call the packet and picture exports.
typedef int (*QbxChannelCallback)(int dsp, int channel, void* user);

// ---- Version, discovery and boards --------------------------------------------------
// Writes 3 and 20 (either pointer may be null); returns the version text
// ("qbx.dll version:3.20", with " dsp version:%d.%02d" after the first start).
QBX_API const char* QbxVersion(int* major, int* minor);
// Writes nothing when there is no DSP, DSP 1 cannot be reached or no DSP has started yet.
QBX_API void QbxGetVersion(QbxVersionRecord* record);
QBX_API int QbxNumber(int* count);          // 0; the DSP count
QBX_API int QbxGetBoardNum(int* count);     // 0; DSP count / 4
QBX_API int QbxGetBoardIndex(int dsp);      // (dsp - 1) / 4 + 1
QBX_API int QbxGetBoardInfo(int board, QbxBoardInfo* info);
QBX_API int QbxGetCpuType(int dsp, int* type);
QBX_API int QbxGetBoardPCIDetail(int dsp, int* first, int* second);

// ---- DSP life cycle and whole-DSP settings (dsp 0 = every DSP unless said otherwise) ---
QBX_API int QbxOpen(int dsp);
// imagePaths[type] for DSPs of type 0 and 1; a DSP of type 255 is refused (6).
QBX_API int QbxStart2(int dsp, const char* const* imagePaths);
QBX_API int QbxStart(int dsp, const char* imagePath);
QBX_API int QbxStop(int dsp);
QBX_API int QbxClose(int dsp);
QBX_API int QbxReset(int dsp);              // restart with the image already loaded
QBX_API void QbxDebugReset(int dsp);
QBX_API int QbxSetDisplayStandard(int dsp, int display, int standard);   // for the next start
QBX_API int QbxSetDisplayStandard2(int dsp, int display, int standard);  // now
QBX_API int QbxPlaySetToNTSC(int dsp);
QBX_API int QbxPlaySetToPAL(int dsp);
QBX_API int QbxSetAudioVolume(int dsp, int volume);                      // 0..100
// Routes the PC audio output to DSP `dsp` (not 0); a number above the DSP count switches
// it off.
QBX_API int QbxSwitchAudioOut(int dsp);
QBX_API void QbxSetTVMargin(int dsp, int left, int top, int right, int bottom);  // 800 x 600 units
QBX_API void QbxSetVideoOutMode(int dsp, int mode);                      // type-1 DSPs only
QBX_API int QbxGetVideoOutMode(int dsp);
QBX_API int QbxSetDisplayVideoBrightness(int dsp, int display, int percent);

// Leftovers of the card's layer, kept for the export table.
QBX_API int fnQbx(void);                    // 42
QBX_API int QbxGetPort(void);               // 1: the highest output port number
QBX_API void QbxSetDbgPrint(void* value);   // no effect
QBX_API void QbxSetDbgPrint2(void* value);  // no effect
QBX_API extern int nQbx;

// ---- Play channels (dsp 0 / channel 0 = all, where the comment says "all") -----------
QBX_API int QbxPlayStart(int dsp, int channel);    // all, all
QBX_API int QbxPlayStop(int dsp, int channel);     // all, all
QBX_API int QbxPlayPause(int dsp, int channel);    // all, all
QBX_API int QbxPlayResume(int dsp, int channel);   // all, all
QBX_API int QbxPlayStep(int dsp, int channel);     // all, all
QBX_API int QbxPlayReset(int dsp, int channel);    // all, all
QBX_API void QbxPlayEnableAudio(int dsp, int channel);  // all, all
// These return the play channel count of the last DSP served (0 when none).
QBX_API int QbxPlayEnterPlaybackMode(int dsp, int channel);
QBX_API int QbxPlayEnterStreamMode(int dsp, int channel);
QBX_API int QbxPlayDisableAudio(int dsp, int channel);
QBX_API int QbxPlaySetRendedNr(int dsp, int channel, int count);
QBX_API int QbxPlaySetRendThreshold(int dsp, int channel, int threshold);
QBX_API int QbxPlaySetDelayTime(int dsp, int channel, int milliseconds);
QBX_API int QbxPlaySetDataCheckLevel(int dsp, int channel, int level);
QBX_API int QbxPlayChangePlayDirection(int dsp, int channel, int direction);
// Mode 1..10 or -10..-1 (sent as mode + 100); else 6.
QBX_API int QbxPlaySetSpeedMode(int dsp, int channel, int mode);
QBX_API int QbxPlaySetFps(int dsp, int channel, int rate);  // 1..99
QBX_API void QbxPlaySwicherAudio(int dsp, int channel);     // channel not 0
// One DSP, one channel:
QBX_API int QbxPlayGetFPS(int dsp, int channel);            // 25 when the DSP does not answer
QBX_API int QbxPlayGetFPS2(int dsp, int channel, int* second);
QBX_API int QbxPlayGetRendedNr(int dsp, int channel);
QBX_API int QbxPlayQueryChannelInfo(int dsp, int channel, QbxChannelInfo* info);
QBX_API int QbxPlaySetFileOff(int dsp, int channel, int endOfFile);
QBX_API int QbxPlayIsFilePlayOver(int dsp, int channel);    // 1 when the DSP played all file data
QBX_API int QbxPlayChannelNr(int dsp);                      // play channel count
// Stores the callback (null removes it) on each channel selected (all, all); `reserved`
// is not used.
QBX_API int QbxPlayRegisterCallback(int dsp, int channel, QbxChannelCallback callback, void* user, int reserved);

// ---- Stream packets -------------------------------------------------------------------
// `packet`: size QBX_VIDEO_PACKET_SIZE, kind 255, plane[0] and planeBytes[0]. `waitMs`
// null = no limit. channel 0 = every play channel of the DSP. 0, 3 no grant, 8 closing,
// 7 other error.
QBX_API int QbxPlaySendVideoPacket2(int dsp, int channel, const VideoPacket* packet, const int* waitMs);
QBX_API int QbxPlaySendVideoPacket(int dsp, int channel, const VideoPacket* packet);
// Bytes the DSP takes in one piece now; 0 when it grants nothing.
QBX_API int QbxPlayQueryFreeBufferSize(int dsp, int channel);

// ---- PC pictures ------------------------------------------------------------------------
// Fills `packet` (size set by the caller) with the newest PC picture of the channel:
// 0, 5 none available, 13 none new, 6 bad record or a resize happened.
QBX_API int QbxPlayReceiveVideoPacket(int dsp, int channel, VideoPacket* packet);
QBX_API int QbxPlayReleaseVideoPacket(int dsp, int channel, VideoPacket* packet);
// Width and height rounded up to multiples of 16; 0 x 0 = no PC picture.
QBX_API int QbxPlaySetPcScreenSize(int dsp, int channel, int width, int height);
QBX_API int QbxPlayUpdatePcScreen(void);

// ---- Raw-play channels ------------------------------------------------------------------
QBX_API int QbxRawPlayChannelNr(int dsp);
QBX_API int QbxRawPlayQueryFreeBufferSize(int dsp, int channel);
QBX_API int QbxRawPlayQueryChannelInfo(int dsp, int channel, void* info);  // 0, no effect
// `packet`: a planar 4:2:0 picture (kind 0 or 34), width = lumaStride = 2 * chromaStride,
// width a multiple of 16 up to 800, height up to 600. channel 0 = all. 0 (also for a
// picture that does not fit its region's image area: dropped), 3 bad record or no grant,
// 8 closing, 11 not attached, 7 other error.
QBX_API int QbxRawPlaySendVideoPacket2(int dsp, int channel, const VideoPacket* packet, const int* waitMs);
QBX_API int QbxRawPlaySendVideoPacket(int dsp, int channel, const VideoPacket* packet);
// The host address of the attached region's image area and the region's area in pixels.
QBX_API int QbxRawPlayGetVideoBufferCap(int dsp, int channel, void** address, int* pixels);

// ---- Display channels and regions -------------------------------------------------------
// Port 0 only (1 is refused); targetDsp 0 detaches.
QBX_API int QbxPlaySetVideoOutput(int dsp, int channel, int port, int targetDsp, int display, int region);
QBX_API int QbxRawPlaySetVideoOutput(int dsp, int channel, int targetDsp, int display, int region);
QBX_API int QbxGetDisplayChannelNr(int dsp, int* count);
QBX_API int QbxGetDisplayRegionNum(int dsp, int display, int* count);
QBX_API int QbxGetDisplayRegionCap(int dsp, int display, int* pixels);  // area budget left
// Even coordinates inside 704 x 576, width and height 0 or at least 16; rounded down to
// multiples of 16.
QBX_API int QbxSetDisplayRegionPresentPos(int dsp, int display, int region, int left, int top, int right,
                                          int bottom);
// dsp, display and region 0 = all.
QBX_API int QbxSetDisplayRegionBkColor(int dsp, int display, int region, uint32_t rgb);
// A planar 4:2:0 picture of width x height (the DSP's background buffer size: 176 x 144).
QBX_API int QbxSetDisplayRegionBkImage(int dsp, int display, int region, const void* picture, int width,
                                       int height);
QBX_API int QbxClearDisplayRegionBkImage(int dsp, int display, int region);

#ifdef __cplusplus
}  // extern "C"

// The record layouts, checked.
static_assert(sizeof(QbxBoardInfo) == 28, "board info record");
static_assert(sizeof(QbxChannelInfo) == 36, "channel info record");
static_assert(sizeof(QbxVersionRecord) == 24, "version record");
static_assert(offsetof(VideoPacket, plane) == 24, "VideoPacket planes follow six words");
static_assert(offsetof(VideoPacket, planeBytes) == 24 + 3 * sizeof(void*), "VideoPacket plane sizes");
static_assert(sizeof(VideoPacket) == QBX_VIDEO_PACKET_SIZE, "VideoPacket size");

// A class without members, kept for the export table.
class QBX_API CQbx {
 public:
  CQbx();
  CQbx& operator=(const CQbx&);
};
#else
_Static_assert(sizeof(QbxBoardInfo) == 28, "board info record");
_Static_assert(sizeof(QbxChannelInfo) == 36, "channel info record");
#endif
