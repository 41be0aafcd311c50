// The board object: open, load, start, stop and restart of one DSP; the process-wide
// state with the four channel clocks and the PC-screen updater.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "libs/qbx/QbxCore.h"
#include "libs/qbx/QbxLog.h"
#include "platform/Clock.h"
#include "platform/Log.h"

namespace tavix::qbx {
namespace {

// Brings one DSP from power-up to a running program and keeps the process-wide parts that serve
// all DSPs. Open prepares registers, message layer and DMA arena; LoadAndStart then loads the
// image, starts it and waits for the STUP message, which the dispatcher turns into startedEvent.
// The first good start creates the decode, audio, video and misc services, and later ones have
// them send their remembered settings again. A FAIL message leads to the same path on a thread of
// its own. LoadWork starts the clock and updater threads, and UnloadWork must join them before it
// deletes the boards they walk through.
void Store(uint8_t* registers, size_t size, uint32_t offset, uint32_t value) {
  if (!registers || offset + 4 > size) return;
  std::memcpy(registers + offset, &value, 4);
}

// Reads a register word, or 0 when the area is not mapped or the word would pass its end, so
// callers need no check of their own.
uint32_t Load(const uint8_t* registers, size_t size, uint32_t offset) {
  uint32_t value = 0;
  if (registers && offset + 4 <= size) std::memcpy(&value, registers + offset, 4);
  return value;
}

void Wait1() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// Writes a text line of the DSP program to the log. The payload is copied because it need not end
// in a zero byte, and text beyond 4095 bytes is cut. The user pointer is no address: Open packs
// the DSP number, counted from 1, into it.
void ConsoleLine(void* user, uint32_t* words, uint8_t* payload, uint32_t payloadBytes) {
  if (words[1] != Fourcc("PRNT") || !payload || payloadBytes == 0) return;
  char text[4096];
  uint32_t n = std::min<uint32_t>(payloadBytes, sizeof text - 1);
  std::memcpy(text, payload, n);
  text[n] = 0;
  LogWrite(words[2], "qbx %d: %s", static_cast<int>(reinterpret_cast<intptr_t>(user)), text);
}

}  // namespace

// The object is created on first use and not deleted, so static destructors and threads that still
// run at process exit can use it.
Process& P() {
  static Process* process = new Process;  // lives to the end of the process
  return *process;
}

// Asks the driver once and keeps the answer, capped at kMaxDsps; -1 stands for not asked yet. If
// two threads ask at the same time, the compare-exchange lets the first one win and both return
// the stored value.
int DspCount() {
  int count = P().dspCount.load();
  if (count < 0) {
    uint32_t n = tmmanDSPGetNum();
    count = static_cast<int>(std::min<uint32_t>(n, kMaxDsps));
    int expected = -1;
    P().dspCount.compare_exchange_strong(expected, count);
    count = P().dspCount.load();
  }
  return count;
}

// Takes an index from 0, not the DSP number of the exports. The result is null when the index is
// out of range or no board object exists, so callers must check it.
CQbxBoard* BoardOf(int dspIndex) {
  if (dspIndex < 0 || dspIndex >= kMaxDsps) return nullptr;
  return P().boards[dspIndex].load();
}

// Opens a driver handle of its own, so the type can be asked before a board object exists. On
// failure the answer is 7 and *type keeps its old value; an unknown device word is no failure and
// gives 255.
int DspType(int dspIndex, int* type) {
  tmmanHandle handle = 0;
  if (tmmanDSPOpen(static_cast<uint32_t>(dspIndex), &handle) != tmmanOK) return 7;
  tmmanWord info[tmmanInfoWords] = {};
  int rc = tmmanDSPGetInfo(handle, info);
  tmmanDSPClose(handle);
  if (rc != tmmanOK) return 7;
  uint32_t word = static_cast<uint32_t>(info[tmmanInfoDeviceVendor]);
  *type = word == TMMAN_DEVICE_TYPE0 ? 0 : (word == TMMAN_DEVICE_TYPE1 ? 1 : 255);
  return 0;
}

// The message goes to the log in either case. After that an installed handler shows it, and
// without one it goes to the platform log as a warning.
void ShowBox(const char* text, const char* title) {
  LogWrite(kLogDriver, "%s: %s\n", title, text);
  if (QbxBoxHandler handler = P().box.load()) {
    handler(text, title);
    return;
  }
  TAVIX_LOG_WARN(std::string(title) + ": " + text);
}

// ---- CQbxBoard ------------------------------------------------------------------------

CQbxBoard::CQbxBoard(int dsp, int play, int raw, int regions, int outputs)
    : m_dspNumber(dsp),
      playChannels(std::min(play, 4)),
      rawChannels(std::min(raw, regions)),
      regionCount(std::min(regions, 16)),
      outputsPerDc(outputs > 3 ? 4 : outputs) {
  // A failed event creation is not reported here; Open checks both events and answers 2.
  startedEvent = TmEventCreate(1);
  serverEvent = TmEventCreate(0);
}

// closing_ is set first so that no new restart begins and a running one gives up at its next
// check. The services go before rpc_teardown because the decode service still unregisters its
// dispatcher there. The driver handle is closed after everything that may depend on it.
CQbxBoard::~CQbxBoard() {
  closing_ = true;
  // A restart in progress may wait for the DSP: wake its waits until it has ended.
  while (restartsRunning_.load() > 0) {
    // Setting the event ends a wait for STUP. LoadAndStart then sees closing_ and does not take
    // the wake-up for a successful start. The loop repeats this because a restart may reset the
    // event just before it waits.
    TmEventSet(startedEvent);
    rpc_stop(m_dspNumber);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  JoinRestarts();
  StopDsp();
  decode.reset();
  audio.reset();
  video.reset();
  misc.reset();
  rpc_teardown(m_dspNumber);
  epd_forget(m_dspNumber);
  ArenaRelease(m_dspNumber);
  if (m_hDSPHandle) tmmanDSPClose(m_hDSPHandle);
  TmEventDestroy(startedEvent);
  TmEventDestroy(serverEvent);
}

// Programs the DSP's mapped registers for type 0 or 1 and leaves other types untouched. The order
// of the writes and the pauses between them belong to the sequence. It runs in Open and again
// after each tmmanDSPReset.
void CQbxBoard::RegisterSetup(int kind, uint8_t* r, size_t size) {
  if (kind != 0 && kind != 1) return;
  bool one = kind == 1;
  // Read, change and write back, so that this adds one bit and keeps the others.
  if (one) Store(r, size, 0x40014, Load(r, size, 0x40014) | 0x80000);
  Store(r, size, 0x47008, 0x0A04A050);
  Store(r, size, 0x47000, one ? 0x0D032031 : 0x09059045);
  Wait1();
  Store(r, size, 0x47100, 0x13);
  Store(r, size, 0x47104, 3);
  Store(r, size, 0x4712C, 3);
  if (one) Store(r, size, 0x4710C, 3);
  Wait1();
  Store(r, size, 0x65004, 3);
  Store(r, size, 0x65080, 0x133);
  Store(r, size, 0x65084, 0);
  Store(r, size, 0x65088, 0xA);
  Store(r, size, 0x650C0, one ? 0xD : 0xC);
  Store(r, size, 0x650C4, 9);
  Store(r, size, 0x65100, one ? 0x20004 : 0x40004);
  Store(r, size, 0x65104, 0xC);
  Store(r, size, 0x65108, 2);
  Store(r, size, 0x6510C, 3);
  Store(r, size, 0x65110, 4);
  Store(r, size, 0x65114, 8);
  Store(r, size, 0x6511C, one ? 2 : 3);
  Store(r, size, 0x65120, 0xE);
  Store(r, size, 0x65124, 2);
  Store(r, size, 0x65128, 6);
  Store(r, size, 0x6512C, 0x610);
  if (one) {
    // Register 0x65000 is written more than once on purpose of the sequence: both branches leave
    // it at 9, but pass through 0x2000 or 0x8000 on the way.
    Store(r, size, 0x65000, 0x2000);
    Store(r, size, 0x65000, 9);
    Store(r, size, 0x65180, 3);
    Store(r, size, 0x65184, 0);
    Store(r, size, 0x65188, 0xFFFF);
  } else {
    Store(r, size, 0x65000, 9);
    Wait1();
    Store(r, size, 0x65000, 0x8000);
    Wait1();
    Store(r, size, 0x65000, 9);
    Wait1();
  }
}

// Each step relies on the earlier ones, and the first failure ends the sequence with its code.
// What was set up until then stays in place for the destructor to release. No program is loaded
// yet; that is LoadAndStart's part.
int CQbxBoard::Open() {
  auto failed = [&](const char* what, int rc) {
    LogWrite(kLogDriver, "%s failed. err code:0x%x\n", what, rc);
    return rc ? rc : 1;
  };
  int d = m_dspNumber;
  if (!startedEvent || !serverEvent) return 2;
  int rc = tmmanDSPOpen(static_cast<uint32_t>(d), &m_hDSPHandle);
  if (rc) return failed("tmmanDSPOpen( m_dspNumber, &m_hDSPHandle)", rc);
  uint32_t status = 0;
  rc = tmmanDSPGetStatus(m_hDSPHandle, &status);
  if (rc) return failed("tmmanDSPGetStatus(m_hDSPHandle, &statusFlag)", rc);
  // A program left running from earlier use is stopped before registers and message memory are set
  // up under it.
  if (status != tmmanDSPStatusStopped) tmmanDSPStop(m_hDSPHandle);
  tmmanWord info[tmmanInfoWords] = {};
  rc = tmmanDSPGetInfo(m_hDSPHandle, info);
  if (rc) return failed("tmmanDSPGetInfo(m_hDSPHandle, &dspinfo)", rc);
  uint32_t word = static_cast<uint32_t>(info[tmmanInfoDeviceVendor]);
  type = word == TMMAN_DEVICE_TYPE0 ? 0 : (word == TMMAN_DEVICE_TYPE1 ? 1 : 255);
  RegisterSetup(type, reinterpret_cast<uint8_t*>(info[tmmanInfoRegMapped]), static_cast<size_t>(info[tmmanInfoRegSize]));
  rc = SdramWindowCreate(d);
  if (rc) return failed("SdramWindowCreate(m_dspNumber)", rc);
  rc = rpc_setup(d);
  if (rc) return failed("rpc_setup(m_dspNumber)", rc);
  rc = epd_init(d);
  if (rc) return failed("epd_init(m_dspNumber)", rc);
  rc = rpc_register_dispatcher2(d, 0, Dispatcher, this);
  if (rc) return failed("rpc_register_dispatcher2( m_dspNumber, 0, rpcDispatcher, (void*)this)", rc);
  rpc_register_dispatcher2(d, Fourcc("JQCT"), ConsoleLine, reinterpret_cast<void*>(static_cast<intptr_t>(d + 1)));
  rc = ArenaTake(d, m_hDSPHandle);
  uint32_t size = ArenaSize(d);
  // An arena that exists but is smaller than kDmaArenaMinimum counts as a failure too. It is given
  // back at once, and the caller gets 1.
  if (rc || size < kDmaArenaMinimum) {
    char text[300];
    std::snprintf(text, sizeof text,
                  "sorry, i can't work on this driver.\nNot enough memory for dma transfer.%d bytes allocated but %d "
                  "bytes needed!\nPlease install correct device driver!",
                  static_cast<int>(size), static_cast<int>(kDmaArenaMinimum));
    ShowBox(text, "error");
    ArenaRelease(d);
    return 1;
  }
  opened = true;
  return 0;
}

// Can be called when nothing runs: a zero handle or server is skipped. Clearing `server` makes the
// next LoadAndStart create a new run-time server with fresh arguments.
void CQbxBoard::StopDsp() {
  if (m_hDSPHandle) tmmanDSPStop(m_hDSPHandle);
  rpc_stop(m_dspNumber);
  if (server) {
    uint32_t code = 0;
    cruntimeDestroy(server, &code);
    server = 0;
  }
}

// Loads and starts the image at `path`; null means a restart with the name kept in m_fname.
// Returns 0 after STUP, 4 for a failed load, 2 for a failed server, channel or DSP start, 3 when
// STUP stays out, and 9 at once when this DSP is already being started.
int CQbxBoard::LoadAndStart(const char* path) {
  if (restarting.exchange(true)) return 9;
  // One mutex for the whole process, so DSPs load one after the other. It also guards runtimeInit
  // below.
  std::lock_guard<std::mutex> serial(P().restartMutex);
  int d = m_dspNumber;
  int result = 0;
  // Another attempt follows only when STUP stays out; the other failures leave the loop at once. A
  // mute DSP can therefore hold the caller for ten full waits.
  for (int attempt = 0; attempt < 10 && !closing_.load(); ++attempt) {
    StopDsp();
    if (decode) decode->MarkStopped();
    if (!path) {
      tmmanWord info[tmmanInfoWords] = {};
      tmmanDSPGetInfo(m_hDSPHandle, info);
      // The register setup has to follow the reset and precede the load. The register mapping is
      // asked for again rather than kept from Open.
      tmmanDSPReset(m_hDSPHandle);
      RegisterSetup(type, reinterpret_cast<uint8_t*>(info[tmmanInfoRegMapped]),
                    static_cast<size_t>(info[tmmanInfoRegSize]));
    } else {
      std::snprintf(m_fname, sizeof m_fname, "%s", path);
    }
    int rc = tmmanDSPLoad(m_hDSPHandle, constTMManDefault, m_fname);
    if (rc) {
      LogWrite(kLogDriver, "%s failed. err code:0x%x\n", "tmmanDSPLoad (m_hDSPHandle, constTMManDefault, (Int8*)m_fname)",
               rc);
      result = 4;
      break;
    }
    {
      time_t now = static_cast<time_t>(platform::WallMs() / 1000);
      struct tm local {};
      localtime_r(&now, &local);
      LogWrite(kLogDspStart, "dsp %d %s at %d-%02d-%02d %02d:%02d\n", d + 1, path ? "start" : "restart",
               local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
    }
    if (!P().runtimeInit) {
      cruntimeInit();
      P().runtimeInit = true;
    }
    // Each argument is held in 32 bytes. At most 10 of the 16 rows are used: the program name,
    // four option pairs and -NTSC.
    char args[16][32] = {};
    int argc = 0;
    auto add = [&](const char* text) { std::snprintf(args[argc++], 32, "%s", text); };
    auto number = [&](int value) { std::snprintf(args[argc++], 32, "%d", value); };
    add("desc.out");
    add("-playChannels");
    number(playChannels);
    add("-DSPNumber");
    number(d);
    add("-DspRegionNr");
    number(regionCount);
    add("-NrPerDcOut");
    number(outputsPerDc);
    // The standard is read at each start, so a change made while the DSP runs takes effect here.
    if (standard.load() == QBX_STANDARD_NTSC) add("-NTSC");
    const char* argv[16];
    for (int i = 0; i < argc; ++i) argv[i] = args[i];
    TmEventReset(serverEvent);
    std::fflush(stdout);
    // StopDsp has cleared `server` at the top of the attempt, so each attempt creates its own.
    if (!server) {
      uintptr_t options[8] = {0x10, 0, 1, 2, 500, 1, reinterpret_cast<uintptr_t>(serverEvent), static_cast<uintptr_t>(d)};
      if (!cruntimeCreate(static_cast<uint32_t>(d), argc, argv, options, &server)) {
        server = 0;
        LogWrite(kLogDriver, "cruntimeCreate failed\n");
        result = 2;
        break;
      }
    }
    if (closing_.load()) {
      result = 3;
      break;
    }
    rc = rpc_start(d);
    if (rc) {
      LogWrite(kLogDriver, "%s failed. err code:0x%x\n", "rpc_start(m_dspNumber)", rc);
      result = 2;
      break;
    }
    // Must come before the DSP starts. A STUP left from an earlier run would otherwise end the
    // wait too soon, and a reset after the start could wipe out the new one.
    TmEventReset(startedEvent);
    rc = tmmanDSPStart(m_hDSPHandle);
    if (rc) {
      LogWrite(kLogDriver, "%s failed. err code:0x%x\n", "tmmanDSPStart( m_hDSPHandle )", rc);
      result = 2;
      break;
    }
    const uint32_t waitMs = ScaledWaitMs(20000);
    if (TmEventWait(startedEvent, waitMs) == 0 && !closing_.load()) {
      result = 0;
      // Services that exist from an earlier start keep their host-side settings and send them to
      // the fresh program. On the first start there are none, and they are created below, after
      // STUP, since their commands need a running program.
      if (decode) {
        decode->Reapply();
        if (audio) audio->Reapply();
        if (video) video->Reapply();
      }
      if (!decode) {
        decode = std::make_unique<CDecodeService>(d, playChannels, rawChannels, regionCount);
        decode->Create();
      }
      if (!audio) audio = std::make_unique<CAudioSwitch>(d);
      if (!video) video = std::make_unique<CVideoOutput>(d);
      if (!misc) misc = std::make_unique<CMiscService>(d);
      break;
    }
    LogWrite(kLogDriver, "dsp %d did not report STUP within %u ms\n", d + 1, waitMs);
    result = 3;
    if (closing_.load()) break;
  }
  restarting = false;
  return result;
}

// The restart gets its own thread because LoadAndStart waits for STUP, which arrives through the
// same Dispatcher that calls this. The counter goes up before the thread exists, so the destructor
// cannot miss it.
void CQbxBoard::StartRestartThread() {
  std::lock_guard<std::mutex> guard(threadsMutex_);
  if (closing_.load()) return;
  ++restartsRunning_;
  restarts_.emplace_back([this] {
    int rc = LoadAndStart(nullptr);
    if (rc) LogWrite(kLogFailure, "restart faild. error Code:0x%x\n", rc);
    --restartsRunning_;
  });
}

// The list is swapped out under the lock and joined outside it, so a Dispatcher call that needs
// threadsMutex_ is not held up. As closing_ is already set, no thread is added after the swap.
void CQbxBoard::JoinRestarts() {
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> guard(threadsMutex_);
    threads.swap(restarts_);
  }
  for (auto& t : threads)
    if (t.joinable()) t.join();
}

// STUP releases the waiting LoadAndStart. FAIL begins a restart, unless a load is in progress,
// which would answer 9 anyway.
void CQbxBoard::Dispatcher(void* user, uint32_t* words, uint8_t*, uint32_t) {
  auto* board = static_cast<CQbxBoard*>(user);
  if (words[0] == kCodeStup) {
    TmEventSet(board->startedEvent);
  } else if (words[0] == kCodeFail) {
    if (!board->restarting.load()) board->StartRestartThread();
  }
}

// ---- Channel clocks and the PC-screen updater ------------------------------------------

void RunClockPass(int timer) {
  if (timer < 0 || timer > 3) return;
  Process& p = P();
  std::lock_guard<std::mutex> pass(p.clockPass[timer]);
  if (p.busy[timer].exchange(true)) return;
  int count = DspCount();
  // Each clock serves every fourth DSP: timer 1 takes the indexes 1, 5, 9 and so on, which are DSP
  // numbers 2, 6 and 10. A slow channel callback thus delays only the DSPs of its own clock.
  for (int d = timer; d < count; d += 4) {
    if (!p.started[d].load()) continue;
    CQbxBoard* board = BoardOf(d);
    if (!board || !board->decode) continue;
    for (auto& channel : board->decode->play) channel->Tick();
  }
  p.busy[timer] = false;
}

namespace {

// Waits until the board clock reaches `deadline` or `run` is cleared. While the board clock
// keeps pace with real time one sleep does; otherwise (a stepped clock) it looks again at
// least every `sliceMs` of real time, so that a clock that stands still never holds the
// thread.
void SleepUntil(uint64_t deadline, const std::atomic<bool>& run, uint64_t sliceMs) {
  // Shared by the clock threads and the updater. It starts as false, so the first sleep is cut to
  // sliceMs; for a deadline 10 ms away and a slice of 2 it sleeps 2 ms, and once paced the full
  // 10.
  static std::atomic<bool> paced{false};
  for (uint64_t now = TmClockNowMs(); run.load() && now < deadline; now = TmClockNowMs()) {
    const uint64_t wait = paced.load() ? deadline - now : std::min(deadline - now, sliceMs);
    const auto before = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    const auto slept = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before);
    // The board time moved at least as far as the real time slept: a real clock.
    paced = TmClockNowMs() - now >= static_cast<uint64_t>(slept.count());
  }
}

void ClockThread(int timer) {
  // Drift-free: every pass is due at start + n * 10 ms of the board clock.
  uint64_t next = TmClockNowMs() + 10;
  while (P().clocksRun.load()) {
    uint64_t now = TmClockNowMs();
    if (now < next) {
      SleepUntil(next, P().clocksRun, 2);
      continue;
    }
    RunClockPass(timer);
    // Advancing by 10 from the due time, not from now, keeps the rate. With next = 1000 and now =
    // 1150 the missed passes are made up one by one; with now = 1250 the following line moves next
    // to 1260.
    next += 10;
    if (next + 200 < now) next = now + 10;  // far behind (a stalled clock): no burst
  }
}

// Looks once a second for a changed picture layout, so a new PC picture size may take up to about
// a second to apply. Without a change UpdatePcScreen returns at once.
void UpdaterThread() {
  uint64_t next = TmClockNowMs() + 1000;
  while (P().updaterRun.load()) {
    uint64_t now = TmClockNowMs();
    if (now < next) {
      SleepUntil(next, P().updaterRun, 20);
      continue;
    }
    UpdatePcScreen();
    next += 1000;
    if (next < now) next = now + 1000;
  }
}

}  // namespace

// Sets up the shared PC-screen buffer through the first DSP and starts the threads, once per
// process. loadDone is set at the very end, so a failed call leaves the next one free to try
// again.
int LoadWork() {
  Process& p = P();
  std::lock_guard<std::mutex> guard(p.startMutex);
  if (p.loadDone) return 0;
  int count = DspCount();
  if (count == 0) return 0;
  tmmanHandle handle = 0;
  int rc = tmmanDSPOpen(0, &handle);
  if (rc == tmmanOK) rc = PcScreenTake(handle);
  LogOpen();
  LogSetMask(kLogDefaultMask);
  if (rc != tmmanOK || PcScreen().size < kPcScreenMinimum) {
    if (handle) tmmanDSPClose(handle);
    ShowBox("QBX_SDK: pcscreen DMA buffer too small!\ni can't work on this driver.", "error");
    return 1;
  }
  tmmanDSPClose(handle);
  p.clocksRun = true;
  for (int k = 0; k < 4; ++k) p.clocks[k] = std::thread(ClockThread, k);
  p.updaterRun = true;
  p.updater = std::thread(UpdaterThread);
  p.loadDone = true;
  return 0;
}

// Undoes LoadWork and deletes all boards. Do not call it from a channel callback: that runs on a
// clock thread, which this function joins.
void UnloadWork() {
  Process& p = P();
  for (int d = 0; d < kMaxDsps; ++d) {
    // Clearing the flags first makes the remaining clock passes skip the DSPs.
    p.started[d] = 0;
  }
  std::lock_guard<std::mutex> guard(p.startMutex);
  p.updaterRun = false;
  if (p.updater.joinable()) p.updater.join();
  p.clocksRun = false;
  for (auto& t : p.clocks)
    if (t.joinable()) t.join();
  for (int d = 0; d < kMaxDsps; ++d) {
    // The pointer is taken out before the delete, so BoardOf answers null while the destructor
    // runs.
    CQbxBoard* board = p.boards[d].exchange(nullptr);
    delete board;
  }
  SdramWindowsForget();
  LogClose();
  p.loadDone = false;
  // Back to not asked, so the next DspCount queries the driver again.
  p.dspCount = -1;
  {
    std::lock_guard<std::mutex> version(p.versionMutex);
    std::snprintf(p.version, sizeof p.version, "%s", "qbx.dll version:3.20");
    p.dspMajor = p.dspMinor = 0;
    p.dspVersionKnown = false;
  }
  std::lock_guard<std::mutex> layout(p.pcScreenMutex);
  p.layoutGeneration = p.layoutDone = 0;
}

namespace {
// Process exit: the clocks and the updater end before the board goes.
struct ExitWork {
  ~ExitWork() { UnloadWork(); }
} g_exitWork;
}  // namespace

}  // namespace tavix::qbx
