// The board in memory: the board file, the clock, the manager operations and the test
// controls.
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "sdk/trimedia/BoardState.h"

namespace tavix::trimedia {
namespace {

// Keeps up to four simulated boards of four DSPs each in host memory and answers the tmman,
// cruntime and TmSim calls from that state. The board is built from an ini file on the first
// TheBoard() call or by TmSim_LoadBoardFile. A host then opens a DSP, loads an image and starts
// it, which runs RunProgram on a thread of its own; messages cross in the toDsp and toHost queues.
// g_mutex guards the board and the host events, g_wake is notified when they change, and time
// comes from NowMs, real or stepped.
std::mutex g_mutex;
std::condition_variable g_wake;
// Atomic because NowMs reads both without g_mutex, for example from LogMessage or TmClockNowMs.
std::atomic<bool> g_stepped{false};
std::atomic<uint64_t> g_steppedMs{0};
const auto g_start = std::chrono::steady_clock::now();

uint64_t RealMs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start).count());
}

// Empty until TheBoard() or LoadBoard fills it. Code that indexes dsps directly first goes through
// TheBoard(), usually in its range check.
Board g_board;
std::string g_boardFileOverride;

constexpr uint32_t kSdramBase = 0x10000000;
constexpr uint32_t kRegisterBase = 0x60000000;
constexpr uint32_t kDmaBase = 0x80000000;
constexpr uint32_t kPcScreenBase = 0xC0000000;
constexpr uint32_t kRegisterBytes = 0x80000;
// DSP d's SDRAM starts at kSdramBase + d * kDspStride, so DSP 3 sits at 0x16000000. Sixteen DSPs
// end at 0x30000000, below the registers, and sixteen DMA windows of 0x04000000 end exactly at
// kPcScreenBase.
constexpr uint32_t kDspStride = 0x02000000;

std::string Trim(const std::string& text) {
  size_t a = text.find_first_not_of(" \t\r\n");
  size_t b = text.find_last_not_of(" \t\r\n");
  return a == std::string::npos ? std::string() : text.substr(a, b - a + 1);
}

std::string LibraryFolder() {
  Dl_info info{};
  // dladdr names the shared object that contains this very function, which gives the library's
  // folder even when the program lives elsewhere.
  if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) && info.dli_fname) {
    return std::filesystem::path(info.dli_fname).parent_path().string();
  }
  return ".";
}

std::string ProgramFolder() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string(".") : exe.parent_path().string();
}

std::string BoardFilePath() {
  // An override set by a test wins over the environment variable, which wins over the file beside
  // the program. An empty variable counts as not set.
  if (!g_boardFileOverride.empty()) return g_boardFileOverride;
  if (const char* env = std::getenv("TAVIX_TRIMEDIA_BOARD"); env && *env) return env;
  return (std::filesystem::path(ProgramFolder()) / "trimedia.ini").string();
}

long Number(const std::string& text, long fallback) {
  char* end = nullptr;
  // Base 0 accepts decimal, 0x hexadecimal and leading-zero octal, so "010" reads as 8. The whole
  // text must be a number: "12k" or an empty value gives the fallback.
  long value = std::strtol(text.c_str(), &end, 0);
  return (end && end != text.c_str() && *end == 0) ? value : fallback;
}

// "trimedia.ini": [Board] Boards (0-4), Type (0 or 1), SdramBytes, DmaBytes,
// PcScreenDmaBytes; [Board<n>] Type for one board; [Outputs] Folder.
BoardConfig ReadConfig(const std::string& path) {
  BoardConfig config;
  std::ifstream in(path);
  // A file that cannot be opened leaves BoardConfig's own defaults, while one that opens but sets
  // nothing gives one board of type 1.
  if (!in) return config;
  std::map<std::string, std::map<std::string, std::string>> sections;
  std::string line, section;
  while (std::getline(in, line)) {
    line = Trim(line);
    // Only whole lines are comments. Text after a value stays part of it, so "Type=0 ; old" is no
    // number and falls back.
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      section = Trim(line.substr(1, line.size() - 2));
      continue;
    }
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    // The line is split at its first '=', and a key repeated in a section takes its last value.
    sections[section][Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
  }
  // operator[] creates a missing section or key as empty, and Number then turns the empty text
  // into the fallback.
  auto& board = sections["Board"];
  long boards = Number(board["Boards"], 1);
  // Clamped while still signed: -1 becomes 0 boards, not a huge unsigned count, and 9 becomes 4.
  config.boards = static_cast<uint32_t>(std::clamp(boards, 0L, 4L));
  long type = Number(board["Type"], 1);
  long sdram = Number(board["SdramBytes"], config.sdramBytes);
  long dma = Number(board["DmaBytes"], config.dmaBytes);
  long pc = Number(board["PcScreenDmaBytes"], config.pcScreenBytes);
  // The upper limits for SDRAM and DMA equal the spacing of the DSPs' windows in LoadBoard.
  // Raising a limit without the spacing would make neighbouring windows overlap.
  config.sdramBytes = static_cast<uint32_t>(std::clamp(sdram, 0x100000L, 0x2000000L));
  config.dmaBytes = static_cast<uint32_t>(std::clamp(dma, 4096L, 0x4000000L));
  config.pcScreenBytes = static_cast<uint32_t>(std::clamp(pc, 0L, 0x4000000L));
  for (uint32_t b = 0; b < config.boards; ++b) {
    auto it = sections.find("Board" + std::to_string(b));
    long t = type;
    if (it != sections.end() && it->second.count("Type")) t = Number(it->second["Type"], type);
    // 255 stands for any type other than 0 and 1; LoadBoard gives such a board a device word of
    // its own.
    config.types.push_back(t == 0 ? 0 : (t == 1 ? 1 : 255));
  }
  config.outputsFolder = sections["Outputs"]["Folder"];
  return config;
}

