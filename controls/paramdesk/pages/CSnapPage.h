/*
 * Declares a page whose single record serves both as the target of the device reads and as the
 * store behind the controls. shownChannel_ and shownMode_ say which entry the controls stand for,
 * and have to change together with what is displayed.
 */
#pragma once
// The snapshot page (dialog 317): per channel, the frame rate, resolution and quality of
// timed and of event snapshots, the timed snapshots' switch and interval; device-wide, the
// upload of snapshots to a web server.
#include <array>
#include <span>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/SnapRecords.h"

namespace tavix::paramdesk {

class CSnapPage final : public CParamPage {
 public:
  static constexpr int kDialogId = 317;
  enum Id : int {
    kChannel = 501, kMode = 1557, kFrameRate = 1559, kResolution = 1561, kQuality = 1562, kImageFormat = 851,
    kEnable = 465, kInterval = 435, kIntervalLabel = 891, kIntervalUnit = 892, kWebEnable = 464, kDeviceNo = 596,
    kHostIp = 754, kPort = 440, kMsgInterval = 702, kWebInterval = 701, kStateUrl = 703, kImageUrl = 704,
    kSeparator = 840, kSave = 270, kRefresh = 678, kCopy = 555, kDefault = 269,
  };
  static constexpr int kSnapCommand = 60;
  static constexpr int kWebCommand = 61;

  CSnapPage(QWidget* parent, PageContext context);

  void OnChannelChange();
  void OnModeChange();
  void OnSave();
  void OnRefresh();
  void OnCopy();

  const SnapPageRecord& Record() const { return record_; }
  const std::array<uint32_t, 32>& Marks() const { return marks_; }
  int ShownChannel() const { return shownChannel_; }
  int ShownMode() const { return shownMode_; }

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  void ReadFacts();
  bool LoadChannel(int channel);
  void FillLists();
  void FillChannelLists(int channel);
  void ShowMode(int channel, int mode);
  void StoreMode(int channel, int mode);
  void ShowWeb();
  void StoreWeb();
  void Apply(int32_t snapRead, int32_t webRead, bool markFirst);
  // The tasks fill the record as raw bytes, so the layout of SnapPageRecord must stay as the
  // device calls expect it.
  std::span<uint8_t> Bytes() { return {reinterpret_cast<uint8_t*>(&record_), sizeof record_}; }
  // Means something only after a read; a cleared record gives false.
  bool HasAbility() const { return (reinterpret_cast<const uint8_t*>(&record_)[kSnapAbilityByte] & 0x10u) != 0; }

  SnapPageRecord record_{};
  // One number per channel, 1 once its entry was read or copied to; handed to the snapshot save.
  std::array<uint32_t, 32> marks_{};
  // -1 while no entry is shown, which keeps the controls from being stored anywhere.
  int shownChannel_ = -1;
  int shownMode_ = -1;
  // Taken from the manager once, by ReadFacts; decides between one read for all channels and a
  // read for each.
  bool perChannel_ = false;
  bool factsRead_ = false;
  int qualityNum_ = 6;
  bool intervalShown_ = true;
};

}  // namespace tavix::paramdesk
