#pragma once
// The search, rename and configuration windows over a real core: a program folder on the
// generated skin installed as the process's configuration, the modal double, devsim
// devices logged in on loopback, a decoder table and a decoder-server table that record
// the names they are given (with the thread that gave them), and the posted messages.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/decoders/CNvdManager.h"
#include "core/decoders/CVornServerMgr.h"
#include "platform/ProcessSlots.h"
#include "platform/ProfileIni.h"
#include "tests/support/Artefacts.h"
#include "tests/support/LiveCoreFixture.h"
#include "tests/support/SkinProgram.h"
#include "tests/support/ScopedModalService.h"
#include "tests/support/ScriptedModalService.h"

namespace tavix::test {

namespace fs = std::filesystem;

// build/tests/artefacts/devices/.
inline std::string WindowsArtefactDir() { return ArtefactFolder("devices").string(); }

// One name given to a decoder or decoder server.
struct NameCall {
  int id, index;
  std::string name;
  std::thread::id thread;
};

class NameRecorder {
 public:
  void Add(int id, int index, const std::string& name) {
    std::lock_guard lock(mutex_);
    calls_.push_back({id, index, name, std::this_thread::get_id()});
  }
  std::vector<NameCall> Calls() {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  std::mutex mutex_;
  std::vector<NameCall> calls_;
};

// Decoder 7 with three configured displays, the second one named.
class NamedDecoders : public CNvdManager {
 public:
  NvdDeviceInfo GetDevice(int id) override {
    NvdDeviceInfo d;
    if (id != 7) return d;
    d.id = 7;
    d.DisplayCount = 3;
    SetText(d.displayTitles[1], "Lobby wall");
    return d;
  }
  int SetDisplayTitle(int id, int display, const std::string& name) override {
    names.Add(id, display, name);
    return titleResult;
  }
  NameRecorder names;
  std::atomic<int> titleResult{0};  // what the store answers
};

// Decoder server 9 with two displays.
class NamedServers : public CVornServerMgr {
 public:
  VornServerInfo GetServer(int id) override {
    VornServerInfo s;
    if (id != 9) return s;
    s.id = 9;
    s.displayCount = 2;
    return s;
  }
  int SetChannelName(int id, int display, const std::string& name) override {
    names.Add(id, display, name);
    return 0;
  }
  NameRecorder names;
};

class DeviceWindowsFixture : public LiveCoreFixture {
 protected:
  void TearDown() override {
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, previousConfig_);
    LiveCoreFixture::TearDown();
  }

  // A core over a program folder on the generated skin (extra main settings as
  // section/key/value triples), installed as the process's configuration.
  void MakeWindowsCore(const std::vector<std::array<std::string, 3>>& settings = {}) {
    const fs::path program = MakeSkinProgram("devwin-program", settings);
    program_ = program.string() + "/";
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    previousConfig_ = platform::GetProcessSlot(platform::ProcessSlot::ClientConfig);
    platform::SetProcessSlot(platform::ProcessSlot::ClientConfig, config_.get());
    CoreParts parts;
    parts.netSdk = &CountingLiveSdk();
    auto decoders = std::make_unique<NamedDecoders>();
    decoders_ = decoders.get();
    parts.decoders = std::move(decoders);
    auto servers = std::make_unique<NamedServers>();
    servers_ = servers.get();
    parts.vornServers = std::move(servers);
    core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
  }

  // A devsim device logged in through the SDK as `id`, with `alarmInputs` alarm inputs,
  // its record in the core's table and in the operator's device.xml.
  devsim::DeviceServer& LoggedInDevice(int id, int alarmInputs) {
    devsim::DeviceServer& server = StartDevice(4);
    DeviceInfo d = LoginDevsimDevice(server, id, "dev" + std::to_string(id));
    SetText(d.user, "admin");
    SetText(d.password, "12345");
    d.alarmInCount = alarmInputs;
    EXPECT_EQ(core_->Devices().AddDevice(d), 0);
    EXPECT_EQ(core_->SaveDeviceFile(DeviceFile()), 0);
    return server;
  }
  std::string DeviceFile() const { return program_ + "device.xml"; }

  static std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  void SavePicture(QWidget* window, const std::string& name) {
    QCoreApplication::processEvents();
    EXPECT_TRUE(window->grab().save(QString::fromStdString(WindowsArtefactDir() + "/" + name)));
  }

  ui::ScriptedModalService script_;
  ui::ScopedModalService scope_{&script_};
  NamedDecoders* decoders_ = nullptr;
  NamedServers* servers_ = nullptr;
  void* previousConfig_ = nullptr;
};

}  // namespace tavix::test
