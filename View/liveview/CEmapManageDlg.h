#pragma once
// The e-map configuration dialog: a pop-up holding the e-map editor control, which draws
// maps and places devices on them. A map the operator saves in the editor is written to
// the operator's map file (the text's UTF-8 bytes, replaced atomically) and the e-map page
// shows it at once. UI thread only.
#include <QWidget>
#include <cstdint>
#include <string>

#include "View/liveview/CAtlaseditorctrl.h"
#include "View/liveview/EmapDialogFrame.h"
#include "ui/CSkinDialog.h"
#include "ui/CWndResizeInfo.h"
#include "ui/TitleDialogSkins.h"

namespace tavix {

class CClientConfig;
class IEmapCore;
class CEmapDlg;
class IEmapHost;

class CEmapManageDlg : public CEmapFrameDialog {
 public:
  static constexpr int kTemplateId = 164;
  static constexpr int kEditorId = 1024;
  static constexpr int kClose = 2344;
  static constexpr int kSizeSwitch = 2345;

  // page: the e-map page that shows saved maps (may be null).
  CEmapManageDlg(IEmapCore& core, CClientConfig& config, IEmapHost& host, CEmapDlg* page, QWidget* parent = nullptr);
  ~CEmapManageDlg() override;

  // Binds the skin and makes the editor (or its "not installed" area); hidden.
  bool Create();
  // Points the editor at the operator's pictures, language file, device file and map.
  void ReloadMapControl();
  // Editor event 8: writes the map file; true when it was written.
  bool SaveMapXml(const std::string& text);
  // Editor event 9.
  void OnDelMap();

  CAtlaseditorctrl& Editor() { return editor_; }

 private:
  IEmapCore& core_;
  CClientConfig& config_;
  IEmapHost& host_;
  CEmapDlg* page_;
  CEmapManageDlgSkin skin_;
  CAtlaseditorctrl editor_;
};

}  // namespace tavix
