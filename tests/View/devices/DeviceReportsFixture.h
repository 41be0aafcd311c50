#pragma once
// The reports' fixture: a program folder with the built settings and skin, a client core
// over the real network library (devsim devices on 127.0.0.1), the modal double, a launcher
// recorder, and the process's configuration slot for the skin sets.
#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/ProcessSlots.h"
#include "platform/ProfileIni.h"
#include "platform/ShellOpen.h"
#include "tests/support/Artefacts.h"
#include "tests/support/LiveCoreFixture.h"
#include "tests/support/SkinProgram.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::test {

// build/tests/artefacts/devices/.
inline std::string ReportArtefactDir() { return ArtefactFolder("devices").string(); }

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class DeviceReportsFixture : public LiveCoreFixture {
 protected:
  void SetUp() override {
    LiveCoreFixture::SetUp();
    previousLauncher_ = platform::SetProcessLauncher([this](const std::string& program, const std::vector<std::string>& args) {
      launched_.push_back(program);
      launched_.insert(launched_.end(), args.begin(), args.end());
      return true;
    });
    dir_ = MakeTempDir("reports");
  }
  void TearDown() override {
    platform::SetProcessLauncher(std::move(previousLauncher_));
    if (slotTaken_) platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, previousConfig_);
    LiveCoreFixture::TearDown();
  }

  // The core over a program folder seeded with the built settings and the skin.
  void MakeReportCore() {
    namespace fs = std::filesystem;
    const fs::path program = MakeSkinProgram("reports-program");
    program_ = program.string() + "/";
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    CoreParts parts;
    parts.netSdk = &CountingLiveSdk();
    core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
    previousConfig_ = platform::GetProcessSlot(platform::ProcessSlot::ClientConfig);
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, config_.get());
    slotTaken_ = true;
  }

  // A devsim device in the table, logged in through the core.
  devsim::DeviceServer& AddDevsimDevice(int id, const std::string& title, const std::string& desc, uint8_t channels) {
    devsim::DeviceServer& server = StartDevice(channels);
    DeviceInfo d;
    d.id = id;
    SetText(d.title, title);
    SetText(d.desc, desc);
    SetText(d.ip, "127.0.0.1");
    SetText(d.user, "admin");
    SetText(d.password, "12345");
    d.port = server.port();
    EXPECT_EQ(core_->Devices().AddDevice(d), 0);
    EXPECT_EQ(core_->LoginDevice(id), 0) << id;
    return server;
  }

  // A record only (no device behind it); loginHandle non-zero shows it logged in.
  void AddRecord(DeviceInfo d) { ASSERT_EQ(core_->Devices().AddDevice(d), 0); }

  void SavePicture(QWidget& window, const std::string& name) {
    window.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.grab().save(QString::fromStdString(ReportArtefactDir() + "/" + name)));
  }

  ui::ScriptedModalService script_;
  ui::ScopedModalService scoped_{&script_};
  std::vector<std::string> launched_;
  std::filesystem::path dir_;

 private:
  platform::ProcessLauncher previousLauncher_;
  void* previousConfig_ = nullptr;
  bool slotTaken_ = false;
};

}  // namespace tavix::test
