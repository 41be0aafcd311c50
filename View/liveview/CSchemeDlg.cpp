/*
 * Keeps the record-plan flag and forwards to the plan runner, with 0 for a step and 1 for a stop;
 * Refresh chooses start or stop by the auto-start setting.
 */
#include "View/liveview/CSchemeDlg.h"

#include <QWidget>

#include "config/OperatorRights.h"
#include "core/ILiveCore.h"
#include "platform/Log.h"

namespace tavix {

CSchemeDlg::CSchemeDlg(ILiveCore& core, QWidget* parent)
    : CSchemeDlg([&core](int stop) { return core.RunRecordPlan(stop); }, parent) {}

CSchemeDlg::CSchemeDlg(PlanRunner runner, QWidget* parent) : runner_(std::move(runner)), window_(new QWidget(parent)) {
  window_->setObjectName(QStringLiteral("CSchemeDlg"));
  window_->hide();
}

CSchemeDlg::~CSchemeDlg() { delete window_.data(); }

void CSchemeDlg::StartRecordPlan() {
  if (!HasRight(RIGHT_RECORD_PLAN_CONFIG)) {
    TAVIX_LOG_WARN("record plan start refused: the operator lacks its right");
    return;
  }
  recordPlanRunning_ = 1;
  if (runner_) runner_(0);
}

void CSchemeDlg::StopRecordPlan() {
  // Cleared before the runner is called, so a later timer step does nothing.
  recordPlanRunning_ = 0;
  if (runner_) runner_(1);
}

void CSchemeDlg::Refresh() {
  if (!autoStart_) return;
  if (autoStart_()) {
    StartRecordPlan();
  } else {
    StopRecordPlan();
  }
}

// Starting needed the right; steps check only the flag.
void CSchemeDlg::StepRecordPlan() {
  if (recordPlanRunning_ == 1 && runner_) runner_(0);
}

}  // namespace tavix
