// The exports of the board layer.
#include <cstdio>
#include <cstring>

#include "libs/qbx/QbxCore.h"
#include "libs/qbx/QbxLog.h"

using namespace tavix::qbx;

namespace {

// C entry points that turn one-based DSP, channel, display and region numbers into board objects
// and pass the request on to them. Select, Running and the loop helpers do the number checks, and
// 0 stands for all where a call allows it. QbxOpen puts boards in the table behind P(), QbxStart2
// needs them there and opened, and QbxClose takes them out and deletes them. Channel requests go
// to the DSP as four-character commands, and the locally kept state normally changes only once the
// command returns 0. The region mutex guards the links between channels and displays, and the
// clock-pass and layout mutexes guard a board's removal.
constexpr uint32_t C(const char (&s)[5]) { return Fourcc(s); }

// Passes rc through, so a caller can log and return in one statement. Zero is success and writes
// nothing, which is why results that may be 0 can be handed in unchecked.
int Failed(const char* name, int rc) {
  if (rc) LogWrite(kLogFailure, "%s failed.errorCode:0x%x\n", name, rc);
  return rc;
}

// The DSP indexes a number selects (0 = every DSP when `all`); false when out of range.
bool Select(int dsp, bool all, int* first, int* last) {
  // With 8 DSPs, number 0 gives 0..7 and number 5 gives 4..4. With no DSPs, number 0 still
  // succeeds and gives 0..-1, so the callers' loops run zero times.
  int count = DspCount();
  if (dsp == 0 && all) {
    *first = 0;
    *last = count - 1;
    return true;
  }
  // Also reached by 0 when `all` is false, so 0 is then refused like any other number out of
  // range.
  if (dsp < 1 || dsp > count) return false;
  *first = *last = dsp - 1;
  return true;
}

// Takes a zero-based index, unlike the exports. A board that is in the table but has no decode
// part counts as not running, so callers may use board->decode without a further check.
CQbxBoard* Running(int dspIndex) {
  CQbxBoard* board = BoardOf(dspIndex);
  return board && board->decode ? board : nullptr;
}

// Finds exactly one channel from one-based numbers; 0 is refused here and does not mean all. The
// result is a plain pointer into the board's own list, so it lives no longer than the board.
CPlayChannel* Channel(int dsp, int channel) {
  if (dsp < 1 || dsp > DspCount()) return nullptr;
  CQbxBoard* board = Running(dsp - 1);
  if (!board || channel < 1 || channel > static_cast<int>(board->decode->play.size())) return nullptr;
  return board->decode->play[static_cast<size_t>(channel - 1)].get();
}

// Every play channel selected by (dsp, channel), 0 meaning all for both; false when a
// number is out of range.
template <class F>
bool ForChannels(int dsp, int channel, F f) {
  int first, last;
  // A false return covers both a bad DSP number and a bad channel number; callers report either as
  // code 6.
  if (!Select(dsp, true, &first, &last)) return false;
  for (int d = first; d <= last; ++d) {
    CQbxBoard* board = Running(d);
    if (!board) {
      // A DSP named by number must be running, but under 0 the stopped ones are passed over. If
      // none runs, the call succeeds without f being called.
      if (dsp != 0) return false;
      continue;
    }
    auto& play = board->decode->play;
    // The channel number is checked against each board in turn, so under DSP 0 the boards before
    // the one that fails have already been served.
    if (channel < 0 || channel > static_cast<int>(play.size())) return false;
    for (size_t c = 0; c < play.size(); ++c)
      if (channel == 0 || static_cast<int>(c) == channel - 1) f(*board, *play[c]);
  }
  return true;
}

// The display counterpart of Channel: both numbers are one-based and 0 is refused. Stopped boards
// give null, so callers that must answer before the start need another source.
CDisplayChannel* Display(int dsp, int display) {
  if (dsp < 1 || dsp > DspCount()) return nullptr;
  CQbxBoard* board = Running(dsp - 1);
  if (!board || display < 1 || display > static_cast<int>(board->decode->displays.size())) return nullptr;
  return board->decode->displays[static_cast<size_t>(display - 1)].get();
}

// Calls f for each selected region, with 0 meaning all for DSP, display and region. Callers hold
// the region mutex around it. It answers 6 for a bad DSP number, 7 when no region matched, and
// otherwise what the last call of f returned.
template <class F>
int ForRegions(int dsp, int display, int region, F f) {
  int first, last;
  if (!Select(dsp, true, &first, &last)) return 6;
  // Stays 7 if no board runs or the display or region number matches nothing, because these
  // numbers are only compared and never refused as out of range.
  int result = 7;
  for (int d = first; d <= last; ++d) {
    CQbxBoard* board = Running(d);
    if (!board) continue;
    auto& displays = board->decode->displays;
    for (size_t k = 0; k < displays.size(); ++k) {
      if (display != 0 && static_cast<int>(k) != display - 1) continue;
      CDisplayChannel& channel = *displays[k];
      for (int r = 0; r < channel.regionCount; ++r)
        if (region == 0 || r == region - 1) result = f(channel, r);
    }
  }
  return result;
}

// Translates the codes of Send and SendRaw to those of the exports: 4 becomes 8, 6 becomes 3, and
// any other failure becomes 7. Code 11 would also become 7, so the raw send path handles it
// beforehand.
int MapPacketError(int rc) {
  if (rc == 0) return 0;
  if (rc == 4) return 8;
  if (rc == 6) return 3;
  return 7;
}

// Loops that answer the play channel count of the last DSP served.
template <class F>
int CountLoop(const char* name, int dsp, int channel, F f) {
  LogWrite(kLogCommand, "%s: index:%d, channel:%d\n", name, dsp, channel);
  // Remains 0 when no channel was visited, for instance under DSP 0 with nothing running.
  int count = 0;
  if (!ForChannels(dsp, channel, [&](CQbxBoard& board, CPlayChannel& c) {
        f(c);
        // Overwritten for each channel, so under DSP 0 the last running board's count is returned
        // and not a total.
        count = board.playChannels;
      }))
    return Failed(name, 6);
  return count;
}

// Sends one value as a 4-byte word to each selected channel. The cast keeps the bit pattern, so a
// negative value travels as two's complement. A command that fails does not change the returned
// count.
int ValueLoop(const char* name, int dsp, int channel, uint32_t op, int value, std::atomic<int>* keep) {
  return CountLoop(name, dsp, channel, [&](CPlayChannel& c) {
    uint32_t w = static_cast<uint32_t>(value);
    if (!c.Cmd(op, 0, &w, 4) && keep) *keep = value;
  });
}

}  // namespace

int nQbx = 0;

CQbx::CQbx() = default;
CQbx& CQbx::operator=(const CQbx&) = default;

