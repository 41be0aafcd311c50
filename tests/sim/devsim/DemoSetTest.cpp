// The demonstration set: devices on loopback ports, the LAN search for all of them, and
// the device list a fresh operator's client loads.
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <sys/stat.h>
#include <unistd.h>

#include <set>

#include "platform/Folders.h"
#include "platform/SecretBox.h"
#include "sdk/devproto/SearchPackets.h"
#include "sdk/devproto/SessionPackets.h"
#include "sdk/netsdk/NetSdk.h"
#include "sim/devsim/HostRecordDefaults.h"
#include "sim/devsim/DemoSet.h"
#include "sim/devsim/SocketUtil.h"
#include "tests/sim/devsim/TestPeers.h"
#include "tests/support/TestEnvironment.h"

namespace tavix::devsim::test {
namespace {

// A missing attribute comes back as "<missing>", so it can't be mistaken for one that is present
// but empty. The check for an unnamed channel's title relies on that difference.
std::string Attr(const tinyxml2::XMLElement* e, const char* name) {
  const char* v = e->Attribute(name);
  return v ? v : "<missing>";
}

// Returns direct children in document order and skips siblings of other names. The tests index
// into the result, so position 1 under "Channel" is the device's second channel.
std::vector<const tinyxml2::XMLElement*> Children(const tinyxml2::XMLElement* e, const char* name) {
  std::vector<const tinyxml2::XMLElement*> out;
  for (auto* c = e->FirstChildElement(name); c != nullptr; c = c->NextSiblingElement(name)) out.push_back(c);
  return out;
}

// Starts the demonstration devices with their configuration kept under a temporary folder. The
// search port is given as 0, so a test must ask searchPort() for the port in use, just as it asks
// server(i).port().
class DemoSetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = tavix::test::MakeTempDir("demo");
    DemoSet::Settings settings;
    settings.configFolder = folder_ / "config";
    settings.searchPort = 0;
    set_ = std::make_unique<DemoSet>(settings, DemoSet::DemonstrationDevices());
    // A fatal failure here makes gtest skip the test body, so the tests may use set_ without
    // checking that it started.
    ASSERT_TRUE(set_->Start());
  }
  std::filesystem::path folder_;
  std::unique_ptr<DemoSet> set_;
};

