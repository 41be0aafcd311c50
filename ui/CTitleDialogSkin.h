#pragma once
// Bitmap set of a dialog that draws its own title bar from a SkinTitleButtons record: the
// close button, for some dialogs a second title button (size switch or minimise), and the
// title text. The title buttons show only their pictures and tool tips. Which record,
// ids and slot serve a dialog is one row of a table (TitleDialogSkins.h names the sets).
#include <vector>

#include "ui/CLoadBmp.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"
#include "ui/skin/SkinSettings.h"

namespace tavix {

enum class TitleDialog {
  DevHealth, LogQuery, AlarmPopup, AlarmLinkVideo, AlarmPlan, DevManage, DecodeCardManage, TaskEdit,
  SchemeManage, ProjectEdit, RecordPlan, Upgrade, UserManage, VornManage, NvdTour, NvdOperate, NvdManage,
  AlarmConfig, DevConfig, EmapVideo, EmapManage, Emap, SystemConfig,
};

class CTitleDialogSkin : public CLoadBmp {
 public:
  struct Row {
    TitleDialog dialog;
    const char* file;                        // the skin file of the record
    SkinTitleButtons SkinSettings::*record;  // the record in the configuration object
    int closeId;
    int secondId;    // 0: the dialog has no second title button
    int secondSlot;  // the record's slot (index) of the second button
  };
  // One row per dialog, in the order of TitleDialog.
  static const std::vector<Row>& Rows();
  static const Row& RowOf(TitleDialog dialog);

  explicit CTitleDialogSkin(TitleDialog dialog);
  ~CTitleDialogSkin() override;

  void Load() override;
  const Row& Which() const { return row_; }

  CxSkinButton close;
  CxSkinButton second;  // size switch or minimise; created only when the row has one
  CStaticEx title;

 private:
  const Row& row_;
};

}  // namespace tavix
