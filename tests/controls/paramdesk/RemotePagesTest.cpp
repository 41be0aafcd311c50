// The remote device and vehicle pages through the real manager, the host's command table
// and devsim on loopback: the camera search only on "IP Search" (both protocols, repeats
// dropped), a picked camera saved into config 64, the "All" form kept apart from the
// record, and the vehicle page's save order, refused values and unread channels.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "controls/paramdesk/model/CCameraList.h"
#include "controls/paramdesk/pages/CRemoteDevicePage.h"
#include "controls/paramdesk/pages/CVehiclePage.h"
#include "platform/LanSearchTarget.h"
#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/RemoteLayouts.h"
#include "sdk/devproto/SearchPackets.h"
#include "sim/devsim/AebellSearchResponder.h"
#include "sim/devsim/LanSearchResponder.h"
#include "tests/BuildPaths.h"
#include "tests/controls/paramdesk/DeviceControlFixture.h"
#include "tests/support/PageDriving.h"
#include "ui/kit/ReportListView.h"

namespace tavix::paramdesk::test {
namespace {

using namespace tavix::test::operate;

namespace L = devproto::layout::remote;
using P = CRemoteDevicePage;
using V = CVehiclePage;

// The host callbacks are plain functions without access to the fixture, so their answers are kept
// in globals. Start sets this map and TearDown clears it, which keeps one test's settings out of
// the next.
std::map<std::string, std::string> g_values;  // "section/key"
// (command, channel) whose reads the host fails.
std::set<std::pair<int32_t, int32_t>> g_failedReads;

// A key that was not set reads as an empty string. The text is cut to the caller's buffer and
// ended with a null.
void HostValue(char* buffer, int32_t size, const char* section, const char* key) {
  auto it = g_values.find(std::string(section) + "/" + key);
  std::snprintf(buffer, static_cast<size_t>(size), "%s", it == g_values.end() ? "" : it->second.c_str());
}

// Sits between the control and the host's real get callback so that chosen reads can fail. A
// listed pair returns 0, the failure result, and leaves the buffer untouched. The set is consulted
// at each call, so an entry takes effect for every later read.
int32_t GetThroughHost(int32_t command, int32_t channel, void* buffer, int32_t size, intptr_t user, intptr_t e1,
                       intptr_t e2) {
  if (g_failedReads.count({command, channel})) return 0;
  return tavix::test::ConfigPageHost::GetCallback()(command, channel, buffer, size, user, e1, e2);
}

// Eight of the sixteen channels are remote, which leaves eight own ones. The name, address, port
// and MAC are the values the search test expects to find in the list.
devsim::DeviceProfile RemoteProfile() {
  devsim::DeviceProfile p = tavix::test::ConfigPageHost::DefaultProfile();
  p.deviceType = 28;
  p.channels = 16;
  p.remoteChannels = 8;
  p.name = "Lobby NVR";
  p.address = devproto::ParseIpv4("10.1.2.3");
  p.servicePort = 37777;
  p.mac = {0x02, 0x54, 0x56, 0x58, 0x10, 0x21};
  return p;
}

devsim::DeviceProfile VehicleProfile() {
  devsim::DeviceProfile p = tavix::test::ConfigPageHost::DefaultProfile();
  p.channels = 16;
  return p;
}

// Bytes shorter than the record give a zeroed record rather than a partly filled one. T has to be
// a plain structure, since its bytes are copied directly.
template <class T>
T RecordOf(const std::vector<uint8_t>& bytes) {
  T r{};
  if (bytes.size() >= sizeof r) std::memcpy(&r, bytes.data(), sizeof r);
  return r;
}

// Adds two things to the device fixture: the LAN search target, which is process-wide and so has
// to be saved and restored, and host callbacks that a test can steer. Start comes before
// StartResponders, because it sets the quiet target that the responders' ports then replace.
class RemotePagesTest : public DeviceControlTest {
 protected:
  void Start(devsim::DeviceProfile profile, std::map<std::string, std::string> values = {},
             const std::function<void(devsim::DeviceServer&)>& change = {}) {
    g_values = std::move(values);
    // Some tests call Start more than once, and boxes left from an earlier round would spoil the
    // counts.
    modal_.ClearCalls();
    // Copied before the argument is moved into StartDevice below; StartResponders needs the same
    // profile later.
    profile_ = profile;
    // No search leaves loopback: without responders the target has no ports.
    previousTarget_ = platform::GetLanSearchTarget();
    // Tells TearDown that there is a saved target to put back, for it may also run a second time.
    targetSet_ = true;
    platform::LanSearchTarget quiet;
    quiet.address = "127.0.0.1";
    quiet.ownPort = quiet.aebellPort = 0;
    platform::SetLanSearchTarget(quiet);
    StartDevice(std::move(profile));
    if (HasFatalFailure()) return;
    // The device's records are changed before the control exists, so a page can only ever read the
    // changed ones.
    if (change) change(device_->device());
    MakeControl();
    if (HasFatalFailure()) return;
    Register(*ctrl_);
  }
  // Kept apart from Start so that a test which replaces the control can give the new one the same
  // callbacks and language file while the device keeps running.
  void Register(CParamdeskCtrl& control) {
    control.RegisterGetParmBackcall(ParmCallbackRecord{&GetThroughHost, device_->user()});
    control.RegisterGetConfigValue(ConfigValueRecord{&HostValue});
    control.SetLanguageIniFilePath(std::string(TAVIX_SOURCE_DIR) + "/resources/Skin/English/DevConfig.lng");
  }
  // The own search answered by devsim's responder for this device, the AEBell search by a
  // camera that answers twice; both on loopback.
  void StartResponders() {
    // Port 0 lets the system choose a free port, so tests running side by side do not collide. The
    // real number is known only after Start, which is why the search target is set last.
    own_ = std::make_unique<devsim::LanSearchResponder>(devsim::LanSearchResponder::Settings{"127.0.0.1", 0},
                                                       std::vector<devsim::DeviceProfile>{profile_});
    ASSERT_TRUE(own_->Start());
    const devsim::AebellSearchResponder::Camera camera{"Gate cam", "10.1.2.9", 8000};
    // The same camera is listed twice to make the responder send a repeat, which the page is
    // expected to drop.
    aebell_ = std::make_unique<devsim::AebellSearchResponder>("127.0.0.1", 0,
                                                             std::vector<devsim::AebellSearchResponder::Camera>{camera, camera});
    ASSERT_TRUE(aebell_->Start());
    platform::LanSearchTarget target;
    target.address = "127.0.0.1";
    target.ownPort = own_->port();
    target.aebellPort = aebell_->port();
    platform::SetLanSearchTarget(target);
  }
  void TearDown() override {
    // The base goes first so that the control and its search are gone before the responders they
    // talk to. Everything here may run twice: the flag is cleared, and resetting an empty pointer
    // or clearing an empty container does nothing.
    DeviceControlTest::TearDown();
    if (targetSet_) platform::SetLanSearchTarget(previousTarget_);
    targetSet_ = false;
    own_.reset();
    aebell_.reset();
    g_values.clear();
    g_failedReads.clear();
  }
  std::vector<uint8_t> Config(uint16_t command, int channel = devproto::kDeviceWide) {
    return device_->device().config().Get(command, channel).value_or(std::vector<uint8_t>{});
  }
  // The configuration writes the device saw, in order: (command, channel field).
  std::vector<uint16_t> WriteOrder() {
    // Picks out the trace lines that start with "set config ". The prefix is 11 characters long,
    // and stoi stops at the first character that is not a digit, so only the command number is
    // returned.
    std::vector<uint16_t> order;
    for (const std::string& entry : device_->device().trace())
      if (entry.rfind("set config ", 0) == 0) order.push_back(static_cast<uint16_t>(std::stoi(entry.substr(11))));
    return order;
  }
  size_t Boxes(const std::string& prefix) {
    size_t n = 0;
    // rfind with position 0 can match only at the start, so this counts the boxes whose text
    // begins with the prefix.
    for (const ui::ModalCall& call : modal_.CallsOf(ui::ModalKind::MessageBox)) n += call.text.rfind(prefix, 0) == 0;
    return n;
  }
  P* OpenRemote() { return OpenPage<P>(*ctrl_, "REMOTE DEVICE", 44); }
  V* OpenVehicle() { return OpenPage<V>(*ctrl_, "VEHICLE CONFIG", 43); }
  static ui::ReportListView* List(P& page) { return page.Item<ui::ReportListView>(P::kList); }

