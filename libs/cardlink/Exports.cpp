// The decode channel, file position and display channel exports.
#include <cstring>

#include "libs/cardlink/CardLinkTest.h"
#include "libs/cardlink/internal/Library.h"

using namespace tavix::cardlink;

namespace {

// A+B with the channel of a handle.
template <class F>
int WithChannel(int handle, F f) {
  // The lookup runs inside the lock, so JQ_ReleaseDecDevice, which destroys the channels under
  // A+B, cannot remove the channel between the lookup and f. An unknown handle gives
  // JQ_ERR_ARGUMENT and f is not called.
  return LockAB([&]() -> int {
    DecodeChannel* c = ChannelByHandle(handle);
    return c ? f(*c) : JQ_ERR_ARGUMENT;
  });
}

// A+B with a channel in file mode (an open file).
template <class F>
int WithFile(int handle, F f) {
  return WithChannel(handle, [&](DecodeChannel& c) -> int {
    // Both tests are needed: the mode says how the channel is used, and the null check covers the
    // dereference on the next line. Callbacks can therefore use the reader reference without
    // testing it again.
    if (c.Mode() != 2 || !c.Reader()) return JQ_ERR_ARGUMENT;
    return f(c, *c.Reader());
  });
}

template <class F>
int WithDisplay(int display, F f) {
  // Lock A alone keeps the display list in place while f runs, because release needs A as well as
  // B before it clears the list.
  return LockA([&]() -> int {
    CardDisplayChannel* d = DisplayByIndex(display);
    return d ? f(*d) : JQ_ERR_ARGUMENT;
  });
}

template <class F>
int WithDisplayNoLock(int display, F f) {
  // The same lookup as WithDisplay without taking lock A. The callers are the standard, brightness
  // and video mode calls, which pass values to the card by DSP or display number and do not touch
  // the regions kept in CardDisplayChannel.
  return NoLock([&]() -> int {
    CardDisplayChannel* d = DisplayByIndex(display);
    return d ? f(*d) : JQ_ERR_ARGUMENT;
  });
}

}  // namespace

