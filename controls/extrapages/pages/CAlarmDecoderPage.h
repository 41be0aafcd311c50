#pragma once
// "Alarm Decoder" (type 512, dialog 274): up to eight alarm decoders on the bus, each with
// its address, on/off, week schedule and, for each of its eight alarm inputs, the linked
// outputs and recording channels. Reads and saves configuration 52 (channel -1) through
// the control directly.
#include "controls/extrapages/CInterPageDlg.h"
#include "controls/extrapages/model/LinkageRows.h"
#include "sdk/devproto/EventLinkRecords.h"

namespace tavix::extrapages {

class CAlarmDecoderPage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 274;
  enum Id : int { kDecoderLabel = 375, kDecoderList = 378, kAddressLabel = 1314, kAddress = 1313,
                  kInputLabel = 373, kInputList = 379, kTitle = 878, kSlotLabel = 1315, kSlotList = 314,
                  kSlotValue = 313 };

  CAlarmDecoderPage(CExtrapagesCtrl* control, QWidget* parent);

  const devproto::eventlink::AlarmDecoderRecord& Record() const { return record_; }
  int ShownDecoder() const { return decoder_; }
  int ShownInput() const { return input_; }

  void Refresh();
  bool Save();
  void Copy();
  void EditSchedule();

 protected:
  void Load() override { Refresh(); }
  void OnCommand(int id, int code) override;

 private:
  struct Edits {
    int32_t alarm = 10, record = 10;
    uint32_t address = 0;
    int32_t slot = 0;
  };
  linkrows::Counts Counts() const;
  bool ReadEdits();
  void ShowRows();
  void ShowInput();
  void StoreInput();
  void StoreSlot();
  void DecoderChanged();
  void InputChanged();
  void SlotChanged();

  devproto::eventlink::AlarmDecoderRecord record_{};
  int decoder_ = -1;
  int input_ = 0;
  int slot_ = 0;
  Edits edits_;
  int32_t eventLatch_ = 0;
};

}  // namespace tavix::extrapages
