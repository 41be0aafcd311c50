#pragma once
// The UPnP page (dialog 334): port forwarding on or off, the mapping status and the
// addresses the device reports, and up to 10 port mappings edited in the mapping dialog.
#include "controls/paramdesk/CParamPage.h"
#include "controls/paramdesk/model/UpnpPageModel.h"

class QTreeWidgetItem;

namespace tavix::paramdesk {

class CUpnpPage final : public CParamPage {
 public:
  static constexpr int kDialogId = 334;
  static constexpr int32_t kPageCommand = 36;
  enum Id : int {
    kEnable = 464, kStatusLabel = 900, kStatus = 901, kExternal = 435, kInternal = 440, kList = 337, kListLabel = 336,
    kAdd = 442, kDelete = 443, kSave = 467, kRefresh = 1057,
  };

  CUpnpPage(QWidget* parent, PageContext context);

  void OnAdd();
  // Edits the row (a double click on it).
  void OnEdit(int row);
  void OnDelete();
  void OnSave();
  void OnRefresh();

  const upnp::MappingTable& Table() const { return table_; }
  const upnp::UpnpRecord& Record() const { return record_; }

 protected:
  void Load() override;

 private:
  void OnCommand(int id, int code) override;
  bool Read(int kind);
  void Fill();
  void Arrange(bool enable);
  void BuildRows();
  void OnItemChanged(QTreeWidgetItem* item);
  std::span<uint8_t> Bytes() { return {reinterpret_cast<uint8_t*>(&record_), sizeof record_}; }

  upnp::UpnpRecord record_{};
  upnp::MappingTable table_;
  bool filling_ = false;
  bool loaded_ = false;  // "Save" offered
};

}  // namespace tavix::paramdesk
