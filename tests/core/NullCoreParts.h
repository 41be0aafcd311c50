/*
 * Answers each overridden call with a fixed value and keeps no state, so a test can derive from
 * one of these bases and replace the calls it watches. The card manager reports zero channels and
 * returns -1 where a channel would be opened, previewed or adjusted, while Init, InputData and
 * Snapshot return 0. A caller that treats -1 as failure therefore sees a machine without cards,
 * not a broken start.
 */
#pragma once
// Bases of core-part doubles for tests that override a few calls: a decode-card manager
// that finds no card, an extended-screen table that shows nothing.
#include <cstdint>
#include <string>

#include "core/decoders/CDecodeCardMgr.h"
#include "core/liveview/CExtScreenWndTable.h"

namespace tavix::test {

class NoDecodeCards : public CDecodeCardMgr {
 public:
  int Init(DecodeCardProgress, intptr_t) override { return 0; }
  int DisplayChannelCount() override { return 0; }
  int DecodeChannelCount() override { return 0; }
  int GetDisplayChannel(int, DisplayChannelInfo&) override { return -1; }
  int OpenChannel(int) override { return -1; }
  void CloseChannel(int) override {}
  void ResetStream(int) override {}
  int InitPreview(int, int, int, int, intptr_t) override { return -1; }
  int SetDisplayRegion(int, int) override { return -1; }
  int SetStreamOpenMode(int, int) override { return -1; }
  void StartAudioPreview(int) override {}
  void StopAudioPreview() override {}
  int InputData(int, const uint8_t*, int32_t) override { return 0; }
  int Snapshot(int, const std::string&) override { return 0; }
  int SetVideoMode(int, int) override { return -1; }
  int SetBrightness(int, int) override { return -1; }
  int SetTVMargin(int, int, int, int, int) override { return -1; }
};

// Load returns 0 without reading its path, and stream data is dropped whatever its size, so a test
// needs neither a screen file nor a window.
class NoExtScreens : public CExtScreenWndTable {
 public:
  int Load(const std::string&, const std::string& = {}) override { return 0; }
  void CloseDevice(int) override {}
  int IsChannelShown(int, int) override { return 0; }
  int InputStreamData(int32_t, const uint8_t*, size_t) override { return 0; }
};

}  // namespace tavix::test
