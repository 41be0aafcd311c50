// The process-wide frame: the refusal of a second process, initialisation and release of
// the card, the 40 ms pacer, DSP and board queries, the version record.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <string>
#include <thread>

#include "libs/cardlink/CardLinkTest.h"
#include "libs/cardlink/internal/Library.h"
#include "platform/Folders.h"
#include "platform/Log.h"

namespace tavix::cardlink {

namespace {

// Makes the process lock a single attempt per process. Its outcome, held or refused, stands until
// the process ends.
std::once_flag g_loadOnce;
// Holds the lock file open once the lock is taken, or -1. A flock ends when its last descriptor is
// closed, so closing this one would let a second process in.
int g_lockFd = -1;

// The process lock's file: owner-only, apart from the program's single-instance lock.
void TakeProcessLock() {
  std::string folder = platform::ProgramFolder();
  // With no program folder there is nowhere to put the lock file, and the process goes on without
  // being refused. The file name is appended directly below, so the folder has to end in a slash.
  if (folder.empty()) return;
  ::mkdir(folder.c_str(), 0700);
  const std::string path = folder + "cardlink.dll.lock";
  // O_CLOEXEC keeps programs started from here from inheriting the descriptor, which would hold
  // the lock after this process has ended. O_NOFOLLOW makes the open fail on a symbolic link. The
  // mode given here counts just for a new file and is cut by the umask, so fchmod sets it again
  // afterwards.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    TAVIX_LOG_WARN("decode-card lock " + path + " cannot be opened: " + std::strerror(errno));
    return;
  }
  ::fchmod(fd, 0600);
  // LOCK_NB returns at once instead of waiting for the other process. EWOULDBLOCK means that
  // someone else holds the lock and sets refused; another error closes the file and leaves the
  // process free to go on.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) {
      Lib().refused.store(1);
      TAVIX_LOG_WARN("the decode card is used by another process: every call is refused");
    }
    ::close(fd);
    return;
  }
  g_lockFd = fd;
}

std::string OwnFolder() {
  Dl_info info{};
  // Asks the loader which module contains one of our own functions, which gives the folder of this
  // library even when the program lives elsewhere. "/opt/app/libcard.so" becomes "/opt/app/", with
  // the slash kept; a path without a slash gives an empty string.
  if (::dladdr(reinterpret_cast<void*>(&JQ_InitDecDevice), &info) == 0 || info.dli_fname == nullptr) return {};
  std::string path = info.dli_fname;
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

// The 40 ms pacer: drift-free on the monotonic clock; tests may run it by hand.
std::mutex g_timerMutex;
// Wakes the timer thread out of its wait, so that StopPacer does not have to sit out the rest of a
// 40 ms period.
std::condition_variable g_timerCv;
std::thread g_timer;
// Guarded by g_timerMutex. It stays true after a stop, and StartPacer clears it before starting
// the next thread.
bool g_timerStop = false;
// While set, StartPacer reports success without starting a thread, and ticks come from
// CardLinkTest_Tick.
std::atomic<bool> g_manualTimer{false};
std::atomic<bool> g_tickGuard{false};
// The number of coming StartPacer calls that are to fail; each failure takes one off.
std::atomic<int> g_failTimer{0};

void TimerLoop() {
  using clock = std::chrono::steady_clock;
  auto next = clock::now();
  std::unique_lock<std::mutex> lock(g_timerMutex);
  while (!g_timerStop) {
    // The deadline moves on from the previous deadline, not from the time the tick ended. With
    // ticks due at 40 and 80 ms, one that finishes at 55 still leaves the next due at 80.
    next += std::chrono::milliseconds(40);
    // The predicate's value is returned: true means a stop was asked for, false means the deadline
    // has come. Spurious wake-ups go back to waiting.
    if (g_timerCv.wait_until(lock, next, [] { return g_timerStop; })) break;
    // The mutex is released during the tick so that StopPacer can set the flag meanwhile instead
    // of waiting for the channels' work.
    lock.unlock();
    PacerTick();
    lock.lock();
    // After a stall, go on from now rather than catching up tick by tick.
    if (clock::now() - next > std::chrono::milliseconds(400)) next = clock::now();
  }
}

void DestroyChannels() {
  Library& g = Lib();
  // Decode channels go before the display channels, since Route hands them regions that belong to
  // a display. The DSP units are shared by both lists, so a DSP is closed when its last owner lets
  // go.
  for (auto& c : g.decode) c.reset();
  for (auto& d : g.display) d.reset();
  g.decode.clear();
  g.display.clear();
}

}  // namespace

