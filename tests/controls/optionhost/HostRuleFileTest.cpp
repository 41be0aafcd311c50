// The device's rule file through the configuration host: downloaded from devsim's web
// server after the take-over, answering the page controls' configuration values, its
// "PlayFunc" switches choosing the extended pages; without a web server, or with an answer
// past the cap, every value reads empty and no rule file is kept; a silent web server
// holds neither the take-over nor the build up.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/controls/optionhost/HostFixture.h"
#include "tests/support/Artefacts.h"

namespace tavix::optionhost::test {
namespace {

using tavix::test::Await;

// A web server on loopback that takes every connection and never answers.
class SilentListener {
 public:
  SilentListener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd_, 8) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      std::vector<int> taken;
      while (!stop_) {
        pollfd wait{fd_, POLLIN, 0};
        if (poll(&wait, 1, 50) <= 0) continue;
        const int link = accept(fd_, nullptr, nullptr);
        if (link < 0) continue;
        taken.push_back(link);
        ++accepted_;
      }
      for (int link : taken) close(link);
    });
  }
  ~SilentListener() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) close(fd_);
  }
  uint16_t port() const { return port_; }
  int accepted() const { return accepted_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> accepted_{0};
  std::thread thread_;
};

class HostRuleFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
    CallLog().clear();
    FakePageControl::makePages = true;
  }
  void TearDown() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    NetSdk_Cleanup();
  }
  // A devsim device with its web server, logged in.
  void StartDevice(bool web) {
    devsim::DeviceProfile profile;
    profile.serial = "TVX0056W";
    profile.channels = 4;
    profile.user = "admin";
    profile.password = "12345";
    devsim::DeviceServer::Settings settings;  // 127.0.0.1, port 0
    if (web) settings.webPort = 0;
    server_ = std::make_unique<devsim::DeviceServer>(settings, profile);
    ASSERT_TRUE(server_->Start());
    int32_t error = 0;
    login_ = NetSdk_LoginEx("127.0.0.1", server_->port(), "admin", "12345", 0, nullptr, nullptr, &error);
    ASSERT_GT(login_, 0);
  }
  // Take-over and build; the names of the pages inserted.
  std::vector<std::string> Build(HostWindow& host) {
    host.Call(kShowCfgUI, {int64_t{0}, int64_t{256}});
    EXPECT_EQ(host.Call(kSetLoginHandleIni, {int64_t{login_}, std::string("admin"), std::string(), WindowParams("")}), 1);
    CallLog().clear();
    host.Call(kShowCfgUI, {int64_t{1}, int64_t{0}});
    std::vector<std::string> inserted;
    for (const std::string& line : CallLog()) {
      if (line.rfind("paramdesk 9 ", 0) == 0) inserted.push_back(line.substr(line.find('"')));
    }
    return inserted;
  }
  static std::string Value(const char* section, const char* key) {
    ConfigValueBackcall value = FakePageControl::Of("paramdesk")->configValue.callback;
    if (!value) return "no callback";
    char text[2048];
    std::memset(text, 'x', sizeof text);
    value(text, sizeof text, section, key);
    return std::string(text, strnlen(text, sizeof text));
  }
  static bool Has(const std::vector<std::string>& pages, const std::string& name) {
    return std::find(pages.begin(), pages.end(), "\"" + name + "\"") != pages.end();
  }
  static std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  std::unique_ptr<devsim::DeviceServer> server_;
  int32_t login_ = 0;
};

TEST_F(HostRuleFileTest, TheDevicesRuleFileAnswersValuesAndChoosesTheExtendedPages) {
  FakePair fakes;
  StartDevice(true);
  const std::string rules =
      "[CfgFunction]\nFUNC_Save_Notice=1\n[CfgInterface]\nTreeCtrl=7\n"
      "[PlayFunc]\nInsert_GPS=1\nHide_IP_Filter=1\nInsert_AlmDecode=0\nInsert_Lost_Focus=yes\n";
  server_->SetRuleFile(rules);
  HostWindow host;
  const std::vector<std::string> pages = Build(host);
  ASSERT_FALSE(host.Control().RuleFile().Path().empty());
  EXPECT_EQ(FileText(host.Control().RuleFile().Path()), rules);
  EXPECT_EQ(Value("CfgFunction", "FUNC_Save_Notice"), "1");
  EXPECT_EQ(Value("cfginterface", "treectrl"), "7");
  EXPECT_EQ(Value("CfgFunction", "FUNC_Missing"), "");
  // On: "GPS"; the "hide" switch takes the IP filter away; "0" and letters leave pages off.
  EXPECT_TRUE(Has(pages, "GPS"));
  EXPECT_FALSE(Has(pages, "EXTEND_CFG_IP Filter"));
  EXPECT_TRUE(Has(pages, "EXTEND_CFG_Talk Encode"));
  EXPECT_FALSE(Has(pages, "Alarm Decoder"));
  EXPECT_FALSE(Has(pages, "Lost Focus"));
}

