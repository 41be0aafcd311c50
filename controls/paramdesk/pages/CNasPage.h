#pragma once
// The NAS page (dialog 313): network storage on or off, the server's address, port,
// account and remote path, the protocol, the file size and, for each channel, a week of
// two storage periods a day marked regular, motion detect or alarm; under a host switch
// also each channel's picture naming.
#include <array>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/NasPageModel.h"

namespace tavix::configkit {
class CScheduleBarWnd;
}

namespace tavix::paramdesk {

class CNasPage final : public CParamPage {
 public:
  static constexpr int kDialogId = 313;
  static constexpr int32_t kPageCommand = 31;
  enum Id : int {
    kEnable = 729, kHostIp = 755, kPort = 441, kUser = 437, kPassword = 687, kPath = 435, kProtocol = 418,
    kFileSizeLabel = 881, kFileSize = 440, kFileSizeUnit = 882, kPeriodBox = 730, kChannelLabel = 413,
    kChannel = 501, kRegularSquare = 725, kMotionSquare = 726, kAlarmSquare = 727, kRegularText = 728,
    kMotionText = 342, kAlarmText = 343, kScaleBase = 859, kSetBase = 3501, kCopy = 555, kImageNameLabel = 1048,
    kImageName = 1045, kSubPathLabel = 1049, kSubPath = 1046, kPictureLabel = 1050, kPicture = 1047,
    kNamingNote = 1051, kSave = 270, kRefresh = 678, kDefault = 269, kBarBase = 5524,
  };

  CNasPage(QWidget* parent, PageContext context);
  ~CNasPage() override;

  void OnRefresh();
  void OnSave();
  void OnChannelChange();
  void OnSet(int day);
  void OnCopy();
  void ClampPort();

  const nas::NasPageRecord& Record() const { return *record_; }
  int CurrentChannel() const { return current_; }
  const configkit::CScheduleBarWnd* Bar(int day) const { return day >= 0 && day < 7 ? bars_[day] : nullptr; }
  bool PictureNaming() const { return naming_; }

 protected:
  void Load() override;
  void OnFitted() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnCommand(int id, int code) override;
  void ReadSwitches();
  void Arrange(bool enable);
  void Fill();
  void StoreNaming(int channel);
  void ShowNaming(int channel);
  void DrawBars(int channel);
  void PlaceBars();
  int ListChannels() const;
  std::span<uint8_t> Bytes() { return {reinterpret_cast<uint8_t*>(record_.get()), sizeof(nas::NasPageRecord)}; }

  std::unique_ptr<nas::NasPageRecord> record_;
  std::array<configkit::CScheduleBarWnd*, 7> bars_{};
  int current_ = -1;
  bool loaded_ = false;
  bool fileSizeSwitch_ = true;
  bool naming_ = false;
  bool moreThan16_ = false;
};

}  // namespace tavix::paramdesk