  devsim::DeviceProfile profile_;
  std::unique_ptr<devsim::LanSearchResponder> own_;
  std::unique_ptr<devsim::AebellSearchResponder> aebell_;
  platform::LanSearchTarget previousTarget_;
  bool targetSet_ = false;
};

// Written in the "section/key" form of g_values. The vehicle tests set it to "1" in Start, before
// the page is opened.
const char* const kShowVehicle = "CfgFunction/FUNC_Show_Vehicle";

// --- remote device ---

TEST_F(RemotePagesTest, TheRemoteChannelsAreListedAfterTheOwnChannelsWithAllLast) {
  Start(RemoteProfile());
  StartResponders();
  auto* page = OpenRemote();
  ASSERT_NE(page, nullptr);
  // Sixteen channels less eight remote ones are the device's own; two high-definition
  // channels leave room for 16 - 6 = 10, so all eight are listed.
  std::vector<std::string> expected;
  for (int n = 9; n <= 16; ++n) expected.push_back("Channel " + std::to_string(n));
  expected.push_back("All");
  EXPECT_EQ(Items(*page, P::kChannel), expected);
  EXPECT_EQ(Items(*page, P::kManufacturer), (std::vector<std::string>{"Private", "AEBell"}));
  EXPECT_EQ(page->GetItemText(P::kAddress), "192.168.1.101");
  EXPECT_EQ(page->GetItemText(P::kPort), "37777");
  EXPECT_EQ(page->GetItemText(P::kRange), "40~1000 ms");
  EXPECT_TRUE(page->GetDlgItem(P::kModel)->isEnabled());
  EXPECT_EQ(page->Item<QLineEdit>(P::kPassword)->echoMode(), QLineEdit::Password);
  // The selection is a position in the list, counted from 0, so 5 is "Channel 14".
  Choose(*page, P::kChannel, 5);  // beyond the four whose model may be chosen
  EXPECT_FALSE(page->GetDlgItem(P::kModel)->isEnabled());
  // Besides being disabled, the model falls back to the first choice, so the form shows no
  // high-definition model for a channel that cannot have one.
  EXPECT_EQ(page->GetCurSel(P::kModel), 0);
  // A third high-definition channel leaves room for 16 - 9 = 7.
  Choose(*page, P::kChannel, 2);
  // Model 1 is high definition, and each such channel takes three from the sixteen.
  Choose(*page, P::kModel, 1);
  // Seven channels and "All". The list is rebuilt while channel 2 is selected, and the next check
  // shows that the selection survives.
  EXPECT_EQ(Items(*page, P::kChannel).size(), 8u);
  EXPECT_EQ(page->GetCurSel(P::kChannel), 2);
  // The choice reaches the page's model at once, before any save.
  EXPECT_EQ(page->Model().record.entries[2].modelClass, 1);
  Save(page, "remote-device-page");
}

TEST_F(RemotePagesTest, SavingWhatWasReadLeavesBothRecordsAsTheyWere) {
  struct Row {
    const char* name;
    devsim::DeviceProfile profile;
  };
  devsim::DeviceProfile none = RemoteProfile();
  none.remoteChannels = 0;
  // The second row covers a device without remote channels, where a save still writes both records
  // and may not disturb either.
  const Row rows[] = {{"8 remote channels, 2 high definition", RemoteProfile()}, {"no remote channels", none}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Start(row.profile);
    if (HasFatalFailure()) return;
    const auto remote = Config(L::kRemoteConfig);
    const auto buffers = Config(L::kDecodeBufferConfig);
    auto* page = OpenRemote();
    ASSERT_NE(page, nullptr);
    // Cleared just before the click, so that the write order holds nothing but this save.
    device_->device().ClearTrace();
    Click(*page, P::kSave);
    EXPECT_EQ(Boxes("Operation failed!"), 0u);
    // The order matters as well as the number: the remote record first, then the decode buffers.
    EXPECT_EQ(WriteOrder(), (std::vector<uint16_t>{L::kRemoteConfig, L::kDecodeBufferConfig}));
    EXPECT_EQ(Differences(remote, Config(L::kRemoteConfig)), std::vector<size_t>{});
    EXPECT_EQ(Differences(buffers, Config(L::kDecodeBufferConfig)), std::vector<size_t>{});
    TearDown();
  }
}

TEST_F(RemotePagesTest, NothingIsSentBeforeIpSearchThenBothProtocolsGiveOneRowEach) {
  Start(RemoteProfile());
  StartResponders();
  auto* page = OpenRemote();
  ASSERT_NE(page, nullptr);
  // Opening the page only makes the search ready. The zero counts below show that no query goes
  // out until the button is pressed.
  ASSERT_TRUE(page->SearchStarted());
  // Lets anything already queued be handled first, so the zero counts do not pass merely because a
  // query was still waiting.
  QApplication::processEvents();
  EXPECT_EQ(own_->queryCount(), 0u);
  EXPECT_EQ(aebell_->received(), 0u);
  EXPECT_EQ(page->FoundRows(), 0);
  Click(*page, P::kSearch);
  ASSERT_TRUE(tavix::test::Await([&] { return page->FoundRows() >= 2; }));
  // The AEBell camera answered twice; give a late repeat its chance to arrive.
  ASSERT_TRUE(tavix::test::Await([&] { return aebell_->requests() == 1 && own_->queryCount() == 1; }));
  // Hands a repeat that has already arrived to the page before the rows are counted.
  QApplication::processEvents();
  ui::ReportListView* list = List(*page);
  ASSERT_EQ(list->GetItemCount(), 2);
  // The two answers may arrive in either order, so the rows are looked up by the protocol in
  // column 5 and not by position.
  std::map<std::string, std::vector<std::string>> rows;
  for (int r = 0; r < 2; ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < 6; ++c) row.push_back(list->GetItemText(r, c));
    rows[row[5]] = row;
  }
  EXPECT_EQ(rows["Private"][1], "Lobby NVR");
  EXPECT_EQ(rows["Private"][2], "02:54:56:58:10:21");
  EXPECT_EQ(rows["Private"][3], "10.1.2.3");
  EXPECT_EQ(rows["Private"][4], "37777");
  EXPECT_EQ(rows["AEBell"][1], "Gate cam");
  // The AEBell camera in this test is described by name, address and port only, so its MAC column
  // shows zeros.
  EXPECT_EQ(rows["AEBell"][2], "00:00:00:00:00:00");
  EXPECT_EQ(rows["AEBell"][3], "10.1.2.9");
  EXPECT_EQ(rows["AEBell"][4], "8000");
  // A second search starts the list again.
  Click(*page, P::kSearch);
  // Waiting for the second request ensures that the two rows are not simply those of the first
  // search.
  ASSERT_TRUE(tavix::test::Await([&] { return aebell_->requests() == 2 && page->FoundRows() == 2; }));
  Save(page, "remote-device-search");
}

TEST_F(RemotePagesTest, AFloodOfDistinctAnswersIsBoundedPerSenderAndEveryAnswerListedOrCounted) {
  Start(RemoteProfile());
  auto* page = OpenRemote();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(page->SearchStarted());
  Click(*page, P::kSearch);  // the quiet target sends nothing
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The answers are sent straight to the port the page listens on for the first protocol, since no
  // responder runs here.
  to.sin_port = htons(page->Socket().BoundPort(0));
  // Three loopback hosts answer for 100 made-up cameras each; each batch is awaited, so the
  // socket's buffer never overflows.
  constexpr int kHosts = 3;
  constexpr int kPerHost = 100;
  size_t sent = 0;
  for (int host = 1; host <= kHosts; ++host) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + static_cast<uint32_t>(host) - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from), 0) << host;
    for (int i = 0; i < kPerHost; ++i) {
      devproto::DeviceNetConfig config;
      // Every camera gets its own address, 10.9.host.number, so none is dropped as a repeat. The
      // tag is the same in all replies and does not tell them apart.
      config.SetAddress(devproto::ParseIpv4("10.9." + std::to_string(host) + "." + std::to_string(i + 1)));
      config.SetPort(37777);
      config.SetName("cam" + std::to_string(i));
      const auto reply = devproto::EncodeBinarySearchReply(config, devproto::MakeDeviceTag({2, 0, 0, 0, 0, 1}, "S"));
      ASSERT_TRUE(reply.ok());
      ASSERT_EQ(sendto(fd, reply.value().data(), reply.value().size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                static_cast<ssize_t>(reply.value().size()));
      ++sent;
      // After every 25 datagrams the test waits until each one is either listed or counted as
      // dropped. An answer that vanished without being counted would make this wait fail.
      if (sent % 25 == 0) {
        ASSERT_TRUE(tavix::test::Await(
            [&] { return static_cast<size_t>(page->FoundRows()) + page->DroppedAnswers() == sent; }))
            << sent;
      }
    }
    close(fd);
  }
  // The last address below implies 64 places for each sender: 3 x 64 = 192 rows, and 300 - 192 =
  // 108 answers counted as dropped.
  const int listed = kHosts * static_cast<int>(remote::CCameraList::kMaxPerSender);
  ASSERT_TRUE(tavix::test::Await([&] { return page->FoundRows() == listed; }));
  EXPECT_EQ(page->DroppedAnswers(), sent - static_cast<size_t>(listed));
  ui::ReportListView* list = List(*page);
  EXPECT_EQ(list->GetItemText(0, 0), "1");
  EXPECT_EQ(list->GetItemText(listed - 1, 0), std::to_string(listed));
  // The first 64 cameras of a sender are kept, so the last row is the third host's camera number
  // 64.
  EXPECT_EQ(list->GetItemText(listed - 1, 3), "10.9.3.64");
  // The selection follows the newest row, which is why the double-click test clears it before
  // choosing its own.
  EXPECT_EQ(list->GetSelectedRows(), std::vector<int>{listed - 1});
}

