/*
 * Declares a page that keeps one record covering its ports and lets the user edit them one at a
 * time. The record is read and sent as raw bytes, while shown_ ties the controls to the port whose
 * values they hold.
 */
#pragma once
// The RS-232 page (dialog 211): each RS-232 port's function and line settings.
#include <span>

#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/SerialRecords.h"
#include "controls/paramdesk/pages/SerialLineParts.h"

namespace tavix::paramdesk {

class CSerialPortPage final : public CParamPage {
 public:
  static constexpr int kDialogId = 211;
  enum Id : int {
    kPort = 1559, kFunction = 1548, kDataBits = 1549, kStopBits = 1550, kBaud = 1551, kParity = 1552,
    kSave = 270, kRefresh = 678, kDefault = 269,
    kPortLabel = 2001, kFunctionLabel = 2002, kDataLabel = 2003, kStopLabel = 2004, kBaudLabel = 2005, kParityLabel = 2006,
  };
  static constexpr int kCommCommand = 38;
  // Positional: the four lists come first, then their labels in the same order, so both halves
  // must be changed together.
  static constexpr lineparts::LineIds kLineIds{kDataBits, kStopBits, kBaud, kParity,
                                               kDataLabel, kStopLabel, kBaudLabel, kParityLabel};

  CSerialPortPage(QWidget* parent, PageContext context);

  void OnPortChange();
  void OnSave();
  void OnRefresh();

  const serial::CommPageRecord& Record() const { return record_; }
  int ShownPort() const { return shown_; }
  bool Loaded() const { return loaded_; }

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  void FillLists(bool enable);
  void ShowFirstPort();
  void StorePort();
  // A view of record_ itself, not a copy, so the size and field layout of CommPageRecord are
  // exactly what the record tasks work on.
  std::span<uint8_t> Bytes() { return {reinterpret_cast<uint8_t*>(&record_), sizeof record_}; }

  serial::CommPageRecord record_{};
  // Zero-based port whose values are in the controls, or -1 for none.
  int shown_ = -1;
  bool loaded_ = false;
};

}  // namespace tavix::paramdesk
