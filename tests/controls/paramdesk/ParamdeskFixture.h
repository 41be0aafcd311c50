#pragma once
// A test host for the configuration control: the control made with its dispatch handle in
// a 900 x 600 host, a fake record source (records by page command, host values, rights,
// a trace of the page commands asked for) and lendable host windows.
#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "controls/paramdesk/CParamdeskCtrl.h"
#include "controls/paramdesk/CPageTreeBuilder.h"
#include "controls/paramdesk/CTreeView.h"
#include "controls/paramdesk/IParamSource.h"
#include "platform/ObjectHandles.h"
#include "tests/support/Artefacts.h"
#include "tests/support/PageDriving.h"
#include "tests/support/Await.h"

namespace tavix::paramdesk::test {

class FakeSource final : public IParamSource {
 public:
  bool GetPageParam(int32_t pageCommand, int32_t, void* buffer, int32_t size) override {
    trace.push_back(pageCommand);
    std::memset(buffer, 0, static_cast<size_t>(size));
    auto it = records.find(pageCommand);
    if (it == records.end()) return false;
    std::memcpy(buffer, it->second.data(), std::min(it->second.size(), static_cast<size_t>(size)));
    return true;
  }
  std::string ConfigValue(const std::string& section, const std::string& key) override {
    auto it = values.find(section + "/" + key);
    return it == values.end() ? std::string() : it->second;
  }
  bool HasRight(const std::string& right) override { return !refused.count(right); }

  std::map<int32_t, std::vector<uint8_t>> records;
  std::map<std::string, std::string> values;  // "section/key"
  std::set<std::string> refused;
  std::vector<int32_t> trace;
};

// An 8-channel recorder: device type 5, four alarm inputs and outputs, one serial port,
// snapshots, e-mail and auto maintenance offered, no old matrix.
inline void EightChannelDevice(FakeSource& source, uint8_t deviceType = 5) {
  source.records.clear();
  std::vector<uint8_t> version(kVersionRecordBytes, 0);
  version[kVersionDeviceType] = deviceType;
  version[kVersionAlarmIn] = 4;
  version[kVersionAlarmOut] = 4;
  version[kVersionSerialPorts] = 1;
  source.records[kPageVersion] = version;
  std::vector<uint8_t> ability(kAbilityRecordBytes, 0);
  ability[kAbilitySnapWord] = 0x10;
  source.records[kPageDeviceAbility] = ability;
  std::vector<uint8_t> functions(kFunctionListBytes, 0);
  functions[1 * 4] = 1;  // e-mail
  functions[3 * 4] = 1;  // auto maintenance
  source.records[kPageFunctionList] = functions;
}

class ParamdeskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_unique<QWidget>();
    host_->resize(900, 600);
    handle_ = std::make_unique<ui::DispatchedControl<CParamdeskCtrl>>(new CParamdeskCtrl(host_.get()),
                                                                     CParamdeskCtrl::Dispatch());
    ctrl_ = static_cast<CParamdeskCtrl*>(handle_->Widget());
    ctrl_->setGeometry(0, 0, 900, 600);
    ctrl_->SetSourceForTest(&source_);
    host_->show();
  }
  void TearDown() override {
    handle_.reset();
    lent_.clear();
    host_.reset();
    QApplication::processEvents();
  }

  // The control ended and a fresh one made in the same host, as a reopened window makes it
  // (to be connected again).
  void RemakeControl() {
    handle_.reset();
    QApplication::processEvents();
    handle_ = std::make_unique<ui::DispatchedControl<CParamdeskCtrl>>(new CParamdeskCtrl(host_.get()),
                                                                     CParamdeskCtrl::Dispatch());
    ctrl_ = static_cast<CParamdeskCtrl*>(handle_->Widget());
    ctrl_->setGeometry(0, 0, 900, 600);
    ctrl_->show();
  }

  // A host window to lend, and its handle.
  int32_t Lend(const std::string& text) {
    auto window = std::make_unique<QLabel>(QString::fromStdString(text), host_.get());
    const int32_t handle = platform::ObjectHandle(window.get());
    lent_.push_back(std::move(window));
    return handle;
  }
  QWidget* Lent(size_t i) const { return lent_[i].get(); }

  int64_t Call(int id, const ui::ControlArgs& args) {
    ui::ControlValue value;
    EXPECT_TRUE(handle_->Call(id, args, &value)) << "call " << id;
    return ui::ControlInt(value, -999);
  }
  std::string Build() {
    Call(kUpdateTreeview, {int64_t{0}, int64_t{0}});
    return ctrl_->Tree()->Dump();
  }
  // A PNG of the window for review, in artefacts/paramdesk/.
  static void Save(QWidget* widget, const std::string& name) { tavix::test::KeepPicture(widget, "paramdesk", name); }

  FakeSource source_;
  std::unique_ptr<QWidget> host_;
  std::unique_ptr<ui::DispatchedControl<CParamdeskCtrl>> handle_;
  CParamdeskCtrl* ctrl_ = nullptr;
  std::vector<std::unique_ptr<QLabel>> lent_;
};

}  // namespace tavix::paramdesk::test