TEST_F(RemotePagesTest, ADoubleClickFillsTheFormAndSaveWritesTheAddressAtOffset133) {
  Start(RemoteProfile());
  StartResponders();
  auto* page = OpenRemote();
  ASSERT_NE(page, nullptr);
  Choose(*page, P::kChannel, 2);
  Click(*page, P::kSearch);
  ASSERT_TRUE(tavix::test::Await([&] { return page->FoundRows() == 2; }));
  ui::ReportListView* list = List(*page);
  // Which answer comes first is not fixed, so the camera's row is found by its address.
  const int gate = list->GetItemText(0, 3) == "10.1.2.9" ? 0 : 1;
  list->clearSelection();
  list->SetItemSelected(gate, true);
  QTreeWidgetItem* row = list->topLevelItem(gate);
  list->setCurrentItem(row);
  // The signal is raised directly instead of through mouse events. The row is made selected and
  // current first, as a real double click would leave it.
  emit list->itemDoubleClicked(row, 0);
  EXPECT_EQ(page->GetItemText(P::kAddress), "10.1.2.9");
  EXPECT_EQ(page->GetItemText(P::kPort), "8000");
  EXPECT_EQ(page->Item<QComboBox>(P::kManufacturer)->currentText().toStdString(), "AEBell");
  const auto before = Config(L::kRemoteConfig);
  device_->device().ClearTrace();
  Click(*page, P::kSave);
  EXPECT_EQ(Boxes("Operation failed!"), 0u);
  const auto after = Config(L::kRemoteConfig);
  const auto record = RecordOf<L::RemoteDeviceRecord>(after);
  const L::RemoteDeviceEntry& e = record.entries[2];
  // The camera's address is stored in two text fields of the entry, and both have to follow the
  // form.
  EXPECT_STREQ(e.address, "10.1.2.9");
  EXPECT_STREQ(e.ipText, "10.1.2.9");
  EXPECT_EQ(e.port, 8000);
  EXPECT_EQ(e.manufacturer, 1);
  // The record starts with a 4-byte count, followed by entries of 248 bytes. Entry 2 begins at 4 +
  // 496 = 500, so its address is at byte 633, and only bytes 500 to 747 may change.
  const size_t entry = 4 + 248 * 2;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[entry + 133])), "10.1.2.9");
  for (size_t at : Differences(before, after)) EXPECT_TRUE(at >= entry && at < entry + 248) << "byte " << at;
  std::map<uint16_t, int> writes;
  for (uint16_t command : WriteOrder()) ++writes[command];
  // Each of the two records is written exactly once, although only one remote channel was edited.
  EXPECT_EQ(writes, (std::map<uint16_t, int>{{64, 1}, {73, 1}}));
}

