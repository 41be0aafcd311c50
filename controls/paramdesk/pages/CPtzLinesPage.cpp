/*
 * Holds what the two serial line pages share: device facts, the remote record, the lines' save
 * task and the common commands. A page calls ReadFacts before it builds a batch, because
 * HasRemoteRecord and the per-channel choice depend on it. After the batch has run, TakeRemoteFlag
 * has to precede FillPtzTypes, which adds entries only when the flag is set.
 */
#include "controls/paramdesk/pages/CPtzLinesPage.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

#include "controls/paramdesk/CParamTaskDlg.h"
#include "controls/paramdesk/PageHelpers.h"
#include "controls/paramdesk/model/CCfgManager.h"

namespace tavix::paramdesk {

// The lines keep a reference to the context, so they get the page's own Context(); the parameter
// has been moved from and ends with the constructor.
CPtzLinesPage::CPtzLinesPage(const ui::DialogTemplate& dialogTemplate, int dialogId, QWidget* parent,
                             PageContext context, const lineparts::LineIds& ids)
    : CParamPage(dialogTemplate, dialogId, parent, std::move(context)), lines_(*this, *this, Context(), ids) {
  IgnoreChanges(lineparts::kChannel);
  for (int id : std::initializer_list<int>{lineparts::kAddress, lineparts::kCameraId, lineparts::kMatrixId})
    LimitText(id, 3);
}

void CPtzLinesPage::ReadFacts() {
  CCfgManager* m = Context().manager;
  // The facts count as read only once a manager was there, so a call without one can be repeated
  // later.
  if (factsRead_ || !m) return;
  factsRead_ = true;
  deviceType_ = m->GetDeviceType();
  rawChannels_ = std::max(m->GetRawChannelCount(), 0);
  // Needs function 30 and more than 16 raw channels: 16 gives false, 17 gives true.
  perChannel_ = m->HasFunction(30) && rawChannels_ > 16;
  lines_.SetPerChannel(perChannel_);
}

void CPtzLinesPage::AddRemoteTask(CParamTaskDlg& batch, int kind, int32_t* result) {
  // On other devices no task is added and the caller's result keeps its initial 0.
  if (HasRemoteRecord()) batch.AddTask(kind, kRemoteCommand, result, std::span<uint8_t>(remote_), -1);
}

void CPtzLinesPage::AddLinesSave(CParamTaskDlg& batch, int32_t* saved) {
  batch.AddTask(CParamTaskDlg::kSave, kPtzCommand, saved, &lines_.Record(), -1,
                reinterpret_cast<intptr_t>(lines_.Marks().data()));
}

void CPtzLinesPage::TakeRemoteFlag(int32_t remoteRead) {
  lines_.SetRemotePtz(remoteRead != 0 && remote_[serial::kRemotePtzFlagAt] != 0);
}

void CPtzLinesPage::FillPtzTypes() {
  if (!lines_.RemotePtz()) return;
  auto* kinds = Item<QComboBox>(lineparts::kPtzType);
  // The order matters: index 0 is local and 1 is remote, as ptzType and the tests in CPtzLines
  // expect.
  kinds->addItem(QString::fromStdString(Context().T("Local")));
  kinds->addItem(QString::fromStdString(Context().T("Remote")));
  kinds->setCurrentIndex(-1);
}

void CPtzLinesPage::OnCommand(int id, int code) {
  if (code == kSelChange) {
    if (id == lineparts::kPtzType) lines_.TypeChanged();
    if (id == lineparts::kProtocol) lineparts::UpdateMatrixRow(*this);
    return;
  }
  if (code == kEditChange) {
    if (id == lineparts::kAddress || id == lineparts::kCameraId || id == lineparts::kMatrixId)
      helpers::ClampEditNumber(Item<QLineEdit>(id), 0, 255);
    return;
  }
  if (code != kClicked) return;
  switch (id) {
    case kSave: OnSave(); break;
    case kRefresh: OnRefresh(); break;
    case lineparts::kCopy:
      OnCopy();
      break;
    default: break;
  }
}

}  // namespace tavix::paramdesk