// Called with the lock held, which is released while the thread is joined, so board state read
// before the call may have changed after it. It must not run on the DSP's own thread, which cannot
// join itself.
void StopThreadLocked(std::unique_lock<std::mutex>& lock, Dsp& dsp) {
  dsp.stop = true;
  dsp.running = false;
  ++dsp.generation;
  g_wake.notify_all();
  if (dsp.thread.joinable()) {
    // Moved out before unlocking, so that another caller arriving during the join finds nothing
    // joinable and does not join the same thread twice.
    std::thread t = std::move(dsp.thread);
    lock.unlock();
    t.join();
    lock.lock();
  }
  dsp.stop = false;
}

void LoadBoard(std::unique_lock<std::mutex>& lock, const std::string& path) {
  // The programs are stopped before the board is replaced because their threads hold plain
  // pointers to the Dsp objects. Host pointers into the old SDRAM or DMA memory end with the old
  // board.
  for (auto& dsp : g_board.dsps) {
    StopThreadLocked(lock, *dsp);
    DestroyProgram(dsp->program);
  }
  g_board = Board{};
  g_board.config = ReadConfig(path);
  g_board.loaded = true;
  uint32_t count = g_board.config.boards * 4;
  for (uint32_t d = 0; d < count; ++d) {
    auto dsp = std::make_unique<Dsp>();
    dsp->index = d;
    // Four DSPs share a board's type: with two boards, d runs from 0 to 7 and DSP 5 takes the type
    // of board 1.
    dsp->type = g_board.config.types[d / 4];
    dsp->deviceWord = dsp->type == 0 ? TMMAN_DEVICE_TYPE0 : (dsp->type == 1 ? TMMAN_DEVICE_TYPE1 : 0x12345678u);
    dsp->sdram.assign(g_board.config.sdramBytes, 0);
    dsp->sdramPhysical = kSdramBase + d * kDspStride;
    dsp->registers.assign(kRegisterBytes, 0);
    dsp->registerPhysical = kRegisterBase + d * 0x100000;
    dsp->dma.assign(g_board.config.dmaBytes, 0);
    dsp->dmaPhysical = kDmaBase + d * 0x04000000;
    g_board.dsps.push_back(std::move(dsp));
  }
  // One PC screen buffer serves all DSPs, and a machine without boards has none.
  if (count) {
    g_board.pcScreen.assign(g_board.config.pcScreenBytes, 0);
    g_board.pcScreenPhysical = kPcScreenBase;
  }
}

// A lock of its own lets LogMessage run while g_mutex is held, as in tmmanEventSignal. The order
// is g_mutex first, then this one; taking them the other way round could deadlock.
std::mutex g_logMutex;
std::deque<TmSimMessage> g_log;
// Never set back, not even by loading a board, so a sequence number names one message for the life
// of the process.
uint64_t g_logNext = 0;
constexpr size_t kLogLimit = 4096;

// Handles: a DSP handle is 0x1000 + index, a channel 0x2000 + index, a manager event
// 0x3000 + index, a run-time server 0x4000 + index.
Dsp* DspFor(tmmanHandle handle, tmmanHandle base) {
  // The range check keeps the kinds of handle apart: 0x2003 is DSP 3 for base 0x2000 but is
  // refused for base 0x1000.
  if (handle < base || handle >= base + 0x1000) return nullptr;
  size_t index = handle - base;
  if (index >= TheBoard().dsps.size()) return nullptr;
  Dsp* dsp = TheBoard().dsps[index].get();
  // The value carries only the index, so opening a DSP twice gives equal handles, and they stay
  // valid until the open count is back at 0.
  if (base == 0x1000 && dsp->openHandles <= 0) return nullptr;
  if (base == 0x2000 && !dsp->channel) return nullptr;
  if (base == 0x3000 && !dsp->managerEvent) return nullptr;
  if (base == 0x4000 && !dsp->server) return nullptr;
  return dsp;
}

struct ImageFacts {
  std::string name;
  int major = 0;
  int minor = 0;
};
const ImageFacts kImages[] = {{TMMAN_IMAGE_TYPE0, 2, 16}, {TMMAN_IMAGE_TYPE1, 2, 17}};