// "All" stands at list position 16, which is also the index of a real entry when the device has
// more than sixteen remote channels. The test makes sure the two are not confused.
TEST_F(RemotePagesTest, AllOnATwentyChannelRecordWritesTheListedChannelsAndLeavesEntrySixteen) {
  L::RemoteDeviceRecord twenty{};
  twenty.count = 20;
  for (int i = 0; i < 20; ++i) {
    // Each entry gets its own address, port and marker byte, so a write to the wrong entry cannot
    // go unnoticed.
    std::snprintf(twenty.entries[i].address, sizeof twenty.entries[i].address, "10.9.0.%d", i + 1);
    twenty.entries[i].port = static_cast<uint16_t>(2000 + i);
    twenty.entries[i].reserved56[0] = static_cast<uint8_t>(i + 1);  // not the page's: stays
  }
  std::vector<uint8_t> bytes(sizeof twenty);
  std::memcpy(bytes.data(), &twenty, sizeof twenty);
  devsim::DeviceProfile profile = RemoteProfile();
  profile.channels = 32;
  profile.remoteChannels = 20;
  // The hook runs inside Start, so capturing the local bytes by reference is enough, and the
  // record is in place before the page reads it.
  Start(profile, {}, [&](devsim::DeviceServer& d) { d.config().Put(L::kRemoteConfig, devproto::kDeviceWide, bytes); });
  auto* page = OpenRemote();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(Items(*page, P::kChannel).size(), 17u) << "sixteen listed, then All";
  const auto buffersBefore = Config(L::kDecodeBufferConfig);
  // Position 16 follows the sixteen listed channels, 0 to 15, and is the "All" form.
  Choose(*page, P::kChannel, 16);
  EXPECT_EQ(page->GetItemText(P::kAddress), "10.9.0.1") << "All starts from the channel shown";
  PutText(*page, P::kPort, "40000");
  PutText(*page, P::kUser, "operator");
  PutText(*page, P::kAddress, "10.9.9.9");
  Click(*page, P::kSave);
  EXPECT_EQ(Boxes("Operation failed!"), 0u);
  const auto record = RecordOf<L::RemoteDeviceRecord>(Config(L::kRemoteConfig));
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(record.entries[i].port, 40000);
    EXPECT_STREQ(record.entries[i].userName, "operator");
    EXPECT_STREQ(record.entries[i].address, "10.9.9.9");
    // The marker differs from entry to entry. It survives only if "All" sets the form's own fields
    // in each entry and does not copy one whole entry over the others.
    EXPECT_EQ(record.entries[i].reserved56[0], i + 1);
  }
  // All bytes are compared, so even a field that the form does not show would be noticed.
  EXPECT_EQ(std::memcmp(&record.entries[16], &twenty.entries[16], sizeof twenty.entries[16]), 0)
      << "entry 16 is a remote channel, not the All form";
  EXPECT_EQ(Differences(buffersBefore, Config(L::kDecodeBufferConfig)), std::vector<size_t>{});
}