TEST_F(DemoSetTest, DeviceListDescribesEveryRunningDevice) {
  // The names are set before the list is written because the titles come from the servers. Two
  // names for sixteen channels leave the third unnamed, and the second name holds characters that
  // XML must escape.
  set_->server(1).SetChannelNames({"Gate", "Yard & <Hall>"});
  set_->server(0).SetAlarmOutputNames({"Siren"});
  const std::filesystem::path list = folder_ / "device.xml";
  ASSERT_TRUE(set_->WriteDeviceList(list, false));
  const std::string text = tavix::test::ReadFile(list);
  // Searching backwards from position 0 can match only at position 0, so this is a "starts with"
  // test.
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>", 0), 0u) << text.substr(0, 80);
  tinyxml2::XMLDocument doc;
  ASSERT_EQ(doc.Parse(text.c_str()), tinyxml2::XML_SUCCESS);
  const auto* root = doc.FirstChildElement("Organization");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(Attr(root, "grade"), "1");
  EXPECT_EQ(Attr(root, "MaxDeviceId"), "1004");
  const auto devices = Children(root, "Device");
  ASSERT_EQ(devices.size(), 4u);

  // Attribute names in the order the client writes them.
  const std::vector<std::string> order = {"id", "title", "desc", "UseDDNS", "DDNSIP", "DDNSPort", "DDNSDevName",
                                          "ip", "port", "manufacturer", "type", "model", "user", "password",
                                          "logintype", "cardsn", "rights", "alertout", "channel", "multiplay",
                                          "alarm", "AlarmOutputChnlCnt"};
  // tinyxml2 hands out attributes in document order, so comparing the two vectors catches a
  // missing, an extra or a misplaced attribute.
  std::vector<std::string> names;
  for (auto* a = devices[0]->FirstAttribute(); a != nullptr; a = a->Next()) names.push_back(a->Name());
  EXPECT_EQ(names, order);

  struct Expected {
    int id;
    std::string type;
    int channels, inputs, outputs;
    std::string camera;
  };
  const std::vector<Expected> expected = {
      {1001, "DVR", 4, 4, 1, "0"}, {1002, "NVR", 16, 16, 4, "0"}, {1003, "IPC", 1, 1, 1, "10"},
      {1004, "DVR", 32, 16, 4, "0"}};
  for (size_t i = 0; i < expected.size(); ++i) {
    const Expected& e = expected[i];
    const auto* d = devices[i];
    SCOPED_TRACE(e.id);
    EXPECT_EQ(Attr(d, "id"), std::to_string(e.id));
    EXPECT_EQ(Attr(d, "type"), e.type);
    EXPECT_EQ(Attr(d, "ip"), "127.0.0.1");
    EXPECT_EQ(Attr(d, "port"), std::to_string(set_->server(i).port()));
    EXPECT_EQ(Attr(d, "user"), "admin");
    // Sealed as the client seals it, under the program folder's key.
    platform::SecretKey key;
    // Fatal, because opening the passwords below would tell nothing if the key had not been read.
    ASSERT_EQ(platform::ReadSecretKeyFile(platform::DeviceKeyFilePath(platform::ProgramFolder()), key),
              platform::KeyFileResult::Ok);
    std::string password;
    // The device id goes in as text, "1002" for the second device, together with the sealed
    // password. The result code and the opened text are checked separately.
    EXPECT_EQ(platform::OpenSealedText(key, Attr(d, "password"), std::to_string(e.id), password),
              platform::OpenResult::Ok);
    EXPECT_EQ(password, "demo");
    EXPECT_EQ(Attr(d, "logintype"), "0");
    EXPECT_EQ(Attr(d, "channel"), std::to_string(e.channels));
    EXPECT_EQ(Attr(d, "alarm"), std::to_string(e.inputs));
    EXPECT_EQ(Attr(d, "AlarmOutputChnlCnt"), std::to_string(e.outputs));
    const auto channels = Children(d, "Channel");
    // The count is checked first and fatally, since the loop and the later checks by index depend
    // on it.
    ASSERT_EQ(channels.size(), static_cast<size_t>(e.channels));
    for (size_t c = 0; c < channels.size(); ++c) {
      EXPECT_EQ(Attr(channels[c], "num"), std::to_string(c + 1));
      // The number counts from 1 but the id counts from 0: the second channel of device 1002 has
      // num 2 and id 1002 * 10000 + 1 = 10020001.
      EXPECT_EQ(Attr(channels[c], "id"), std::to_string(int64_t{e.id} * 10000 + static_cast<int64_t>(c)));
      EXPECT_EQ(Attr(channels[c], "camera"), e.camera);
    }
    const auto inputs = Children(d, "Alarm");
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_EQ(inputs.size(), static_cast<size_t>(e.inputs));
    // Alarm inputs start 1000 above the device's base, so the last of the 16 inputs of device 1002
    // is 10020000 + 1000 + 15 = 10021015. Outputs start 4000 above it, at 10024000, which keeps
    // the three ranges apart.
    EXPECT_EQ(Attr(inputs.back(), "id"), std::to_string(int64_t{e.id} * 10000 + 1000 + e.inputs - 1));
    const auto outputs = Children(d, "AlarmOutputChnl");
    ASSERT_EQ(outputs.size(), static_cast<size_t>(e.outputs));
    EXPECT_EQ(Attr(outputs.front(), "id"), std::to_string(int64_t{e.id} * 10000 + 4000));
  }
  // Names as the devices serve them, escaped in the file and read back whole.
  EXPECT_EQ(Attr(Children(devices[1], "Channel")[1], "title"), "Yard & <Hall>");
  EXPECT_EQ(Attr(Children(devices[1], "Channel")[2], "title"), "") << "unnamed: the client names it at login";
  EXPECT_EQ(Attr(Children(devices[0], "AlarmOutputChnl")[0], "title"), "Siren");
  // An alarm input without a name set is listed under its default name, unlike an unnamed channel,
  // whose title stays empty.
  EXPECT_EQ(Attr(Children(devices[2], "Alarm")[0], "title"), "Alarm In 1");

  // The struct keyword is needed because stat also names the function called on the next line.
  struct stat st{};
  ASSERT_EQ(stat(list.c_str(), &st), 0);
  // st_mode carries the file type as well, so the mask keeps the permission bits alone. 0600 lets
  // the owner read and write and gives group and others nothing.
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the list holds passwords";
}

