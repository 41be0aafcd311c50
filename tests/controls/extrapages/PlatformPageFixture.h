#pragma once
// Platform access pages against devsim in-process (127.0.0.1, port 0, four channels)
// through the extended pages control and the host's command table: the page reads and
// saves by command 16 with its type as the channel, which travels as extended 190 (type
// 10: configuration 16 on channel 10). The program clock is a manual clock, boxes go to a
// scripted modal service.
//
// The round trip of a type: the page shown reads the device's record; Save unchanged
// leaves the device's bytes as they were; the operator's edits and Save give the device's
// record with the expected bytes at their offsets (or the whole expected text); after
// DeleteDvrData, hide and show the page shows every edit.
#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CInterPageDlg.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "platform/ObjectHandles.h"
#include "sdk/devproto/JsonConfigNames.h"
#include "tests/support/ConfigPageHost.h"
#include "tests/support/PageFields.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"
#include "tests/support/PageDriving.h"

namespace tavix::extrapages::test {

using tavix::test::ApplyEdits;
using tavix::test::ConfigPageHost;
using tavix::test::FieldEdit;
using tavix::test::Patched;
using tavix::test::ShownText;
using tavix::test::TextField;

// Where devsim keeps the record of a platform type.
inline std::pair<uint16_t, int> PlatformRecordKey(int type) {
  if (type == 10) return {16, 10};
  return {static_cast<uint16_t>(devproto::extended::kCommandBase + devproto::extended::kPlatformRecord), type};
}

struct PlatformTrip {
  int type = 0;
  std::vector<FieldEdit> edits;
  // The device's record after the save: the record before with these bytes, or the whole
  // record given.
  std::vector<std::pair<size_t, ui::RecordBytes>> patches;
  std::optional<ui::RecordBytes> whole;
  int saveId = 1;
};

class PlatformPageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    previousClock_ = platform::SetClockSource(&clock_);
    ASSERT_TRUE(host_.Start());
    window_.resize(900, 700);
    control_ = new CExtrapagesCtrl(&window_);
    control_->resize(900, 700);
    control_->RegisterGetParmBackCall({ConfigPageHost::GetCallback(), host_.user()});
    control_->RegisterSaveParmBackcall({ConfigPageHost::SaveCallback(), host_.user()});
    window_.show();
    control_->show();
  }
  void TearDown() override {
    delete control_;
    control_ = nullptr;
    QApplication::processEvents();
    host_.Logout();
    platform::SetClockSource(previousClock_);
  }

  std::optional<ui::RecordBytes> Device(int type) {
    const auto [command, channel] = PlatformRecordKey(type);
    return host_.device().config().Get(command, channel);
  }
  void PutDevice(int type, ui::RecordBytes record) {
    const auto [command, channel] = PlatformRecordKey(type);
    host_.device().config().Put(command, channel, std::move(record));
  }

  // The page of the type, made by the control and shown (which reads).
  CInterPageDlg* Open(int type) {
    const int32_t handle = control_->GetWndInterDlg(type, 0);
    auto* page = dynamic_cast<CInterPageDlg*>(platform::ObjectFromHandle(handle));
    if (!page) return nullptr;
    page->resize(control_->size());
    page->PageMessage(0, 0);
    QApplication::processEvents();
    return page;
  }
  // Hides and shows the page (a read) after the control dropped what it kept.
  void Reopen(CInterPageDlg* page) {
    control_->DeleteDvrData();
    page->hide();
    page->show();
    QApplication::processEvents();
  }
  // Clicks the button; a save that worked is followed by its wait, passed on the clock.
  bool Click(CInterPageDlg* page, int id) {
    auto* button = page->Item<QPushButton>(id);
    if (!button || !button->isEnabled()) return false;
    button->click();
    QApplication::processEvents();
    PassSaveWait(page);
    return true;
  }
  void PassSaveWait(CInterPageDlg* page) {
    if (tavix::test::PassSaveWait(clock_, *page)) QApplication::processEvents();
  }
  int Saves(int type) const {
    int n = 0;
    for (const ConfigPageHost::Call& call : host_.calls()) n += call.kind == 's' && call.command == 16 && call.channel == type;
    return n;
  }

  // The round trip of one type, each step checked.
  void RunTrip(const PlatformTrip& trip) {
    SCOPED_TRACE("type " + std::to_string(trip.type));
    ASSERT_TRUE(Device(trip.type).has_value()) << "devsim holds no record";
    RunTripOn(Open(trip.type), trip);
  }
  // The same on a page made by the test (shown here, which reads).
  void RunTripOn(CInterPageDlg* page, const PlatformTrip& trip) {
    const std::optional<ui::RecordBytes> before = Device(trip.type);
    ASSERT_TRUE(before.has_value()) << "devsim holds no record";
    ASSERT_NE(page, nullptr);
    if (!page->isVisible()) {
      page->resize(control_->size());
      page->PageMessage(0, 0);
      QApplication::processEvents();
    }
    ASSERT_TRUE(Click(page, trip.saveId)) << "no Save to press";
    EXPECT_EQ(Saves(trip.type), 1);
    EXPECT_EQ(Device(trip.type), before) << "Save unchanged changed the device's bytes";
    ASSERT_TRUE(ApplyEdits(*page, trip.edits));
    ASSERT_TRUE(Click(page, trip.saveId));
    EXPECT_EQ(Saves(trip.type), 2);
    const ui::RecordBytes expected = trip.whole ? *trip.whole : Patched(*before, trip.patches);
    EXPECT_EQ(Device(trip.type), std::optional<ui::RecordBytes>(expected)) << "the device's bytes after the edit";
    Reopen(page);
    for (const FieldEdit& edit : trip.edits) {
      EXPECT_EQ(ShownText(*page, edit.id), edit.Shows()) << "control " << edit.id << " once shown again";
    }
  }

  platform::ManualClock clock_{1000, 0};
  platform::IClockSource* previousClock_ = nullptr;
  ConfigPageHost host_;
  ui::ScriptedModalService modal_;
  ui::ScopedModalService scoped_{&modal_};
  QWidget window_;
  CExtrapagesCtrl* control_ = nullptr;
};

}  // namespace tavix::extrapages::test
