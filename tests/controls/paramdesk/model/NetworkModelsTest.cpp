// The network, advanced network and e-mail page rules over hand-written records: bytes are
// put at their literal offsets, so a layout or rule that moves a field shows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/paramdesk/model/EmailPageModel.h"
#include "controls/paramdesk/model/NetAdvancedModel.h"
#include "controls/paramdesk/model/NetworkPageModel.h"

namespace tavix::paramdesk {
namespace network_models_test {
namespace {

namespace net = devproto::net;

// Builds the byte image of a record. The bytes start at zero and the setters return the fixture,
// so a record is written as one chain of offset and value pairs. Offsets are not range-checked;
// each write must lie inside the size given to the constructor.
struct Fixture {
  std::vector<uint8_t> bytes;
  explicit Fixture(size_t size) : bytes(size, 0) {}
  // Copies the characters without a terminator; the zero fill supplies it. A shorter text written
  // over a longer one leaves the old tail standing, so a field that is rewritten must be cleared
  // first or get a text at least as long.
  Fixture& Text(size_t at, const std::string& text) {
    std::memcpy(&bytes[at], text.data(), text.size());
    return *this;
  }
  Fixture& U8(size_t at, uint8_t v) {
    bytes[at] = v;
    return *this;
  }
  // Low byte first: 37777 is 0x9391, so U16(76, 37777) puts 0x91 at 76 and 0x93 at 77.
  Fixture& U16(size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
    return *this;
  }
  Fixture& U32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    return *this;
  }
  template <class R>
  R As() const {
    // Copying the bytes into a real object avoids the alignment and aliasing trouble of casting
    // the buffer pointer. The size check pins the record size as well: 1280 bytes for the page
    // record, 1382 for the mail record.
    R r{};
    EXPECT_EQ(sizeof r, bytes.size());
    std::memcpy(&r, bytes.data(), sizeof r);
    return r;
  }
};
// Gives the whole object representation, so a comparison also sees bytes that no test names as a
// field. It suits only plain records that may be copied bytewise.
template <class R>
std::vector<uint8_t> BytesOf(const R& r) {
  const auto* p = reinterpret_cast<const uint8_t*>(&r);
  return {p, p + sizeof r};
}
// Returns the differing offsets in ascending order, which is why the expected lists in the store
// test must be ascending too. Bytes past the shorter input are not compared.
std::vector<size_t> Differences(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  std::vector<size_t> at;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    if (a[i] != b[i]) at.push_back(i);
  return at;
}

// A page record of two interfaces: interface 1 wired 192.168.1.108/24, DHCP supported;
// interface 2 wireless 10.0.0.108/8; PPPoE off; the registered address 10.9.8.7.
Fixture TwoInterfaces() {
  // The interfaces start at 87 and 179, 92 bytes apart. Within one, address, mask and gateway take
  // 16 bytes each, then come the link mode at 48, the flags at 50, the preference at 51 and the
  // MAC text at 52. The PPPoE entry starts at 852 and the DDNS entry at 984, with the 16-byte
  // registered address at 968 between them.
  Fixture f(1280);
  f.U32(4, 5).U8(8, 5).Text(9, "Hall").U16(74, 10).U16(76, 37777).U16(78, 37778).U16(80, 80);
  f.U8(86, 2);
  f.Text(87, "192.168.1.108").Text(87 + 16, "255.255.255.0").Text(87 + 32, "192.168.1.1");
  f.U8(87 + 48, 2).U8(87 + 50, 0x05).U8(87 + 51, 1).Text(87 + 52, "02:54:56:58:10:01");
  f.Text(179, "10.0.0.108").Text(179 + 16, "255.0.0.0").Text(179 + 32, "10.0.0.1");
  f.U8(179 + 48, 0).U8(179 + 49, 1).U8(179 + 50, 0x04).Text(179 + 52, "02:54:56:58:10:81");
  f.U8(852, 0).U16(854, 0).Text(872, "dsl-user").Text(936, "dsl-pass");
  f.Text(968, "10.9.8.7");
  f.U8(984, 1).U16(986, 8088).Text(988, "192.168.1.30").Text(1100, "demo.ddns.example");
  return f;
}

// --- network page ---

TEST(NetworkModel, LinkModesShowAsTheirItemsAndStoreAsCanonicalCodes) {
  struct Case {
    uint8_t read;
    int item;
    uint8_t saved;
  };
  // Several stored codes share one item, so showing and storing normalises them: 2 becomes 3, 5
  // becomes 4, and codes outside 1 to 7 become 7. An interface stored without any edit can
  // therefore still change its link mode byte.
  const Case cases[] = {{1, netpage::k10Full, 1},  {2, netpage::k10Half, 3}, {3, netpage::k10Half, 3},
                        {4, netpage::k100Full, 4}, {5, netpage::k100Full, 4}, {6, netpage::k100Half, 6},
                        {7, netpage::kAdapted, 7}, {0, netpage::kAdapted, 7}, {200, netpage::kAdapted, 7}};
  for (const Case& c : cases) {
    EXPECT_EQ(netpage::LinkItemOf(c.read), c.item) << int(c.read);
    EXPECT_EQ(netpage::LinkModeOf(netpage::LinkItemOf(c.read)), c.saved) << int(c.read);
  }
}

TEST(NetworkModel, InterfaceItemsAndCountsFromTheRecord) {
  // The translator returns the text it is given, so the expected items are the untranslated words.
  // The number shown is the index plus one, in two digits.
  auto tr = [](const std::string& s) { return s == "Port" ? std::string("Port") : s; };
  EXPECT_EQ(netpage::InterfaceItem(0, false, tr), "Port 01");
  EXPECT_EQ(netpage::InterfaceItem(1, true, tr), "Port 02(Wireless)");
  // The count byte is held to 1..2: a record that claims none still shows one interface, and 9 or
  // 255 cannot lead past the second.
  for (const auto& [count, shown] : std::vector<std::pair<uint8_t, int>>{{0, 1}, {1, 1}, {2, 2}, {9, 2}, {255, 2}}) {
    Fixture f = TwoInterfaces();
    f.U8(86, count);
    EXPECT_EQ(netpage::InterfaceCount(f.As<net::NetPageRecord>()), shown) << int(count);
  }
}

TEST(NetworkModel, TheSubnetCheckAndTheRates) {
  struct Case {
    const char *address, *mask, *gateway;
    bool same;
  };
  const Case cases[] = {{"192.168.1.108", "255.255.255.0", "192.168.1.1", true},
                        {"192.168.1.108", "255.255.255.0", "192.168.2.1", false},
                        {"", "", "", true},
                        {"192.168.1.108", "", "10.0.0.1", true},  // a zero mask passes
                        {"10.1.2.3", "255.0.0.0", "10.200.0.1", true}};
  for (const Case& c : cases) EXPECT_EQ(netpage::SameSubnet(c.address, c.mask, c.gateway), c.same) << c.gateway;
  EXPECT_EQ(netpage::RateItemOf(256), 4);
  EXPECT_EQ(netpage::RateItemOf(100), 0) << "not offered: No Limit";
  EXPECT_EQ(netpage::RateOfItem(6), 1024);
  // The first and third ports clash here, so comparing neighbours alone would miss it.
  EXPECT_FALSE(netpage::PortsDistinct(80, 37777, 80));
  EXPECT_TRUE(netpage::PortsDistinct(80, 37777, 37778));
}

TEST(NetworkModel, AStoreOfTheShownInterfaceChangesOnlyItsEditedBytes) {
  const Fixture f = TwoInterfaces();
  const auto before = f.As<net::NetPageRecord>();
  // The edits are lambdas without captures, which is what lets them convert to a plain function
  // pointer. The offsets in changed are the complete set of bytes that may differ after the store.
  struct Case {
    const char* what;
    int index;
    void (*edit)(netpage::InterfaceView&);
    std::vector<size_t> changed;
    netpage::Result result;
  };
  const Case cases[] = {
      {"unchanged, link mode 2 saved as 3", 0, [](netpage::InterfaceView&) {}, {87 + 48}, netpage::Result::Ok},
      {"new address", 0, [](netpage::InterfaceView& v) { v.address = "192.168.1.9"; }, {87 + 10, 87 + 11, 87 + 12, 87 + 48},
       netpage::Result::Ok},
      {"gateway outside the subnet", 0, [](netpage::InterfaceView& v) { v.gateway = "192.168.7.1"; }, {},
       netpage::Result::GatewayOutsideSubnet},
      {"preference moves to interface 2", 1, [](netpage::InterfaceView& v) { v.preferred = true; },
       {87 + 51, 179 + 48, 179 + 51}, netpage::Result::Ok},
      {"DHCP on skips the subnet check", 0, [](netpage::InterfaceView& v) { v.dhcp = true; v.gateway = "10.0.0.1"; },
       {87 + 48, 87 + 50}, netpage::Result::Ok},
  };
  for (const Case& c : cases) {
    // Each case works on its own copy, so one edit cannot hide or cause a difference in the next.
    // A refused store must leave the copy identical, which the empty list of offsets expresses.
    net::NetPageRecord r = before;
    netpage::InterfaceView v = netpage::ShowInterface(r.interfaces[c.index]);
    c.edit(v);
    EXPECT_EQ(netpage::StoreInterface(v, r, c.index), c.result) << c.what;
    EXPECT_EQ(Differences(BytesOf(before), BytesOf(r)), c.changed) << c.what;
  }
  net::NetPageRecord r = before;
  netpage::InterfaceView v = netpage::ShowInterface(r.interfaces[0]);
  // The flags are read as 0x05; switching DHCP on adds 0x02, which gives 0x07.
  v.dhcp = true;
  ASSERT_EQ(netpage::StoreInterface(v, r, 0), netpage::Result::Ok);
  EXPECT_EQ(r.interfaces[0].flags, 0x07) << "bits 3..7 cleared, DHCP and active set";
}

TEST(NetworkModel, OnlyInterfaceOnesAddressCountsAsAnAddressChange) {
  const net::NetPageRecord before = TwoInterfaces().As<net::NetPageRecord>();
  const uint32_t first = netpage::FirstAddress(before);
  net::NetPageRecord r = before;
  netpage::InterfaceView second = netpage::ShowInterface(r.interfaces[1]);
  // This store does alter interface 2, whose link mode 0 is saved as 7, yet the value derived from
  // interface 1 must stay the same.
  ASSERT_EQ(netpage::StoreInterface(second, r, 1), netpage::Result::Ok);
  EXPECT_EQ(netpage::FirstAddress(r), first) << "showing interface 2 changes nothing of interface 1";
  Fixture padded = TwoInterfaces();
  // The 15 characters leave the last byte of the 16-byte field zero, so the text stays terminated.
  // FirstAddress yields a number, so 001 and 1 give the same result and no address change is
  // reported.
  padded.Text(87, "192.168.001.108");
  EXPECT_EQ(netpage::FirstAddress(padded.As<net::NetPageRecord>()), first) << "the same address written otherwise";

  struct Case {
    netpage::SaveFacts facts;
    netpage::FollowUp follow;
  };
  // In these rows nothing follows a save unless the third fact is true. It then gives
  // AddressChanged, or Relogin when the fourth is true as well, or ReloginQuiet when the first two
  // are both true. The first alone, without the second, does not make it quiet.
  const Case cases[] = {
      {{false, false, false, false}, netpage::FollowUp::None},
      {{false, false, true, false}, netpage::FollowUp::AddressChanged},
      {{false, false, true, true}, netpage::FollowUp::Relogin},
      {{true, true, true, false}, netpage::FollowUp::ReloginQuiet},
      {{true, true, false, false}, netpage::FollowUp::None},
      {{true, false, true, false}, netpage::FollowUp::AddressChanged},
  };
  for (const Case& c : cases) EXPECT_EQ(netpage::AfterSave(c.facts), c.follow);
}

// --- advanced network page ---

TEST(NetAdvancedModel, TheProtocolLevelAndBroadcastChooseTheKinds) {
  // Below level 5 the DDNS server is offered and the broadcast flag has no effect. From level 5 on
  // the DDNS server is gone, and multicast appears only with the flag.
  EXPECT_EQ(netadv::OfferedKinds(4, true), (std::vector<int>{netadv::kPppoe, netadv::kDdnsServer}));
  EXPECT_EQ(netadv::OfferedKinds(4, false), (std::vector<int>{netadv::kPppoe, netadv::kDdnsServer}));
  EXPECT_EQ(netadv::OfferedKinds(5, true), (std::vector<int>{netadv::kMulticast, netadv::kPppoe}));
  EXPECT_EQ(netadv::OfferedKinds(5, false), (std::vector<int>{netadv::kPppoe}));
  // Read as a signed number this level would be negative, fall below 5 and bring back the list of
  // the older levels.
  EXPECT_EQ(netadv::OfferedKinds(0x80000000u, true), (std::vector<int>{netadv::kMulticast, netadv::kPppoe}))
      << "unsigned comparison";
}

TEST(NetAdvancedModel, EntriesLieAtTheirOffsets) {
  net::NetPageRecord r{};
  const auto* base = reinterpret_cast<const uint8_t*>(&r);
  // The entries are 116 bytes apart except in two places: the 16-byte registered address makes the
  // step from 852 to 984 132 bytes, and the DDNS host name at 1100 makes the step from 984 to 1164
  // 180 bytes. A new kind needs its offset added here, as the loop below indexes this array up to
  // kKinds.
  const size_t offsets[] = {272, 388, 504, 620, 736, 852, 984, 1164};
  for (int kind = 0; kind < netadv::kKinds; ++kind)
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(netadv::Entry(r, kind)) - base, static_cast<ptrdiff_t>(offsets[kind])) << kind;
  // An index just past either end gives null instead of a pointer outside the entries, so callers
  // with an unchecked kind have to test the result.
  EXPECT_EQ(netadv::Entry(r, 8), nullptr);
  EXPECT_EQ(netadv::Entry(r, -1), nullptr);
}

TEST(NetAdvancedModel, LayoutsOfTheKinds) {
  // The third argument is the protocol level that also chose the offered kinds: the DDNS extra
  // field is shown at 4 and hidden at 5. For PPPoE the extra field shows the registered address,
  // which can be read but not edited.
  const netadv::Layout pppoe = netadv::LayoutOf(netadv::kPppoe, true, 5, 5);
  EXPECT_TRUE(pppoe.radios && pppoe.accountEnabled && pppoe.extraShown && pppoe.extraReadOnly);
  EXPECT_FALSE(pppoe.addressRowShown || pppoe.portEnabled || pppoe.addressEnabled);
  EXPECT_STREQ(pppoe.extraLabel, "Regist IP:");
  const netadv::Layout ddnsOld = netadv::LayoutOf(netadv::kDdnsServer, true, 4, 5);
  EXPECT_TRUE(ddnsOld.extraShown && !ddnsOld.extraReadOnly && ddnsOld.portEnabled && !ddnsOld.radios);
  EXPECT_EQ(ddnsOld.extraLimit, 64);
  EXPECT_FALSE(netadv::LayoutOf(netadv::kDdnsServer, true, 5, 5).extraShown);
  const netadv::Layout multicast = netadv::LayoutOf(netadv::kMulticast, true, 5, 5);
  EXPECT_FALSE(multicast.enableShown || multicast.enableEnabled);
  // With the second argument false the input fields are disabled whatever the kind and level would
  // otherwise allow, including the extra field that level 4 offers.
  const netadv::Layout fixed = netadv::LayoutOf(netadv::kDdnsServer, false, 4, 16);
  EXPECT_FALSE(fixed.addressEnabled || fixed.portEnabled || fixed.accountEnabled || fixed.extraEnabled);
}

TEST(NetAdvancedModel, StoresCheckThePortAndCutTextsInWholeCharacters) {
  const net::NetPageRecord before = TwoInterfaces().As<net::NetPageRecord>();
  struct Case {
    const char* what;
    int kind;
    const char* port;
    netadv::Result result;
  };
  // Ports run from 1 to 65500. 70000 would become 4464 if it were cut to 16 bits before the check,
  // so the text has to be judged at its full value. PPPoE is exempt from the check, and its empty
  // port text is accepted.
  const Case cases[] = {{"port 1", netadv::kDdnsServer, "1", netadv::Result::Ok},
                        {"port 65500", netadv::kDdnsServer, "65500", netadv::Result::Ok},
                        {"port 0", netadv::kDdnsServer, "0", netadv::Result::PortOutOfRange},
                        {"port 65501", netadv::kDdnsServer, "65501", netadv::Result::PortOutOfRange},
                        {"port 70000", netadv::kMulticast, "70000", netadv::Result::PortOutOfRange},
                        {"empty port", netadv::kMulticast, "", netadv::Result::PortOutOfRange},
                        {"PPPoE keeps its port 0", netadv::kPppoe, "", netadv::Result::Ok}};
  for (const Case& c : cases) {
    net::NetPageRecord r = before;
    netadv::KindView v = netadv::ShowKind(r, c.kind);
    v.port = c.port;
    const auto layout = netadv::LayoutOf(c.kind, false, 5, 5);
    EXPECT_EQ(netadv::StoreKind(v, layout, r, c.kind), c.result) << c.what;
    // The port is judged before anything is written, so a refusal must leave all 1280 bytes as
    // they were.
    if (c.result != netadv::Result::Ok) {
      EXPECT_EQ(BytesOf(r), BytesOf(before)) << c.what << ": nothing stored";
    }
  }
  net::NetPageRecord r = before;
  netadv::KindView v = netadv::ShowKind(r, netadv::kPppoe);
  EXPECT_EQ(v.user, "dsl-user");
  EXPECT_EQ(v.extra, "10.9.8.7");
  ASSERT_EQ(netadv::StoreKind(v, netadv::LayoutOf(netadv::kPppoe, true, 5, 5), r, netadv::kPppoe), netadv::Result::Ok);
  EXPECT_EQ(BytesOf(r), BytesOf(before)) << "an unedited entry goes back as read";
  // 30 ASCII bytes and a two-byte character: 32 bytes, cut to 31 before the character.
  v.password = std::string(30, 'p') + "\xC3\xA9";
  ASSERT_EQ(netadv::StoreKind(v, netadv::LayoutOf(netadv::kPppoe, true, 5, 5), r, netadv::kPppoe), netadv::Result::Ok);
  // hosts[5] is the PPPoE entry at 852. Its password occupies 936 to 967, and the last of those 32
  // bytes has to stay zero for this read as a C string to end inside the field.
  EXPECT_EQ(std::string(r.hosts[5].password), std::string(30, 'p'));
  netadv::KindView ddns = netadv::ShowKind(r, netadv::kDdnsServer);
  EXPECT_EQ(ddns.extra, "demo.ddns.example");
  ddns.extra = "other.example";
  // Level 4 is needed here, since from level 5 on the layout has no extra field to hold the host
  // name.
  ASSERT_EQ(netadv::StoreKind(ddns, netadv::LayoutOf(netadv::kDdnsServer, false, 4, 5), r, netadv::kDdnsServer),
            netadv::Result::Ok);
  EXPECT_EQ(std::string(r.ddnsHostName), "other.example");
  // The new name has 13 characters, so index 13 is where it ends; the old name had an m there.
  EXPECT_EQ(r.ddnsHostName[13], 0) << "the field cleared first";
}

TEST(NetAdvancedModel, ARefusedSaveMeansAStoppedLinkOnlyWhenPppoeWentOffWithAnAddress) {
  struct Case {
    const char* address;
    uint8_t enabled;
    bool stopped;
  };
  // All conditions must hold: the enable byte is zero and the address is neither empty nor
  // 0.0.0.0. An enabled entry with an address does not count as stopped.
  const Case cases[] = {{"10.9.8.7", 0, true}, {"10.9.8.7", 1, false}, {"", 0, false}, {"0.0.0.0", 0, false}};
  for (const Case& c : cases) {
    Fixture f = TwoInterfaces();
    std::memset(&f.bytes[968], 0, 16);
    f.Text(968, c.address).U8(852, c.enabled);
    EXPECT_EQ(netadv::PppoeStopped(f.As<net::NetPageRecord>()), c.stopped) << c.address << int(c.enabled);
  }
}

// --- e-mail page ---

Fixture Mail() {
  // Both servers take 256 bytes each, and the ports follow at 512 and 514. The sender and the
  // three receivers are 128 bytes apart or wide, while user, password and subject have 64 each.
  Fixture f(1382);
  f.Text(0, "smtp.example.com").Text(256, "backup.example.com").U16(512, 25).U16(514, 2525);
  f.Text(518, "dvr@example.com").Text(646, "dvr").Text(710, "secret");
  f.Text(774, "a@example.com").Text(902, "b@example.com").Text(1030, "c@example.com").Text(1158, "Alarm");
  f.U8(1222, 1).U8(1223, 0).U16(1224, 120).U8(1226, 0).U8(1227, 1);
  // A running pattern fills the bytes behind the fields the page edits, so a store that clears or
  // shifts them shows up in the comparison.
  for (size_t i = 1228; i < 1382; ++i) f.U8(i, static_cast<uint8_t>(i));
  return f;
}

TEST(EmailModel, AnUneditedStoreLeavesTheRecordAsRead) {
  const net::MailRecord before = Mail().As<net::MailRecord>();
  net::MailRecord r = before;
  const mailpage::MailView v = mailpage::ShowMail(r);
  EXPECT_EQ(v.receivers[2], "c@example.com");
  EXPECT_EQ(v.interval, "120");
  // Showing and storing must be exact inverses for values already in range, since the page writes
  // the whole record back even when the user changed nothing.
  ASSERT_EQ(mailpage::StoreMail(v, r), mailpage::Result::Ok);
  EXPECT_EQ(BytesOf(r), BytesOf(before));
}

TEST(EmailModel, StoresAreRefusedWholeAndTextsCutInWholeCharacters) {
  const net::MailRecord before = Mail().As<net::MailRecord>();
  const std::string e = "\xC3\xA9";  // two bytes, one character
  struct Case {
    const char* what;
    void (*edit)(mailpage::MailView&);
    mailpage::Result result;
  };
  // The server limit counts characters, not bytes: 64 two-byte characters make 128 bytes and pass,
  // while 65 ASCII characters are refused.
  const Case cases[] = {
      {"64 characters", [](mailpage::MailView& v) { v.server = std::string(64, 's'); }, mailpage::Result::Ok},
      {"65 characters", [](mailpage::MailView& v) { v.server = std::string(65, 's'); }, mailpage::Result::ServerTooLong},
      {"64 two-byte characters", [](mailpage::MailView& v) {
         // The view already holds the 16 characters of the stored server name; appending 64 more
         // would make 80 and be refused.
         v.server.clear();
         for (int i = 0; i < 64; ++i) v.server += "\xC3\xA9";
       }, mailpage::Result::Ok},
      {"interval 3601", [](mailpage::MailView& v) { v.interval = "3601"; }, mailpage::Result::IntervalOutOfRange},
      {"port 65501", [](mailpage::MailView& v) { v.port = "65501"; }, mailpage::Result::PortOutOfRange},
  };
  for (const Case& c : cases) {
    net::MailRecord r = before;
    mailpage::MailView v = mailpage::ShowMail(r);
    // A valid edit goes along with each case, so a store that wrote the user before finding the
    // bad field would fail the comparison below.
    v.user = "changed";
    c.edit(v);
    EXPECT_EQ(mailpage::StoreMail(v, r), c.result) << c.what;
    if (c.result != mailpage::Result::Ok) {
      EXPECT_EQ(BytesOf(r), BytesOf(before)) << c.what;
    }
  }
  net::MailRecord r = before;
  mailpage::MailView v = mailpage::ShowMail(r);
  v.sender = std::string(41, 'x') + e;  // 43 bytes: the character does not fit in 42
  // The characters <, > and & are dropped while both spaces around the & stay, hence the double
  // space in the expected subject.
  v.subject = "Alarm <1> & more";
  ASSERT_EQ(mailpage::StoreMail(v, r), mailpage::Result::Ok);
  EXPECT_EQ(std::string(r.sender), std::string(41, 'x'));
  EXPECT_EQ(std::string(r.subject), "Alarm 1  more") << "only the allowed characters";
  EXPECT_EQ(std::string(r.server2), "backup.example.com");
  EXPECT_EQ(r.port2, 2525);
  // These two limits count bytes and never split a character: 255 plus 2 bytes is too much for the
  // server, so the last character goes, while 40 plus 2 fills the 42 bytes of the other limit
  // exactly.
  EXPECT_EQ(mailpage::LimitServer(std::string(255, 'a') + e), std::string(255, 'a'));
  EXPECT_EQ(mailpage::LimitText(std::string(40, 'a') + e), std::string(40, 'a') + e);
}

TEST(EmailModel, HealthIntervalsTestAnswersAndTheFunctionBit) {
  // Minutes are held to 30..1440, and an empty text counts as too small and gives 30.
  for (const auto& [text, minutes] : std::vector<std::pair<std::string, int>>{
           {"20", 30}, {"30", 30}, {"600", 600}, {"1440", 1440}, {"1441", 1440}, {"", 30}, {"9999", 1440}})
    EXPECT_EQ(mailpage::ClampHealthMinutes(text), minutes) << text;
  // The first argument says whether the operation itself went through. If it did not, the code is
  // not looked at for the wording; if it did, 0 and 2 mean success and 1 means failure.
  EXPECT_STREQ(mailpage::TestAnswerOf(true, 0).text, "test succeed!");
  EXPECT_STREQ(mailpage::TestAnswerOf(true, 2).text, "test succeed!");
  EXPECT_STREQ(mailpage::TestAnswerOf(true, 1).text, "test failed!");
  EXPECT_STREQ(mailpage::TestAnswerOf(true, 1).caption, "Info");
  EXPECT_STREQ(mailpage::TestAnswerOf(false, 0).text, "operation failed!");
  EXPECT_STREQ(mailpage::TestAnswerOf(false, 0).caption, "Tip");
  Fixture functions(2048);
  EXPECT_FALSE(mailpage::HealthMailOffered(functions.bytes.data(), functions.bytes.size()));
  // The value at offset 4 decides by its bit 2: 1 has only bit 0 set and offers nothing, 5 has
  // bits 0 and 2 set. A list of 4 bytes ends before that value, so it must be refused without
  // reading it.
  functions.U32(4, 1);
  EXPECT_FALSE(mailpage::HealthMailOffered(functions.bytes.data(), functions.bytes.size()));
  functions.U32(4, 5);
  EXPECT_TRUE(mailpage::HealthMailOffered(functions.bytes.data(), functions.bytes.size()));
  EXPECT_FALSE(mailpage::HealthMailOffered(functions.bytes.data(), 4)) << "a short list";
}

}  // namespace
}  // namespace network_models_test
}  // namespace tavix::paramdesk
