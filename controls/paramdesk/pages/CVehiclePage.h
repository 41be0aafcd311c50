/*
 * Declares a page that keeps one vehicle record and an array of overlay slots indexed by channel
 * number. Callers see this state through const references from Record() and Slot(), while the
 * private byte views expose the same storage as writable raw bytes. Whatever is written through
 * those views is what the accessors return next.
 */
#pragma once
// The vehicle page (dialog 340): automatic boot and shutdown at a full hour, the shutdown
// delay, reboot without a disk, speed alarms, door and signal alarms, and each channel's
// board text and GPS overlay (the board text is shared by every channel).
#include <array>
#include <span>
#include <vector>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/VehicleModel.h"

namespace tavix::paramdesk {

class CVehiclePage final : public CParamPage {
 public:
  static constexpr int kDialogId = 340;
  enum Id : int {
    kBootEnable = 464, kBootHour = 418, kShutdownEnable = 465, kShutdownHour = 427, kDelayLabel = 986,
    kDelay = 435, kMinutes = 2300, kNoDisk = 472,
    kOverEnable = 474, kOverLabel = 1004, kOverSpeed = 1005, kOverUnit = 1006, kOverDelayLabel = 1008,
    kOverDelay = 1007, kOverDelayUnit = 213, kLowEnable = 475, kLowLabel = 1009, kLowSpeed = 1010,
    kLowUnit = 1011, kLowDelayLabel = 1013, kLowDelay = 1012, kLowDelayUnit = 214,
    kFrontDoor = 470, kBackDoor = 471, kTurnLeft = 1059, kTurnRight = 1060, kBrake = 1061,
    kChannelBox = 2301, kChannel = 501, kNameLabel = 984, kName = 440,
    kBoard = 983, kBoardSet = 468, kBoardStream = 473, kGps = 982, kGpsSet = 981, kGpsStream = 469,
    kGpsText = 596, kBoardPreview = 466, kGpsPreview = 467, kSave = 442, kRefresh = 443,
  };
  static constexpr int kVehicleCommand = 77;
  static constexpr int kOverlayCommand = 78;
  // The element count is written out by hand. If an id is removed without lowering 14, the array
  // ends in a 0, which is not one of this page's controls; an extra id does not compile.
  static constexpr std::array<int, 14> kSpeedIds = {kOverEnable, kOverLabel, kOverSpeed, kOverUnit, kOverDelayLabel,
                                                    kOverDelay, kOverDelayUnit, kLowEnable, kLowLabel, kLowSpeed,
                                                    kLowUnit, kLowDelayLabel, kLowDelay, kLowDelayUnit};
  static constexpr std::array<int, 5> kAlarmIds = {kFrontDoor, kBackDoor, kTurnLeft, kTurnRight, kBrake};

  CVehiclePage(QWidget* parent, PageContext context);

  void OnChannelChange();
  void OnSave();
  void OnRefresh();
  void OnSet(bool gps);

  const devproto::layout::remote::VehicleRecord& Record() const { return record_; }
  // The index is not checked, so channel has to lie in 0 to kMaxChannels - 1. The array has its
  // full size whatever Channels() returns.
  const vehicle::OverlaySlot& Slot(int channel) const { return slots_[static_cast<size_t>(channel)]; }
  int Channels() const { return channels_; }
  // Channels whose overlays could not be read (not saved).
  const std::vector<int>& Unread() const { return unread_; }

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  void ApplySwitches();
  void EnableForm(bool enable);
  void ShowRecord();
  void ShowChannel(int channel);
  vehicle::VehicleForm FormFromControls() const;
  vehicle::ChannelForm ChannelFromControls() const;
  bool ReadAll(int select);
  void ClampSpeeds(int id);
  void LimitName();
  // A view of record_ itself, not a copy, so it is valid only as long as the page lives.
  std::span<uint8_t> RecordBytes() { return {reinterpret_cast<uint8_t*>(&record_), sizeof record_}; }
  // Static, so it serves probe_ as well as an element of slots_; the slot has to outlive the span.
  static std::span<uint8_t> SlotBytes(vehicle::OverlaySlot& slot) {
    return {reinterpret_cast<uint8_t*>(&slot), sizeof slot};
  }

  devproto::layout::remote::VehicleRecord record_{};
  vehicle::OverlaySlot probe_{};
  std::array<vehicle::OverlaySlot, vehicle::kMaxChannels> slots_{};
  // Sized like slots_, so one channel number indexes both arrays.
  std::array<bool, vehicle::kMaxChannels> read_{};
  std::vector<int> unread_;
  int channels_ = 0;
  // Starts at -1, which is not a valid index into slots_.
  int shown_ = -1;
  bool loaded_ = false;
  bool limiting_ = false;
};

}  // namespace tavix::paramdesk
