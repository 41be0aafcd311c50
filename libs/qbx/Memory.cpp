// DMA arenas, the PC-screen buffer and the SDRAM windows.
#include "libs/qbx/Memory.h"

#include <cstring>

#include "libs/qbx/RpcDriver.h"

namespace tavix::qbx {
namespace {

// Hands out memory that the host and the DSPs share. The DMA arenas and the PC-screen buffer give
// out consecutive pieces at the same offset in host and physical addresses, and space comes back
// only as a whole. The SDRAM windows turn a DSP address into a host pointer or a driver offset,
// and SdramWindowCreate has to run before either works. Arenas, screen buffer and windows each
// have their own mutex.
std::mutex g_arenaMutex;
DmaArena g_arenas[kMaxDsps];
PcScreenBuffer g_pcScreen;

struct SdramWindow {
  bool made = false;
  tmmanHandle handle = 0;
  uint8_t* mapped = nullptr;
  uint32_t physical = 0;
  uint32_t size = 0;
};
std::mutex g_windowMutex;
SdramWindow g_windows[kMaxDsps];

bool ValidDsp(int dsp) { return dsp >= 0 && dsp < kMaxDsps; }
uint32_t Align(uint32_t bytes) { return (bytes + 31u) & ~31u; }

}  // namespace

int ArenaTake(int dsp, tmmanHandle handle) {
  if (!ValidDsp(dsp)) return 1;
  void* mapped = nullptr;
  uint32_t physical = 0, size = 0;
  uintptr_t cookie = 0;
  int rc = tmmanGetDmaBuffer(handle, &mapped, &physical, &size, &cookie);
  std::lock_guard<std::mutex> guard(g_arenaMutex);
  DmaArena& a = g_arenas[dsp];
  // Cleared before the result is checked, so a failed take leaves cookie 0 and ArenaAllocate
  // answers 1.
  a = DmaArena{};
  if (rc != tmmanOK) return rc;
  a.handle = handle;
  a.mapped = static_cast<uint8_t*>(mapped);
  a.physical = physical;
  a.size = size;
  a.cookie = cookie;
  a.free = size;
  return 0;
}

void ArenaRelease(int dsp) {
  if (!ValidDsp(dsp)) return;
  DmaArena a;
  {
    std::lock_guard<std::mutex> guard(g_arenaMutex);
    // Emptied under the lock before the buffer is released, so no new piece can come from it and a
    // second release finds cookie 0 and does nothing.
    a = g_arenas[dsp];
    g_arenas[dsp] = DmaArena{};
  }
  if (a.cookie) tmmanReleaseDmaBuffer(a.handle, a.mapped, a.cookie);
}

uint32_t ArenaSize(int dsp) {
  if (!ValidDsp(dsp)) return 0;
  std::lock_guard<std::mutex> guard(g_arenaMutex);
  return g_arenas[dsp].size;
}

int ArenaAllocate(int dsp, uint32_t bytes, DmaPiece* piece) {
  if (!ValidDsp(dsp) || !piece) return 1;
  std::lock_guard<std::mutex> guard(g_arenaMutex);
  DmaArena& a = g_arenas[dsp];
  if (!a.cookie) return 1;
  // Space is used in steps of 32 while the piece keeps the requested size: 100 bytes advance used
  // by 128 and report 100.
  uint32_t need = Align(bytes);
  if (a.free < need) return 21;
  piece->host = a.mapped + a.used;
  piece->physical = a.physical + a.used;
  piece->size = bytes;
  a.used += need;
  a.free -= need;
  return 0;
}

PcScreenBuffer& PcScreen() { return g_pcScreen; }

int PcScreenTake(tmmanHandle handle) {
  void* mapped = nullptr;
  uint32_t physical = 0, size = 0;
  uintptr_t cookie = 0;
  int rc = tmmanGetPscreenDmaBuffer(handle, &mapped, &physical, &size, &cookie);
  std::lock_guard<std::mutex> guard(g_pcScreen.mutex);
  // Success without a cookie also counts as failure and returns 1. A null mapped makes
  // PcScreenAllocate refuse.
  if (rc != tmmanOK || !cookie) {
    g_pcScreen.mapped = nullptr;
    g_pcScreen.size = g_pcScreen.used = g_pcScreen.free = 0;
    return rc ? rc : 1;
  }
  g_pcScreen.mapped = static_cast<uint8_t*>(mapped);
  g_pcScreen.physical = physical;
  g_pcScreen.size = size;
  g_pcScreen.cookie = cookie;
  g_pcScreen.used = 0;
  g_pcScreen.free = size;
  return 0;
}

// Rewinds without giving up the mapping. New pieces overlap those handed out before, so their
// users must be finished.
void PcScreenEmpty() {
  std::lock_guard<std::mutex> guard(g_pcScreen.mutex);
  g_pcScreen.used = 0;
  g_pcScreen.free = g_pcScreen.size;
}

bool PcScreenAllocate(uint32_t bytes, DmaPiece* piece) {
  std::lock_guard<std::mutex> guard(g_pcScreen.mutex);
  if (!g_pcScreen.mapped || g_pcScreen.free < bytes || !piece) return false;
  piece->host = g_pcScreen.mapped + g_pcScreen.used;
  piece->physical = g_pcScreen.physical + g_pcScreen.used;
  piece->size = bytes;
  // Not rounded, unlike the arena: after 100 bytes the next piece starts at offset 100.
  g_pcScreen.used += bytes;
  g_pcScreen.free -= bytes;
  return true;
}

int SdramWindowCreate(int dsp) {
  if (!ValidDsp(dsp)) return tmmanErrBadIndex;
  std::lock_guard<std::mutex> guard(g_windowMutex);
  SdramWindow& w = g_windows[dsp];
  if (w.made) return 0;
  tmmanHandle handle = 0;
  int rc = tmmanDSPOpen(static_cast<uint32_t>(dsp), &handle);
  if (rc != tmmanOK) return rc;
  tmmanWord info[tmmanInfoWords] = {};
  rc = tmmanDSPGetInfo(handle, info);
  if (rc != tmmanOK) {
    tmmanDSPClose(handle);
    return rc;
  }
  // On success the handle stays open, because SdramCopy uses it until SdramWindowsForget.
  w.made = true;
  w.handle = handle;
  w.mapped = reinterpret_cast<uint8_t*>(info[tmmanInfoSdramMapped]);
  w.physical = static_cast<uint32_t>(info[tmmanInfoSdramPhysical]);
  w.size = static_cast<uint32_t>(info[tmmanInfoSdramSize]);
  return 0;
}

uint8_t* SdramHost(int dsp, uint32_t address, uint32_t length) {
  if (!ValidDsp(dsp)) return nullptr;
  std::lock_guard<std::mutex> guard(g_windowMutex);
  const SdramWindow& w = g_windows[dsp];
  // The lower bound is tested first, since the unsigned subtraction would wrap below it. The sum
  // is 64-bit: offset 0x10 plus length 0xFFFFFFF8 would wrap to 8 in 32 bits and pass.
  if (!w.made || address < w.physical || uint64_t(address - w.physical) + length > w.size) return nullptr;
  return w.mapped + (address - w.physical);
}

// Writes when source is set and reads otherwise. Handle and offset are copied out, so the transfer
// itself runs without g_windowMutex.
static int SdramCopy(int dsp, uint32_t address, const void* source, void* target, uint32_t length) {
  if (!ValidDsp(dsp)) return tmmanErrBadIndex;
  tmmanHandle handle = 0;
  uint32_t offset = 0;
  {
    std::lock_guard<std::mutex> guard(g_windowMutex);
    const SdramWindow& w = g_windows[dsp];
    if (!w.made || address < w.physical || uint64_t(address - w.physical) + length > w.size)
      return tmmanErrAddress;
    handle = w.handle;
    offset = address - w.physical;
  }
  // The range check covers all bytes, but only whole words move: a length of 10 copies 8.
  uint32_t words = length / 4;
  if (words == 0) return 0;
  return source ? tmmanDSPPCIWrite(handle, source, offset, words) : tmmanDSPPCIRead(handle, target, offset, words);
}

int SdramWrite(int dsp, uint32_t address, const void* host, uint32_t length) {
  return SdramCopy(dsp, address, host, nullptr, length);
}

int SdramRead(int dsp, uint32_t address, void* host, uint32_t length) {
  return SdramCopy(dsp, address, nullptr, host, length);
}

// Resetting made lets SdramWindowCreate open the DSP again.
void SdramWindowsForget() {
  std::lock_guard<std::mutex> guard(g_windowMutex);
  for (auto& w : g_windows) {
    if (w.made) tmmanDSPClose(w.handle);
    w = SdramWindow{};
  }
}

}  // namespace tavix::qbx
