#pragma once
// Memory the board layer shares with the DSPs: the per-DSP DMA arena (consecutive pieces,
// released only as a whole), the process's PC-screen buffer, and the SDRAM window of each
// DSP that turns a DSP address into a host pointer or an SDRAM offset.
#include <cstdint>
#include <mutex>

#include "sdk/trimedia/TmMan.h"

namespace tavix::qbx {

struct DmaPiece {
  uint8_t* host = nullptr;
  uint32_t physical = 0;
  uint32_t size = 0;
};

struct DmaArena {
  tmmanHandle handle = 0;
  uint8_t* mapped = nullptr;
  uint32_t physical = 0;
  uint32_t size = 0;
  uintptr_t cookie = 0;
  uint32_t used = 0;
  uint32_t free = 0;
};

constexpr uint32_t kDmaArenaMinimum = 963072;
constexpr uint32_t kPcScreenMinimum = 0x25200;  // 152064

// The arena of DSP index `dsp`: taken at open, released at close.
int ArenaTake(int dsp, tmmanHandle handle);
void ArenaRelease(int dsp);
uint32_t ArenaSize(int dsp);
// 0, 1 when the arena is not valid, 21 when exhausted.
int ArenaAllocate(int dsp, uint32_t bytes, DmaPiece* piece);

// The PC-screen buffer (process-wide).
struct PcScreenBuffer {
  std::mutex mutex;
  uint8_t* mapped = nullptr;
  uint32_t physical = 0;
  uint32_t size = 0;
  uintptr_t cookie = 0;
  uint32_t used = 0;
  uint32_t free = 0;
};
PcScreenBuffer& PcScreen();
int PcScreenTake(tmmanHandle handle);
void PcScreenEmpty();
bool PcScreenAllocate(uint32_t bytes, DmaPiece* piece);

// The SDRAM window of DSP index `dsp` (made once per DSP).
int SdramWindowCreate(int dsp);
// A host pointer for [address, address + length) of the DSP's SDRAM, null outside it.
uint8_t* SdramHost(int dsp, uint32_t address, uint32_t length);
// Copies to or from the DSP's SDRAM at a DSP address (byte length / 4 words; under 4 bytes
// nothing moves).
int SdramWrite(int dsp, uint32_t address, const void* host, uint32_t length);
int SdramRead(int dsp, uint32_t address, void* host, uint32_t length);
void SdramWindowsForget();

}  // namespace tavix::qbx
