#pragma once
// Test controls of the software decode board: the board file, the stepped clock, fault
// switches, the host<->DSP message log and the display outputs. Tests only; the program
// never calls these.
#include "sdk/trimedia/TmMan.h"

#ifdef __cplusplus
extern "C" {
#endif

// Reads the board file again ("trimedia.ini" in the program folder, or the file that
// TAVIX_TRIMEDIA_BOARD names), or `path` when not null. Stops and forgets every DSP first;
// open handles become invalid. Returns the DSP count.
TMMAN_EXPORT uint32_t TmSim_LoadBoardFile(const char* path);
// The folder the board takes its images from when a load names a bare file (tests).
TMMAN_EXPORT const char* TmSim_ImageFolder(void);

// The stepped clock: while on, board time moves only by TmSim_Step. Switching it on keeps
// the current time.
TMMAN_EXPORT void TmSim_UseSteppedClock(int on);
// Advances the stepped clock by `ms` in steps of at most 10 ms, letting the DSP threads
// run after each step.
TMMAN_EXPORT void TmSim_Step(uint32_t ms);
// Waits (real time, at most `realMs`) until every running DSP thread is idle at the
// current board time.
TMMAN_EXPORT int TmSim_Settle(uint32_t realMs);

// Fault switches; `count` is how often the fault fires (0 switches it off, -1 for ever).
typedef enum {
  TmFaultSilent = 1,          // the DSP stops answering and sending (no ALIV); a count n > 0 ends with the n-th start after
  TmFaultFail = 2,            // the DSP reports FAIL once per count
  TmFaultChannelFull = 3,     // message sends to the DSP answer 210
  TmFaultLoadRefused = 4,     // tmmanDSPLoad refuses the image
  TmFaultBadSlot = 5,         // the DSP reports a PC-picture slot outside the endpoint
  TmFaultPayloadOver = 6,     // the DSP announces a payload larger than its area
  TmFaultFirstNotRpca = 7     // the DSP's first message after a start is STUP, not RPCA
} TmFault;
TMMAN_EXPORT void TmSim_SetFault(uint32_t dspIndex, TmFault fault, int count);
TMMAN_EXPORT void TmSim_ClearFaults(void);

// The message log: the last 4096 messages between host and DSPs (no stream bytes).
enum { TmLogToDsp = 0, TmLogToHost = 1, TmLogAckToDsp = 2, TmLogAckToHost = 3 };
typedef struct {
  uint64_t sequence;
  uint64_t boardMs;
  uint32_t dspIndex;
  uint32_t direction;       // TmLog*
  uint32_t words[6];
  uint32_t payloadBytes;    // payload length the DSP announced or the operation carries
} TmSimMessage;
// Copies up to `max` entries with sequence >= `from` into `out`; returns how many.
TMMAN_EXPORT uint32_t TmSim_ReadLog(uint64_t from, TmSimMessage* out, uint32_t max);
// The sequence number the next entry will get.
TMMAN_EXPORT uint64_t TmSim_LogNext(void);
// Counts of things the DSP refused: physical addresses outside its table, payloads over
// its area, region rectangles off the 16-pixel grid; and of its work: regions drawn into
// the output, and whole outputs drawn (a new layout).
typedef struct {
  uint32_t refusedAddresses;
  uint32_t refusedRectangles;
  uint32_t decodedFrames;
  uint32_t streamBytes;
  uint32_t starts;
  uint32_t alivs;
  uint32_t composedRegions;
  uint32_t wholeCompositions;
} TmSimCounters;
TMMAN_EXPORT void TmSim_GetCounters(uint32_t dspIndex, TmSimCounters* out);

// Display outputs (one per DSP).
enum { TmPixelI420 = 0, TmPixelBgra = 1 };
typedef struct {
  uint32_t width;
  uint32_t height;
  uint64_t frames;       // pictures composed so far
  uint64_t boardMs;      // board time of the last one
} TmSimOutputInfo;
TMMAN_EXPORT int TmSim_OutputInfo(uint32_t dspIndex, TmSimOutputInfo* out);
// Copies the last composed picture (I420: planes Y, U, V; BGRA: 4 bytes a pixel). Returns
// the bytes needed; copies nothing when `size` is below that.
TMMAN_EXPORT size_t TmSim_ReadOutput(uint32_t dspIndex, int format, void* buffer, size_t size, TmSimOutputInfo* info);
// Waits (real time, at most `realMs`) until the output has composed more than `frames`
// pictures; 0 when it has.
TMMAN_EXPORT int TmSim_AwaitOutput(uint32_t dspIndex, uint64_t frames, uint32_t realMs);
// Writes the last composed picture as a PNG; 0 on success.
TMMAN_EXPORT int TmSim_SaveOutputPng(uint32_t dspIndex, const char* path);

// Per region of a DSP's display: what feeds it and how far it got.
typedef struct {
  int32_t left, top, right, bottom;  // 704 x 576 units, as the DSP placed it
  int32_t sourceDsp;                 // 0-based DSP of the source, -1 none
  int32_t sourceChannel;             // play channel index, -1 none
  uint64_t frames;                   // source pictures shown in the region
  int64_t lastStampMs;               // stream time stamp of the last one
} TmSimRegionInfo;
TMMAN_EXPORT int TmSim_RegionInfo(uint32_t dspIndex, uint32_t region, TmSimRegionInfo* out);
// State of a play channel: run state (0 stopped, 1 started, 2 paused), speed mode,
// direction, audio on, volume of the DSP, pictures decoded.
typedef struct {
  int32_t runState;
  int32_t speedMode;
  int32_t direction;
  int32_t audioOn;
  int32_t volume;
  uint64_t decoded;
  int64_t lastStampMs;
  uint32_t pcWidth, pcHeight;   // PC picture size asked by PCSS
  uint64_t pcPictures;          // PC pictures delivered
} TmSimChannelInfo;
TMMAN_EXPORT int TmSim_ChannelInfo(uint32_t dspIndex, uint32_t channel, TmSimChannelInfo* out);

#ifdef __cplusplus
}
#endif
