#pragma once
// The UPnP mapping dialog (dialog 883): a mapping's service name, protocol and ports,
// added to or edited in the page's table. "OK" closes only for complete values whose
// protocol and external port no other mapping uses.
#include "controls/paramdesk/PageContext.h"
#include "controls/paramdesk/model/UpnpPageModel.h"
#include "ui/kit/CTemplateDialog.h"

namespace tavix::paramdesk {

class CUpnpMappingDlg final : public ui::CTemplateDialog {
 public:
  static constexpr int kDialogId = 883;
  enum Id : int { kName = 435, kProtocol = 418, kInternalPort = 596, kExternalPort = 440, kOk = 901, kCancel = 902 };

  // editing: the table row edited, -1 to add.
  CUpnpMappingDlg(QWidget* parent, const PageContext& context, const upnp::MappingTable& table, int editing);
  // Through the modal seam; IDOK or IDCANCEL.
  int DoModal();
  // The mapping confirmed by "OK".
  const upnp::UpnpEntry& Entry() const { return entry_; }
  // "OK": checks and closes, or shows why not.
  void OnOk();

 protected:
  void OnCommand(int id, int code) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  PageContext context_;
  const upnp::MappingTable& table_;
  int editing_;
  upnp::UpnpEntry entry_{};
};

}  // namespace tavix::paramdesk
