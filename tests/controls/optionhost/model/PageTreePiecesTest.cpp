/*
 * Runs the page-tree code against a device held in memory and checks which rights a user holds,
 * which extra pages a device gets, and which device reads that costs. A DeviceSetup describes a
 * device, MakeDevice turns it into raw records, and Select passes those through CollectDeviceFacts
 * and SelectExtraPages. Accounts builds the account record, which goes to HasRight directly or is
 * served by the fake device. The fake's call log lets a test compare the order and wait times of
 * reads. The entry-point table reaches the fake through one static pointer, so devices are used
 * one after another.
 */
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "controls/optionhost/model/PageTree.h"
#include "tests/controls/optionhost/model/PiecesFakeSdk.h"

namespace tavix::optionhost {
namespace {

using test::PutLe32;
using test::PutText;

struct User {
  std::string name;
  std::vector<uint32_t> rights;
};

// An account record written field by field at the record's offsets.
std::vector<uint8_t> Accounts(const std::vector<std::pair<uint32_t, std::string>>& rights, const std::vector<User>& users) {
  // Right entries take 68 bytes from offset 4, an id followed by a name, so the second right has
  // its id at 72 and its name at 76. User entries take 512 bytes from offset 15940, with the name
  // first, the number of rights at +32 and the ids from +36. The Put helpers do not check bounds,
  // so the lists passed in must fit kAccountRecordSize.
  std::vector<uint8_t> record(kAccountRecordSize, 0);
  PutLe32(record, 0, static_cast<uint32_t>(rights.size()));
  for (size_t i = 0; i < rights.size(); ++i) {
    PutLe32(record, 4 + i * 68, rights[i].first);
    PutText(record, 4 + i * 68 + 4, rights[i].second);
  }
  PutLe32(record, 15928, static_cast<uint32_t>(users.size()));
  for (size_t u = 0; u < users.size(); ++u) {
    const size_t at = 15940 + u * 512;
    PutText(record, at, users[u].name);
    PutLe32(record, at + 32, static_cast<uint32_t>(users[u].rights.size()));
    for (size_t r = 0; r < users[u].rights.size(); ++r) PutLe32(record, at + 36 + r * 4, users[u].rights[r]);
  }
  return record;
}

const std::vector<std::pair<uint32_t, std::string>> kRights = {
    {7, "NetConfig"}, {9, "VideoInputConfig"}, {11, "PTZControl"}};

TEST(PageTreePiecesTest, RightsFailClosed) {
  // The second admin entry holds right 11, which the first lacks. A lookup that went on past the
  // first match would grant PTZControl.
  const std::vector<uint8_t> record = Accounts(kRights, {{"guest", {11}}, {"admin", {7, 9}}, {"admin", {11}}});
  struct Case {
    const char* name;
    std::vector<uint8_t> accounts;
    const char* user;
    const char* right;
    // The standard and HD results differ in a single row: a right the record does not name is
    // granted in standard mode and refused in HD mode.
    int standard;
    int hd;
  };
  const std::vector<Case> cases = {
      {"record not read", {}, "admin", "NetConfig", 0, 0},
      {"held", record, "admin", "NetConfig", 1, 1},
      {"right name in other case", record, "admin", "netconfig", 1, 1},
      {"not held", record, "guest", "NetConfig", 0, 0},
      {"the first entry of a name counts", record, "admin", "PTZControl", 0, 0},
      {"user name in other case", record, "Admin", "NetConfig", 0, 0},
      {"user not listed", record, "nobody", "NetConfig", 0, 0},
      {"right not named by the device", record, "admin", "Storage", 1, 0},
      {"empty user", record, "", "NetConfig", 0, 0},
      {"empty right", record, "admin", "", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HasRight(c.accounts, c.user, c.right, false), c.standard) << c.name;
    EXPECT_EQ(HasRight(c.accounts, c.user, c.right, true), c.hd) << c.name;
  }
  // The last right entry of a name gives its id.
  const std::vector<uint8_t> twice = Accounts({{7, "NetConfig"}, {8, "NETCONFIG"}}, {{"admin", {8}}});
  // Right names compare without case, so NETCONFIG replaces id 7 by id 8 for the same name. The
  // user holds just 8, so a lookup that stopped at the first entry would give 0.
  EXPECT_EQ(HasRight(twice, "admin", "NetConfig", false), 1);
}

TEST(PageTreePiecesTest, AccountCountsAreBoundedBy100RightsAnd200Users) {
  // Counts beyond the bounds read as the bounds: entries past them are never looked at.
  std::vector<User> users(201, User{"filler", {}});
  // Indexes 199 and 200 are the 200th and 201st users, the last inside the bound and the first
  // outside it. Both hold right 7, so only the bound can make their results differ.
  users[199] = User{"last", {7}};
  users[200] = User{"beyond", {7}};
  std::vector<std::pair<uint32_t, std::string>> rights(101, {1, "Other"});
  // Index 99 is the 100th right, the last one read, so finding NetConfig here shows that the bound
  // is not one too low.
  rights[99] = {7, "NetConfig"};
  rights[100] = {8, "Beyond"};
  std::vector<uint8_t> record = Accounts(rights, users);
  EXPECT_EQ(HasRight(record, "last", "NetConfig", true), 1);
  EXPECT_EQ(HasRight(record, "beyond", "NetConfig", true), 0);
  EXPECT_EQ(HasRight(record, "last", "Beyond", true), 0) << "right 101 is not read";
  // Counts a device could never hold stay inside the record.
  PutLe32(record, 0, 0xFFFFFFFFu);
  PutLe32(record, 15928, 0xFFFFFFFFu);
  // The user's own right count is blown up as well. Right 7 is the first id in that entry, so it
  // is still found.
  PutLe32(record, 15940 + 199 * 512 + 32, 0xFFFFFFFFu);
  EXPECT_EQ(HasRight(record, "last", "NetConfig", true), 1);
  // An unlisted name gives the search no match to stop at, so it has to end at the user bound.
  EXPECT_EQ(HasRight(record, "nobody", "NetConfig", true), 0);
}

// A device as the page tree sees it.
struct DeviceSetup {
  uint8_t type = 0;
  std::string model;
  std::vector<std::pair<size_t, uint32_t>> capabilities;  // (offset, value)
  // When empty, the fake fails the account read, which is how the cases with unread rights are set
  // up.
  std::vector<uint8_t> accounts;
  std::string platformText;  // empty: block 13 not served
  std::string vendor;        // empty: block 18 not served
  bool wireless = false;
  bool sip = false;
  std::string talkText;        // empty: none served
  size_t autoLogoutSize = 0;   // 0: configuration 120 not served