// The shipped images are small text files: "TAVIX TRIMEDIA IMAGE", then name= and version=.
bool ReadImage(const char* path, ImageFacts* facts) {
  if (!path) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string text(4096, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  std::istringstream lines(text);
  std::string line, name, version;
  if (!std::getline(lines, line) || Trim(line) != "TAVIX TRIMEDIA IMAGE") return false;
  while (std::getline(lines, line)) {
    line = Trim(line);
    if (line.rfind("name=", 0) == 0) name = line.substr(5);
    if (line.rfind("version=", 0) == 0) version = line.substr(8);
  }
  std::string base = std::filesystem::path(path).filename().string();
  for (const auto& image : kImages) {
    char expected[16];
    // The version is compared as text with two digits for the minor part, so an image must say
    // "2.16" exactly.
    std::snprintf(expected, sizeof expected, "%d.%02d", image.major, image.minor);
    // The name= line, the file's own name and the version must all match the same entry; a renamed
    // copy of an image is refused.
    if (name == image.name && base == image.name && version == expected) {
      *facts = image;
      return true;
    }
  }
  return false;
}

}  // namespace

std::mutex& Mutex() { return g_mutex; }
void Wake() { g_wake.notify_all(); }
uint64_t NowMs() { return g_stepped ? g_steppedMs.load() : RealMs(); }
// Returns after a notification, a timeout or a spurious wake-up without saying which, so the
// caller must test its condition again. With the real clock it sleeps towards the deadline, at
// most kLongestSliceMs, and not at all once the deadline has passed. With the stepped clock or a
// deadline of 0 it looks again after 2 ms, as real time says nothing about when board time moves.
void WaitSlice(std::unique_lock<std::mutex>& lock, uint64_t deadlineMs) {
  uint64_t slice = 2;
  if (!g_stepped && deadlineMs != 0) {
    const uint64_t now = RealMs();
    slice = deadlineMs > now ? std::min(deadlineMs - now, kLongestSliceMs) : 0;
  }
  g_wake.wait_for(lock, std::chrono::milliseconds(slice));
}

Board& TheBoard() {
  if (!g_board.loaded) {
    // Called with the lock held; no DSP exists yet, so nothing is stopped.
    std::unique_lock<std::mutex> adopt(g_mutex, std::adopt_lock);
    LoadBoard(adopt, BoardFilePath());
    // The caller still owns the mutex. Without release() the destructor would unlock it here, and
    // the caller's guard would unlock it a second time.
    adopt.release();
  }
  return g_board;
}

// Finds host memory for a bus address as this DSP sees it: its own SDRAM, any DSP's DMA buffer
// while the host has it taken, or the PC screen. Null when the range does not lie wholly inside
// one of them.
uint8_t* Translate(Dsp& dsp, uint32_t physical, uint32_t length) {
  auto inside = [&](uint32_t base, size_t size) {
    // The end is computed in 64 bits: 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in 32 bits and seem
    // to fit.
    return physical >= base && uint64_t(physical) + length <= uint64_t(base) + size;
  };
  if (inside(dsp.sdramPhysical, dsp.sdram.size())) return dsp.sdram.data() + (physical - dsp.sdramPhysical);
  for (auto& other : g_board.dsps) {
    if (other->dmaTaken && inside(other->dmaPhysical, other->dma.size()))
      return other->dma.data() + (physical - other->dmaPhysical);
  }
  if (!g_board.pcScreen.empty() && inside(g_board.pcScreenPhysical, g_board.pcScreen.size()))
    return g_board.pcScreen.data() + (physical - g_board.pcScreenPhysical);
  return nullptr;
}

bool FaultFires(Dsp& dsp, TmFault fault) {
  // find rather than operator[], so that asking about a fault never set adds no entry.
  auto it = dsp.faults.find(fault);
  return it != dsp.faults.end() && it->second.Fire();
}

void LogMessage(uint32_t dsp, uint32_t direction, const Message& words, uint32_t payloadBytes) {
  std::lock_guard<std::mutex> guard(g_logMutex);
  TmSimMessage entry{};
  // Numbered under the log lock, which keeps the deque in sequence order for TmSim_ReadLog.
  entry.sequence = g_logNext++;
  entry.boardMs = NowMs();
  entry.dspIndex = dsp;
  entry.direction = direction;
  std::copy(words.begin(), words.end(), entry.words);
  entry.payloadBytes = payloadBytes;
  g_log.push_back(entry);
  while (g_log.size() > kLogLimit) g_log.pop_front();
}

}  // namespace tavix::trimedia

using namespace tavix::trimedia;

