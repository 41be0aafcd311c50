#pragma once
// A client core over a fixture program folder with the proxy library stood in, a manual
// clock, a drive-space table and the main window's messages recorded.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "config/CClientConfig.h"
#include "core/CClientCore.h"
#include "core/DiskSpaceProvider.h"
#include "core/liveview/CExtScreenWndTable.h"
#include "platform/AppMessages.h"
#include "platform/Clock.h"
#include "tests/support/ManualClock.h"
#include "sim/devsim/DeviceServer.h"
#include "tests/config/LogTestSupport.h"
#include "tests/support/ClientConfigTestSupport.h"
#include "tests/support/QuietCoreParts.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::test {

// A devsim recorder on loopback (admin / 12345), started.
inline std::unique_ptr<devsim::DeviceServer> StartRecorder(uint8_t channels) {
  devsim::DeviceProfile profile;
  profile.deviceType = 31;
  profile.channels = channels;
  profile.user = "admin";
  profile.password = "12345";
  auto server = std::make_unique<devsim::DeviceServer>(devsim::DeviceServer::Settings{}, profile);
  EXPECT_TRUE(server->Start());
  return server;
}

// A device list naming the recorder as device 1001 "Gate".
inline std::string GateDeviceList(uint16_t port) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Organization MaxDeviceId=\"1001\">\n"
         "<Device id=\"1001\" title=\"Gate\" ip=\"127.0.0.1\" port=\"" + std::to_string(port) +
         "\" user=\"admin\" password=\"12345\" logintype=\"0\"/>\n</Organization>\n";
}

using Message = std::tuple<uint32_t, intptr_t, intptr_t>;

// Drives by folder prefix: the longest prefix of a path names its drive and free MB.
class TableDriveSpace : public IDiskSpaceProvider {
 public:
  void Set(const std::string& prefix, const std::string& drive, int64_t freeMb) { table_[prefix] = {drive, freeMb}; }
  std::string Drive(const std::string& path) override { return Find(path).first; }
  uint64_t FreeBytes(const std::string& path) override {
    return static_cast<uint64_t>(Find(path).second) * 1048576u;
  }

 private:
  std::pair<std::string, int64_t> Find(const std::string& path) const {
    std::pair<std::string, int64_t> best{"", 0};
    size_t length = 0;
    for (const auto& [prefix, entry] : table_) {
      if (path.compare(0, prefix.size(), prefix) == 0 && prefix.size() >= length) {
        best = entry;
        length = prefix.size();
      }
    }
    return best;
  }
  std::map<std::string, std::pair<std::string, int64_t>> table_;
};

class AlarmRecordFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetMainWindowTarget(&receiver_);
    platform::SetClockSource(&clock_);
  }
  void TearDown() override {
    // The play library's ports outlive a core: close what the windows hold.
    if (core_) {
      for (int w = 0; w < core_->WindowCount(); ++w) core_->CloseVideo(w, -1, 0);
      for (int w = 0; w < core_->AlarmWindowCount(); ++w) core_->CloseAlarmWindow(w, 0);
      core_->CloseEmapWindowVideo(0);
    }
    core_.reset();
    config_.reset();
    platform::SetClockSource(nullptr);
    platform::SetMainWindowTarget(nullptr);
  }

  // A core over a fresh program folder with the given main and operator settings.
  void MakeCore(const std::string& mainIni = "", const std::string& operatorIni = "",
                const std::string& deviceXml = "") {
    program_ = MakeProgramFolder(mainIni, operatorIni);
    config_ = std::make_unique<CClientConfig>(program_);
    config_->SetSaveOnDestroy(false);
    if (!deviceXml.empty()) {
      ASSERT_TRUE(WriteFile(config_->DeviceFile, deviceXml));
    }
    CoreParts parts;
    parts.proxy = &QuietProxyApi();
    parts.extScreens = std::move(extScreens_);
    core_ = std::make_unique<CClientCore>(*config_, std::move(parts));
    core_->SetDiskSpace(&drives_);
  }

  std::vector<Message> Delivered() {
    QCoreApplication::sendPostedEvents(nullptr, platform::AppMessageEvent::EventType());
    return std::exchange(messages_, {});
  }

  // Local time (the test zone) as the wall clock.
  void SetLocalTime(int year, int month, int day, int hour, int minute, int second) {
    clock_.SetWallMs(static_cast<int64_t>(LocalTime(year, month, day, hour, minute, second)) * 1000);
  }

  std::unique_ptr<CExtScreenWndTable> extScreens_;  // taken by MakeCore
  platform::ManualClock clock_{1000, 1330934400000};
  TableDriveSpace drives_;
  std::string program_;
  std::unique_ptr<CClientConfig> config_;
  std::unique_ptr<CClientCore> core_;
  std::vector<Message> messages_;
  platform::AppMessageReceiver receiver_{[this](uint32_t m, intptr_t w, intptr_t l) { messages_.emplace_back(m, w, l); }};
};

}  // namespace tavix::test