TEST_F(RemotePagesTest, AccountTextsHoldFifteenBytesAndARefusedPortSendsNothing) {
  Start(RemoteProfile());
  auto* page = OpenRemote();
  ASSERT_NE(page, nullptr);
  PutText(*page, P::kUser, "abcdefghijklmno");
  // The last character takes two bytes in UTF-8. Fourteen bytes are in use, so it would need
  // sixteen; it is left out whole and not cut in half.
  PutText(*page, P::kPassword, "0123456789abcd\xC3\xA9");  // the last character would end at byte 16
  EXPECT_EQ(page->GetItemText(P::kUser), "abcdefghijklmno");
  EXPECT_EQ(page->GetItemText(P::kPassword), "0123456789abcd");
  // Below the lowest accepted port, 1025. The check has to come before the first write, as neither
  // record may be sent.
  PutText(*page, P::kPort, "1000");
  device_->device().ClearTrace();
  Click(*page, P::kSave);
  EXPECT_EQ(WriteOrder(), std::vector<uint16_t>{});
  EXPECT_EQ(Boxes("Please enter an integer between 1025 and 65535."), 1u);
}

TEST_F(RemotePagesTest, TwentyOpenSearchCloseCycles) {
  Start(RemoteProfile());
  StartResponders();
  // The device and both responders run through all cycles; only the control and its page are made
  // anew.
  for (int cycle = 0; cycle < 20; ++cycle) {
    SCOPED_TRACE(cycle);
    if (cycle > 0) {
      // The base class's SetUp is named explicitly, because the derived fixture's steps would also
      // replace the device. Connect and Register then give the new control what Start gave the
      // first one.
      ParamdeskTest::SetUp();
      Connect(*ctrl_);
      Register(*ctrl_);
    }
    auto* page = OpenRemote();
    ASSERT_NE(page, nullptr);
    Click(*page, P::kSearch);
    ASSERT_TRUE(tavix::test::Await([&] { return page->FoundRows() == 2; }));
    // A search still answering while the page goes.
    Click(*page, P::kSearch);
    // Destroys the control while answers to the second search may still be on their way, which is
    // the case this loop repeats.
    ParamdeskTest::TearDown();
  }
  // The last TearDown of the fixture finds the control gone already.
  ParamdeskTest::SetUp();
  Connect(*ctrl_);
}

