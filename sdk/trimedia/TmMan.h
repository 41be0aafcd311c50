#pragma once
// The TriMedia manager and run-time server of the software decode board (libtrimedia.so).
// Each media processor (DSP) of the board is a thread running the board's DSP program; the
// operations below reach it the way the board layer expects of the real manager. DSP
// indexes are 0-based, results 0 for success unless said otherwise. Waits and time-outs
// run on the board clock (real time, or the stepped clock of TmSim.h).
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TMMAN_EXPORT __attribute__((visibility("default")))

typedef uintptr_t tmmanHandle;  // DSP, message channel, event or server handle; 0 = none
typedef uintptr_t tmmanWord;    // one word of the DSP info record (host addresses fit)

// Results.
enum {
  tmmanOK = 0,
  tmmanErrBadHandle = 1,
  tmmanErrBadIndex = 2,
  tmmanErrBadArgument = 3,
  tmmanErrState = 4,       // wrong DSP state (running while loading, not loaded when starting)
  tmmanErrImage = 5,       // image missing, unreadable or not one of the board's own
  tmmanErrNoMessage = 6,   // message receive: nothing waiting
  tmmanErrNoMemory = 7,
  tmmanErrAddress = 8,     // SDRAM offset or length outside the DSP memory
  tmmanErrChannelFull = 210
};

#define constTMManDefault (-1)

// DSP status of tmmanDSPGetStatus.
enum { tmmanDSPStatusStopped = 1, tmmanDSPStatusRunning = 2 };

// Indexes into the DSP info record (21 words).
enum {
  tmmanInfoSdramMapped = 0,
  tmmanInfoSdramPhysical = 1,
  tmmanInfoSdramSize = 2,
  tmmanInfoRegMapped = 3,
  tmmanInfoRegPhysical = 4,
  tmmanInfoRegSize = 5,
  tmmanInfoDeviceVendor = 9,
  tmmanInfoWords = 21
};

// The two chip kinds: PCI device id high, vendor id low.
#define TMMAN_DEVICE_TYPE0 0x54051131u
#define TMMAN_DEVICE_TYPE1 0x54061131u

// The images this board runs, and their versions (major.minor as VRSN reports them).
#define TMMAN_IMAGE_TYPE0 "decodecard.out"
#define TMMAN_IMAGE_TYPE1 "decodecard-1700.out"

// Host events: what the board signals when a DSP message or acknowledge arrives. Waits
// take milliseconds of board time; 0xFFFFFFFF waits without a limit.
typedef struct TmHostEvent TmHostEvent;
#define TM_INFINITE 0xFFFFFFFFu
TMMAN_EXPORT TmHostEvent* TmEventCreate(int manualReset);
TMMAN_EXPORT void TmEventSet(TmHostEvent* event);
TMMAN_EXPORT void TmEventReset(TmHostEvent* event);
// 0 when signalled (an auto-reset event is cleared by the wait), 1 on time-out, 3 bad event.
TMMAN_EXPORT int TmEventWait(TmHostEvent* event, uint32_t timeoutMs);
TMMAN_EXPORT void TmEventDestroy(TmHostEvent* event);
// The board clock in milliseconds, and a sleep on it.
TMMAN_EXPORT uint64_t TmClockNowMs(void);
TMMAN_EXPORT void TmClockSleep(uint32_t ms);

TMMAN_EXPORT uint32_t tmmanDSPGetNum(void);
TMMAN_EXPORT int tmmanDSPOpen(uint32_t dspIndex, tmmanHandle* handle);
TMMAN_EXPORT int tmmanDSPClose(tmmanHandle handle);
TMMAN_EXPORT int tmmanDSPGetInfo(tmmanHandle handle, tmmanWord info[21]);
TMMAN_EXPORT int tmmanDSPGetStatus(tmmanHandle handle, uint32_t* status);
TMMAN_EXPORT int tmmanDSPLoad(tmmanHandle handle, int32_t address, const char* imagePath);
TMMAN_EXPORT int tmmanDSPStart(tmmanHandle handle);
TMMAN_EXPORT int tmmanDSPStop(tmmanHandle handle);
TMMAN_EXPORT int tmmanDSPReset(tmmanHandle handle);
TMMAN_EXPORT int tmmanDSPPCIWrite(tmmanHandle handle, const void* host, uint32_t sdramOffset, uint32_t words);
TMMAN_EXPORT int tmmanDSPPCIRead(tmmanHandle handle, void* host, uint32_t sdramOffset, uint32_t words);
TMMAN_EXPORT int tmmanGetPciDeviceInfo(tmmanHandle handle, uint32_t out[2]);
TMMAN_EXPORT int tmmanGetDmaBuffer(tmmanHandle handle, void** mapped, uint32_t* physical, uint32_t* size,
                                   uintptr_t* cookie);
TMMAN_EXPORT int tmmanGetPscreenDmaBuffer(tmmanHandle handle, void** mapped, uint32_t* physical, uint32_t* size,
                                          uintptr_t* cookie);
TMMAN_EXPORT int tmmanReleaseDmaBuffer(tmmanHandle handle, void* mapped, uintptr_t cookie);
TMMAN_EXPORT int tmmanMessageCreate(tmmanHandle handle, const char* name, TmHostEvent* event, int sync,
                                    tmmanHandle* channel);
TMMAN_EXPORT int tmmanMessageSend(tmmanHandle channel, const uint32_t message[6]);
TMMAN_EXPORT int tmmanMessageReceive(tmmanHandle channel, uint32_t message[6]);
TMMAN_EXPORT int tmmanMessageDestroy(tmmanHandle channel);
TMMAN_EXPORT int tmmanEventCreate(tmmanHandle handle, const char* name, TmHostEvent* event, int sync,
                                  tmmanHandle* managerEvent);
TMMAN_EXPORT int tmmanEventSignal(tmmanHandle managerEvent);
TMMAN_EXPORT int tmmanEventDestroy(tmmanHandle managerEvent);
TMMAN_EXPORT int tmmanNegotiateVersionEx(tmmanHandle handle, uint32_t module, uint32_t out[3]);

TMMAN_EXPORT int cruntimeInit(void);
// Non-zero on success. The arguments reach the DSP program at its next start.
TMMAN_EXPORT int cruntimeCreate(uint32_t dspIndex, int argc, const char* const* argv, const uintptr_t options[8],
                                tmmanHandle* server);
TMMAN_EXPORT int cruntimeDestroy(tmmanHandle server, uint32_t* exitCode);

// Four-character codes: the first character in the most significant byte.
#ifdef __cplusplus
#define TM_FOURCC(a, b, c, d)                                                                           \
  (static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16 | \
   static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8 | static_cast<uint32_t>(static_cast<uint8_t>(d)))
#else
#define TM_FOURCC(a, b, c, d) \
  ((uint32_t)(uint8_t)(a) << 24 | (uint32_t)(uint8_t)(b) << 16 | (uint32_t)(uint8_t)(c) << 8 | (uint32_t)(uint8_t)(d))
#endif

#ifdef __cplusplus
}
#endif
