#pragma once
// The event message page (type 515, dialog 2443, "MMS"): three phone number lists of a
// device with a mobile modem, each its own record saved by its own button: who receives
// event messages (configuration 40, with the message kind and a title), whose SMS may
// start the dial-up link (41), and whose call may (42). Every show and hide reads all
// three again; a list whose record was not read sends nothing (its Save is disabled). A
// list holds at most 100 numbers of at most 31 bytes.
#include <string>
#include <vector>

#include "controls/extrapages/CInterPageDlg.h"
#include "controls/extrapages/model/NetFunctionModel.h"

namespace tavix::extrapages {

class CEventMessagePage final : public CInterPageDlg {
 public:
  static constexpr int kDialogId = 2443;
  enum Id : int {
    kSend = 880, kReceivers = 881, kKind = 315, kTitle = 325, kReceiverEdit = 884, kReceiverAdd = 882,
    kReceiverDelete = 883, kSmsActivate = 326, kSenders = 897, kSenderEdit = 900, kSenderAdd = 898,
    kSenderDelete = 899, kDialActivate = 327, kCallers = 901, kCallerEdit = 904, kCallerAdd = 902,
    kCallerDelete = 903, kEventSave = 431, kSmsSave = 328, kDialSave = 329, kRefresh = 432,
    kEventFrame = 2001, kSmsFrame, kDialFrame, kKindLabel, kTitleLabel, kReceiverLabel, kSenderLabel, kCallerLabel,
  };

  CEventMessagePage(CExtrapagesCtrl* control, QWidget* parent);

  // A list's controls, its save button and its record.
  struct ListIds {
    int list, edit, add, remove, check, save;
    int32_t command;
  };

  const devproto::netfunc::EventMessageRecord& Receivers() const { return receivers_; }
  const devproto::netfunc::PhoneListRecord& Senders() const { return senders_; }
  const devproto::netfunc::PhoneListRecord& Callers() const { return callers_; }
  std::vector<std::string> Rows(int listId) const;
  // Whether the record of configuration 40, 41 or 42 was read by the last load.
  bool Read(int32_t command) const;

 protected:
  void Load() override;
  void OnCommand(int id, int code) override;
  void hideEvent(QHideEvent* event) override;

 private:
  static const ListIds* ListOf(int id);
  void Refill(int listId, const phonelist::Slots& stored);
  void Add(const ListIds& ids);
  void Delete(const ListIds& ids);
  void Collect(const ListIds& ids);
  void Save(const ListIds& ids);

  devproto::netfunc::EventMessageRecord receivers_{};
  devproto::netfunc::PhoneListRecord senders_{};
  devproto::netfunc::PhoneListRecord callers_{};
  bool read_[3] = {};  // configurations 40, 41, 42 read whole by the last load
};

}  // namespace tavix::extrapages