// --- vehicle ---

TEST_F(RemotePagesTest, VehicleSaveOfWhatWasReadWritesEveryChannelThenTheVehicleRecordUnchanged) {
  Start(VehicleProfile(), {{kShowVehicle, "1"}});
  auto* page = OpenVehicle();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->Channels(), 16);
  EXPECT_EQ(Items(*page, V::kChannel).front(), "Channel 01");
  EXPECT_EQ(page->Item<QComboBox>(V::kBootHour)->currentText().toStdString(), "07:00");
  EXPECT_EQ(page->GetItemText(V::kDelay), "5");
  EXPECT_EQ(page->GetItemText(V::kName), "Route 12");
  std::map<int, std::vector<uint8_t>> before;
  // Each channel has an overlay record of its own, so sixteen copies are needed to show that none
  // of them changed.
  for (int c = 0; c < 16; ++c) before[c] = Config(L::kChannelOsdConfig, c);
  const auto vehicleBefore = Config(L::kVehicleConfig);
  device_->device().ClearTrace();
  Click(*page, V::kSave);
  EXPECT_EQ(Boxes("Operation failed!"), 0u);
  // Sixteen overlay writes, one for each channel, and then the single vehicle record, seventeen in
  // all. The vehicle record has to come last.
  std::vector<uint16_t> expected(16, L::kChannelOsdConfig);
  expected.push_back(L::kVehicleConfig);
  EXPECT_EQ(WriteOrder(), expected);
  for (int c = 0; c < 16; ++c)
    EXPECT_EQ(Differences(before[c], Config(L::kChannelOsdConfig, c)), std::vector<size_t>{}) << "channel " << c;
  EXPECT_EQ(Differences(vehicleBefore, Config(L::kVehicleConfig)), std::vector<size_t>{});
  Save(page, "vehicle-page");
}