  // Each setter changes this object and returns a reference to it, so a case reads as one chain
  // from Dev(). That temporary ends with the full expression, so a result that must last longer
  // has to be copied, as the case tables do.
  DeviceSetup& Type(uint8_t v) { type = v; return *this; }
  DeviceSetup& Model(std::string v) { model = std::move(v); return *this; }
  DeviceSetup& Caps(std::vector<std::pair<size_t, uint32_t>> v) { capabilities = std::move(v); return *this; }
  DeviceSetup& Users(std::vector<uint8_t> v) { accounts = std::move(v); return *this; }
  DeviceSetup& Platforms(std::string v) { platformText = std::move(v); return *this; }
  DeviceSetup& Vendor(std::string v) { vendor = std::move(v); return *this; }
  DeviceSetup& Wireless() { wireless = true; return *this; }
  DeviceSetup& Sip() { sip = true; return *this; }
  DeviceSetup& Talk(std::string v) { talkText = std::move(v); return *this; }
  // The default of 8 bytes brings up the Auto Logout page, while a case with 12 bytes expects
  // none. The record's length matters here, as its content stays zero.
  DeviceSetup& AutoLogout(size_t size = 8) { autoLogoutSize = size; return *this; }
};
DeviceSetup Dev() { return {}; }

// The capability block, configuration 1, the model record and the wireless and SIP states are
// served for every setup, zeroed where nothing was set. The other records are left out when their
// field is empty or 0, so those reads fail instead of returning zeros.
test::FakeDevice MakeDevice(const DeviceSetup& s) {
  test::FakeDevice device;
  std::vector<uint8_t> caps(kCapabilityBlockSize, 0);
  // Offsets count bytes and values are 32 bits wide, so {84, 4} sets bit 2 of the value at byte
  // 84.
  for (const auto& [offset, value] : s.capabilities) PutLe32(caps, offset, value);
  device.states[kCapabilityState] = caps;
  std::vector<uint8_t> system(212, 0);
  system[148] = s.type;
  device.channelConfigs[{1, -1}] = system;
  std::vector<uint8_t> model(kModelRecordSize, 0);
  PutText(model, 49, s.model);
  device.blocks[kModelBlock] = model;
  device.accounts = s.accounts;
  if (!s.platformText.empty()) {
    std::vector<uint8_t> text(kPlatformTextSize, 0);
    // The cut keeps a long text inside the block. A text that fills the block leaves no closing
    // zero byte.
    PutText(text, 0, s.platformText.substr(0, kPlatformTextSize));
    device.blocks[kPlatformBlock] = text;
  }
  if (!s.vendor.empty()) {
    std::vector<uint8_t> vendor(kVendorRecordSize, 0);
    PutText(vendor, 0, s.vendor);
    device.blocks[kVendorBlock] = vendor;
  }
  device.states[kWirelessState] = {static_cast<uint8_t>(s.wireless ? 1 : 0), 0, 0, 0};
  std::vector<uint8_t> sip(kSipStateSize, 0);
  PutLe32(sip, 0, s.sip ? 1 : 0);
  device.states[kSipState] = sip;
  if (!s.talkText.empty()) {
    // The record is exactly as long as the text, with no zero added. A string holding one zero
    // byte passes the test above and becomes a one-byte record, which is the empty talk text case.
    std::vector<uint8_t> text(s.talkText.begin(), s.talkText.end());
    device.extendedConfigs[{kTalkFormatConfig, -1}] = text;
  }
  if (s.autoLogoutSize != 0) device.channelConfigs[{kAutoLogoutConfig, -1}] = std::vector<uint8_t>(s.autoLogoutSize, 0);
  return device;
}

using Pages = std::vector<std::pair<int32_t, std::string>>;  // (page type, name keys), index from 1 on

// The device must stay alive until SelectExtraPages returns, because some reads are made only
// while the pages are being chosen.
Pages Select(const DeviceSetup& setup, bool hd, const std::set<std::string>& switches, int32_t uiMode,
             std::vector<std::string>* calls = nullptr) {
  test::FakeDevice device = MakeDevice(setup);
  const HostSdkApi api = device.Api();
  const DeviceFacts facts = CollectDeviceFacts(api, 3, false);
  const std::vector<ExtraPage> pages =
      SelectExtraPages(facts, hd, [&](const std::string& key) { return switches.count(key) != 0; }, uiMode, "admin");
  Pages out;
  for (size_t i = 0; i < pages.size(); ++i) {
    // Page indexes must run from 1 without gaps. Checking that here lets the expected lists leave
    // them out.
    EXPECT_EQ(pages[i].index, static_cast<int>(i + 1)) << pages[i].nameKey;
    // A page with two keys is written with a plus between them, so OSD and C_Enable become
    // OSD+C_Enable.
    out.emplace_back(pages[i].pageType, pages[i].nameKey + (pages[i].suffixKey.empty() ? "" : "+" + pages[i].suffixKey));
  }
  // Taken after the selection so that the late reads are in the log too. It replaces the caller's
  // list, so one vector can serve several runs.
  if (calls != nullptr) *calls = device.calls;
  return out;
}

// Holds NetConfig and VideoInputConfig but not PTZControl. It is built from kRights during static
// initialization, so it has to stay below kRights in this file.
const std::vector<uint8_t> kAdmin = Accounts(kRights, {{"admin", {7, 9}}});
// Hide_IP_Filter and Hide_Talk_Encode are left out because they take pages away.
const std::set<std::string> kAllSwitches = {
    "PlayBack_RainBrush_Show", "Insert_GPS",      "Insert_Sniffer_Ex", "ATM/POS",           "Insert_DNS",
    "Insert_AlmDecode",        "Insert_Panorama_Switch", "Insert_Lost_Focus", "Insert_Volmar", "Insert_PTZPoint",
    "OSD_Enable",              "Insert_Dorvelinta", "Insert_ChezaiWifi"};

TEST(PageTreePiecesTest, PagesFollowCapabilitiesRightsAndSwitches) {
  // The fixed part is 11 characters long, so the padding brings the texts to exactly 1,022 and
  // 1,023. The first still gives its two platform pages, the second gives none.
  const std::string thousand22 = "2:a&&10:b&&" + std::string(1022 - 11, 'z');
  const std::string thousand23 = "2:a&&10:b&&" + std::string(1023 - 11, 'z');
  struct Case {
    const char* name;
    DeviceSetup device;
    bool hd;
    std::set<std::string> switches;
    int32_t uiMode;
    Pages pages;
  };
  // A standard device gets these two pages without any capability or right, unless the matching
  // hide switch is on.
  const Pages hideable = {{510, "EXTEND_CFG_IP Filter"}, {511, "EXTEND_CFG_Talk Encode"}};
  // Fits only rows whose other pages come before these two. SIP, talk audio and auto logout come
  // after them, so rows with those pages list everything.
  const auto with = [&](Pages first) {
    first.insert(first.end(), hideable.begin(), hideable.end());
    return first;
  };
  // Pages are compared in order as well as by content. In a platform text, entries are split at &&
  // and the number before the colon picks the page: 2 gives page 1 and 10 gives page 5, while 0,
  // 1, 3, 4, 5 and x give none. The value 2 at offset 44 lacks bit 0 and brings no Video Matrix in
  // standard mode, but the HD row with the same value does list it.
  const std::vector<Case> cases = {
      {"standard, sniffer, no rule file", Dev().Caps({{36, 1}}), false, {}, 0, with({{502, "Sniffer"}})},
      {"standard, nothing", Dev(), false, {}, 0, hideable},
      {"standard, hide switches", Dev(), false, {"Hide_IP_Filter", "Hide_Talk_Encode"}, 0, {}},
      {"standard, rights not read: no NetConfig rows",
       Dev().Caps({{20, 1}}).Vendor("Other").Wireless(), false, {"Insert_DNS"}, 0, hideable},
      {"standard, every row",
       Dev().Type(20).Caps({{36, 1}, {20, 1}, {44, 1}, {84, 4}}).Users(kAdmin).Vendor("Other").Wireless().Sip()
           .Talk("1,16,8000,16&&1").AutoLogout(),
       false, kAllSwitches, 0,
       {{514, "Sniffer"}, {505, "IpcCC"}, {501, "Auto Register"}, {504, "DNS Setting"}, {500, "Wireless"},
        {507, "Video Matrix"}, {509, "CDMA/GPRS"}, {515, "MMS"}, {510, "EXTEND_CFG_IP Filter"},
        {511, "EXTEND_CFG_Talk Encode"}, {512, "Alarm Decoder"}, {513, "GPS"}, {517, "Panorama Switch"},
        {516, "Lost Focus"}, {33, "Remote license"}, {518, "PTZPoint"}, {520, "OSD+C_Enable"}, {37, "dorvelinta"},
        {525, "chezaiwifi"}, {524, "SIP SETTING"}, {503, "Talk Audio"}, {521, "Auto Logout"}}},
      {"standard, SIP, talk audio and auto logout", Dev().Sip().Talk("1,16,8000,16&&1").AutoLogout(), false, {}, 0,
       {{510, "EXTEND_CFG_IP Filter"}, {511, "EXTEND_CFG_Talk Encode"}, {524, "SIP SETTING"}, {503, "Talk Audio"},
        {521, "Auto Logout"}}},
      {"standard, an empty talk text, an auto logout record of 12 bytes",
       Dev().Talk(std::string(1, '\0')).AutoLogout(12), false, {}, 0, hideable},
      {"standard, card overlay", Dev().Caps({{36, 1}}), false, {"ATM/POS"}, 0, with({{523, "CARD OVERLAY"}})},
      {"standard, matrix needs bit 0", Dev().Caps({{44, 2}}), false, {}, 0, hideable},
      {"standard, Calvisto gets no DNS page", Dev().Users(kAdmin).Vendor("Calvisto"), false, {"Insert_DNS"}, 0,
       hideable},
      {"standard, platform pages first",
       Dev().Caps({{36, 1}}).Platforms("2:a&&10:b"), false, {}, 256,
       with({{1, "qumo"}, {5, "rimo"}, {502, "Sniffer"}})},
      {"platform pages only in mode 256", Dev().Platforms("2:a&&10:b"), false, {}, 0, hideable},
      {"mode 257 is mode 256 in the pop-up", Dev().Platforms("2:a"), false, {}, 257, with({{1, "qumo"}})},
      {"platform numbers without pages", Dev().Platforms("1:a&&3:b&&4:c&&5:d&&x:e&&0:f"), false, {}, 256,
       hideable},
      {"platform text of 1,022 characters", Dev().Platforms(thousand22), false, {}, 256,
       with({{1, "qumo"}, {5, "rimo"}})},
      {"platform text of 1,023 characters", Dev().Platforms(thousand23), false, {}, 256, hideable},
      {"HD, type 34 with VideoInputConfig", Dev().Type(34).Users(kAdmin), true, {}, 0,
       {{505, "IpcCC"}, {511, "EXTEND_CFG_Talk Encode"}}},
      {"HD, rights not read", Dev().Type(34), true, {}, 0, {{511, "EXTEND_CFG_Talk Encode"}}},
      {"HD, every row",
       Dev().Type(34).Model(TrafficCameraModels().front()).Caps({{36, 1}, {20, 1}, {44, 2}, {84, 4}}).Users(kAdmin).Wireless().Sip(),
       true, kAllSwitches, 0,
       {{514, "Sniffer"}, {501, "Auto Register"}, {500, "Wireless"}, {507, "Video Matrix"}, {509, "CDMA/GPRS"},
        {515, "MMS"}, {505, "IpcCC"}, {526, "KVT"}, {527, "RAINBRUSH"}, {511, "EXTEND_CFG_Talk Encode"},
        {513, "GPS"}, {524, "SIP SETTING"}}},
      {"HD, remote device by type", Dev().Type(33), true, {}, 0, {{519, "REMOTE DEVICE"}}},
      {"HD, type 15", Dev().Type(15), true, {}, 0, {{514, "Sniffer"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Select(c.device, c.hd, c.switches, c.uiMode), c.pages) << c.name;
  // Pins the length of the model list, since the HD row above tries only its first entry.
  EXPECT_EQ(TrafficCameraModels().size(), 13u);
}

TEST(PageTreePiecesTest, DeviceReadsComeInOrderAndLateReadsOnlyWhenARowNeedsThem) {
  std::vector<std::string> calls;
  Select(Dev(), false, {}, 0, &calls);
  // These four reads are made for every logged-in device. Block 15 waits twice as long as the
  // others, and the account read is logged even though it fails here.
  const std::vector<std::string> first = {"state 26/0 1000", "config 1/-1 1000", "block 15/0 2000",
                                          "accounts 124/0 1000"};
  const std::vector<std::string> standardEnd = {"state 353/0 1000", "configex 43/-1 1000", "config 120/-1 1000"};
  std::vector<std::string> late = first;
  late.insert(late.end(), standardEnd.begin(), standardEnd.end());
  EXPECT_EQ(calls, late) << "no right, no switch, not mode 256: only the standard table's last rows";

  // Mode 256 adds block 13, the DNS switch together with the account rights adds block 18, and the
  // rights alone add state 18.
  Select(Dev().Users(kAdmin).Vendor("Other"), false, {"Insert_DNS"}, 256, &calls);
  late = first;
  late.insert(late.end(), {"block 13/0 1000", "block 18/0 1000", "state 18/0 1000"});
  late.insert(late.end(), standardEnd.begin(), standardEnd.end());
  EXPECT_EQ(calls, late);

  // HD mode ends with state 353 and asks for neither configuration 43 nor 120.
  Select(Dev().Users(kAdmin), true, {}, 0, &calls);
  late = first;
  late.insert(late.end(), {"state 18/0 1000", "state 353/0 1000"});
  EXPECT_EQ(calls, late);

  test::FakeDevice device;
  const HostSdkApi api = device.Api();
  // Passing true makes each wait 60 times longer, so 1000 becomes 60000 and 2000 becomes 120000.
  // The device holds no records, and a failed read does not stop the ones after it.
  CollectDeviceFacts(api, 3, true);
  EXPECT_EQ(device.calls, (std::vector<std::string>{"state 26/0 60000", "config 1/-1 60000", "block 15/0 120000",
                                                    "accounts 124/0 60000"}));
  // Without a login: no read and no page.
  device.calls.clear();
  const DeviceFacts none = CollectDeviceFacts(api, 0, false);
  EXPECT_TRUE(device.calls.empty());
  // Mode 256 would otherwise ask for platform pages. Without a login the list stays empty, and a
  // null switch callback is accepted.
  EXPECT_TRUE(SelectExtraPages(none, false, nullptr, 256, "admin").empty());
}

TEST(PageTreePiecesTest, TreeNamesAreTranslatedKeyByKey) {
  const auto translate = [](const std::string& key) { return "<" + key + ">"; };
  // Each key is translated on its own and the results are joined without a separator. An empty
  // suffix is not translated, or GPS would end in <>, and a null translator leaves the keys as
  // they are.
  EXPECT_EQ(ExtraPageName(ExtraPage{1, 520, "OSD", "C_Enable"}, translate), "<OSD><C_Enable>");
  EXPECT_EQ(ExtraPageName(ExtraPage{2, 513, "GPS", ""}, translate), "<GPS>");
  EXPECT_EQ(ExtraPageName(ExtraPage{2, 513, "GPS", ""}, nullptr), "GPS");
}

}  // namespace
}  // namespace tavix::optionhost