extern "C" {

TmHostEvent* TmEventCreate(int manualReset) {
  auto* event = new TmHostEvent;
  event->manual = manualReset != 0;
  return event;
}

void TmEventSet(TmHostEvent* event) {
  if (!event) return;
  std::lock_guard<std::mutex> guard(g_mutex);
  event->signalled = true;
  g_wake.notify_all();
}

void TmEventReset(TmHostEvent* event) {
  if (!event) return;
  std::lock_guard<std::mutex> guard(g_mutex);
  event->signalled = false;
}

int TmEventWait(TmHostEvent* event, uint32_t timeoutMs) {
  if (!event) return 3;
  std::unique_lock<std::mutex> lock(g_mutex);
  // The deadline is in board time: with the stepped clock a timeout passes only as TmSim_Step
  // moves the clock on.
  uint64_t deadline = timeoutMs == TM_INFINITE ? UINT64_MAX : NowMs() + timeoutMs;
  if (!WaitUntil(lock, deadline, [&] { return event->signalled; })) return 1;
  // An automatic event is cleared under the same lock that saw it set, so one TmEventSet lets one
  // waiter through. A manual event stays set until TmEventReset.
  if (!event->manual) event->signalled = false;
  return 0;
}

// DSPs hold events as plain pointers, so every reference is cleared before the delete. No thread
// may still be in TmEventWait on the event, since it reads it again after waking.
void TmEventDestroy(TmHostEvent* event) {
  std::lock_guard<std::mutex> guard(g_mutex);
  for (auto& dsp : g_board.dsps) {
    if (dsp->arrival == event) dsp->arrival = nullptr;
    if (dsp->acknowledge == event) dsp->acknowledge = nullptr;
  }
  delete event;
}

uint64_t TmClockNowMs(void) { return NowMs(); }

void TmClockSleep(uint32_t ms) {
  std::unique_lock<std::mutex> lock(g_mutex);
  uint64_t deadline = NowMs() + ms;
  // The condition is never true, so only the deadline in board time ends the sleep.
  WaitUntil(lock, deadline, [] { return false; });
}

uint32_t tmmanDSPGetNum(void) {
  std::lock_guard<std::mutex> guard(g_mutex);
  return static_cast<uint32_t>(TheBoard().dsps.size());
}

int tmmanDSPOpen(uint32_t dspIndex, tmmanHandle* handle) {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (!handle) return tmmanErrBadArgument;
  if (dspIndex >= TheBoard().dsps.size()) return tmmanErrBadIndex;
  ++g_board.dsps[dspIndex]->openHandles;
  *handle = 0x1000 + dspIndex;
  return tmmanOK;
}

int tmmanDSPClose(tmmanHandle handle) {
  std::lock_guard<std::mutex> guard(g_mutex);
  Dsp* dsp = DspFor(handle, 0x1000);
  if (!dsp) return tmmanErrBadHandle;
  // Closing the last handle does not stop a running program; it only makes the handle invalid.
  --dsp->openHandles;
  return tmmanOK;
}

int tmmanDSPGetInfo(tmmanHandle handle, tmmanWord info[21]) {
  std::lock_guard<std::mutex> guard(g_mutex);
  Dsp* dsp = DspFor(handle, 0x1000);
  if (!dsp) return tmmanErrBadHandle;
  if (!info) return tmmanErrBadArgument;
  // Words not set below read as 0. The mapped addresses point straight into the DSP's vectors, so
  // the host's accesses through them do not take the lock.
  std::fill(info, info + tmmanInfoWords, 0);
  info[tmmanInfoSdramMapped] = reinterpret_cast<tmmanWord>(dsp->sdram.data());
  info[tmmanInfoSdramPhysical] = dsp->sdramPhysical;
  info[tmmanInfoSdramSize] = dsp->sdram.size();
  info[tmmanInfoRegMapped] = reinterpret_cast<tmmanWord>(dsp->registers.data());
  info[tmmanInfoRegPhysical] = dsp->registerPhysical;
  info[tmmanInfoRegSize] = dsp->registers.size();
  info[tmmanInfoDeviceVendor] = dsp->deviceWord;
  return tmmanOK;
}

int tmmanDSPGetStatus(tmmanHandle handle, uint32_t* status) {
  std::lock_guard<std::mutex> guard(g_mutex);
  Dsp* dsp = DspFor(handle, 0x1000);
  if (!dsp) return tmmanErrBadHandle;
  if (!status) return tmmanErrBadArgument;
  *status = dsp->running ? tmmanDSPStatusRunning : tmmanDSPStatusStopped;
  return tmmanOK;
}

// Loading only checks the file and records its name and version; nothing is placed in SDRAM and
// the address is ignored. A failed load keeps the image recorded before.
int tmmanDSPLoad(tmmanHandle handle, int32_t /*address*/, const char* imagePath) {
  std::lock_guard<std::mutex> guard(g_mutex);
  Dsp* dsp = DspFor(handle, 0x1000);
  if (!dsp) return tmmanErrBadHandle;
  if (dsp->running) return tmmanErrState;
  if (FaultFires(*dsp, TmFaultLoadRefused)) return tmmanErrImage;
  ImageFacts facts;
  if (!ReadImage(imagePath, &facts)) return tmmanErrImage;
  dsp->imageName = facts.name;
  dsp->imageMajor = facts.major;
  dsp->imageMinor = facts.minor;
  return tmmanOK;
}

int tmmanDSPStart(tmmanHandle handle) {
  std::unique_lock<std::mutex> lock(g_mutex);
  Dsp* dsp = DspFor(handle, 0x1000);
  if (!dsp) return tmmanErrBadHandle;
  if (dsp->running) return tmmanErrState;
  if (dsp->imageName.empty()) return tmmanErrImage;
  // The old thread must be joined even when the DSP no longer counts as running: assigning to a
  // std::thread that is still joinable ends the process.
  StopThreadLocked(lock, *dsp);
  DestroyProgram(dsp->program);
  // Messages and acknowledgements of an earlier run are dropped, and so is anything the host sent
  // before this start.
  dsp->toDsp.clear();
  dsp->toHost.clear();
  dsp->hostAcks = 0;
  dsp->running = true;
  dsp->servedMs = 0;
  ++dsp->counters.starts;
  // A silent DSP with a count stays silent until that many further starts.
  if (auto silent = dsp->faults.find(TmFaultSilent); silent != dsp->faults.end() && silent->second.count > 0)
    --silent->second.count;
  // The thread keeps its own copy of the number. Each later stop or start raises the DSP's, so an
  // outdated copy no longer matches.
  uint64_t generation = ++dsp->generation;
  Dsp* target = dsp;
  dsp->thread = std::thread([target, generation] { RunProgram(*target, generation); });
  return tmmanOK;
}

int tmmanDSPStop(tmmanHandle handle) {
  std::unique_lock<std::mutex> lock(g_mutex);
  Dsp* dsp = DspFor(handle, 0x1000);
  if (!dsp) return tmmanErrBadHandle;
  StopThreadLocked(lock, *dsp);
  return tmmanOK;
}

int tmmanDSPReset(tmmanHandle handle) {
  std::unique_lock<std::mutex> lock(g_mutex);
  Dsp* dsp = DspFor(handle, 0x1000);
  if (!dsp) return tmmanErrBadHandle;
  StopThreadLocked(lock, *dsp);
  // Unlike tmmanDSPStop, a reset also discards the program's state and zeroes the registers. SDRAM
  // and the recorded image stay, so the DSP can be started again without a load.
  DestroyProgram(dsp->program);
  std::fill(dsp->registers.begin(), dsp->registers.end(), 0);
  return tmmanOK;
}

static int PciCopy(tmmanHandle handle, void* host, const void* source, uint32_t sdramOffset, uint32_t words,
                   bool write) {
  std::lock_guard<std::mutex> guard(g_mutex);
  Dsp* dsp = DspFor(handle, 0x1000);
  if (!dsp) return tmmanErrBadHandle;
  // The count is in 32-bit words, the offset in bytes. In 64 bits 0x40000000 words make
  // 0x100000000 bytes; in 32 bits they would wrap to 0 and pass as an empty copy.
  uint64_t bytes = uint64_t(words) * 4;
  if (bytes == 0) return tmmanOK;
  if ((write ? source : host) == nullptr) return tmmanErrBadArgument;
  if (uint64_t(sdramOffset) + bytes > dsp->sdram.size()) return tmmanErrAddress;
  if (write) {
    std::memcpy(dsp->sdram.data() + sdramOffset, source, bytes);
  } else {
    std::memcpy(host, dsp->sdram.data() + sdramOffset, bytes);
  }
  return tmmanOK;
}

int tmmanDSPPCIWrite(tmmanHandle handle, const void* host, uint32_t sdramOffset, uint32_t words) {
  return PciCopy(handle, nullptr, host, sdramOffset, words, true);
}

int tmmanDSPPCIRead(tmmanHandle handle, void* host, uint32_t sdramOffset, uint32_t words) {
  return PciCopy(handle, host, nullptr, sdramOffset, words, false);
}

int tmmanGetPciDeviceInfo(tmmanHandle handle, uint32_t out[2]) {
  std::lock_guard<std::mutex> guard(g_mutex);
  Dsp* dsp = DspFor(handle, 0x1000);
  if (!dsp) return tmmanErrBadHandle;
  if (!out) return tmmanErrBadArgument;
  out[0] = dsp->deviceWord;
  // DSP 6 is slot 2 on bus 1 and gives 0x102.
  out[1] = (dsp->index / 4) << 8 | (dsp->index % 4);  // bus << 8 | slot
  return tmmanOK;
}

int tmmanGetDmaBuffer(tmmanHandle handle, void** mapped, uint32_t* physical, uint32_t* size, uintptr_t* cookie) {
  std::lock_guard<std::mutex> guard(g_mutex);
  Dsp* dsp = DspFor(handle, 0x1000);
  if (!dsp) return tmmanErrBadHandle;
  if (!mapped || !physical || !size || !cookie) return tmmanErrBadArgument;
  // Makes the buffer visible to Translate. Nothing is allocated or counted: a second call returns
  // the same memory, and one release ends both uses.
  dsp->dmaTaken = true;
  *mapped = dsp->dma.data();
  *physical = dsp->dmaPhysical;
  *size = static_cast<uint32_t>(dsp->dma.size());
  *cookie = 0x5000 + dsp->index;
  return tmmanOK;
}

int tmmanGetPscreenDmaBuffer(tmmanHandle handle, void** mapped, uint32_t* physical, uint32_t* size,
                             uintptr_t* cookie) {
  std::lock_guard<std::mutex> guard(g_mutex);
  Dsp* dsp = DspFor(handle, 0x1000);
  if (!dsp) return tmmanErrBadHandle;
  if (!mapped || !physical || !size || !cookie) return tmmanErrBadArgument;
  if (g_board.pcScreen.empty()) return tmmanErrNoMemory;
  *mapped = g_board.pcScreen.data();
  *physical = g_board.pcScreenPhysical;
  *size = static_cast<uint32_t>(g_board.pcScreen.size());
  *cookie = 0x6000;
  return tmmanOK;
}

int tmmanReleaseDmaBuffer(tmmanHandle handle, void* mapped, uintptr_t cookie) {
  std::lock_guard<std::mutex> guard(g_mutex);
  Dsp* dsp = DspFor(handle, 0x1000);
  if (!dsp) return tmmanErrBadHandle;
  // The cookie and the address must both belong to this DSP. The shared PC screen, cookie 0x6000,
  // is not tracked, so its release changes nothing.
  if (cookie == 0x5000 + dsp->index && mapped == dsp->dma.data()) {
    dsp->dmaTaken = false;
    return tmmanOK;
  }
  return cookie == 0x6000 ? tmmanOK : tmmanErrBadArgument;
}

int tmmanMessageCreate(tmmanHandle handle, const char* name, TmHostEvent* event, int /*sync*/, tmmanHandle* channel) {
  std::lock_guard<std::mutex> guard(g_mutex);
  Dsp* dsp = DspFor(handle, 0x1000);
  if (!dsp) return tmmanErrBadHandle;
  if (!name || std::strcmp(name, "RPCSync") != 0 || !event || !channel) return tmmanErrBadArgument;
  // The event stays the host's; a second create replaces it, and destroying the channel only
  // forgets it.
  dsp->arrival = event;
  dsp->channel = true;
  *channel = 0x2000 + dsp->index;
  return tmmanOK;
}

int tmmanMessageSend(tmmanHandle channel, const uint32_t message[6]) {
  std::lock_guard<std::mutex> guard(g_mutex);
  Dsp* dsp = DspFor(channel, 0x2000);
  if (!dsp) return tmmanErrBadHandle;
  if (!message) return tmmanErrBadArgument;
  // At most 16 messages wait for the DSP; the host has to send again after tmmanErrChannelFull.
  if (FaultFires(*dsp, TmFaultChannelFull) || dsp->toDsp.size() >= 16) return tmmanErrChannelFull;
  Message m;
  std::copy(message, message + 6, m.begin());
  dsp->toDsp.push_back(m);
  g_wake.notify_all();
  return tmmanOK;
}

int tmmanMessageReceive(tmmanHandle channel, uint32_t message[6]) {
  std::lock_guard<std::mutex> guard(g_mutex);
  Dsp* dsp = DspFor(channel, 0x2000);
  if (!dsp) return tmmanErrBadHandle;
  if (!message) return tmmanErrBadArgument;
  // Never blocks. An event set twice before a wait still wakes only once, so a host should receive
  // until it gets this result.
  if (dsp->toHost.empty()) return tmmanErrNoMessage;
  std::copy(dsp->toHost.front().begin(), dsp->toHost.front().end(), message);
  dsp->toHost.pop_front();
  return tmmanOK;
}

int tmmanMessageDestroy(tmmanHandle channel) {
  std::lock_guard<std::mutex> guard(g_mutex);
  Dsp* dsp = DspFor(channel, 0x2000);
  if (!dsp) return tmmanErrBadHandle;
  dsp->channel = false;
  dsp->arrival = nullptr;
  return tmmanOK;
}

int tmmanEventCreate(tmmanHandle handle, const char* name, TmHostEvent* event, int /*sync*/,
                     tmmanHandle* managerEvent) {
  std::lock_guard<std::mutex> guard(g_mutex);
  Dsp* dsp = DspFor(handle, 0x1000);
  if (!dsp) return tmmanErrBadHandle;
  if (!name || std::strcmp(name, "RPCSyncAck") != 0 || !event || !managerEvent) return tmmanErrBadArgument;
  dsp->acknowledge = event;
  dsp->managerEvent = true;
  *managerEvent = 0x3000 + dsp->index;
  return tmmanOK;
}

int tmmanEventSignal(tmmanHandle managerEvent) {
  std::lock_guard<std::mutex> guard(g_mutex);
  Dsp* dsp = DspFor(managerEvent, 0x3000);
  if (!dsp) return tmmanErrBadHandle;
  // Counted rather than flagged, so two signals in a row add up to 2.
  ++dsp->hostAcks;
  LogMessage(dsp->index, TmLogAckToDsp, Message{}, 0);
  g_wake.notify_all();
  return tmmanOK;
}

int tmmanEventDestroy(tmmanHandle managerEvent) {
  std::lock_guard<std::mutex> guard(g_mutex);
  Dsp* dsp = DspFor(managerEvent, 0x3000);
  if (!dsp) return tmmanErrBadHandle;
  dsp->managerEvent = false;
  dsp->acknowledge = nullptr;
  return tmmanOK;
}

int tmmanNegotiateVersionEx(tmmanHandle handle, uint32_t /*module*/, uint32_t out[3]) {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (!DspFor(handle, 0x1000)) return tmmanErrBadHandle;
  if (!out) return tmmanErrBadArgument;
  out[0] = 5;
  out[1] = 3;
  out[2] = 1;
  return tmmanOK;
}

int cruntimeInit(void) { return tmmanOK; }

int cruntimeCreate(uint32_t dspIndex, int argc, const char* const* argv, const uintptr_t* /*options*/,
                   tmmanHandle* server) {
  std::lock_guard<std::mutex> guard(g_mutex);
  // Success is 1 and failure 0 here, not a tmman code.
  if (dspIndex >= TheBoard().dsps.size() || !server || argc < 0 || argc > 16 || (argc && !argv)) return 0;
  Dsp& dsp = *g_board.dsps[dspIndex];
  dsp.arguments.clear();
  // The strings are copied, so argv may be freed after the call. A null entry becomes an empty
  // string to keep the later ones in position.
  for (int i = 0; i < argc; ++i) dsp.arguments.emplace_back(argv[i] ? argv[i] : "");
  dsp.server = true;
  *server = 0x4000 + dspIndex;
  return 1;
}

int cruntimeDestroy(tmmanHandle server, uint32_t* exitCode) {
  std::lock_guard<std::mutex> guard(g_mutex);
  Dsp* dsp = DspFor(server, 0x4000);
  if (!dsp) return tmmanErrBadHandle;
  dsp->server = false;
  if (exitCode) *exitCode = 0;
  return tmmanOK;
}

uint32_t TmSim_LoadBoardFile(const char* path) {
  std::unique_lock<std::mutex> lock(g_mutex);
  // Null removes the override, and the environment variable or the default file applies again. The
  // board is rebuilt even if one was already loaded.
  g_boardFileOverride = path ? path : "";
  LoadBoard(lock, BoardFilePath());
  return static_cast<uint32_t>(g_board.dsps.size());
}

const char* TmSim_ImageFolder(void) {
  // Static, so the returned pointer stays valid until the process ends.
  static const std::string folder = LibraryFolder();
  return folder.c_str();
}

void TmSim_UseSteppedClock(int on) {
  std::lock_guard<std::mutex> guard(g_mutex);
  // Stepping begins at the present real time and switching it on twice does not move the clock.
  // The time is stored before the flag because NowMs reads both without the lock. Switching off
  // returns to real time: stepped from 1000 to 6000 within 100 ms, the clock falls back to 1100.
  if (on && !g_stepped) g_steppedMs = RealMs();
  g_stepped = on != 0;
  g_wake.notify_all();
}

int TmSim_Settle(uint32_t realMs) {
  auto start = std::chrono::steady_clock::now();
  auto limit = start + std::chrono::milliseconds(realMs);
  // A host that answers its DSP messages gets a moment to do so; one that never does
  // does not hold the clock up.
  std::unique_lock<std::mutex> lock(g_mutex);
  for (;;) {
    uint64_t now = NowMs();
    bool idle = true;
    // The host's grace of 200 ms is measured in real time, as a stepped clock stands still during
    // this wait.
    auto real = std::chrono::steady_clock::now();
    for (auto& dsp : g_board.dsps) {
      auto silent = dsp->faults.find(TmFaultSilent);
      // Any count but 0 means silent. tmmanDSPStart counts down positive values only, so a
      // negative one lasts until the fault is changed or cleared.
      bool deaf = silent != dsp->faults.end() && silent->second.count != 0;
      // A running DSP is unsettled while busy, while it has not served the present board time,
      // while an unread message waits for it, or while the host still owes it an answer within the
      // grace. After a step from 1000 to 1010, a DSP with servedMs 1000 holds the call until it
      // reaches 1010.
      if (dsp->running && (dsp->busy || dsp->servedMs < now || (!dsp->toDsp.empty() && !deaf) ||
                           ((dsp->awaitingHost || !dsp->toHost.empty()) && real - dsp->awaitingSince < std::chrono::milliseconds(200))))
        idle = false;
    }
    if (idle) return 0;
    if (std::chrono::steady_clock::now() >= limit) return 1;
    g_wake.wait_for(lock, std::chrono::milliseconds(1));
  }
}

void TmSim_Step(uint32_t ms) {
  while (ms > 0) {
    // Time moves in slices of at most 10 ms, each settled before the next: 25 ms becomes 10, 10
    // and 5.
    uint32_t step = std::min<uint32_t>(ms, 10);
    {
      // The guard's scope ends before TmSim_Settle, which locks the same non-recursive mutex.
      std::lock_guard<std::mutex> guard(g_mutex);
      g_steppedMs += step;
      g_wake.notify_all();
    }
    ms -= step;
    TmSim_Settle(2000);
  }
}

void TmSim_SetFault(uint32_t dspIndex, TmFault fault, int count) {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (dspIndex >= TheBoard().dsps.size()) return;
  // Sets the count rather than adding to it, and creates the fault if it was not there.
  g_board.dsps[dspIndex]->faults[fault].count = count;
  g_board.dsps[dspIndex]->poke = true;
  g_wake.notify_all();
}

void TmSim_ClearFaults(void) {
  std::lock_guard<std::mutex> guard(g_mutex);
  for (auto& dsp : g_board.dsps) dsp->faults.clear();
  g_wake.notify_all();
}

uint32_t TmSim_ReadLog(uint64_t from, TmSimMessage* out, uint32_t max) {
  std::lock_guard<std::mutex> guard(g_logMutex);
  uint32_t n = 0;
  for (const auto& entry : g_log) {
    if (n >= max || !out) break;
    // Entries already dropped are skipped silently: after 5000 messages the log holds 904 to 4999,
    // and reading from 0 starts at 904. Continue from the last sequence received plus one.
    if (entry.sequence >= from) out[n++] = entry;
  }
  return n;
}

uint64_t TmSim_LogNext(void) {
  std::lock_guard<std::mutex> guard(g_logMutex);
  return g_logNext;
}

void TmSim_GetCounters(uint32_t dspIndex, TmSimCounters* out) {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (!out) return;
  *out = TmSimCounters{};
  if (dspIndex < TheBoard().dsps.size()) *out = g_board.dsps[dspIndex]->counters;
}

int TmSim_OutputInfo(uint32_t dspIndex, TmSimOutputInfo* out) {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (!out || dspIndex >= TheBoard().dsps.size()) return 1;
  Dsp& dsp = *g_board.dsps[dspIndex];
  *out = TmSimOutputInfo{static_cast<uint32_t>(dsp.output.width), static_cast<uint32_t>(dsp.output.height),
                         dsp.outputFrames, dsp.outputMs};
  return 0;
}

size_t TmSim_ReadOutput(uint32_t dspIndex, int format, void* buffer, size_t size, TmSimOutputInfo* info) {
  Picture copy;
  {
    std::lock_guard<std::mutex> guard(g_mutex);
    if (dspIndex >= TheBoard().dsps.size()) return 0;
    Dsp& dsp = *g_board.dsps[dspIndex];
    // Copied under the lock so that the conversion below does not hold up the board.
    copy = dsp.output;
    if (info)
      *info = TmSimOutputInfo{static_cast<uint32_t>(copy.width), static_cast<uint32_t>(copy.height),
                              dsp.outputFrames, dsp.outputMs};
  }
  if (format == TmPixelBgra) {
    std::vector<uint8_t> bgra;
    I420ToBgra(copy, bgra);
    // The needed size is returned whether or not the buffer was filled, so a null buffer asks for
    // the size. A buffer too small is left untouched.
    if (buffer && size >= bgra.size()) std::memcpy(buffer, bgra.data(), bgra.size());
    return bgra.size();
  }
  if (buffer && size >= copy.planes.size()) std::memcpy(buffer, copy.planes.data(), copy.planes.size());
  return copy.planes.size();
}

int TmSim_AwaitOutput(uint32_t dspIndex, uint64_t frames, uint32_t realMs) {
  // Waits for the counter to exceed `frames`: with 5 the call returns at the sixth frame, so pass
  // the count read beforehand. The limit is in real time and holds even when the board clock
  // stands still.
  auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(realMs);
  std::unique_lock<std::mutex> lock(g_mutex);
  if (dspIndex >= TheBoard().dsps.size()) return 1;
  Dsp& dsp = *g_board.dsps[dspIndex];
  // An output with nothing new counts its picture without a wake-up: looked at every slice.
  while (dsp.outputFrames <= frames) {
    if (std::chrono::steady_clock::now() >= limit) return 1;
    g_wake.wait_for(lock, std::chrono::milliseconds(kLongestSliceMs));
  }
  return 0;
}

int TmSim_SaveOutputPng(uint32_t dspIndex, const char* path) {
  Picture copy;
  {
    std::lock_guard<std::mutex> guard(g_mutex);
    if (!path || dspIndex >= TheBoard().dsps.size()) return 1;
    copy = g_board.dsps[dspIndex]->output;
  }
  // A width of 0 means there is no output picture, and no file is written.
  if (copy.width == 0) return 1;
  return WritePng(path, copy, nullptr) ? 0 : 1;
}

int TmSim_RegionInfo(uint32_t dspIndex, uint32_t region, TmSimRegionInfo* out) {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (!out || dspIndex >= TheBoard().dsps.size()) return 1;
  // Called with g_mutex held, so RegionInfo must not lock it again; the same goes for ChannelInfo
  // below.
  return RegionInfo(*g_board.dsps[dspIndex], region, out);
}

int TmSim_ChannelInfo(uint32_t dspIndex, uint32_t channel, TmSimChannelInfo* out) {
  std::lock_guard<std::mutex> guard(g_mutex);
  if (!out || dspIndex >= TheBoard().dsps.size()) return 1;
  return ChannelInfo(*g_board.dsps[dspIndex], channel, out);
}

}  // extern "C"