// Without the overwrite flag a list is written when there is no file, when the listed device
// carries the set's own description, or when the list has no devices. A list with another
// description, or a file that does not parse, is refused.
TEST_F(DemoSetTest, ListOfOtherDevicesIsReplacedOnlyWhenAsked) {
  const std::filesystem::path list = folder_ / "device.xml";
  struct Case {
    std::string existing;  // empty: no file
    bool overwrite;
    bool written;
  };
  // This list and the next both hold device id 1001 but differ in the description, so an id match
  // alone can't make a list count as the set's own.
  const std::string foreign =
      "<?xml version=\"1.0\"?><Organization grade=\"1\"><Device id=\"1001\" desc=\"mine\"/></Organization>";
  const std::string ours = std::string("<Organization><Device id=\"1001\" desc=\"") + DemoSet::kDescription +
                           "\"/></Organization>";
  const std::vector<Case> cases = {
      {"", false, true}, {ours, false, true}, {foreign, false, false}, {"<broken", false, false},
      {foreign, true, true}, {"<Organization grade=\"1\"/>", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.existing);
    // Clears what the previous case left behind, so that an empty text really means no file.
    // Removing a file that does not exist is no error for this call.
    std::filesystem::remove(list);
    if (!c.existing.empty()) {
      ASSERT_TRUE(tavix::test::WriteFile(list, c.existing));
    }
    EXPECT_EQ(set_->WriteDeviceList(list, c.overwrite), c.written);
    const std::string now = tavix::test::ReadFile(list);
    if (c.written) {
      // None of the prepared texts contains MaxDeviceId, so finding it proves that the file was
      // replaced.
      EXPECT_NE(now.find("MaxDeviceId=\"1004\""), std::string::npos);
    } else {
      EXPECT_EQ(now, c.existing) << "a refused list is left as it was";
    }
  }
}

TEST_F(DemoSetTest, EveryDeviceAnswersLoginsAndTheSearch) {
  // Serves two checks: four entries show that no two devices share a port, and the same set is
  // later compared with the ports announced in the search.
  std::set<uint16_t> ports;
  for (size_t i = 0; i < set_->size(); ++i) {
    ports.insert(set_->server(i).port());
    TcpLink link(ConnectTcp("127.0.0.1", set_->server(i).port(), kWaitMs));
    link.Send(*devproto::EncodeLoginRequest({"admin", "demo", 0}));
    auto reply = link.Next();
    ASSERT_TRUE(reply);
    auto login = devproto::DecodeLoginReply(*reply);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->status, devproto::LoginStatus::LoggedIn);
    EXPECT_EQ(login->channels, set_->device(i).profile.channels);
  }
  EXPECT_EQ(ports.size(), 4u) << "each device on a port of its own";

  // The fixture asked for port 0, so a value other than 0 here shows that the port really in use
  // is reported.
  ASSERT_NE(set_->searchPort(), 0);
  UdpPeer peer;
  peer.SendTo(set_->searchPort(), devproto::EncodeSearchQuery(devproto::kSearchBinary));
  std::set<uint16_t> announced;
  // A single query must bring one datagram per device. They may arrive in any order, so the ports
  // are gathered in a set; a device answering twice in place of another would leave the set one
  // short.
  for (int i = 0; i < 4; ++i) {
    auto bytes = peer.Receive();
    ASSERT_TRUE(bytes);
    auto datagram = devproto::ParseDatagram(bytes->data(), bytes->size());
    ASSERT_TRUE(datagram);
    auto reply = devproto::DecodeSearchReply(*datagram);
    ASSERT_TRUE(reply);
    EXPECT_EQ(devproto::Ipv4Text(reply->config.address()), "127.0.0.1");
    EXPECT_EQ(devproto::Ipv4Text(reply->config.mask()), "255.255.255.0");
    EXPECT_EQ(devproto::Ipv4Text(reply->config.gateway()), "127.0.0.1");
    announced.insert(reply->config.port());
  }
  EXPECT_EQ(announced, ports);
}