TEST_F(RemotePagesTest, VehicleValuesOutOfRangeSendNothing) {
  // The second key switches off the hiding of the speed fields, so that they can be checked and
  // filled in.
  Start(VehicleProfile(), {{kShowVehicle, "1"}, {"CfgFunction/FUNC_Hide_Vicle_OverSpeed", "0"}});
  auto* page = OpenVehicle();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->GetDlgItem(V::kOverSpeed)->isHidden());
  // One more than the highest accepted delay. As with the remote page's port, the whole save stops
  // before anything is written.
  PutText(*page, V::kOverDelay, "301");
  device_->device().ClearTrace();
  Click(*page, V::kSave);
  EXPECT_EQ(WriteOrder(), std::vector<uint16_t>{});
  EXPECT_EQ(Boxes("Please enter an integer between 0 and 300."), 1u);
  // Typed speeds are clamped: over speed 1..1000, low speed below it.
  PutText(*page, V::kOverDelay, "10");
  PutText(*page, V::kOverSpeed, "60");
  PutText(*page, V::kLowSpeed, "80");
  // With the over speed at 60, a low speed of 80 is pulled down to 60 - 1 = 59 as soon as it is
  // typed.
  EXPECT_EQ(page->GetItemText(V::kLowSpeed), "59");
  PutText(*page, V::kName, "ABCDEFGHIJK");
  // Eleven letters were entered and ten remain, since the name field drops what goes beyond its
  // limit.
  EXPECT_EQ(page->GetItemText(V::kName), "ABCDEFGHIJ");
  Save(page, "vehicle-page-speeds");
}