TEST_F(HostRuleFileTest, WithoutAWebServerOrPastTheCapEveryValueIsEmpty) {
  FakePair fakes;
  {
    StartDevice(false);
    HostWindow host;
    const std::vector<std::string> pages = Build(host);
    EXPECT_TRUE(host.Control().RuleFile().Path().empty());
    EXPECT_EQ(Value("CfgFunction", "FUNC_Save_Notice"), "");
    EXPECT_TRUE(Has(pages, "EXTEND_CFG_IP Filter"));  // its switch hides; off without a file
    EXPECT_FALSE(Has(pages, "GPS"));
    NetSdk_Logout(login_);
    server_->Stop();
  }
  StartDevice(true);
  server_->SetRuleFile("[CfgFunction]\nFUNC_Save_Notice=1\n");
  HostWindow host;
  Build(host);
  const std::string kept = host.Control().RuleFile().Path();
  ASSERT_FALSE(kept.empty());
  // A 10 MiB answer is refused: the file before it is not used, nor kept.
  server_->SetRuleFile("[CfgFunction]\nFUNC_Save_Notice=1\n" + std::string(10 << 20, ';'));
  Build(host);
  EXPECT_TRUE(host.Control().RuleFile().Path().empty());
  EXPECT_EQ(Value("CfgFunction", "FUNC_Save_Notice"), "");
  EXPECT_FALSE(std::filesystem::exists(kept));
}

// The device's web port takes the connection and says nothing: the take-over and the build
// come back at once, the control shows without pages, and the pages come when the rule
// file's fetch and the "olp.js" fetch of the variant choice (an empty type text, a rule INI)
// have given up, with the standard pair and no rule file.
TEST_F(HostRuleFileTest, ASilentWebServerHoldsNeitherTheTakeOverNorTheBuild) {
  FakePair fakes;
  SilentListener silent;
  ASSERT_NE(silent.port(), 0);
  devsim::DeviceProfile profile;
  profile.serial = "TVX0056S";
  profile.name.clear();  // no type text: the variant asks the web page
  profile.channels = 4;
  profile.password = "12345";
  profile.httpPort = silent.port();
  server_ = std::make_unique<devsim::DeviceServer>(devsim::DeviceServer::Settings{}, profile);
  ASSERT_TRUE(server_->Start());
  int32_t error = 0;
  login_ = NetSdk_LoginEx("127.0.0.1", server_->port(), "admin", "12345", 0, nullptr, nullptr, &error);
  ASSERT_GT(login_, 0);
  const std::string ini = (std::filesystem::temp_directory_path() / "tavix-silent-rules.ini").string();
  HostWindow host;
  COptionHostCtrl& control = host.Control();
  ui::ControlValue result;
  ASSERT_TRUE(host.handle->Call(kShowCfgUI, {int64_t{0}, int64_t{256}}, &result));
  ASSERT_TRUE(host.handle->Call(kSetLoginHandleIni,
                                {int64_t{login_}, std::string("admin"), std::string(), WindowParams(ini)}, &result));
  EXPECT_EQ(ui::ControlInt(result), 1);
  ASSERT_TRUE(host.handle->Call(kShowCfgUI, {int64_t{1}, int64_t{0}}, &result));
  // Both calls came back while the fetch still waits for the server.
  EXPECT_GT(control.FetchesPending(), 0);
  EXPECT_TRUE(control.BuildWaiting());
  EXPECT_TRUE(control.isVisible());
  EXPECT_EQ(control.Hosted(), nullptr);
  const std::filesystem::path shots = tavix::test::ArtefactFolder("optionhost");
  host.window.grab().save(QString::fromStdString((shots / "optionhost_silent_web_waiting.png").string()));
  ASSERT_TRUE(Await([&] { return control.Hosted() != nullptr && !control.BuildWaiting(); }, 30000));
  host.window.grab().save(QString::fromStdString((shots / "optionhost_silent_web_filled.png").string()));
  EXPECT_EQ(control.FetchesPending(), 0);
  EXPECT_EQ(silent.accepted(), 2) << "the rule file, then olp.js";
  EXPECT_EQ(control.Variant(), "");
  EXPECT_TRUE(control.RuleFile().Path().empty());
  ASSERT_NE(control.Hosted()->ConfigurationWindow(), nullptr);
  EXPECT_TRUE(control.Hosted()->ConfigurationWindow()->isVisible());
  EXPECT_EQ(Value("CfgFunction", "FUNC_Save_Notice"), "");
  // A release while a build waits leaves nothing to fill later.
  host.Call(kShowCfgUI, {int64_t{0}, int64_t{-1}});
  ASSERT_TRUE(host.handle->Call(kSetLoginHandleIni,
                                {int64_t{login_}, std::string("admin"), std::string(), WindowParams(ini)}, &result));
  ASSERT_TRUE(host.handle->Call(kShowCfgUI, {int64_t{1}, int64_t{0}}, &result));
  ASSERT_TRUE(host.handle->Call(kShowCfgUI, {int64_t{0}, int64_t{-1}}, &result));
  EXPECT_FALSE(control.BuildWaiting());
  ASSERT_TRUE(Await([&] { return control.FetchesPending() == 0; }, 30000));
  EXPECT_EQ(control.Hosted(), nullptr);
}

}  // namespace
}  // namespace tavix::optionhost::test