// Each device reports a platform list of its own; no number is reported twice across the
// set, and every rule file switches on the two pages of platforms 33 and 37.
TEST_F(DemoSetTest, EachDeviceReportsItsOwnPlatformsAndRuleSwitches) {
  ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
  // Holds the distinct platform numbers, while entries counts all that were read. If a number
  // turned up twice, within a device or across two, the set would end up smaller than the count.
  std::set<int> numbers;
  size_t entries = 0;
  for (size_t i = 0; i < set_->size(); ++i) {
    SCOPED_TRACE(set_->device(i).title);
    const int32_t login = NetSdk_Login("127.0.0.1", set_->server(i).port(), "admin", "demo", nullptr, nullptr);
    ASSERT_GT(login, 0);
    // Zeroed so that the text read from the buffer still ends properly if the device sends it
    // without a terminator.
    char text[1024] = {};
    uint32_t length = 0;
    ASSERT_EQ(NetSdk_GetDevConfig(login, kPlatformListBlock, text, sizeof text, &length, kWaitMs), 1);
    const std::string list = text;
    EXPECT_NE(list, kPlatformList);
    EXPECT_LE(list.size(), 1022u);
    // Splits the list at "&&". For "5&&12" the first round takes "5" and moves start to 3; the
    // second finds no separator, takes "12" up to the end and moves start past the size. An empty
    // list still counts as one entry, with number 0.
    for (size_t start = 0; start <= list.size();) {
      const size_t end = std::min(list.find("&&", start), list.size());
      // atoi stops at the first character that is not a digit, so an entry may carry more text
      // after its number.
      numbers.insert(std::atoi(list.substr(start, end - start).c_str()));
      ++entries;
      start = end + 2;
    }
    NetSdk_Logout(login);
    const std::string& rules = set_->device(i).profile.ruleFile;
    // The searches below start at the section header, so a switch placed in an earlier section
    // does not satisfy them. The line breaks on both sides of a key make it match a whole line:
    // "Insert_Volmar=10" would not pass.
    const size_t playFunc = rules.find("[PlayFunc]");
    ASSERT_NE(playFunc, std::string::npos);
    EXPECT_NE(rules.find("\r\nInsert_Volmar=1\r\n", playFunc), std::string::npos);
    EXPECT_NE(rules.find("\r\nInsert_Dorvelinta=1\r\n", playFunc), std::string::npos);
  }
  NetSdk_Cleanup();
  EXPECT_EQ(numbers.size(), entries);
  EXPECT_EQ(numbers.count(33) + numbers.count(37), 0u);
  EXPECT_EQ(numbers.size(), 35u);
}

// The 32-channel recorder: settings per channel, the matrix spot output, a SIP account, the
// OEM vendor text and the host switches of the pages no other device shows.
TEST_F(DemoSetTest, TheThirtyTwoChannelRecorderShowsThePagesTheOthersLeaveOut) {
  // Indexes count from 0, so this is the fourth device, listed under id 1004.
  const DemoDevice& big = set_->device(3);
  EXPECT_EQ(big.title, "Demo DVR 32");
  EXPECT_EQ(big.profile.channels, 32);
  ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
  const int32_t login = NetSdk_Login("127.0.0.1", set_->server(3).port(), "admin", "demo", nullptr, nullptr);
  ASSERT_GT(login, 0);
  // The reply is read as an array of 32-bit values, so 2048 bytes have room for 512 of them. Entry
  // 30 starts at byte 120 and entry 11 at byte 44.
  std::vector<uint8_t> functions(2048, 0);
  uint32_t length = 0;
  ASSERT_EQ(NetSdk_QueryDevState(login, 26, functions.data(), 2048, &length, kWaitMs), 1);
  EXPECT_EQ(devproto::ReadU32(&functions[30 * 4]), 1u) << "per-channel records";
  EXPECT_EQ(devproto::ReadU32(&functions[11 * 4]), 3u) << "video matrix and matrix spot";
  uint8_t sip[20] = {};
  ASSERT_EQ(NetSdk_QueryDevState(login, 353, sip, sizeof sip, &length, kWaitMs), 1);
  EXPECT_EQ(devproto::ReadU32(sip), 1u);
  char vendor[384] = {};
  ASSERT_EQ(NetSdk_GetDevConfig(login, kVendorBlock, vendor, sizeof vendor, &length, kWaitMs), 1);
  EXPECT_STREQ(vendor, "Calvisto");
  NetSdk_Logout(login);
  NetSdk_Cleanup();
  const std::string& rules = big.profile.ruleFile;
  const size_t playFunc = rules.find("[PlayFunc]");
  for (const char* key : {"FUNC_Use_New_Merge_Comm", "FUNC_Show_Upnp", "Func_Show_User_State_Manage",
                          "FUNC_Show_Vehicle", "FUNC_Hide_Old_LogPage"}) {
    // find() gives npos, the largest size_t, for a key that is missing. The comparison therefore
    // fails for an absent key as well as for one placed after [PlayFunc].
    const size_t at = rules.find(std::string("\r\n") + key + "=1\r\n");
    EXPECT_LT(at, playFunc) << key << " in [CfgFunction]";
  }
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(set_->device(i).profile.ruleFile.find("FUNC_Show_Upnp"), std::string::npos) << i;
    EXPECT_FALSE(set_->device(i).profile.sipAccount) << i;
  }
}