extern "C" {

// ---- Decode channels ----------------------------------------------------------------------

int JQ_ChannelClose(int handle) {
  return WithChannel(handle, [](DecodeChannel& c) { return c.Close(); });
}
int JQ_OpenStream(int handle, int, int) {
  return WithChannel(handle, [](DecodeChannel& c) { return c.OpenStream(); });
}
int JQ_ResetStream(int handle) {
  return WithChannel(handle, [](DecodeChannel& c) { return c.ResetStream(); });
}
int JQ_CloseStream(int handle) {
  return WithChannel(handle, [](DecodeChannel& c) { return c.CloseStream(); });
}
int JQ_InputData(int handle, const uint8_t* data, int length) {
  // Feeding data takes B alone, so it need not wait for calls that hold just A, such as the
  // display region calls. It still excludes the WithChannel calls and the release, since those
  // take B too.
  return LockB([&]() -> int {
    DecodeChannel* c = ChannelByHandle(handle);
    return c ? c->InputData(data, length) : JQ_ERR_ARGUMENT;
  });
}
int JQ_OpenFile(int handle, const char* path) {
  return WithChannel(handle, [&](DecodeChannel& c) { return c.OpenFile(path); });
}
int JQ_CloseFile(int handle) {
  return WithChannel(handle, [](DecodeChannel& c) { return c.CloseFile(); });
}
int JQ_Play(int handle) {
  return WithChannel(handle, [](DecodeChannel& c) { return c.Play(); });
}
int JQ_Stop(int handle) {
  return WithChannel(handle, [](DecodeChannel& c) { return c.Stop(); });
}
int JQ_Pause(int handle, int pause) {
  return WithChannel(handle, [&](DecodeChannel& c) { return c.Pause(pause); });
}
int JQ_PlaySound(int handle) {
  // Sound is switched for one channel of one DSP. The card's answer is not looked at: a valid
  // handle gives JQ_OK.
  return WithChannel(handle, [](DecodeChannel& c) {
    QbxPlayEnableAudio(c.DspNumber(), c.ChannelNumber());
    return JQ_OK;
  });
}
int JQ_StopSound(int handle) {
  return WithChannel(handle, [](DecodeChannel& c) {
    QbxPlayDisableAudio(c.DspNumber(), c.ChannelNumber());
    return JQ_OK;
  });
}
int JQ_SetVolume(int handle, int volume) {
  return WithChannel(handle, [&](DecodeChannel& c) -> int {
    if (volume < 0 || volume > 65535) return JQ_ERR_ARGUMENT;
    // Scales 0..65535 to the card's 0..100 with the fraction dropped: 65535 gives 100, 32768 gives
    // 50, and 655 or less gives 0. The product stays below 6.6 million, so int is wide enough. The
    // card call takes the DSP number and no channel number.
    const int r = QbxSetAudioVolume(c.DspNumber(), volume * 100 / 65535);
    return r == 0 ? JQ_OK : JQ_ERR_ARGUMENT;
  });
}
int JQ_StartCapFile(int handle, const char* path) {
  return WithChannel(handle, [&](DecodeChannel& c) { return c.StartCapture(path); });
}
int JQ_StopCapFile(int handle) {
  return WithChannel(handle, [](DecodeChannel& c) { return c.StopCapture(); });
}
int JQ_GetSpeed(int handle, int* speed) {
  return WithChannel(handle, [&](DecodeChannel& c) { return c.GetSpeed(speed); });
}
int JQ_SetSpeed(int handle, int speed) {
  return WithChannel(handle, [&](DecodeChannel& c) { return c.SetSpeed(speed); });
}
int JQ_Jump(int handle, int) {
  // Jumping is not offered, but the two errors differ: a channel in file mode gets
  // JQ_ERR_UNSUPPORTED, one in another mode gets JQ_ERR_ARGUMENT. The second argument is not read.
  return WithChannel(handle, [](DecodeChannel& c) { return c.Mode() == 2 ? JQ_ERR_UNSUPPORTED : JQ_ERR_ARGUMENT; });
}
int JQ_SetJumpInterval(int handle, int) {
  return WithChannel(handle, [](DecodeChannel& c) { return c.Mode() == 2 ? JQ_ERR_UNSUPPORTED : JQ_ERR_ARGUMENT; });
}
int JQ_GetCurrentFrameRate(int handle, int* rate) {
  return WithChannel(handle, [&](DecodeChannel& c) { return c.GetFrameRate(rate); });
}
int JQ_SetFileEndMsg(int handle, JQ_Window window, uint32_t message) {
  return WithChannel(handle, [&](DecodeChannel& c) {
    c.SetEndMessage(window, message);
    return JQ_OK;
  });
}
int JQ_SetStreamOpenMode(int handle, int mode) {
  return WithChannel(handle, [&](DecodeChannel& c) { return c.SetStreamOpenMode(mode); });
}
int JQ_GetStreamOpenMode(int handle, int* mode) {
  return WithChannel(handle, [&](DecodeChannel& c) -> int {
    if (!mode) return JQ_ERR_ARGUMENT;
    *mode = c.StreamOpenMode();
    return JQ_OK;
  });
}
int JQ_SetAudioPreview(int handle, int on) {
  // audioOutDsp remembers the DSP that feeds the PC audio output, with 0 for none, which works
  // because DSP numbers start at 1. Switching on replaces whichever DSP was there before.
  // Switching off acts just when this channel's DSP is the remembered one: with DSP 2 on, an off
  // call for a channel of DSP 1 changes nothing.
  return WithChannel(handle, [&](DecodeChannel& c) -> int {
    Library& g = Lib();
    if (on) {
      QbxSwitchAudioOut(c.DspNumber());
      g.audioOutDsp.store(c.DspNumber());
    } else if (g.audioOutDsp.load() == c.DspNumber()) {
      int n = 0;
      // DSPs are numbered 1 to n, so n + 1 is the first number past the end; with four DSPs the
      // call passes 5.
      QbxNumber(&n);
      QbxSwitchAudioOut(n + 1);  // names no DSP: the PC audio output goes off
      g.audioOutDsp.store(0);
    }
    return JQ_OK;
  });
}
int JQ_SetDecoderAudioOutput(int channelIndex, int output, int) {
  return LockA([&]() -> int {
    // This call takes a channel index counted from 0, not a handle. Handles are one higher, so
    // channel index 0 belongs to handle 1.
    DecodeChannel* c = ChannelByIndex(channelIndex);
    if (!c) return JQ_ERR_ARGUMENT;
    // Output 0 is refused as unsupported; other values lead to the same card call, which does not
    // receive the value.
    if (output == 0) return JQ_ERR_UNSUPPORTED;
    QbxPlaySwicherAudio(c->DspNumber(), c->ChannelNumber());
    return JQ_OK;
  });
}
int JQ_SetRawPlayMode(int handle, int on) {
  return WithChannel(handle, [&](DecodeChannel& c) { return c.SetRawPlayMode(on); });
}
int JQ_InputRawData(int handle, const uint8_t* data, int length) {
  // Takes B alone for the same reason as JQ_InputData: raw pictures can be fed while a call that
  // holds just A is running.
  return LockB([&]() -> int {
    DecodeChannel* c = ChannelByHandle(handle);
    return c ? c->InputRawData(data, length) : JQ_ERR_ARGUMENT;
  });
}
int JQ_UpdateVideoFormat(int handle, int width, int height, int frameRate, int kind) {
  return WithChannel(handle, [&](DecodeChannel& c) { return c.UpdateVideoFormat(width, height, frameRate, kind); });
}

// ---- File positions and times -------------------------------------------------------------

int JQ_SetPlayPos(int handle, int percent) {
  return WithFile(handle, [&](DecodeChannel& c, PlayFileReader& r) -> int {
    // The cast turns a negative value into a huge one, so a single comparison refuses both ends:
    // -1 becomes 4294967295, which is above 100.
    if (static_cast<unsigned>(percent) > 100u) return JQ_ERR_ARGUMENT;
    // The reader moves first and the channel is repositioned after it; in the other order the
    // channel would be repositioned on the old place. 50 percent becomes the fraction 0.5.
    r.SeekToFraction(percent * 0.01);
    c.Reposition();
    return JQ_OK;
  });
}
int JQ_GetPlayPos(int handle, int* percent) {
  return WithFile(handle, [&](DecodeChannel& c, PlayFileReader& r) -> int {
    if (!percent) return JQ_ERR_ARGUMENT;
    // The returned count is dropped here; the call is made for its effect on the way, so keep it
    // ahead of reading the position. JQ_GetCurrentAbsoluteTime follows the same order.
    c.RenderedFrames();
    *percent = r.PositionPercent();
    return JQ_OK;
  });
}
int JQ_GetCurrentFrameNum(int handle, int* frame) {
  // Goes through WithChannel rather than WithFile: a reader is required, but the mode is not
  // checked.
  return WithChannel(handle, [&](DecodeChannel& c) -> int {
    if (!frame || !c.Reader()) return JQ_ERR_ARGUMENT;
    *frame = c.RenderedFrames();
    return JQ_OK;
  });
}
int JQ_GetFileTotalFrames(int handle, int* frames) {
  return WithFile(handle, [&](DecodeChannel&, PlayFileReader& r) -> int {
    if (!frames) return JQ_ERR_ARGUMENT;
    *frames = static_cast<int>(r.TotalFrames());
    return JQ_OK;
  });
}
int JQ_GetFileTime(int handle, int* seconds) {
  return WithFile(handle, [&](DecodeChannel&, PlayFileReader& r) -> int {
    if (!seconds) return JQ_ERR_ARGUMENT;
    *seconds = r.FileTime();
    return JQ_OK;
  });
}
int JQ_GetCurrentFrameTime(int handle, int* seconds) {
  return WithFile(handle, [&](DecodeChannel&, PlayFileReader& r) -> int {
    if (!seconds) return JQ_ERR_ARGUMENT;
    *seconds = r.CurrentFrameTime();
    return JQ_OK;
  });
}
int JQ_GetPlayedFrames(int handle, int* frames) {
  return WithChannel(handle, [&](DecodeChannel& c) -> int {
    if (!frames || !c.Reader()) return JQ_ERR_ARGUMENT;
    const int r = QbxPlayGetRendedNr(c.DspNumber(), c.ChannelNumber());
    *frames = static_cast<int>(c.Reader()->PlayedFrames(static_cast<uint32_t>(r < 0 ? 0 : r)));
    return JQ_OK;
  });
}
int JQ_GetFileAbsoluteTime(int handle, JqTime* start, JqTime* end) {
  return WithFile(handle, [&](DecodeChannel&, PlayFileReader& r) -> int {
    // Either pointer may be null when the caller wants just one of the two times; a call with both
    // null has nothing to fill and is refused.
    if (!start && !end) return JQ_ERR_ARGUMENT;
    if (start) *start = r.StartTime();
    if (end) *end = r.EndTime();
    return JQ_OK;
  });
}
int JQ_GetCurrentAbsoluteTime(int handle, JqTime* time) {
  return WithFile(handle, [&](DecodeChannel& c, PlayFileReader& r) -> int {
    if (!time) return JQ_ERR_ARGUMENT;
    // As in JQ_GetPlayPos, the count is not used and the call has to come before the time is read.
    c.RenderedFrames();
    *time = r.CurrentTime();
    return JQ_OK;
  });
}
int JQ_LocateByAbsoluteTime(int handle, JqTime time) {
  return WithFile(handle, [&](DecodeChannel& c, PlayFileReader& r) -> int {
    // Asks for more than WithFile does: besides the mode and the reader, the channel must report
    // its file as open.
    if (!c.FileOpen()) return JQ_ERR_ARGUMENT;
    const int result = r.LocateByTime(time);
    // A failed search returns the reader's own code and skips Reposition, so the channel is not
    // repositioned for a time that was not found.
    if (result != JQ_OK) return result;
    return c.Reposition() ? JQ_OK : JQ_ERR_ARGUMENT;
  });
}
int JQ_LocateByFrameNumber(int handle, uint32_t frame) {
  return WithFile(handle, [&](DecodeChannel& c, PlayFileReader& r) -> int {
    // The total itself is let through to the reader: with 100 frames, 100 passes this test and 101
    // is refused. Negative numbers cannot occur, since the parameter is unsigned.
    if (frame > r.TotalFrames()) return JQ_ERR_ARGUMENT;
    const int result = r.LocateByFrame(frame);
    if (result != JQ_OK) return result;
    c.Reposition();
    return JQ_OK;
  });
}

// ---- Display channels ---------------------------------------------------------------------

int JQ_GetDisplayChannelCount(void) {
  return NoLock([] { return static_cast<int>(Lib().display.size()); });
}
int JQ_SetDefaultVideoStandard(int standard) {
  return NoLock([&]() -> int {
    const int r = QbxSetDisplayStandard(0, 0, standard);
    return r == 0 ? JQ_OK : JQ_ERR_ARGUMENT;
  });
}
int JQ_SetDisplayStandard(int display, int ntsc) {
  return WithDisplayNoLock(display, [&](CardDisplayChannel& d) {
    // Any nonzero value chooses NTSC, and 0 chooses PAL. The card's result is not passed on.
    QbxSetDisplayStandard2(d.DspNumber(), d.DisplayNumber(), ntsc ? QBX_STANDARD_NTSC : QBX_STANDARD_PAL);
    return JQ_OK;
  });
}
int JQ_SetDisplayRegion(int display, int count, const JqRegionRecord* regions, int) {
  return WithDisplay(display, [&](CardDisplayChannel& d) { return d.SetRegions(count, regions); });
}
int JQ_ClearDisplayRegion(int display, uint32_t regionMask) {
  return WithDisplay(display, [&](CardDisplayChannel& d) { return d.ClearRegions(regionMask); });
}
int JQ_SetDisplayRegionPosition(int display, int region, int x, int y) {
  return WithDisplay(display, [&](CardDisplayChannel& d) { return d.MoveRegion(region, x, y); });
}
int JQ_FillDisplayRegion(int display, int region, const uint8_t* picture) {
  return WithDisplay(display, [&](CardDisplayChannel& d) { return d.FillRegion(region, picture); });
}
int JQ_SetDecoderVideoExtOutput(int channelIndex, int port, int on, int display, int region, int) {
  return LockA([&]() -> int {
    DecodeChannel* c = ChannelByIndex(channelIndex);
    if (!c) return JQ_ERR_ARGUMENT;
    // Stays null when the output is switched off, and Route then receives null in place of a
    // region. In that case display and region are not checked, so callers may pass anything for
    // them.
    CardDisplayRegion* target = nullptr;
    if (on) {
      CardDisplayChannel* d = DisplayByIndex(display);
      // Regions count from 0 and must lie below the number in use: with four in use, 3 is accepted
      // and 4 is refused. The null test comes first because InUse is called on the same pointer.
      if (!d || region < 0 || region >= d->InUse()) return JQ_ERR_ARGUMENT;
      target = d->Region(region);
    }
    return c->Route(port, target);
  });
}
int JQ_SetDecoderVideoOutput(int channelIndex, int port, int on, int display, int region, int ignored) {
  // Takes no lock here, since the function it calls locks and checks for itself.
  return JQ_SetDecoderVideoExtOutput(channelIndex, port, on, display, region, ignored);
}
int JQ_SetTVMargin(int display, int left, int top, int right, int bottom) {
  return WithDisplay(display, [&](CardDisplayChannel& d) {
    // The margins are set for the whole DSP, as the display number is not part of the call. The
    // four values go to the card unchecked.
    QbxSetTVMargin(d.DspNumber(), left, top, right, bottom);
    return JQ_OK;
  });
}
int JQ_SetDisplayVideoBrightness(int display, int brightness) {
  return WithDisplayNoLock(display, [&](CardDisplayChannel& d) -> int {
    if (brightness < 0 || brightness > 255) return JQ_ERR_ARGUMENT;
    // Scales 0..255 to 0..100 with the fraction dropped: 255 gives 100, 128 gives 50 and 127 gives
    // 49.
    QbxSetDisplayVideoBrightness(d.DspNumber(), d.DisplayNumber(), brightness * 100 / 255);
    return JQ_OK;
  });
}
int JQ_GetVideoMode(int display, int* mode) {
  return WithDisplayNoLock(display, [&](CardDisplayChannel& d) -> int {
    if (!mode) return JQ_ERR_ARGUMENT;
    *mode = QbxGetVideoOutMode(d.DspNumber()) == 1 ? 1 : 2;
    return JQ_OK;
  });
}
int JQ_SetVideoMode(int display, int mode) {
  return WithDisplayNoLock(display, [&](CardDisplayChannel& d) {
    // Mode 1 selects the TV output and any other value selects VGA. Reading back in
    // JQ_GetVideoMode likewise knows just two answers, 1 and 2.
    QbxSetVideoOutMode(d.DspNumber(), mode == 1 ? QBX_OUT_TV : QBX_OUT_VGA);
    return JQ_OK;
  });
}

// ---- Test controls ------------------------------------------------------------------------

int CardLinkTest_WaitIndex(int handle, int ms) {
  // The lock covers just the lookup of the reader, so other calls are not held up for the length
  // of the wait. The file therefore has to stay open until this call returns. An unknown handle, a
  // missing reader and a timeout all give 0.
  PlayFileReader* reader = nullptr;
  {
    std::lock_guard<std::recursive_mutex> a(Lib().processLock);
    DecodeChannel* c = ChannelByHandle(handle);
    if (c) reader = c->Reader();
  }
  return reader && reader->WaitIndexReady(ms) ? 1 : 0;
}

}  // extern "C"
