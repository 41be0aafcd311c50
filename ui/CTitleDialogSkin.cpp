/*
 * Loads the bitmap set of a title dialog: a close button, in some dialogs a second button, and the
 * title text. What differs between dialogs lies in one table, whose row gives the control ids, the
 * settings record and the slot of the second button. The constructor picks the row by the dialog's
 * enumerator, and Load turns it into steps for RunSkinSetSteps.
 */
#include "ui/CTitleDialogSkin.h"

#include "config/CClientConfig.h"
#include "ui/ControlIds.h"
#include "ui/SkinSetStep.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

// Row n has to be the one of the enumerator with value n, because RowOf uses the value as an
// index; a new dialog goes into the same position in both. A second id of 0 means no second
// button, and its slot number is then not read. The vector is static and built at the first call,
// so references to its rows stay valid.
const std::vector<CTitleDialogSkin::Row>& CTitleDialogSkin::Rows() {
  using D = TitleDialog;
  using S = SkinSettings;
  namespace i = ids;
  // Slots: Close is 0; the readers put SizeSwitch or Minimize in 1, the dialog-frame files
  // SizeSwitch in 2.
  static const std::vector<Row> rows = {
      {D::DevHealth, "DEVHEALTH_config.ini", &S::DevHealth, i::devhealth::kClose, i::devhealth::kSizeSwitch, 1},
      {D::LogQuery, "LogQueryDlg_config.ini", &S::LogQueryDlg, i::logquery::kClose, i::logquery::kSizeSwitch, 2},
      {D::AlarmPopup, "AlarmPopup_config.ini", &S::AlarmPopup, i::alarmpopup::kClose, i::alarmpopup::kSizeSwitch, 1},
      {D::AlarmLinkVideo, "AlarmLinkVideoDlg_config.ini", &S::TitleInfo, i::alarmlinkvideo::kClose,
       i::alarmlinkvideo::kSizeSwitch, 1},
      {D::AlarmPlan, "AlarmRecCfg_config.ini", &S::AlarmRecCfg, i::alarmplan::kClose, 0, 0},
      {D::DevManage, "DEVMGE_config.ini", &S::DevMge, i::devmanage::kClose, 0, 0},
      {D::DecodeCardManage, "DecCardMGE_config.ini", &S::DecCardManage, i::deccardmanage::kClose,
       i::deccardmanage::kMinimize, 1},
      {D::TaskEdit, "TaskEdit_config.ini", &S::TaskEdit, i::taskedit::kClose, i::taskedit::kMinimize, 1},
      {D::SchemeManage, "SCHMGE_config.ini", &S::SchMge, i::schememanage::kClose, i::schememanage::kSizeSwitch, 1},
      {D::ProjectEdit, "ProjectEdit_config.ini", &S::ProjectEdit, i::projectedit::kClose, i::projectedit::kMinimize,
       1},
      {D::RecordPlan, "RECORDPLAN_config.ini", &S::RecPlan, i::recordplan::kClose, i::recordplan::kSizeSwitch, 1},
      {D::Upgrade, "Upgrade_config.ini", &S::Upgrade, i::upgrade::kClose, 0, 0},
      {D::UserManage, "UserMGE_config.ini", &S::UserManage, i::usermanage::kClose, 0, 0},
      {D::VornManage, "VornMGE_config.ini", &S::VornManage, i::vornmanage::kClose, 0, 0},
      {D::NvdTour, "NvdTour_config.ini", &S::NvdTour, i::nvdtour::kClose, i::nvdtour::kMinimize, 1},
      {D::NvdOperate, "NvdOpt_config.ini", &S::NvdOperate, i::nvdoperate::kClose, 0, 0},
      {D::NvdManage, "NvdMGE_config.ini", &S::NvdManage, i::nvdmanage::kClose, 0, 0},
      {D::AlarmConfig, "AlarmConfig_config.ini", &S::AlarmConfig, i::alarmconfig::kClose, 0, 0},
      {D::DevConfig, "DEVCFG_config.ini", &S::DevCfg, i::devconfig::kClose, 0, 0},
      {D::EmapVideo, "EmapVideoDlg_config.ini", &S::EmapVideoDlg, i::emapvideo::kClose, i::emapvideo::kSizeSwitch, 2},
      {D::EmapManage, "EmapMGE_config.ini", &S::EmapMge, i::emapmanage::kClose, i::emapmanage::kSizeSwitch, 1},
      {D::Emap, "Emap_config.ini", &S::Emap, i::emap::kClose, i::emap::kSizeSwitch, 1},
      {D::SystemConfig, "SYSCFG_config.ini", &S::SysCfg, i::systemconfig::kClose, 0, 0},
  };
  return rows;
}

const CTitleDialogSkin::Row& CTitleDialogSkin::RowOf(TitleDialog dialog) {
  return Rows()[static_cast<size_t>(dialog)];
}

CTitleDialogSkin::CTitleDialogSkin(TitleDialog dialog) : row_(RowOf(dialog)) {}
CTitleDialogSkin::~CTitleDialogSkin() = default;

void CTitleDialogSkin::Load() {
  // row_.record is a pointer to member, so ->* picks this dialog's settings group from the
  // configuration: LogQueryDlg for LogQuery, TitleInfo for AlarmLinkVideo.
  const SkinTitleButtons& record = CClientConfig::Instance()->*row_.record;
  const std::string& colour = record.MainSettings.Btn_TextColor;
  std::vector<SkinSetStep> steps = {ButtonStep(close, row_.closeId, record.Slots[0], "", colour)};
  if (row_.secondId != 0) {
    // LogQuery has slot 2 in its row and reads Slots[2]; TaskEdit has slot 1 and reads Slots[1].
    steps.push_back(ButtonStep(second, row_.secondId, record.Slots[static_cast<size_t>(row_.secondSlot)], "", colour));
  }
  steps.push_back(TextStep(title, record.Title, CInitLanguage::GetInstance()->GetString(record.Title.Text)));
  RunSkinSetSteps(*this, steps);
}

}  // namespace tavix