Library& Lib() {
  static Library* lib = new Library();  // lives to the end of the process
  return *lib;
}

bool Refused() {
  // The first call takes the process lock; threads arriving at the same moment wait in call_once
  // until its result is known.
  std::call_once(g_loadOnce, TakeProcessLock);
  return Lib().refused.load() != 0;
}

PreviewSlot* SlotFor(size_t index) {
  Library& g = Lib();
  // Slots are held by pointer, so growing the list does not move a slot that was already handed
  // out. DestroyChannels leaves them alone, and a later initialisation gives the same channel
  // index the same slot.
  if (g.slots.size() <= index) g.slots.resize(index + 1);
  if (!g.slots[index]) {
    g.slots[index] = std::make_unique<PreviewSlot>();
    g.slots[index]->index = static_cast<int>(index);
  }
  return g.slots[index].get();
}

DecodeChannel* ChannelByHandle(int handle) {
  // Handles start at 1. Handle 0 wraps to 4294967295 and negative handles also become huge, so the
  // one size test below refuses them all.
  const unsigned index = static_cast<unsigned>(handle) - 1u;
  Library& g = Lib();
  return index < g.decode.size() ? g.decode[index].get() : nullptr;
}

DecodeChannel* ChannelByIndex(int index) {
  Library& g = Lib();
  return static_cast<unsigned>(index) < g.decode.size() ? g.decode[static_cast<size_t>(index)].get() : nullptr;
}

CardDisplayChannel* DisplayByIndex(int index) {
  Library& g = Lib();
  return static_cast<unsigned>(index) < g.display.size() ? g.display[static_cast<size_t>(index)].get() : nullptr;
}

DspUnit::~DspUnit() {
  // Stops the DSP before closing it. This runs when the last shared owner goes, whether that is a
  // channel or the local unit of a failed initialisation.
  QbxStop(number_);
  QbxClose(number_);
}

bool StartPacer() {
  if (g_failTimer.load() != 0) {
    g_failTimer.fetch_sub(1);
    return false;
  }
  if (g_manualTimer.load()) return true;
  std::lock_guard<std::mutex> lock(g_timerMutex);
  // Left true by the last StopPacer; without this the new thread would leave its loop at once.
  g_timerStop = false;
  try {
    // g_timer must not hold a running thread here, because assigning over a joinable std::thread
    // ends the process. Release joins it before another initialisation can get this far. A thread
    // that cannot be created throws, which the catch turns into false.
    g_timer = std::thread(TimerLoop);
  } catch (...) {
    return false;
  }
  return true;
}

void StopPacer() {
  {
    // The scope ends before the join: TimerLoop needs this mutex to see the flag and return, so
    // holding it while joining would hang.
    std::lock_guard<std::mutex> lock(g_timerMutex);
    g_timerStop = true;
  }
  g_timerCv.notify_all();
  // With the manual timer there is no thread and nothing to join. Calling this from the timer
  // thread itself is not possible, as a thread cannot join itself.
  if (g_timer.joinable()) g_timer.join();
}

void PacerTick() {
  // A tick that arrives while another is running is dropped, not queued, so the timer and a manual
  // tick do not run the channels at the same time.
  if (g_tickGuard.exchange(true)) return;
  for (auto& c : Lib().decode) {
    if (c) c->RawPacer(40);
  }
  g_tickGuard.store(false);
}

}  // namespace tavix::cardlink

using namespace tavix::cardlink;

