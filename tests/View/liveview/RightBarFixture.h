#pragma once
// The right bar over a real core on the generated skin (the grid host's fixture gives the
// core, the operators and the modal double), inside a stand-in main window, with the main
// dialog's routes recorded.
#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "View/liveview/CMenuToolDlg.h"
#include "View/liveview/CRightBar.h"
#include "platform/AppMessages.h"
#include "platform/ProcessSlots.h"
#include "tests/View/liveview/GridHostFixture.h"
#include "tests/support/Artefacts.h"
#include "tests/support/RightBarStandIns.h"

namespace tavix::test {

// build/tests/artefacts/liveview/.
inline std::string LiveviewArtefactDir() { return ArtefactFolder("liveview").string(); }

// A device tree panel that records the messages it receives and the calls it gets.
class RecordingTreePanel : public IDeviceDlg {
 public:
  RecordingTreePanel(std::vector<std::string>& log, QWidget* parent)
      : log_(log), window_(new QWidget(parent)), receiver_([this](uint32_t m, intptr_t w, intptr_t) {
          log_.push_back("message " + std::to_string(m) + " " + std::to_string(w));
        }) {
    window_->setObjectName(QStringLiteral("RecordingTreePanel"));
  }
  ~RecordingTreePanel() override { delete window_.data(); }
  QWidget* Window() override { return window_; }
  QObject* Receiver() override { return &receiver_; }
  bool GetDeviceChannelFromItem(intptr_t, int&, int&, int&) override { return false; }
  int ResolveChannelItem(intptr_t, int&, int&, int&) override { return -3; }
  void ShowDevManageDlg() override { log_.push_back("ShowDevManageDlg"); }
  void ShowHealthReport() override { log_.push_back("ShowHealthReport"); }
  bool GetSelectedDevice(DeviceInfo&) override { return false; }
  void LogoffSelectedDevice() override {}
  void ClosePopups() override {}
  void RebuildTree() override { ++rebuilds; }
  int rebuilds = 0;

 private:
  std::vector<std::string>& log_;
  QPointer<QWidget> window_;
  platform::AppMessageReceiver receiver_;
};

class RightBarFixture : public GridHostFixture {
 protected:
  void TearDown() override {
    bar_.reset();
    main_.reset();
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, nullptr);
    GridHostFixture::TearDown();
  }

  // The core and the grid (few windows), the configuration as the process's one.
  void MakeCore() {
    MakeGrid(4, "", QSize(200, 150));
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, config_.get());
  }

  // The bar in a stand-in main window, made and refreshed. Empty makers: the test
  // support's stand-ins; the device tree panel records unless withTree is false.
  void MakeBar(RightBarMakers makers = {}, bool withTree = true, bool create = true) {
    if (!core_) MakeCore();
    main_ = std::make_unique<QWidget>();
    main_->resize(1024, 753);
    if (withTree && !makers.devices) {
      makers.devices = [this](QWidget* parent) { return std::make_unique<RecordingTreePanel>(log_, parent); };
    }
    MenuPanelRoutes routes;
    routes.mainCommand = [this](uint32_t command) {
      log_.push_back("main " + std::to_string(command));
      return 0;
    };
    routes.alarmVideoInUse = [this] { return alarmVideoInUse_; };
    makers = WithStandIns(std::move(makers), *config_, [this] { return bar_.get(); });
    bar_ = std::make_unique<CRightBar>(*core_, *config_, std::move(makers), std::move(routes), main_.get());
    if (!create) return;
    ASSERT_TRUE(bar_->Create());
    bar_->Window()->move(862, 30);
    bar_->Window()->show();
    main_->show();
    bar_->Refresh();
  }

  // An operator holding the rights (not the super user).
  void Operator(long rights) {
    LoginAs("op" + std::to_string(rights), "secret1", rights);
    if (bar_) bar_->Refresh();
  }

  std::vector<std::string> TakeLog() { return std::exchange(log_, {}); }
  // Delivers the posted application messages.
  void Deliver() { QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType()); }

  static void Press(QWidget* widget, QPoint at) {
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(widget->mapToGlobal(at)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
  }

  std::unique_ptr<QWidget> main_;
  std::unique_ptr<CRightBar> bar_;
  std::vector<std::string> log_;
  bool alarmVideoInUse_ = false;
};

}  // namespace tavix::test