extern "C" {

// The text is the shared buffer itself, not a copy, and QbxStart2 appends the DSP version to it.
// The numbers 3 and 20 must stay in step with layerVersion in QbxGetVersion, where 0x0003 is 3 and
// 0x0014 is 20.
const char* QbxVersion(int* major, int* minor) {
  if (major) *major = 3;
  if (minor) *minor = 20;
  return P().version;
}

void QbxGetVersion(QbxVersionRecord* record) {
  // The DSP version is learnt by the first start with an image path. Until then the record is left
  // untouched, as on every other early return here, so a caller should fill it beforehand to
  // notice that.
  if (!record || DspCount() == 0 || !P().dspVersionKnown.load()) return;
  tmmanHandle handle = 0;
  if (tmmanDSPOpen(0, &handle) != tmmanOK) return;
  uint32_t manager[3] = {};
  int rc = tmmanNegotiateVersionEx(handle, 1, manager);
  // Closed before rc is looked at, so the handle is released on the failure path too.
  tmmanDSPClose(handle);
  if (rc != tmmanOK) return;
  std::lock_guard<std::mutex> guard(P().versionMutex);
  // Major goes in the high half and minor in the low half: major 2 and minor 5 give 0x00020005.
  // The mutex is the one QbxStart2 holds while it stores the pair.
  record->dspVersion = P().dspMajor << 16 | (P().dspMinor & 0xFFFF);
  record->zero = 0;
  record->managerVersion = manager[0] << 16 | (manager[1] & 0xFFFF);
  record->managerBuild = manager[2];
  record->layerVersion = 0x00030014;
  record->one = 1;
}

int QbxNumber(int* count) {
  if (count) *count = DspCount();
  return 0;
}

// Counts whole boards of four DSPs: 8 give 2, and 6 give 1 because the division drops the rest.
int QbxGetBoardNum(int* count) {
  if (count) *count = DspCount() / 4;
  return 0;
}

// DSPs 1 to 4 give board 1 and DSP 5 gives board 2. The number is not compared with the DSP count,
// and anything below 1 gives 0.
int QbxGetBoardIndex(int dsp) { return dsp >= 1 ? (dsp - 1) / 4 + 1 : 0; }

int QbxGetBoardInfo(int board, QbxBoardInfo* info) {
  // The caller must set size before the call; a record of another size is refused before anything
  // is written to it.
  if (!info || info->size != QBX_BOARD_INFO_SIZE || board < 1 || board > DspCount() / 4) return 6;
  int type = 0;
  // The board's first DSP stands for the whole board: board 2 asks index 4.
  if (DspType((board - 1) * 4, &type)) return 7;
  info->secondKind = type != 0 ? 1 : 0;
  std::memset(info->reserved, 0, sizeof info->reserved);
  info->dspCount = 4;
  return 0;
}

int QbxGetCpuType(int dsp, int* type) {
  LogWrite(kLogQuery, "%s: index:%d\n", "QbxGetCpuType", dsp);
  if (!type || dsp < 1 || dsp > DspCount()) return 6;
  // DspType takes a zero-based index, and its own code is returned unchanged after logging.
  return Failed("QbxGetCpuType", DspType(dsp - 1, type));
}

int QbxGetBoardPCIDetail(int dsp, int* first, int* second) {
  LogWrite(kLogQuery, "%s: index:%d\n", "QbxGetBoardPCIDetail", dsp);
  if (dsp < 1 || dsp > DspCount()) return 6;
  tmmanHandle handle = 0;
  if (tmmanDSPOpen(static_cast<uint32_t>(dsp - 1), &handle) != tmmanOK) return 7;
  uint32_t words[2] = {};
  int rc = tmmanGetPciDeviceInfo(handle, words);
  tmmanDSPClose(handle);
  if (rc != tmmanOK) return 7;
  // The two words are handed out in reverse order: `first` receives words[1] and `second` receives
  // words[0]. Either pointer may be null.
  if (first) *first = static_cast<int>(words[1]);
  if (second) *second = static_cast<int>(words[0]);
  return 0;
}

// Creates a board object for each selected DSP that has none yet, so a repeated call leaves
// existing boards alone. The objects belong to the table until QbxClose deletes them.
int QbxOpen(int dsp) {
  LogWrite(kLogCommand, "%s: index:%d\n", "_QbxOpen", dsp);
  int first, last;
  if (!Select(dsp, true, &first, &last)) return 6;
  // With no DSPs there is nothing to open, so this returns success before LoadWork is called.
  if (first > last) return 0;
  if (int rc = LoadWork()) return rc;
  int result = 0;
  for (int d = first; d <= last; ++d) {
    if (BoardOf(d)) continue;
    int type = 0;
    DspType(d, &type);
    auto* board = new CQbxBoard(d, type == 1 ? 4 : 1, 16, 16, 1);
    int rc = board->Open();
    // The board enters the table even when Open failed, so a later QbxOpen passes over it until
    // QbxClose takes it out. QbxStart2 therefore looks at `opened` and not only at the pointer.
    P().boards[d] = board;
    // The loop goes on after a failure; only the first failing code is logged and returned.
    if (rc && !result) result = Failed("_QbxOpen", rc);
  }
  return result;
}

// Loads and starts each selected DSP, taking the image path by DSP type: imagePaths[0] for type 0
// and imagePaths[1] for type 1. It stops at the first failure, and DSPs started before that stay
// started.
int QbxStart2(int dsp, const char* const* imagePaths) {
  LogWrite(kLogCommand, "%s: index:%d, fileName[0]:%s\n", "QbxStart2", dsp,
           imagePaths && imagePaths[0] ? imagePaths[0] : "NULL");
  int first, last;
  if (!Select(dsp, true, &first, &last)) return 6;
  for (int d = first; d <= last; ++d) {
    CQbxBoard* board = BoardOf(d);
    // Unlike most loops here, DSP 0 does not pass over missing boards: each DSP must have been
    // opened.
    if (!board || !board->opened) return Failed("QbxStart2", 6);
    int type = 0;
    if (int rc = DspType(d, &type)) return Failed("QbxStart2", rc);
    // Keeps the index into the two-entry path array in range.
    if (type != 0 && type != 1) return Failed("QbxStart2", 6);
    // A null array gives a null path, the same argument QbxReset hands to LoadAndStart.
    const char* path = imagePaths ? imagePaths[type] : nullptr;
    int rc = board->LoadAndStart(path);
    if (rc) return Failed("QbxStart2", rc);
    // The exchange lets one start only, the first with a path, record the version, so the text is
    // appended once however many DSPs follow. A start without a path leaves the flag as it is.
    if (path && !P().dspVersionKnown.exchange(true)) {
      uint32_t major = 0, minor = 0;
      if (board->misc) board->misc->Version(&major, &minor);
      std::lock_guard<std::mutex> guard(P().versionMutex);
      P().dspMajor = major;
      P().dspMinor = minor;
      // Appends after the existing text and passes only the space that is left, so a long version
      // is cut off and not written past the buffer. Major 1 and minor 5 add " dsp version:1.05".
      size_t used = std::strlen(P().version);
      std::snprintf(P().version + used, sizeof P().version - used, " dsp version:%d.%02d", static_cast<int>(major),
                    static_cast<int>(minor));
    }
    // Set last, after the load has succeeded, so a DSP that failed to start is not marked as
    // started.
    P().started[d] = 1;
  }
  return 0;
}

// Offers the same image for both DSP types, so QbxStart2 finds it whichever type it meets.
int QbxStart(int dsp, const char* imagePath) {
  const char* paths[2] = {imagePath, imagePath};
  return QbxStart2(dsp, paths);
}

// Stops the selected DSPs but leaves their boards in the table; only QbxClose removes them. DSPs
// without a board are passed over.
int QbxStop(int dsp) {
  LogWrite(kLogCommand, "%s: index:%d\n", "QbxStop", dsp);
  int first, last;
  if (!Select(dsp, true, &first, &last)) return 6;
  for (int d = first; d <= last; ++d) {
    // Cleared before the lock is taken: the wait below covers a pass already under way, and the
    // flag is already 0 for a pass that begins later. The other order would leave a gap between
    // the two.
    P().started[d] = 0;
    // The clock pass that may be serving this DSP ends first.
    { std::lock_guard<std::mutex> pass(P().clockPass[d % 4]); }
    if (CQbxBoard* board = BoardOf(d)) board->StopDsp();
  }
  return 0;
}

// Safe removal depends on the order: clear the flag, wait for the clock pass, take the board out
// under the layout lock, wait for the clock pass again, then delete. The lock index is the DSP's
// position on its board, so index 5 uses clockPass[1].
int QbxClose(int dsp) {
  LogWrite(kLogCommand, "%s: index:%d\n", "_QbxClose", dsp);
  int first, last;
  if (!Select(dsp, true, &first, &last)) return 6;
  for (int d = first; d <= last; ++d) {
    P().started[d] = 0;
    { std::lock_guard<std::mutex> pass(P().clockPass[d % 4]); }
    // Stays null for a DSP that was never opened; deleting null does nothing, so closing twice in
    // a row is harmless.
    CQbxBoard* board = nullptr;
    {
      // No layout pass sees the board once it is taken out.
      std::lock_guard<std::mutex> layout(P().pcScreenMutex);
      // The exchange hands the pointer to one caller only, so two closes of the same DSP cannot
      // both delete the board.
      board = P().boards[d].exchange(nullptr);
    }
    // A clock pass that found the board before it was taken out ends first; the layout
    // lock is not held meanwhile, so a pass that reaches the layout never waits on us.
    { std::lock_guard<std::mutex> pass(P().clockPass[d % 4]); }
    delete board;
  }
  return 0;
}

// Runs LoadAndStart with a null path on each selected DSP. Every one must have a board, also under
// DSP 0, and the first failure ends the loop. The started flags and the version text are not
// touched.
int QbxReset(int dsp) {
  LogWrite(kLogCommand, "%s: index:%d\n", "QbxReset", dsp);
  int first, last;
  if (!Select(dsp, true, &first, &last)) return 6;
  for (int d = first; d <= last; ++d) {
    CQbxBoard* board = BoardOf(d);
    if (!board) return Failed("QbxReset", 6);
    if (int rc = board->LoadAndStart(nullptr)) return Failed("QbxReset", rc);
  }
  return 0;
}

void QbxDebugReset(int dsp) {
  LogWrite(kLogCommand, "%s: index:%d\n", "QbxDebugReset", dsp);
  int first, last;
  if (!Select(dsp, true, &first, &last)) return;
  for (int d = first; d <= last; ++d)
    if (CQbxBoard* board = Running(d)) board->misc->Reset();
}

// Only stores the standard in the board object and sends nothing, so it also works on a board that
// is not running. QbxSetDisplayStandard2 is the one that sends it to the video part. The display
// number is only logged.
int QbxSetDisplayStandard(int dsp, int display, int standard) {
  LogWrite(kLogCommand, "%s: index:%d, display:%d, standard:%d\n", "QbxSetDisplayStandard", dsp, display, standard);
  if (standard != 1 && standard != 2) return Failed("QbxSetDisplayStandard", 6);
  int first, last;
  if (!Select(dsp, true, &first, &last)) return 6;
  for (int d = first; d <= last; ++d)
    if (CQbxBoard* board = BoardOf(d)) board->standard = standard;
  return 0;
}

int QbxSetDisplayStandard2(int dsp, int display, int standard) {
  LogWrite(kLogCommand, "%s: index:%d, display:%d, standard:%d\n", "QbxSetDisplayStandard2", dsp, display, standard);
  if (standard != 1 && standard != 2) return Failed("QbxSetDisplayStandard2", 6);
  int first, last;
  if (!Select(dsp, true, &first, &last)) return 6;
  for (int d = first; d <= last; ++d)
    if (CQbxBoard* board = Running(d)) board->video->Standard(standard == 2 ? 1 : 0);
  return 0;
}

// Sends one decoder-wide request to each running DSP of the selection. Stopped ones are passed
// over and the answers of rpc_call are not examined, so 0 means only that the DSP number was
// valid.
static int DecodeRequest(int dsp, uint32_t op, void* payload, uint32_t length, bool noWait, const char* name) {
  LogWrite(kLogCommand, "%s: index:%d\n", name, dsp);
  int first, last;
  if (!Select(dsp, true, &first, &last)) return 6;
  for (int d = first; d <= last; ++d) {
    if (!Running(d)) continue;
    uint32_t message[4] = {kDecd, op, 0, 0};
    // A new copy for each DSP, so nothing the call writes into it reaches the next DSP or the
    // caller. It holds one word, so length must not exceed 4 when a payload is given.
    uint32_t copy[1] = {payload ? *static_cast<uint32_t*>(payload) : 0};
    rpc_call(d, message, payload ? copy : nullptr, length, noWait);
  }
  return 0;
}

int QbxPlaySetToNTSC(int dsp) { return DecodeRequest(dsp, C("NTSC"), nullptr, 0, true, "QbxPlaySetToNTSC"); }
// The trailing space is needed: C accepts only literals of exactly four characters, and "PAL"
// would not compile.
int QbxPlaySetToPAL(int dsp) { return DecodeRequest(dsp, C("PAL "), nullptr, 0, true, "QbxPlaySetToPAL"); }

int QbxSetAudioVolume(int dsp, int volume) {
  // Checked here because DecodeRequest sends any word as it is. This refusal comes before the line
  // that logs the command.
  if (volume < 0 || volume > 100) return Failed("QbxSetAudioVolume", 6);
  uint32_t value = static_cast<uint32_t>(volume);
  return DecodeRequest(dsp, C("VOLM"), &value, 4, false, "QbxSetAudioVolume");
}

// Sets the audio switch on each running board so that the chosen DSP is heard. With 12 DSPs,
// number 6 gives board 0 mode 0, board 1 position 1 with mode 1, and board 2 mode 2.
int QbxSwitchAudioOut(int dsp) {
  LogWrite(kLogCommand, "%s: index:%d\n", "QbxSwitchAudioOut", dsp);
  if (dsp < 1) return Failed("QbxSwitchAudioOut", 6);
  int boards = DspCount() / 4;
  int result = 0;
  int chosen = (dsp - 1) / 4;
  for (int b = 0; b < boards; ++b) {
    // The switch is reached through the first DSP of each board, so a board whose first DSP is not
    // running is passed over even if the chosen DSP itself runs.
    CQbxBoard* board = Running(b * 4);
    if (!board || !board->audio) continue;
    int position = 0, mode = 0;
    if (b == chosen) {
      position = (dsp - 1) % 4;
      mode = 1;
    } else if (b > chosen) {
      mode = 2;
    }
    // A number above the DSP count names no board: every switch gets position 0, mode 0.
    if (dsp > DspCount()) position = 0, mode = 0;
    // Each board overwrites the result, so the code returned is that of the last board switched.
    result = board->audio->Switch(position, mode);
  }
  return result;
}

void QbxSetTVMargin(int dsp, int left, int top, int right, int bottom) {
  LogWrite(kLogCommand, "%s: index:%d, %d,%d,%d,%d\n", "QbxSetTVMargin", dsp, left, top, right, bottom);
  // The edges must lie within 800 by 600 and in order; an empty rectangle passes. A bad one is
  // dropped without a message, as the function has no result to report it with.
  if (left < 0 || top < 0 || right > 800 || bottom > 600 || right < left || bottom < top) return;
  int first, last;
  if (!Select(dsp, true, &first, &last)) return;
  for (int d = first; d <= last; ++d)
    if (CQbxBoard* board = Running(d)) board->video->Margin(left, top, right, bottom);
}

void QbxSetVideoOutMode(int dsp, int mode) {
  LogWrite(kLogCommand, "%s: index:%d, mode:%d\n", "QbxSetVideoOutMode", dsp, mode);
  if (mode != 1 && mode != 2) return;
  int first, last;
  if (!Select(dsp, true, &first, &last)) return;
  for (int d = first; d <= last; ++d) {
    CQbxBoard* board = Running(d);
    // Boards of another type are passed over silently, so the mode can be sent to all DSPs at once
    // with 0.
    if (board && board->type == 1) board->video->OutMode(mode);
  }
}

int QbxGetVideoOutMode(int dsp) {
  LogWrite(kLogQuery, "%s: index:%d\n", "QbxGetVideoOutMode", dsp);
  if (dsp < 1 || dsp > DspCount()) return 0;
  CQbxBoard* board = Running(dsp - 1);
  // 0 means no answer, a value QbxSetVideoOutMode never accepts, since its modes are 1 and 2.
  return board ? board->video->GetOutMode() : 0;
}

int QbxSetDisplayVideoBrightness(int dsp, int display, int percent) {
  LogWrite(kLogCommand, "%s: index:%d, display:%d, percent:%d\n", "QbxSetDisplayVideoBrightness", dsp, display,
           percent);
  if (percent < 0 || percent > 100) return Failed("QbxSetDisplayVideoBrightness", 6);
  int first, last;
  if (!Select(dsp, true, &first, &last)) return 6;
  for (int d = first; d <= last; ++d)
    if (CQbxBoard* board = Running(d)) board->video->Brightness(percent * 32 / 100);
  return 0;
}

int fnQbx(void) { return 42; }
int QbxGetPort(void) { return 1; }
void QbxSetDbgPrint(void*) {}
void QbxSetDbgPrint2(void*) {}

// ---- Play channels --------------------------------------------------------------------

#define QBX_SIMPLE(name, body)                                                    \
  int name(int dsp, int channel) {                                                \
    LogWrite(kLogCommand, "%s: index:%d, channel:%d\n", #name, dsp, channel);     \
    if (!ForChannels(dsp, channel, [&](CQbxBoard&, CPlayChannel& c) { body; })) \
      return Failed(#name, 6);                                                    \
    return 0;                                                                     \
  }

// The macro bodies must not hold a comma outside parentheses, or the preprocessor would split them
// into extra arguments. In all of them runState follows an accepted command: 1 after start, resume
// or step, 2 after pause, 0 after stop. A refused command leaves the state alone and does not
// change the return value.
QBX_SIMPLE(QbxPlayStart, {
  if (!c.Cmd(C("STAR"))) {
    c.runState = 1;
    c.startArgument = 0;
    // The three time words are reset to -1 under one lock, so a reader holding it never sees old
    // and new words mixed.
    std::lock_guard<std::mutex> guard(c.timeMutex);
    c.time[0] = c.time[1] = c.time[2] = -1;
  }
})
QBX_SIMPLE(QbxPlayStop, {
  if (!c.Cmd(C("STOP"))) {
    // Changed only after the DSP accepted the stop; the times are then cleared as at the start, so
    // none from the finished run remains.
    c.runState = 0;
    std::lock_guard<std::mutex> guard(c.timeMutex);
    c.time[0] = c.time[1] = c.time[2] = -1;
  }
})
QBX_SIMPLE(QbxPlayPause, {
  if (!c.Cmd(C("PAUS"))) c.runState = 2;
})
QBX_SIMPLE(QbxPlayResume, {
  uint32_t mode = 4;
  if (!c.Cmd(C("MSET"), 0, &mode, 4)) c.speedMode = 4;
  if (!c.Cmd(C("RESU"))) c.runState = 1;
})
QBX_SIMPLE(QbxPlayStep, {
  uint32_t mode = 255;
  if (!c.Cmd(C("MSET"), 0, &mode, 4)) c.speedMode = 255;
  if (!c.Cmd(C("RESU"))) c.runState = 1;
})
QBX_SIMPLE(QbxPlayReset, { c.Cmd(C("FLUS")); })

void QbxPlayEnableAudio(int dsp, int channel) {
  LogWrite(kLogCommand, "%s: index:%d, channel:%d\n", "QbxPlayEnableAudio", dsp, channel);
  // The function returns nothing, so a bad number or a refused command goes unreported; the flags
  // tell whether the command was accepted.
  ForChannels(dsp, channel, [&](CQbxBoard&, CPlayChannel& c) {
    if (!c.Cmd(C("ADON"))) {
      c.audioChosen = true;
      c.audioOff = false;
    }
  });
}

// Returns the play channel count, not an error code, on success. The mode is recorded per channel
// only if that channel accepted the command, so streamMode keeps its former value otherwise.
int QbxPlayEnterPlaybackMode(int dsp, int channel) {
  return CountLoop("QbxPlayEnterPlaybackMode", dsp, channel, [](CPlayChannel& c) {
    if (!c.Cmd(C("PLAY"))) {
      c.modeChosen = true;
      c.streamMode = false;
    }
  });
}

int QbxPlayEnterStreamMode(int dsp, int channel) {
  return CountLoop("QbxPlayEnterStreamMode", dsp, channel, [](CPlayChannel& c) {
    if (!c.Cmd(C("STRM"))) {
      c.modeChosen = true;
      c.streamMode = true;
    }
  });
}

// The counterpart of QbxPlayEnableAudio, but it returns the channel count through CountLoop.
// audioChosen is set by both, and audioOff tells which of the two came last.
int QbxPlayDisableAudio(int dsp, int channel) {
  return CountLoop("QbxPlayDisableAudio", dsp, channel, [](CPlayChannel& c) {
    if (!c.Cmd(C("ADOF"))) {
      c.audioChosen = true;
      c.audioOff = true;
    }
  });
}

// Like the three setters after it, passes the number on without a range check and keeps no local
// copy.
int QbxPlaySetRendedNr(int dsp, int channel, int count) {
  return ValueLoop("QbxPlaySetRendedNr", dsp, channel, C("SFNR"), count, nullptr);
}
int QbxPlaySetRendThreshold(int dsp, int channel, int threshold) {
  return ValueLoop("QbxPlaySetRendThreshold", dsp, channel, C("RDTH"), threshold, nullptr);
}
int QbxPlaySetDelayTime(int dsp, int channel, int milliseconds) {
  return ValueLoop("QbxPlaySetDelayTime", dsp, channel, C("DELY"), milliseconds, nullptr);
}
int QbxPlaySetDataCheckLevel(int dsp, int channel, int level) {
  return ValueLoop("QbxPlaySetDataCheckLevel", dsp, channel, C("CHLV"), level, nullptr);
}
int QbxPlayChangePlayDirection(int dsp, int channel, int direction) {
  LogWrite(kLogCommand, "%s: index:%d, channel:%d\n", "QbxPlayChangePlayDirection", dsp, channel);
  int count = 0;
  if (!ForChannels(dsp, channel, [&](CQbxBoard& board, CPlayChannel& c) {
        uint32_t w = static_cast<uint32_t>(direction);
        // Stored per channel, which is why this does not use ValueLoop: its single `keep` pointer
        // could not name a field of every channel visited.
        if (!c.Cmd(C("SETD"), 0, &w, 4)) c.direction = direction;
        count = board.playChannels;
      }))
    return Failed("QbxPlayChangePlayDirection", 6);
  return count;
}

int QbxPlaySetSpeedMode(int dsp, int channel, int mode) {
  LogWrite(kLogCommand, "%s: index:%d, channel:%d, mode:%d\n", "QbxPlaySetSpeedMode", dsp, channel, mode);
  // Accepts -10..-1 and 1..10. Zero is refused, so the word 100 is never sent.
  if (!((mode >= 1 && mode <= 10) || (mode >= -10 && mode <= -1))) return Failed("QbxPlaySetSpeedMode", 6);
  int result = 0;
  if (!ForChannels(dsp, channel, [&](CQbxBoard&, CPlayChannel& c) {
        // The offset makes signed speeds positive: -10 becomes 90, -1 becomes 99, 1 becomes 101
        // and 10 becomes 110. None of these meets 4 or 255, which resume and step send with the
        // same command.
        uint32_t w = static_cast<uint32_t>(mode + 100);
        int rc = c.Cmd(C("MSET"), 0, &w, 4);
        if (rc) {
          // A channel's refusal is logged but does not end the loop or reach the caller; the
          // return value covers the speed range and the DSP and channel numbers only.
          Failed("QbxPlaySetSpeedMode", rc);
        } else {
          c.speedMode = mode + 100;
        }
      }))
    result = Failed("QbxPlaySetSpeedMode", 6);
  return result;
}

int QbxPlaySetFps(int dsp, int channel, int rate) {
  LogWrite(kLogCommand, "%s: index:%d, channel:%d, rate:%d\n", "QbxPlaySetFps", dsp, channel, rate);
  // Rates from 1 to 99 pass. The range is checked before any channel is touched, so a bad rate
  // changes nothing.
  if (rate < 1 || rate > 99) return Failed("QbxPlaySetFps", 6);
  if (!ForChannels(dsp, channel, [&](CQbxBoard&, CPlayChannel& c) {
        uint32_t w = static_cast<uint32_t>(rate);
        c.Cmd(C("SETF"), 0, &w, 4);
      }))
    return Failed("QbxPlaySetFps", 6);
  return 0;
}

void QbxPlaySwicherAudio(int dsp, int channel) {
  LogWrite(kLogCommand, "%s: index:%d, channel:%d\n", "QbxPlaySwicherAudio", dsp, channel);
  // `audible` holds one channel number, so 0 for all channels makes no sense here and is dropped.
  // DSP 0 is still allowed and chooses the same channel number on each running board.
  if (channel < 1) return;
  ForChannels(dsp, channel, [&](CQbxBoard& board, CPlayChannel& c) {
    c.Cmd(C("ADSW"));
    // Stores the one-based number the caller passed, not the list index.
    board.decode->audible = channel;
    board.decode->audibleChosen = true;
  });
}

int QbxPlayGetFPS(int dsp, int channel) { return QbxPlayGetFPS2(dsp, channel, nullptr); }

// Returns the first word and hands out the second through an optional pointer. A missing channel
// or a failed request gives 25 for both, so the caller cannot tell that from a real 25.
int QbxPlayGetFPS2(int dsp, int channel, int* second) {
  LogWrite(kLogQuery, "%s: index:%d, channel:%d\n", "QbxPlayGetFPS2", dsp, channel);
  CPlayChannel* c = Channel(dsp, channel);
  uint32_t w[2] = {25, 25};
  if (!c || c->Cmd(C("GETF"), 0, w, sizeof w)) {
    // Set again because the request works on this same buffer; whatever a failed call left there
    // is not passed on.
    w[0] = w[1] = 25;
  }
  if (second) *second = static_cast<int>(w[1]);
  return static_cast<int>(w[0]);
}

int QbxPlayGetRendedNr(int dsp, int channel) {
  LogWrite(kLogQuery, "%s: index:%d, channel:%d\n", "QbxPlayGetRendedNr", dsp, channel);
  CPlayChannel* c = Channel(dsp, channel);
  // Starts at 0, which is also the answer when the channel does not exist.
  uint32_t w = 0;
  if (c) c->Cmd(C("GFNR"), 0, &w, 4);
  return static_cast<int>(w);
}

int QbxPlayQueryChannelInfo(int dsp, int channel, QbxChannelInfo* info) {
  LogWrite(kLogQuery, "%s: index:%d, channel:%d\n", "QbxPlayQueryChannelInfo", dsp, channel);
  // The caller must set size first, so a record of another layout is refused before the copy.
  if (!info || info->size != QBX_CHANNEL_INFO_SIZE) return Failed("QbxPlayQueryChannelInfo", 6);
  CPlayChannel* c = Channel(dsp, channel);
  if (!c) return Failed("QbxPlayQueryChannelInfo", 6);
  // Zeroed so that a request that fills nothing hands out zeros and not stack contents.
  uint32_t w[8] = {};
  c->Cmd(C("INFO"), 0, w, sizeof w);
  std::memcpy(info->info, w, sizeof w);
  return 0;
}

int QbxPlaySetFileOff(int dsp, int channel, int endOfFile) {
  LogWrite(kLogCommand, "%s: index:%d, channel:%d, end:%d\n", "QbxPlaySetFileOff", dsp, channel, endOfFile);
  CPlayChannel* c = Channel(dsp, channel);
  if (!c) return Failed("QbxPlaySetFileOff", 6);
  // Only 1 or 2 is ever stored here, because 0 is the state QbxPlayIsFilePlayOver looks for.
  uint32_t w = endOfFile ? 2 : 1;
  // Kept before the request: the DSP's NOBF may come before the answer.
  int before = c->fileState.exchange(static_cast<int>(w));
  // A failed request puts the former state back, so the channel does not keep waiting for an end
  // that was never requested.
  if (c->Cmd(C("FLOF"), 0, &w, 4)) c->fileState = before;
  return 0;
}

// Answers 1 only for an existing channel whose fileState has reached 0. A bad number or a stopped
// DSP gives 0, the same as a file still playing.
int QbxPlayIsFilePlayOver(int dsp, int channel) {
  CPlayChannel* c = Channel(dsp, channel);
  return c && c->fileState.load() == 0 ? 1 : 0;
}

// Asks the board object and not its decode part, so the count is available after QbxOpen, before
// the DSP runs.
int QbxPlayChannelNr(int dsp) {
  if (dsp < 1 || dsp > DspCount()) return 0;
  CQbxBoard* board = BoardOf(dsp - 1);
  return board ? board->playChannels : 0;
}

int QbxPlayRegisterCallback(int dsp, int channel, QbxChannelCallback callback, void* user, int) {
  LogWrite(kLogCallback, "%s: index:%d, channel:%d\n", "QbxPlayRegisterCallback", dsp, channel);
  if (!ForChannels(dsp, channel, [&](CQbxBoard&, CPlayChannel& c) {
        // Callback and user pointer change under one lock, so code that reads them under it never
        // pairs a new callback with the old user pointer.
        std::lock_guard<std::mutex> guard(c.callbackMutex);
        c.callback = callback;
        c.callbackUser = user;
      }))
    return Failed("QbxPlayRegisterCallback", 6);
  return 0;
}

// ---- Stream packets -------------------------------------------------------------------

int QbxPlaySendVideoPacket2(int dsp, int channel, const VideoPacket* packet, const int* waitMs) {
  LogWrite(kLogPacket, "%s: index:%d, channel:%d\n", "QbxPlaySendVideoPacket2", dsp, channel);
  // A null plane is allowed only with a length of 0. Anything but a stream packet of the expected
  // size is refused before a channel is looked up.
  if (!packet || packet->size != QBX_VIDEO_PACKET_SIZE || packet->kind != QBX_KIND_STREAM ||
      (!packet->plane[0] && packet->planeBytes[0]))
    return Failed("QbxPlaySendVideoPacket2", 6);
  if (dsp < 1 || dsp > DspCount()) return Failed("QbxPlaySendVideoPacket2", 6);
  CQbxBoard* board = Running(dsp - 1);
  // Channel 0 means all channels here, but DSP 0 was already refused above: a packet goes to one
  // DSP at a time.
  if (!board || channel < 0 || channel > static_cast<int>(board->decode->play.size()))
    return Failed("QbxPlaySendVideoPacket2", 6);
  for (size_t c = 0; c < board->decode->play.size(); ++c) {
    if (channel != 0 && static_cast<int>(c) != channel - 1) continue;
    int rc = board->decode->play[c]->Send(packet->plane[0], packet->planeBytes[0], waitMs);
    // Stops at the first channel that fails, so under channel 0 the earlier ones already have the
    // packet, and sending it again would give it to them twice.
    if (rc) return Failed("QbxPlaySendVideoPacket2", MapPacketError(rc));
  }
  return 0;
}

int QbxPlaySendVideoPacket(int dsp, int channel, const VideoPacket* packet) {
  return QbxPlaySendVideoPacket2(dsp, channel, packet, nullptr);
}

int QbxPlayQueryFreeBufferSize(int dsp, int channel) {
  LogWrite(kLogPacket, "%s: index:%d, channel:%d\n", "QbxPlayQueryFreeBufferSize", dsp, channel);
  CPlayChannel* c = Channel(dsp, channel);
  // 0 means either a full buffer or a channel that is not available.
  return c ? c->QueryFree() : 0;
}

// ---- PC pictures ----------------------------------------------------------------------

int QbxPlayReceiveVideoPacket(int dsp, int channel, VideoPacket* packet) {
  CPlayChannel* c = Channel(dsp, channel);
  if (!c) return 6;
  // The channel's own code is returned as it is, without the translation the send calls apply.
  return c->Receive(packet);
}

int QbxPlayReleaseVideoPacket(int dsp, int channel, VideoPacket* packet) {
  CPlayChannel* c = Channel(dsp, channel);
  if (!c) return 6;
  return c->Release(packet);
}

int QbxPlaySetPcScreenSize(int dsp, int channel, int width, int height) {
  LogWrite(kLogCommand, "%s: index:%d, channel:%d, %dx%d\n", "QbxPlaySetPcScreenSize", dsp, channel, width, height);
  CPlayChannel* c = Channel(dsp, channel);
  if (!c || width < 0 || height < 0 || width > 0x10000 || height > 0x10000) return Failed("QbxPlaySetPcScreenSize", 6);
  // Rounds up to a multiple of 16: 360 becomes 368, while 352 and 0 stay as they are. The limit
  // 0x10000 is itself a multiple, so rounding never goes beyond it.
  width = (width + 15) / 16 * 16;
  height = (height + 15) / 16 * 16;
  std::lock_guard<std::mutex> guard(P().pcScreenMutex);
  int w, h;
  c->RequestedSize(&w, &h);
  // Compared after rounding, so going from 353 to 360 changes nothing, as both become 368, and the
  // layout generation is not raised.
  if (w == width && h == height) return 0;
  c->SetRequested(width, height);
  // Raised under the same lock as the size change, so a holder of the lock sees both or neither.
  ++P().layoutGeneration;
  return 0;
}

int QbxPlayUpdatePcScreen(void) { return UpdatePcScreen(); }

// ---- Raw-play channels ----------------------------------------------------------------

static CRawPlayChannel* RawChannel(int dsp, int channel) {
  // The same lookup as Channel, on the raw list. The exports that follow the channel's display
  // link take the region mutex before calling it, because the output calls change that link under
  // it.
  if (dsp < 1 || dsp > DspCount()) return nullptr;
  CQbxBoard* board = Running(dsp - 1);
  if (!board || channel < 1 || channel > static_cast<int>(board->decode->raw.size())) return nullptr;
  return board->decode->raw[static_cast<size_t>(channel - 1)].get();
}

int QbxRawPlayChannelNr(int dsp) {
  if (dsp < 1 || dsp > DspCount()) return 0;
  CQbxBoard* board = BoardOf(dsp - 1);
  return board ? board->rawChannels : 0;
}

int QbxRawPlayQueryFreeBufferSize(int dsp, int channel) {
  LogWrite(kLogPacket, "%s: index:%d, channel:%d\n", "QbxRawPlayQueryFreeBufferSize", dsp, channel);
  std::lock_guard<std::recursive_mutex> guard(P().regionMutex);
  CRawPlayChannel* c = RawChannel(dsp, channel);
  // A raw channel with no display attached has no buffer to ask about, so it answers 0 like a
  // missing one.
  if (!c || !c->port.display) return 0;
  return c->port.display->RawFree(c);
}

int QbxRawPlayQueryChannelInfo(int, int, void*) { return 0; }

int QbxRawPlaySendVideoPacket2(int dsp, int channel, const VideoPacket* packet, const int* waitMs) {
  LogWrite(kLogPacket, "%s: index:%d, channel:%d\n", "QbxRawPlaySendVideoPacket2", dsp, channel);
  // Planes must be tightly packed: the luma stride equals the width, the chroma stride is half of
  // it, and the width is a multiple of 16. The largest picture is 800 by 600.
  if (!packet || packet->size != QBX_VIDEO_PACKET_SIZE || (packet->kind != QBX_KIND_I420 && packet->kind != QBX_KIND_YV12) ||
      packet->width != packet->lumaStride || packet->width != 2 * packet->chromaStride || packet->width % 16 ||
      packet->width > 800 || packet->height > 600)
    return Failed("QbxRawPlaySendVideoPacket2", 3);
  // An empty picture counts as sent. This comes before the plane and channel checks, so it
  // succeeds even with null planes or a bad channel number.
  if (packet->width == 0 || packet->height == 0) return 0;
  // Each chroma plane holds a quarter of the luma size: 352 by 288 needs 101376 bytes and twice
  // 25344. A planeBytes entry of 0 means the length is not given and skips that check.
  uint64_t luma = uint64_t(packet->width) * packet->height;
  if (!packet->plane[0] || !packet->plane[1] || !packet->plane[2] || packet->height % 2 ||
      (packet->planeBytes[0] && packet->planeBytes[0] < luma) ||
      (packet->planeBytes[1] && packet->planeBytes[1] < luma / 4) ||
      (packet->planeBytes[2] && packet->planeBytes[2] < luma / 4))
    return Failed("QbxRawPlaySendVideoPacket2", 3);
  if (dsp < 1 || dsp > DspCount()) return Failed("QbxRawPlaySendVideoPacket2", 3);
  CQbxBoard* board = Running(dsp - 1);
  if (!board || channel < 0 || channel > static_cast<int>(board->decode->raw.size()))
    return Failed("QbxRawPlaySendVideoPacket2", 3);
  // Held to the end, so no channel is attached elsewhere or detached between the size check and
  // the sends.
  std::lock_guard<std::recursive_mutex> guard(P().regionMutex);
  uint64_t sum = 0;
  for (auto& raw : board->decode->raw)
    if (raw->port.display) sum += raw->port.display->lastRawSize.load();
  // The sum runs over all raw channels of the board, whichever one is addressed, and does not
  // include the packet being sent. A sum of 1622015 still passes.
  if (sum > 1622015) return Failed("QbxRawPlaySendVideoPacket2", 3);
  for (size_t c = 0; c < board->decode->raw.size(); ++c) {
    if (channel != 0 && static_cast<int>(c) != channel - 1) continue;
    CRawPlayChannel& raw = *board->decode->raw[c];
    int rc = raw.port.display ? raw.port.display->SendRaw(&raw, packet, waitMs) : 11;
    // 11 means the channel has no display. It is returned before MapPacketError, which would turn
    // it into 7. Under channel 0 the first unattached channel ends the loop.
    if (rc == 11) return Failed("QbxRawPlaySendVideoPacket2", 11);
    if (rc) return Failed("QbxRawPlaySendVideoPacket2", MapPacketError(rc));
  }
  return 0;
}

int QbxRawPlaySendVideoPacket(int dsp, int channel, const VideoPacket* packet) {
  return QbxRawPlaySendVideoPacket2(dsp, channel, packet, nullptr);
}

// Gives the address and pixel count of the region the raw channel is attached to, or 11 if there
// is none. The lock ends with the call, so both values describe the layout at that moment, and a
// later region change can make them stale.
int QbxRawPlayGetVideoBufferCap(int dsp, int channel, void** address, int* pixels) {
  std::lock_guard<std::recursive_mutex> guard(P().regionMutex);
  CRawPlayChannel* c = RawChannel(dsp, channel);
  if (!c) return 6;
  if (!c->port.region || !c->port.display) return 11;
  if (address) *address = c->port.display->image.host + c->port.region->imageOffset;
  if (pixels) *pixels = c->port.region->rect.Area();
  return 0;
}

// ---- Display channels and regions -----------------------------------------------------

int QbxPlaySetVideoOutput(int dsp, int channel, int port, int targetDsp, int display, int region) {
  LogWrite(kLogCommand, "%s: index:%d, channel:%d, port:%d, target:%d, display:%d, region:%d\n",
           "QbxPlaySetVideoOutput", dsp, channel, port, targetDsp, display, region);
  // Port 0 is the only one accepted, which also keeps the index into ports in range.
  if (port != 0) return Failed("QbxPlaySetVideoOutput", 6);
  std::lock_guard<std::recursive_mutex> guard(P().regionMutex);
  CPlayChannel* c = Channel(dsp, channel);
  if (!c) return Failed("QbxPlaySetVideoOutput", 6);
  OutputPort& out = c->ports[port];
  // Target 0 means detach. A port that has no display is already in that state, so it gives 0 and
  // logs no failure.
  if (targetDsp == 0) return Failed("QbxPlaySetVideoOutput", out.display ? out.display->Detach(&out) : 0);
  CDisplayChannel* target = Display(targetDsp, display);
  // The target is checked before the old link is cut, so a bad display or region number leaves the
  // present output as it was.
  if (!target || region < 1 || region > target->regionCount) return Failed("QbxPlaySetVideoOutput", 6);
  // The port record holds one display link, so the old one is released before Attach fills it
  // again. If Attach then fails, the former output is not restored.
  if (out.display) out.display->Detach(&out);
  return Failed("QbxPlaySetVideoOutput", target->Attach(c, port, &out, region - 1));
}

// The raw counterpart of QbxPlaySetVideoOutput, with the same order of checks, detach and attach.
// A raw channel has a single port, so Attach is given port 0.
int QbxRawPlaySetVideoOutput(int dsp, int channel, int targetDsp, int display, int region) {
  LogWrite(kLogCommand, "%s: index:%d, channel:%d, target:%d, display:%d, region:%d\n", "QbxRawPlaySetVideoOutput",
           dsp, channel, targetDsp, display, region);
  std::lock_guard<std::recursive_mutex> guard(P().regionMutex);
  CRawPlayChannel* c = RawChannel(dsp, channel);
  if (!c) return Failed("QbxRawPlaySetVideoOutput", 6);
  OutputPort& out = c->port;
  if (targetDsp == 0) return Failed("QbxRawPlaySetVideoOutput", out.display ? out.display->Detach(&out) : 0);
  CDisplayChannel* target = Display(targetDsp, display);
  if (!target || region < 1 || region > target->regionCount) return Failed("QbxRawPlaySetVideoOutput", 6);
  if (out.display) out.display->Detach(&out);
  return Failed("QbxRawPlaySetVideoOutput", target->Attach(c, 0, &out, region - 1));
}

int QbxGetDisplayChannelNr(int dsp, int* count) {
  if (dsp < 1 || dsp > DspCount()) return 6;
  CQbxBoard* board = BoardOf(dsp - 1);
  if (!board) return 6;
  // Each opened board reports one display; the DSP need not be running.
  if (count) *count = 1;
  return 0;
}

int QbxGetDisplayRegionNum(int dsp, int display, int* count) {
  CDisplayChannel* d = Display(dsp, display);
  if (!d) {
    // Display objects are found only on a running board. Before that, the count kept in the board
    // object answers for display 1, the only one QbxGetDisplayChannelNr reports.
    CQbxBoard* board = dsp >= 1 && dsp <= DspCount() ? BoardOf(dsp - 1) : nullptr;
    if (!board || display != 1) return 6;
    if (count) *count = board->regionCount;
    return 0;
  }
  if (count) *count = d->regionCount;
  return 0;
}

int QbxGetDisplayRegionCap(int dsp, int display, int* pixels) {
  CDisplayChannel* d = Display(dsp, display);
  if (!d) return 6;
  // Read atomically, so no region lock is taken here.
  if (pixels) *pixels = d->budget.load();
  return 0;
}

int QbxSetDisplayRegionPresentPos(int dsp, int display, int region, int left, int top, int right, int bottom) {
  LogWrite(kLogCommand, "%s: index:%d, display:%d, region:%d, (%d,%d,%d,%d)\n", "QbxSetDisplayRegionPresentPos", dsp,
           display, region, left, top, right, bottom);
  auto even = [](int v) { return v % 2 == 0; };
  int w = right - left, h = bottom - top;
  // Edges must be even and inside the display space, and each side must be 0 or at least 16. A
  // side of 0 is allowed, so a region can be made empty.
  if (!even(left) || !even(top) || !even(right) || !even(bottom) || left < 0 || top < 0 || right > QBX_SPACE_WIDTH ||
      bottom > QBX_SPACE_HEIGHT || right < left || bottom < top || (w != 0 && w < 16) || (h != 0 && h < 16))
    return Failed("QbxSetDisplayRegionPresentPos", 6);
  std::lock_guard<std::recursive_mutex> guard(P().regionMutex);
  CDisplayChannel* d = Display(dsp, display);
  if (!d || region < 1 || region > d->regionCount) return Failed("QbxSetDisplayRegionPresentPos", 6);
  // Each edge is rounded down by itself, so the size can change: left 14 and right 32 become 0 and
  // 32, turning 18 into 32. A side of at least 16 never falls below 16.
  Rect rect{left / 16 * 16, top / 16 * 16, right / 16 * 16, bottom / 16 * 16};
  return Failed("QbxSetDisplayRegionPresentPos", d->SetPosition(region - 1, rect));
}

int QbxSetDisplayRegionBkColor(int dsp, int display, int region, uint32_t rgb) {
  LogWrite(kLogCommand, "%s: index:%d, display:%d, region:%d, colour:0x%06x\n", "QbxSetDisplayRegionBkColor", dsp,
           display, region, rgb);
  std::lock_guard<std::recursive_mutex> guard(P().regionMutex);
  int rc = ForRegions(dsp, display, region, [&](CDisplayChannel& d, int r) { return d.SetColour(r, rgb); });
  // Only a bad DSP number is reported. The 7 for no matching region, as when nothing runs, and the
  // codes of SetColour count as success.
  return rc == 6 ? Failed("QbxSetDisplayRegionBkColor", 6) : 0;
}

int QbxSetDisplayRegionBkImage(int dsp, int display, int region, const void* picture, int width, int height) {
  LogWrite(kLogCommand, "%s: index:%d, display:%d, region:%d, %dx%d\n", "QbxSetDisplayRegionBkImage", dsp, display,
           region, width, height);
  // The size is checked once here, before the lock and before any region is changed.
  if (!picture || width <= 0 || height <= 0 || width > 800 || height > 600) return Failed("QbxSetDisplayRegionBkImage", 6);
  std::lock_guard<std::recursive_mutex> guard(P().regionMutex);
  int rc = ForRegions(dsp, display, region,
                      [&](CDisplayChannel& d, int r) { return d.SetImage(r, picture, width, height); });
  // Unlike the colour call, passes on any code, so 7 comes back when no region matched. With
  // several regions it is the last one's code.
  return Failed("QbxSetDisplayRegionBkImage", rc);
}

int QbxClearDisplayRegionBkImage(int dsp, int display, int region) {
  LogWrite(kLogCommand, "%s: index:%d, display:%d, region:%d\n", "QbxClearDisplayRegionBkImage", dsp, display, region);
  std::lock_guard<std::recursive_mutex> guard(P().regionMutex);
  int rc = ForRegions(dsp, display, region, [&](CDisplayChannel& d, int r) { return d.ClearImage(r); });
  // As with the colour, clearing where nothing runs or matches counts as success; only a bad DSP
  // number gives 6.
  return rc == 6 ? Failed("QbxClearDisplayRegionBkImage", 6) : 0;
}

// ---- Test controls --------------------------------------------------------------------

void QbxTest_Shutdown(void) { UnloadWork(); }
void QbxTest_TickChannelClock(int timer) { RunClockPass(timer); }
// Returns the handler that was set before, so a test can put it back afterwards.
QbxBoxHandler QbxTest_SetBoxHandler(QbxBoxHandler handler) { return P().box.exchange(handler); }
const char* QbxTest_LogPath(void) {
  // Kept per thread so that the returned pointer outlives the call; it stays valid until the same
  // thread calls again.
  static thread_local std::string path;
  path = LogPath();
  return path.c_str();
}
uint32_t QbxTest_SetLogMask(uint32_t mask) { return LogSetMask(mask); }
uint32_t QbxTest_SetWaitPercent(uint32_t percent) { return SetWaitPercent(percent); }

}  // extern "C"