// A saved network record naming another loopback address moves the device there: it
// answers at that address on its port.
TEST_F(DemoSetTest, ASavedLoopbackAddressMovesTheDevice) {
  DeviceServer& server = set_->server(0);
  auto network = server.config().Get(kNetwork, devproto::kDeviceWide);
  // The size is checked before bytes 32 to 47 are overwritten in place.
  ASSERT_TRUE(network && network->size() == kNetworkSize);
  // The address text has 16 bytes at offset 32. Clearing them first leaves seven zero bytes after
  // the nine characters of the new address, so nothing of a longer old one remains.
  std::fill(network->begin() + 32, network->begin() + 48, 0);
  const std::string moved = "127.0.0.9";
  std::copy(moved.begin(), moved.end(), network->begin() + 32);
  ASSERT_EQ(NetSdk_Init(nullptr, 0), 1);
  const int32_t login = NetSdk_Login("127.0.0.1", server.port(), "admin", "demo", nullptr, nullptr);
  ASSERT_GT(login, 0);
  // The record goes in through a client login at the old address, so the move follows from a
  // configuration write as a client makes it, not from a direct change to the store.
  EXPECT_EQ(NetSdk_SetChannelConfig(login, kNetwork, -1, network->data(), kNetworkSize, kWaitMs), 1);
  NetSdk_Logout(login);
  EXPECT_EQ(server.movedAddress(), moved);
  const int32_t there = NetSdk_Login(moved.c_str(), server.port(), "admin", "demo", nullptr, nullptr);
  EXPECT_GT(there, 0);
  NetSdk_Logout(there);
  NetSdk_Cleanup();
}

// Server 2 is device 1003, so its record must appear in the folder of that id and not in the one
// of device 1001. The file is looked for right after Set, which therefore has to write it before
// returning.
TEST_F(DemoSetTest, ConfigurationRecordsAreKeptPerDevice) {
  ASSERT_TRUE(set_->server(2).config().Set(8, 0, {7, 0, 0, 0}));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "config" / "1003" / ConfigStore::FileName(8, 0)));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "config" / "1001" / ConfigStore::FileName(8, 0)));
}

TEST(DemoSetStartTest, EveryDeviceRegistersWithTheListener) {
  // Created before the set, because its port goes into the settings and it must be listening when
  // the devices connect.
  TcpListener listener;
  DemoSet::Settings settings;
  settings.registerAddress = "127.0.0.1";
  settings.registerPort = listener.port();
  DemoSet set(settings, DemoSet::DemonstrationDevices());
  ASSERT_TRUE(set.Start());
  std::set<std::string> ids;
  for (int i = 0; i < 4; ++i) {
    auto link = listener.Accept();
    ASSERT_TRUE(link);
    auto packet = link->Next();
    ASSERT_TRUE(packet);
    EXPECT_EQ(packet->command(), devproto::cmd::kRegistration);
    EXPECT_EQ(packet->U8(8), 7);
    // The body is compared whole, so it has to be the bare id with no terminator. The links may
    // arrive in any order, hence the set.
    ids.insert(std::string(packet->body().begin(), packet->body().end()));
  }
  EXPECT_EQ(ids, (std::set<std::string>{"1001", "1002", "1003", "1004"}));
  set.Stop();
}

TEST(DemoSetStartTest, PortInUseFailsAndLeavesNothingRunning) {
  TcpListener taken;
  auto devices = DemoSet::DemonstrationDevices();
  // The third device gets a port that is already taken, so the start fails after earlier devices
  // have come up. That is the state the clean-up has to handle.
  devices[2].port = taken.port();
  DemoSet set(DemoSet::Settings{}, devices);
  EXPECT_FALSE(set.Start());
  // The port filled in for the first device must still be readable after the failure, since the
  // connection attempt below needs it.
  ASSERT_NE(set.device(0).port, 0) << "the first device had started";
  const int fd = ConnectTcp("127.0.0.1", set.device(0).port, kWaitMs);
  EXPECT_LT(fd, 0) << "the first device still listens after the failed start";
  if (fd >= 0) close(fd);
  set.Stop();  // harmless after a failed start
}

TEST(DemoSetTypeTest, TypeTextFollowsTheDeviceTypeCode) {
  const std::vector<std::pair<uint8_t, std::string>> cases = {
      {0, "DVR"},  {3, "NVS"},  {15, "DVR"},    {19, "IPSD"}, {20, "IPC"},  {21, "NVS"},
      {25, "DVR"}, {29, "SVR"}, {30, "SVR_BS"}, {31, "NVR"},  {32, "DVR"},  {26, "NVS"}};
  // The code is cast to int because a uint8_t would be printed as a character.
  for (const auto& [code, text] : cases) EXPECT_EQ(DemoSet::TypeText(code), text) << int(code);
}

}  // namespace
}  // namespace tavix::devsim::test
