#pragma once
// Test controls of the decode board layer. Tests only; the decode-card library and the
// program never call these.
#include "libs/qbx/Qbx.h"

#ifdef __cplusplus
extern "C" {
#endif

// Does the process-exit work now: closes every board object, stops the channel clocks,
// the PC-screen updater and any restart thread, closes the log and forgets the DSP count,
// so that the next QbxOpen starts again (after TmSim_LoadBoardFile, for instance).
QBX_API void QbxTest_Shutdown(void);

// Runs one pass of channel clock `timer` (0..3) on the caller's thread, as its thread
// does every 10 ms of the board clock.
QBX_API void QbxTest_TickChannelClock(int timer);

// Where the layer's message boxes go ("error" boxes of the card's layer: a DMA buffer too
// small, a PC-screen layout that does not fit). Default: the log and standard error.
typedef void (*QbxBoxHandler)(const char* text, const char* title);
QBX_API QbxBoxHandler QbxTest_SetBoxHandler(QbxBoxHandler handler);

// The log file's path ("" until the first QbxOpen) and the level mask (default 0x180F).
QBX_API const char* QbxTest_LogPath(void);
QBX_API uint32_t QbxTest_SetLogMask(uint32_t mask);

// Scales the layer's waits for a DSP (its sync, its answers, its STUP after a start) to
// this percentage (100, at least 1); the previous percentage.
QBX_API uint32_t QbxTest_SetWaitPercent(uint32_t percent);

#ifdef __cplusplus
}
#endif
