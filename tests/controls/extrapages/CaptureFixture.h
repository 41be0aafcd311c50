#pragma once
// The extended pages control over devsim in-process on 127.0.0.1 (port 0), its get and
// save callbacks served by the host control's command table, the modal seam scripted.
// Saves of chosen (command, channel) pairs can be refused on the way to the device.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/CInterPageDlg.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "tests/BuildPaths.h"
#include "tests/support/Artefacts.h"
#include "tests/support/ConfigPageHost.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"
#include "tests/support/PageDriving.h"

namespace tavix::extrapages::test {

using namespace tavix::test::operate;

class CaptureFixture : public ::testing::Test {
 protected:
  static devsim::DeviceProfile Profile(int channels = 4) {
    devsim::DeviceProfile p = tavix::test::ConfigPageHost::DefaultProfile();
    p.channels = static_cast<uint8_t>(channels);
    p.alarmOutputs = 2;
    return p;
  }

  void Start(devsim::DeviceProfile profile = Profile(), std::map<std::string, std::string> values = {}) {
    Values() = std::move(values);
    saves_.clear();
    modal_.ClearCalls();
    device_ = std::make_unique<tavix::test::ConfigPageHost>(std::move(profile));
    ASSERT_TRUE(device_->Start());
    host_.resize(1000, 760);
    host_.show();
    control_ = new CExtrapagesCtrl(&host_);
    control_->resize(1000, 760);
    control_->RegisterGetParmBackCall({tavix::test::ConfigPageHost::GetCallback(), device_->user()});
    control_->RegisterSaveParmBackcall({&Save, reinterpret_cast<intptr_t>(this)});
    control_->RegisterGetConfigValue({&Value});
    control_->SetLanguageIniFilePath(language_.empty() ? std::string(TAVIX_SOURCE_DIR) + "/resources/Skin/English/DevConfig.lng"
                                                       : language_);
    control_->show();
  }
  void TearDown() override {
    delete control_;
    control_ = nullptr;
    QApplication::processEvents();
    device_.reset();
    Values().clear();
  }

  // The page of the type, shown as the tree shows it (message 0x7FFF with 0, 0).
  template <class Page>
  Page* Open(int type) {
    if (control_->GetWndInterDlg(type, 0) == 0) return nullptr;
    auto* page = dynamic_cast<Page*>(control_->Page(type));
    if (!page) return nullptr;
    page->move(0, 0);
    page->PageMessage(0, 0);
    return page;
  }
  // The same, made at least as large as its picture needs.
  template <class Page>
  Page* Open(int type, QSize atLeast) {
    Page* page = Open<Page>(type);
    if (page) page->resize(page->size().expandedTo(atLeast));
    return page;
  }

  std::vector<uint8_t> Stored(int32_t command, int32_t channel = -1) {
    return device_->Stored(command, channel).value_or(std::vector<uint8_t>{});
  }
  void Put(int32_t command, std::vector<uint8_t> record, int32_t channel = -1) {
    device_->Put(command, channel, std::move(record));
  }
  // The system record with another channel count or number of serial ports.
  void SetSystem(int channels, int serialPorts) {
    std::vector<uint8_t> system = Stored(1);
    ASSERT_EQ(system.size(), 212u);
    system[181] = static_cast<uint8_t>(channels);
    system[191] = static_cast<uint8_t>(serialPorts);
    Put(1, system);
  }
  template <class R>
  R Read(int32_t command, int32_t channel = -1) {
    R record{};
    const std::vector<uint8_t> bytes = Stored(command, channel);
    EXPECT_EQ(bytes.size(), sizeof record) << command;
    if (bytes.size() == sizeof record) std::memcpy(&record, bytes.data(), sizeof record);
    return record;
  }
  template <class R>
  void Write(int32_t command, const R& record, int32_t channel = -1) {
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    Put(command, bytes, channel);
  }
  // The saves the control asked for, as (command, channel), refused ones too.
  std::vector<std::pair<int32_t, int32_t>> Saves() const { return saves_; }
  // Save pressed on the page as it was read: one save, of the record of the command (not
  // per channel), which leaves the device's record as it was.
  void ExpectSaveKeeps(ui::CDialogControls& page, int saveId, int32_t command) {
    const std::vector<uint8_t> before = Stored(command);
    Click(page, saveId);
    EXPECT_EQ(Saves(), (std::vector<std::pair<int32_t, int32_t>>{{command, -1}}));
    EXPECT_EQ(Differences(before, Stored(command)), std::vector<size_t>{});
  }
  size_t Reads(int32_t command) const {
    size_t n = 0;
    for (const auto& call : device_->calls()) n += call.kind == 'g' && call.command == command;
    return n;
  }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const ui::ModalCall& call : modal_.CallsOf(ui::ModalKind::MessageBox)) texts.push_back(call.text);
    return texts;
  }

  // A PNG of the window for review, in artefacts/extrapages/.
  static void Png(QWidget* window, const std::string& name) { tavix::test::SavePicture(window, "extrapages", name); }

  static std::map<std::string, std::string>& Values() {
    static std::map<std::string, std::string> values;  // "section/key"
    return values;
  }

  std::set<std::pair<int32_t, int32_t>> refused_;
  std::vector<std::pair<int32_t, int32_t>> saves_;
  std::string language_;
  QWidget host_;
  CExtrapagesCtrl* control_ = nullptr;
  std::unique_ptr<tavix::test::ConfigPageHost> device_;
  ui::ScriptedModalService modal_;
  ui::ScopedModalService scoped_{&modal_};

 private:
  static int32_t Save(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user, intptr_t extra1,
                      intptr_t extra2) {
    auto* self = reinterpret_cast<CaptureFixture*>(user);
    self->saves_.emplace_back(command, channel);
    if (self->refused_.count({command, channel})) return 0;
    return tavix::test::ConfigPageHost::SaveCallback()(command, channel, buffer, size, self->device_->user(), extra1,
                                                       extra2);
  }
  static void Value(char* buffer, int32_t size, const char* section, const char* key) {
    auto it = Values().find(std::string(section) + "/" + key);
    std::snprintf(buffer, static_cast<size_t>(size), "%s", it == Values().end() ? "" : it->second.c_str());
  }
};

// The same on a manual clock the test moves (the pages' waits run on it), the program's
// clock put back after the control is gone.
class ClockedCaptureFixture : public CaptureFixture {
 protected:
  void SetUp() override { previousClock_ = platform::SetClockSource(&clock_); }
  void TearDown() override {
    CaptureFixture::TearDown();
    platform::SetClockSource(previousClock_);
  }

  platform::ManualClock clock_{1000, 0};
  platform::IClockSource* previousClock_ = nullptr;
};

}  // namespace tavix::extrapages::test