extern "C" {

int JQ_InitDecDevice(int* channelCount) {
  return LockAB([&]() -> int {
    Library& g = Lib();
    // A repeated call succeeds at once and does not write *channelCount.
    if (g.initialised) return JQ_OK;
    g.initialised = true;
    // A failed initialisation leaves nothing behind: the caller may simply try again.
    auto fail = [&](int code) {
      DestroyChannels();
      g.initialised = false;
      return code;
    };
    int count = 0;
    QbxNumber(&count);
    if (count <= 0) return fail(JQ_ERR_NO_DSP);
    const std::string folder = OwnFolder();
    if (folder.empty()) return fail(JQ_ERR_FILE);
    const std::string image0 = folder + "decodecard.out";
    const std::string image1 = folder + "decodecard-1700.out";
    const char* images[2] = {image0.c_str(), image1.c_str()};
    for (int d = 0; d < count; ++d) {
      const int n = d + 1;
      int r = QbxOpen(n);
      if (r != 0) return fail(r);
      // From here on the unit owns the open DSP, so if QbxStart2 fails its destructor stops and
      // closes it. DSPs opened earlier are closed when fail destroys their channels.
      auto unit = std::make_shared<DspUnit>(n);
      r = QbxStart2(n, images);
      if (r != 0) return fail(r);
      const int p = QbxPlayChannelNr(n);
      for (int c = 1; c <= p; ++c) {
        // The slot index is the channel's place in the whole list, while c starts again at 1 on
        // each DSP. With four channels per DSP, the first channel of the second DSP gets slot 4.
        PreviewSlot* slot = SlotFor(g.decode.size());
        g.decode.push_back(std::make_unique<DecodeChannel>(c, unit, slot));
      }
      int m = 0;
      QbxGetDisplayChannelNr(n, &m);
      for (int k = 1; k <= m; ++k) g.display.push_back(std::make_unique<CardDisplayChannel>(k, unit));
      // Reports the DSP index from 0 together with the total, so two DSPs give (0, 2) and (1, 2).
      // The callback runs with A+B held.
      if (g.progress) g.progress(d, count, g.progressUser);
    }
    // The pacer starts last because PacerTick walks the decode list without taking A or B, so the
    // list must be complete by then.
    if (!StartPacer()) return fail(JQ_ERR_REFUSED);
    if (channelCount) *channelCount = static_cast<int>(g.decode.size());
    return JQ_OK;
  });
}

int JQ_ReleaseDecDevice(void) {
  return LockAB([]() -> int {
    Library& g = Lib();
    if (!g.initialised) return JQ_OK;
    g.initialised = false;
    // The thread has to be gone before the channels it walks are destroyed. The join happens with
    // A+B held, so work done in a tick must not wait for either lock.
    StopPacer();
    DestroyChannels();
    return JQ_OK;
  });
}

int JQ_SetDECProgressCB(JQ_ProgressCallback callback, int user) {
  return LockA([&]() -> int {
    if (!callback) return JQ_ERR_ARGUMENT;
    Lib().progress = callback;
    Lib().progressUser = user;
    return JQ_OK;
  });
}

int JQ_GetDspCount(void) {
  return NoLock([]() -> int {
    int n = 0;
    QbxNumber(&n);
    return n;
  });
}

int JQ_GetDspDetail(int dspIndex, JqDspDetail* out) {
  return NoLock([&]() -> int {
    if (!out) return JQ_ERR_ARGUMENT;
    Library& g = Lib();
    out->zero = 0;
    for (size_t i = 0; i < g.decode.size(); ++i) {
      // Initialisation adds the channels DSP by DSP, so one DSP's channels sit next to each other
      // and the first index plus the count describes them all. With four per DSP, dspIndex 1 gives
      // firstDecodeChannel 4. Fields without a match keep what the caller had in them.
      if (g.decode[i]->DspNumber() == dspIndex + 1) {
        out->playChannels = QbxPlayChannelNr(dspIndex + 1);
        out->firstDecodeChannel = static_cast<int32_t>(i);
        break;
      }
    }
    for (size_t i = 0; i < g.display.size(); ++i) {
      if (g.display[i]->DspNumber() == dspIndex + 1) {
        int m = 0;
        QbxGetDisplayChannelNr(dspIndex + 1, &m);
        out->displayChannels = m;
        out->firstDisplayChannel = static_cast<int32_t>(i);
        break;
      }
    }
    return JQ_OK;
  });
}

int JQ_GetBoardCount(void) {
  return NoLock([]() -> int {
    int n = 0;
    QbxGetBoardNum(&n);
    return n;
  });
}

int JQ_GetBoardDetail(int boardIndex, JqBoardDetail* out) {
  return NoLock([&]() -> int {
    if (!out) return JQ_ERR_ARGUMENT;
    std::memset(out, 0, sizeof *out);
    int boards = 0;
    QbxGetBoardNum(&boards);
    if (boardIndex < 0 || boardIndex >= boards) return JQ_ERR_ARGUMENT;
    QbxBoardInfo info{};
    info.size = QBX_BOARD_INFO_SIZE;
    QbxGetBoardInfo(boardIndex + 1, &info);
    // Copies six consecutive 32-bit words beginning at secondKind, so this depends on the record
    // keeping those fields side by side and in order.
    const uint32_t* words = &info.secondKind;
    for (int i = 0; i < 6; ++i) out->boardInfo[i] = static_cast<int32_t>(words[i]);
    int first = 0;
    // The board's first DSP index is the sum of the DSP counts of the boards before it: after
    // boards with 2 and 4 DSPs, the third starts at 6.
    for (int b = 1; b <= boardIndex; ++b) {
      QbxBoardInfo earlier{};
      earlier.size = QBX_BOARD_INFO_SIZE;
      QbxGetBoardInfo(b, &earlier);
      first += static_cast<int>(earlier.dspCount);
    }
    out->firstDsp = first;
    // Zeroed first because JQ_GetDspDetail leaves fields alone when the DSP has no channels. The
    // first-channel indices come from the board's first DSP; the loop below adds just the counts
    // of the others.
    JqDspDetail d{};
    JQ_GetDspDetail(first, &d);
    out->playChannels = d.playChannels;
    out->firstDecodeChannel = d.firstDecodeChannel;
    out->displayChannels = d.displayChannels;
    out->firstDisplayChannel = d.firstDisplayChannel;
    for (int k = 1; k < static_cast<int>(info.dspCount); ++k) {
      JqDspDetail more{};
      JQ_GetDspDetail(first + k, &more);
      out->playChannels += more.playChannels;
      out->displayChannels += more.displayChannels;
    }
    return JQ_OK;
  });
}

int JQ_GetVersion(JqVersion* out) {
  return LockA([&]() -> int {
    if (!Lib().initialised) return JQ_ERR_NOT_INITIALISED;
    if (!out) return JQ_ERR_ARGUMENT;
    QbxVersionRecord v{};
    QbxGetVersion(&v);
    out->library = JQ_LIBRARY_VERSION;
    out->zero = 0;
    out->managerVersion = static_cast<int32_t>(v.managerVersion);
    out->managerBuild = static_cast<int32_t>(v.managerBuild);
    out->dspVersion = static_cast<int32_t>(v.dspVersion);
    out->reserved = static_cast<int32_t>(v.zero);
    return JQ_OK;
  });
}

int JQ_ChannelOpen(int index, int* handle) {
  return LockA([&]() -> int {
    // Opens nothing: it turns an index into a handle one higher, which ChannelByHandle undoes.
    // Opening the same index twice gives the same handle.
    if (!handle || static_cast<unsigned>(index) >= Lib().decode.size()) return JQ_ERR_ARGUMENT;
    *handle = index + 1;
    return JQ_OK;
  });
}

void JQ_SetMessagePoster(JQ_MessagePoster poster) { Lib().poster.store(poster); }

// ---- Not supported ----------------------------------------------------------------------
int JQ_SetVideoOutStandard(int, int) { return NoLock([] { return JQ_ERR_UNSUPPORTED; }); }
int JQ_SetDspDeadlockMsg(int, int) { return NoLock([] { return JQ_ERR_UNSUPPORTED; }); }
int JQ_GetChannelNum(int, int, int, int) { return NoLock([] { return JQ_ERR_UNSUPPORTED; }); }
int JQ_ResetDsp(int) { return NoLock([] { return JQ_ERR_UNSUPPORTED; }); }
int JQ_OpenStreamEx(int, int, int) { return NoLock([] { return JQ_ERR_UNSUPPORTED; }); }
int JQ_CloseStreamEx(int) { return NoLock([] { return JQ_ERR_UNSUPPORTED; }); }
int JQ_InputVideoData(int, int, int) { return NoLock([] { return JQ_ERR_UNSUPPORTED; }); }
int JQ_InputAudioData(int, int, int) { return NoLock([] { return JQ_ERR_UNSUPPORTED; }); }
int JQ_SetFileRef(int, int, int) { return NoLock([] { return JQ_ERR_UNSUPPORTED; }); }
int JQ_ImportFileRef(int, int, int) { return NoLock([] { return JQ_ERR_UNSUPPORTED; }); }
int JQ_ExportFileRef(int, int, int) { return NoLock([] { return JQ_ERR_UNSUPPORTED; }); }
int JQ_SetDisplayVideoCapture(int, int, int, int, int, int) { return NoLock([] { return JQ_ERR_UNSUPPORTED; }); }
int JQ_SetDecoderPostProcess(int, int) { return NoLock([] { return JQ_ERR_UNSUPPORTED; }); }
int JQ_RegisterDisplayVideoCaptureCallback(int, int) { return NoLock([] { return JQ_ERR_UNSUPPORTED; }); }

// ---- Test controls ------------------------------------------------------------------------
void CardLinkTest_UseManualTimer(int on) { g_manualTimer.store(on != 0); }
void CardLinkTest_Tick(void) { PacerTick(); }
// With a count of 2, the next two initialisations that reach the pacer return JQ_ERR_REFUSED and
// the third goes through.
void CardLinkTest_FailTimer(int count) { g_failTimer.store(count); }
// Can be the call that takes the process lock, if nothing has asked before.
int CardLinkTest_Refused(void) { return Refused() ? 1 : 0; }

}  // extern "C"
