#pragma once
// The remote device page (dialog 406): each remote channel's remote device (in use,
// manufacturer, device type, model class, address, port, account, its channel there) and
// its decode buffer time, with a search of the local network for cameras ("IP Search"); a
// double click on a found camera copies its address and port into the channel shown.
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/CCameraList.h"
#include "controls/paramdesk/model/CLanSearchSocket.h"
#include "controls/paramdesk/model/RemoteDeviceModel.h"

namespace tavix::paramdesk {

class CRemoteDevicePage final : public CParamPage {
 public:
  static constexpr int kDialogId = 406;
  enum Id : int {
    kChannel = 418, kEnable = 464, kManufacturer = 424, kDeviceType = 9120, kModel = 324, kAddress = 406,
    kPort = 435, kUser = 596, kPassword = 365, kRemoteChannel = 440, kBuffer = 413, kRange = 398,
    kSearch = 405, kList = 404, kSave = 442, kRefresh = 443,
  };
  static constexpr int kRemoteCommand = 40;
  static constexpr int kBufferCommand = 41;
  static constexpr const char* kManufacturers[] = {"Private", "AEBell", "PANASONIC", "SONY", "DYNACOLOR", "TCWS"};

  CRemoteDevicePage(QWidget* parent, PageContext context);
  // Stops the search before anything of the page goes.
  ~CRemoteDevicePage() override;

  void OnChannelChange();
  void OnModelChange();
  void OnSearch();
  void OnPick();
  void OnSave();
  void OnRefresh();

  const remote::RemoteDeviceModel& Model() const { return model_; }
  int ShownChannel() const { return shown_; }
  bool SearchStarted() const { return socket_.Started(); }
  // Answers of the last search past the list's bounds.
  size_t DroppedAnswers() const { return found_.Dropped(); }
  static constexpr size_t kRowsPerTurn = 256;
  const CLanSearchSocket& Socket() const { return socket_; }
  // Rows of the found-camera list.
  int FoundRows() const;

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  void Initialise();
  bool ReadRecords(int kind);
  // Lists the channels and "All" and shows the entry selected; keepAll keeps the "All" form
  // when it is selected again.
  void FillChannels(int select, bool keepAll = false);
  void ShowEntry(int index);
  remote::RemoteForm FormFromControls() const;
  // False (with the range message) when a value is out of range.
  bool CheckForm(int index, remote::RemoteForm& form);
  void OnAnswer(int source, uint32_t sender, const uint8_t* bytes, size_t size);
  // Lists the cameras found and not shown yet, a batch per turn of the event loop.
  void ShowFound();
  void LimitAccountText(int id);
  std::span<uint8_t> RecordBytes() { return {reinterpret_cast<uint8_t*>(&model_.record), sizeof model_.record}; }
  std::span<uint8_t> BufferBytes() { return {reinterpret_cast<uint8_t*>(&model_.buffers), sizeof model_.buffers}; }

  remote::RemoteDeviceModel model_;
  remote::CCameraList found_;
  CLanSearchSocket socket_;
  std::vector<int> codeIndex_ = std::vector<int>(6, -1);  // manufacturer code -> list index
  int shown_ = -1;       // the entry in the form: a listed channel or the "All" index
  int base_ = 0;         // the device's own channels
  bool initialised_ = false;
  bool manufacturersRead_ = false;
  bool loaded_ = false;
  bool buffersRead_ = false;  // the decode buffers record of the last read came whole
  bool limiting_ = false;
};

}  // namespace tavix::paramdesk
