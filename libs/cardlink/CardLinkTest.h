#pragma once
// Test controls of the decode-card library. Tests only; the program never calls these.
#include "libs/cardlink/CardLink.h"

#ifdef __cplusplus
extern "C" {
#endif

// The 40 ms pacer: with the manual timer no thread runs and CardLinkTest_Tick runs one
// tick on the caller's thread. Set before JQ_InitDecDevice.
CARDLINK_API void CardLinkTest_UseManualTimer(int on);
CARDLINK_API void CardLinkTest_Tick(void);
// The next `count` timer creations fail.
CARDLINK_API void CardLinkTest_FailTimer(int count);
// 1 when this process is refused (another process holds the card).
CARDLINK_API int CardLinkTest_Refused(void);

// Waits (at most `ms`) until the index of the channel's file is built: 1 when it is.
CARDLINK_API int CardLinkTest_WaitIndex(int handle, int ms);

// Preview windows: the client area a window reports (when the play library has no
// surface of that handle), and the picture last presented in it (32-bit BGRA, rows of
// width x 4 bytes): the bytes copied, or the needed size when `out` is null or too small.
CARDLINK_API void CardLinkTest_SetWindowArea(JQ_Window window, int x, int y, int width, int height, int visible);
CARDLINK_API int CardLinkTest_ReadWindow(JQ_Window window, uint8_t* out, int size, int* width, int* height);
// The PC picture size last asked of the DSP for a decode channel (handle).
CARDLINK_API int CardLinkTest_PcScreenSize(int handle, int* width, int* height);

// Surface faults: formats refused (bit 0 UYVY, 1 YUY2, 2 YV12); the next `count`
// creations end the attempt; the next `count` locks find the surface lost; the next
// `count` restores find the display mode changed.
enum { CardLinkFaultFormats = 1, CardLinkFaultCreateEnds = 2, CardLinkFaultLost = 3, CardLinkFaultModeChange = 4 };
CARDLINK_API void CardLinkTest_SetSurfaceFault(int fault, int value);
// The format of the channel's surface: 0 UYVY, 1 YUY2, 2 YV12; -1 when none.
CARDLINK_API int CardLinkTest_SurfaceFormat(int handle);
// The debug lines of the preview (newest last), joined by line feeds.
CARDLINK_API int CardLinkTest_DebugLines(char* out, int size);

#ifdef __cplusplus
}
#endif