TEST_F(RemotePagesTest, AChannelWhoseOverlaysWereNotReadIsSkippedAndReported) {
  Start(VehicleProfile(), {{kShowVehicle, "1"}});
  // Added after Start but before the page opens, because the page reads the overlays of all
  // channels as it loads.
  g_failedReads.insert({L::kChannelOsdConfig, 3});
  auto* page = OpenVehicle();
  ASSERT_NE(page, nullptr);
  const auto channelThree = Config(L::kChannelOsdConfig, 3);
  // The name is also copied into each channel's overlay record, so the edit would show up in
  // channel 3 if that channel were written after all.
  PutText(*page, V::kName, "Line 7");
  device_->device().ClearTrace();
  Click(*page, V::kSave);
  // Fifteen overlay writes instead of sixteen. One unread channel does not hold back the others or
  // the vehicle record.
  std::vector<uint16_t> expected(15, L::kChannelOsdConfig);
  expected.push_back(L::kVehicleConfig);
  EXPECT_EQ(WriteOrder(), expected);
  EXPECT_EQ(page->Unread(), std::vector<int>{3});
  // The message counts channels from 1, so index 3 is reported as 4.
  EXPECT_EQ(Boxes("The overlays of these channels could not be read and were not saved: 4"), 1u);
  // Writing a channel that was never read would replace its overlays with whatever the page held
  // for it, so the stored record has to stay as it was.
  EXPECT_EQ(Config(L::kChannelOsdConfig, 3), channelThree);
  // Channel 5 stands for the channels that were read: the new name did reach its overlay text.
  EXPECT_STREQ(RecordOf<L::ChannelOsdRecord>(Config(L::kChannelOsdConfig, 5)).board.text, "Line 7");
}

}  // namespace
}  // namespace tavix::paramdesk::test
