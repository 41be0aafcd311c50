// The camera search without a page: the reply parser on hand-written datagrams of both
// protocols, the found-camera list's repeat check, the search socket on loopback, and the
// remote device and vehicle page rules.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "controls/paramdesk/model/CCameraList.h"
#include "controls/paramdesk/model/CLanSearchSocket.h"
#include "controls/paramdesk/model/RemoteDeviceModel.h"
#include "controls/paramdesk/model/SearchReply.h"
#include "controls/paramdesk/model/VehicleModel.h"
#include "tests/support/Await.h"

namespace tavix::paramdesk::remote {
namespace {

// Writes low byte first and does not grow the vector, so the datagram must already have its full
// size.
void Put16(std::vector<uint8_t>& d, size_t at, uint16_t v) {
  d[at] = static_cast<uint8_t>(v);
  d[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& d, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) d[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

const std::string kMac = "02:54:56:58:10:01";

// Header (0xB3, MAC length at 2, body length at 4, sub-code 2 at 16), an 88-byte body
// naming "cam-a" at 10.0.0.5:37777, the MAC text.
std::vector<uint8_t> OwnReply() {
  // The pieces add up to 32 + 88 + 17 = 137 bytes, and the two length fields must agree with that.
  // Most of the refused cases below start from this reply and disturb one thing.
  std::vector<uint8_t> d(32 + 88, 0);
  d[0] = 0xB3;
  d[1] = 1;
  d[2] = static_cast<uint8_t>(kMac.size());
  Put32(d, 4, 88);
  d[16] = 2;
  std::memcpy(&d[32 + 8], "cam-a", 5);
  // The address lies in the body at 24 in the order it is read, 10 first, whereas the port at 66
  // is low byte first.
  const uint8_t address[] = {10, 0, 0, 5};
  std::memcpy(&d[32 + 24], address, 4);
  Put16(d, 32 + 66, 37777);
  d.insert(d.end(), kMac.begin(), kMac.end());
  return d;
}

// 670 bytes: marks 1296 and 9911, the name at 272, the address text at 309, the port at 668.
std::vector<uint8_t> AebellReply(const std::string& address = "192.168.1.9", size_t size = 670) {
  std::vector<uint8_t> d(size, 0);
  std::memcpy(d.data(), "AEBN", 4);
  Put16(d, 4, 1296);
  Put16(d, 6, 9911);
  std::memcpy(&d[272], "gate", 4);
  // The copy is held to the space behind offset 309. A shorter address gets its terminator from
  // the zero fill; one that fills the space has none.
  std::memcpy(&d[309], address.data(), std::min<size_t>(address.size(), size - 309));
  // The port needs bytes 668 and 669, so a 669-byte datagram has no room for it and the write is
  // skipped.
  if (size >= 670) Put16(d, 668, 8000);
  return d;
}

struct ParseCase {
  const char* name;
  int source;
  std::vector<uint8_t> datagram;
  bool found;
};

std::vector<ParseCase> ParseCases() {
  std::vector<ParseCase> cases;
  cases.push_back({"own: exact length", 0, OwnReply(), true});
  auto longer = OwnReply();
  // The parser wants the length to equal header, body and MAC together. One byte more or less is
  // refused, unlike the other protocol, which accepts extra bytes.
  longer.push_back(0);
  cases.push_back({"own: one byte more", 0, longer, false});
  auto shorter = OwnReply();
  shorter.pop_back();
  cases.push_back({"own: one byte less", 0, shorter, false});
  auto foreign = OwnReply();
  foreign[0] = 0xB0;
  cases.push_back({"own: foreign header", 0, foreign, false});
  auto text = OwnReply();
  text[16] = 0x27;
  cases.push_back({"own: text sub-code", 0, text, false});
  auto huge = OwnReply();
  Put32(huge, 4, 0xFFFFFFF0u);
  cases.push_back({"own: N = 0xFFFFFFF0", 0, huge, false});
  // 32 + 0xFFFFFFF0 + 17 is 33 in 32 bits: a 33-byte datagram.
  auto wrapped = OwnReply();
  // Only a sum computed in more than 32 bits tells this claimed body length from a real 33-byte
  // datagram; the wrapped sum would match and lead to reads far past the end.
  wrapped.resize(33);
  Put32(wrapped, 4, 0xFFFFFFF0u);
  cases.push_back({"own: 32 + N + L wrapping in 32 bits", 0, wrapped, false});
  auto body = OwnReply();
  // Body and length field shrink together, so the total of 129 bytes is consistent. The refusal
  // has to come from the body size itself.
  body.erase(body.begin() + 32 + 80, body.begin() + 32 + 88);
  Put32(body, 4, 80);
  cases.push_back({"own: 80-byte body", 0, body, false});
  std::vector<uint8_t> longMac = OwnReply();
  // The old MAC text is cut off and 65 characters take its place, with the length byte to match.
  // The lengths agree again, so only a bound on the MAC text can refuse this reply.
  longMac.resize(32 + 88);
  longMac.insert(longMac.end(), 65, 'm');
  longMac[2] = 65;
  cases.push_back({"own: 65-byte MAC text", 0, longMac, false});
  auto header = OwnReply();
  // The length fields still announce a body and a MAC, so they must be checked against the
  // received size before either is read.
  header.resize(32);
  cases.push_back({"own: header only", 0, header, false});
  cases.push_back({"AEBell: 670 bytes", 1, AebellReply(), true});
  cases.push_back({"AEBell: 671 bytes", 1, AebellReply("192.168.1.9", 671), true});
  cases.push_back({"AEBell: 669 bytes", 1, AebellReply("192.168.1.9", 669), false});
  // 361 characters fill 309 to 669 exactly. The port then overwrites the last two with 0x40 and
  // 0x1F, neither of them zero, so the address text finds no terminator before the datagram ends.
  cases.push_back({"AEBell: address without NUL", 1, AebellReply(std::string(361, '1')), false});
  cases.push_back({"AEBell: octet above 255", 1, AebellReply("192.168.1.300"), false});
  cases.push_back({"AEBell: three octets", 1, AebellReply("192.168.1"), false});
  cases.push_back({"AEBell: host name", 1, AebellReply("gate.local"), false});
  auto mark = AebellReply();
  // 9901 is the kind that the search request itself carries. A broadcast may come back to its
  // sender, and it must not be listed as a camera.
  Put16(mark, 6, 9901);
  cases.push_back({"AEBell: its own request kind", 1, mark, false});
  cases.push_back({"AEBell reply on the own socket", 0, AebellReply(), false});
  cases.push_back({"own reply on the AEBell socket", 1, OwnReply(), false});
  cases.push_back({"other source", 2, OwnReply(), false});
  cases.push_back({"empty", 0, {}, false});
  return cases;
}

TEST(SearchReplyTest, ParsesOnlyWellFormedAnswers) {
  for (const ParseCase& c : ParseCases()) {
    SCOPED_TRACE(c.name);
    const auto camera = ParseSearchReply(c.source, c.datagram.data(), c.datagram.size());
    EXPECT_EQ(camera.has_value(), c.found);
  }
}

TEST(SearchReplyTest, AnswersGiveNameAddressPortAndMac) {
  const auto own = OwnReply();
  const auto a = ParseSearchReply(kOwnSource, own.data(), own.size());
  ASSERT_TRUE(a);
  EXPECT_EQ(a->name, "cam-a");
  EXPECT_EQ(a->addressText, "10.0.0.5");
  EXPECT_EQ(a->port, 37777);
  EXPECT_EQ(a->mac, kMac);
  // The 88 body bytes are kept as received, alongside the values parsed from them.
  EXPECT_EQ(std::memcmp(a->body.data(), own.data() + 32, 88), 0);
  const auto aebell = AebellReply();
  const auto b = ParseSearchReply(kAebellSource, aebell.data(), aebell.size());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->name, "gate");
  EXPECT_EQ(b->addressText, "192.168.1.9");
  EXPECT_EQ(b->port, 8000);
  // This protocol's answer yields no MAC here, so the camera gets an all-zero text instead of an
  // empty one.
  EXPECT_EQ(b->mac, "00:00:00:00:00:00");
  // The parser builds a body in the layout of the own protocol, with the address at 24 and the
  // port at 66. Code that uses the body can thus treat cameras of both sources alike.
  EXPECT_EQ(b->body[24], 192);
  EXPECT_EQ(b->body[66] | (b->body[67] << 8), 8000);
}

TEST(SearchReplyTest, RequestsOfBothProtocols) {
  std::vector<uint8_t> own(32, 0);
  own[0] = 0xA3;
  own[1] = 1;
  own[16] = 2;
  EXPECT_EQ(OwnSearchRequest(), own);
  // The bytes 0xAD and 0x26 are 9901 low byte first, the same kind that the parser refuses in a
  // reply. The 17 equals the length of the request.
  const std::vector<uint8_t> aebell = {'A', 'E', 'B', 'N', 17, 0, 0xAD, 0x26, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(AebellSearchRequest(), aebell);
}

TEST(CameraListTest, ARepeatFromEitherSourceIsDroppedAndClearStartsANewGeneration) {
  CCameraList list;
  FoundCamera a;
  // Address and port together identify a camera. The source is not part of that, so a device that
  // answers on both protocols is listed once, while the same address with port 81 gets a row of
  // its own.
  a.address = 0x0500000A;
  a.port = 80;
  FoundCamera sameOtherSource = a;
  sameOtherSource.source = kAebellSource;
  FoundCamera otherPort = a;
  otherPort.port = 81;
  const auto first = list.Add(a);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->row, 0u);
  EXPECT_FALSE(list.Add(sameOtherSource));
  EXPECT_EQ(list.Add(otherPort)->row, 1u);
  const uint64_t generation = list.Generation();
  list.Clear();
  EXPECT_EQ(list.Size(), 0u);
  // The generation changes with a clear, which lets a holder of an older row number tell that the
  // row no longer refers to this list.
  EXPECT_NE(list.Generation(), generation);
  EXPECT_TRUE(list.Add(a));
}

TEST(CameraListTest, ConcurrentAddsOfOneCameraListItOnce) {
  CCameraList list;
  FoundCamera a;
  a.address = 0x0100007F;
  a.port = 5000;
  std::atomic<int> added{0};
  std::vector<std::thread> threads;
  // Four threads make 800 attempts on one camera. The repeat check and the insertion must happen
  // as one step, or two threads could both find the camera absent and both add it.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) added += list.Add(a).has_value();
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(added.load(), 1);
  EXPECT_EQ(list.Size(), 1u);
}

TEST(CameraListTest, BoundsInAllAndPerSenderCountWhatTheyDrop) {
  CCameraList list;
  FoundCamera camera;
  // One host answering for more cameras than its bound: the rest are counted, not listed.
  const uint32_t forger = 0x0200007F;
  // All cameras share one address and differ in port, so none of them is a repeat. The bound is
  // counted against the sender passed as second argument, not against the address the answer
  // claims.
  for (uint16_t port = 1; port <= CCameraList::kMaxPerSender + 10; ++port) {
    camera.address = 0x0A0A0A0A;
    camera.port = port;
    list.Add(camera, forger);
  }
  EXPECT_EQ(list.Size(), CCameraList::kMaxPerSender);
  EXPECT_EQ(list.Dropped(), 10u);
  // Many hosts: the list stops at its bound, every further answer counted.
  size_t sent = CCameraList::kMaxPerSender + 10;
  // The loop goes on until the list is full and at least 199 hosts have answered with 40 ports
  // each. Each host is its own sender, so the total bound is what stops the list here.
  for (uint32_t host = 1; list.Size() < CCameraList::kMaxCameras || host < 200; ++host) {
    for (uint16_t port = 1; port <= 40; ++port, ++sent) {
      camera.address = host;
      camera.port = port;
      list.Add(camera, host << 8);
    }
  }
  EXPECT_EQ(list.Size(), CCameraList::kMaxCameras);
  // None of the answers is a repeat, so each one sent was either listed or counted as dropped, and
  // the two numbers must add up.
  EXPECT_EQ(list.Size() + list.Dropped(), sent);
  list.Clear();
  EXPECT_EQ(list.Dropped(), 0u);
  // Clearing also resets the count per sender, so the host that had used up its share can be
  // listed again.
  EXPECT_TRUE(list.Add(camera, forger));
}

TEST(CameraListTest, TakesInBatchesAndWakesOnlyWhenNothingIsWaiting) {
  CCameraList list;
  FoundCamera camera;
  std::vector<bool> wakes;
  for (uint16_t port = 1; port <= 5; ++port) {
    camera.port = port;
    // Only the first add asks for a wake; the other four join the batch that is already due. This
    // keeps a burst of answers from flooding the page with one notification each.
    wakes.push_back(list.Add(camera, port)->wake);
  }
  EXPECT_EQ(wakes, (std::vector<bool>{true, false, false, false, false}));
  bool more = false;
  // Three of the five cameras are taken and two remain, so more is true and the caller has to take
  // again. Since that take is still due, the add of port 6 does not wake, and the second batch is
  // 4, 5 and 6.
  std::vector<FoundCamera> batch = list.TakeUnshown(3, &more);
  ASSERT_EQ(batch.size(), 3u);
  EXPECT_EQ(batch[0].port, 1);
  EXPECT_TRUE(more);
  camera.port = 6;
  EXPECT_FALSE(list.Add(camera, 6)->wake) << "a take is still due";
  batch = list.TakeUnshown(3, &more);
  ASSERT_EQ(batch.size(), 3u);
  EXPECT_EQ(batch[2].port, 6);
  EXPECT_FALSE(more);
  camera.port = 7;
  EXPECT_TRUE(list.Add(camera, 7)->wake);
  // Port 7 was announced but not taken when the list is cleared. The clear must also forget the
  // pending wake, or the add of port 8 would stay silent and never be shown.
  list.Clear();
  EXPECT_TRUE(list.TakeUnshown(3, &more).empty());
  camera.port = 8;
  EXPECT_TRUE(list.Add(camera, 8)->wake);
}

// --- the socket on loopback ---

int BoundUdp(uint16_t* port) {
  // Port 0 in the zeroed address lets the system choose a free port, and getsockname then reads
  // back which one it was. The caller owns the descriptor and closes it.
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
  *port = ntohs(a.sin_port);
  return fd;
}

TEST(LanSearchSocketTest, SendsToTheTargetAndHandsEveryAnswerToTheHandler) {
  uint16_t ownPort = 0, aebellPort = 0;
  const int own = BoundUdp(&ownPort);
  const int aebell = BoundUdp(&aebellPort);
  platform::LanSearchTarget target;
  target.address = "127.0.0.1";
  target.ownPort = ownPort;
  target.aebellPort = aebellPort;
  // The handler runs while the test thread reads the same list, so both sides take this mutex.
  // After Stop the list is read without it.
  std::mutex mutex;
  std::vector<std::pair<int, size_t>> heard;
  CLanSearchSocket socket;
  ASSERT_EQ(socket.Start([&](int source, uint32_t sender, const uint8_t*, size_t size) {
    EXPECT_EQ(sender, htonl(INADDR_LOOPBACK));
    std::lock_guard<std::mutex> lock(mutex);
    heard.emplace_back(source, size);
  }, target), 1);
  EXPECT_EQ(socket.Start([](int, uint32_t, const uint8_t*, size_t) {}, target), -1) << "started already";
  EXPECT_NE(socket.BoundPort(0), 0);
  EXPECT_NE(socket.BoundPort(0), 5050) << "any free port by default";
  const uint8_t request[3] = {1, 2, 3};
  // Send returns the number of bytes sent. Index 0 goes to the own port and 1 to the AEBell port;
  // another index gives -1.
  EXPECT_EQ(socket.Send(0, request, 3), 3);
  EXPECT_EQ(socket.Send(1, request, 2), 2);
  EXPECT_EQ(socket.Send(2, request, 1), -1);
  for (int fd : {own, aebell}) {
    uint8_t buffer[16];
    sockaddr_in from{};
    socklen_t n = sizeof from;
    const ssize_t got = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &n);
    ASSERT_GT(got, 0);
    // An answer, and an empty datagram, back to the sender.
    sendto(fd, buffer, static_cast<size_t>(got), 0, reinterpret_cast<sockaddr*>(&from), n);
    // For UDP a receive of zero bytes is a valid empty datagram, not the end of a connection. The
    // receiver must hand it on and continue.
    sendto(fd, buffer, 0, 0, reinterpret_cast<sockaddr*>(&from), n);
  }
  ASSERT_TRUE(tavix::test::Await([&] {
    std::lock_guard<std::mutex> lock(mutex);
    return heard.size() == 4;
  }));
  socket.Stop();
  // A second Stop must do nothing, as an owner may stop the search explicitly and again while
  // tearing down.
  socket.Stop();
  EXPECT_FALSE(socket.Started());
  EXPECT_FALSE(socket.Receiving(0));
  // Answers on the two sockets arrive in no set order, so the list is sorted before it is
  // compared.
  std::sort(heard.begin(), heard.end());
  EXPECT_EQ(heard, (std::vector<std::pair<int, size_t>>{{0, 0}, {0, 3}, {1, 0}, {1, 2}}));
  close(own);
  close(aebell);
}

TEST(LanSearchSocketTest, APortInUseEndsOnlyThatReceiver) {
  uint16_t taken = 0;
  const int holder = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // Holding the port on all addresses makes a later bind of the same port fail whichever local
  // address it uses.
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  socklen_t n = sizeof a;
  getsockname(holder, reinterpret_cast<sockaddr*>(&a), &n);
  taken = ntohs(a.sin_port);
  platform::LanSearchTarget target;
  target.address = "127.0.0.1";
  target.aebellBindPort = taken;
  CLanSearchSocket socket;
  // One working receiver is enough for Start to succeed. The search then runs on the own protocol
  // alone, and sending on the other index gives -1.
  ASSERT_EQ(socket.Start([](int, uint32_t, const uint8_t*, size_t) {}, target), 1);
  EXPECT_TRUE(socket.Receiving(0));
  EXPECT_FALSE(socket.Receiving(1));
  const uint8_t request[1] = {0};
  EXPECT_EQ(socket.Send(1, request, 1), -1);
  socket.Stop();
  // The AEBell port is still set to the taken one, so now both binds fail and Start reports it.
  target.ownBindPort = taken;
  EXPECT_EQ(socket.Start([](int, uint32_t, const uint8_t*, size_t) {}, target), -1) << "neither socket bound";
  // Stop on a socket that was never started must return without waiting for a receiver.
  CLanSearchSocket never;
  never.Stop();
  close(holder);
}

// --- the remote device page's rules ---

layout::RemoteDeviceRecord Record(int32_t count, uint8_t choosable, std::initializer_list<int> highDefinition) {
  layout::RemoteDeviceRecord r{};
  r.count = count;
  r.modelChoiceCount = choosable;
  // A model class of 1 marks a channel as high definition. The indexes must lie inside the
  // record's entries, as they are used unchecked.
  for (int i : highDefinition) r.entries[i].modelClass = 1;
  return r;
}

TEST(RemoteDeviceModelTest, ListedChannelsFollowTheCountAndTheHighDefinitionChannels) {
  struct Case {
    const char* name;
    layout::RemoteDeviceRecord record;
    int listed;
  };
  // The count is first held to 0..16. With eight channels, two high definition ones leave 8
  // listed, four leave 4 and six leave 0. Channels 5 and 6 in the third row lie beyond the two
  // choosable ones and are not counted, so that row still lists 8.
  const Case cases[] = {
      {"8, two high definition", Record(8, 4, {0, 1}), 8},
      {"8, four high definition", Record(8, 4, {0, 1, 2, 3}), 4},
      {"high definition beyond the choosable ones", Record(8, 2, {0, 5, 6}), 8},
      {"count 0", Record(0, 0, {}), 0},
      {"count 20", Record(20, 0, {}), 16},
      {"count negative", Record(-5, 0, {}), 0},
      {"count 1000", Record(1000, 0, {}), 16},
      {"byte 7940 of 255, six high definition", Record(8, 255, {0, 1, 2, 3, 4, 5}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ListedChannels(c.record), c.listed);
    // Even a stored byte of 255 must give at most 32 choices, as this value bounds how many
    // entries are looked at.
    EXPECT_LE(ModelChoiceCount(c.record), 32);
  }
}

TEST(RemoteDeviceModelTest, AllIsAFormOfItsOwnAppliedOnlyToTheListedChannels) {
  RemoteDeviceModel m;
  // A count of 20 lists only 16 channels, so the index of All is 16 while the record also has a
  // real entry 16. The test sets that entry to port 2016 to see that the two are not mixed up.
  m.record = Record(20, 0, {});
  for (int i = 0; i < 20; ++i) {
    m.record.entries[i].port = static_cast<uint16_t>(2000 + i);
    m.buffers.entries[i] = {0, 1000, 100 + i, {}};
  }
  ASSERT_EQ(m.AllIndex(), 16);
  // The All form starts as a copy of channel 3, hence port 2003. Storing at index 16 changes only
  // this form; the channels stay as they are until ApplyAll.
  m.StartAll(3);
  RemoteForm form = m.FormOf(16);
  EXPECT_EQ(form.port, 2003);
  form.port = 40000;
  form.user = "operator";
  form.bufferMs = 555;
  m.Store(16, form);
  EXPECT_EQ(m.record.entries[16].port, 2016) << "the All form is not entry 16";
  m.ApplyAll();
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(m.record.entries[i].port, 40000);
    EXPECT_STREQ(m.record.entries[i].userName, "operator");
    // The buffer time is left out of ApplyAll: each channel keeps its own 100 + i although the
    // form held 555.
    EXPECT_EQ(m.buffers.entries[i].bufferMs, 100 + i);
  }
  EXPECT_EQ(m.record.entries[16].port, 2016);
}

TEST(RemoteDeviceModelTest, ChecksAndLimitsOfTheForm) {
  RemoteDeviceModel m;
  m.record = Record(4, 2, {});
  // The first two numbers are this channel's buffer limits and the third its current value, so 39
  // and 1001 are refused below and 1000 is accepted.
  m.buffers.entries[1] = {40, 1000, 200, {}};
  RemoteForm form = m.FormOf(1);
  form.port = 1025;
  EXPECT_EQ(m.Validate(1, form).result, RemoteDeviceModel::Result::Ok);
  // Ports run from 1025 to 65535 and remote channels from 1 to 32. Each refused row breaks one
  // rule only, so the result names the check that caught it.
  const struct {
    int port, channel, buffer;
    RemoteDeviceModel::Result result;
  } cases[] = {
      {1024, 1, 200, RemoteDeviceModel::Result::PortOutOfRange},
      {65536, 1, 200, RemoteDeviceModel::Result::PortOutOfRange},
      {1025, 0, 200, RemoteDeviceModel::Result::RemoteChannelOutOfRange},
      {1025, 33, 200, RemoteDeviceModel::Result::RemoteChannelOutOfRange},
      {1025, 32, 39, RemoteDeviceModel::Result::BufferOutOfRange},
      {1025, 32, 1001, RemoteDeviceModel::Result::BufferOutOfRange},
      {65535, 32, 1000, RemoteDeviceModel::Result::Ok},
  };
  for (const auto& c : cases) {
    form.port = c.port;
    form.remoteChannel = c.channel;
    form.bufferMs = c.buffer;
    EXPECT_EQ(m.Validate(1, form).result, c.result) << c.port << " " << c.channel << " " << c.buffer;
  }
  // The text has 16 bytes and the field keeps one for the terminator, so 15 remain. The password
  // is 15 bytes plus a two-byte character, which is dropped whole.
  form.user = "sixteen-bytes-xx";
  form.password = std::string(15, 'p') + "\xC3\xA9";
  form.modelClass = 1;
  m.Store(1, form);
  EXPECT_STREQ(m.record.entries[1].userName, "sixteen-bytes-x");
  EXPECT_EQ(std::string(m.record.entries[1].password), std::string(15, 'p'));
  EXPECT_EQ(m.record.entries[1].modelClass, 1) << "channel 1 is below the two choosable ones";
  m.Store(2, form);
  EXPECT_EQ(m.record.entries[2].modelClass, 0) << "channel 2 is not choosable: stored class kept";
  FoundCamera camera;
  camera.addressText = "10.0.0.7";
  camera.port = 9000;
  // The field is filled without a terminator first, so the comparison succeeds only if Pick ends
  // the new address itself.
  std::memset(m.record.entries[3].ipText, 'x', sizeof m.record.entries[3].ipText);
  m.Pick(3, camera);
  EXPECT_STREQ(m.record.entries[3].ipText, "10.0.0.7");
  EXPECT_EQ(m.record.entries[3].port, 9000);
}

// --- the vehicle page's rules ---

TEST(VehicleModelTest, FormAndRecord) {
  layout::VehicleRecord r{};
  // The form holds whole hours, so 27000 seconds show as 7, and storing writes 7 * 3600 = 25200.
  // The half hour is lost even though the hour was not changed.
  r.bootSeconds = 27000;  // 07:30
  r.alarmBits = 0xFFFFFFFFu;
  vehicle::VehicleForm f = vehicle::FormOf(r);
  EXPECT_EQ(f.bootHour, 7);
  f.bootHour = 7;
  f.delayMinutes = 5;
  // The first and the last alarm together set bits 0, 1, 5 and 6. The record started with all bits
  // set, so Apply replaces the whole word and clears the others.
  f.alarms = {true, false, false, false, true};
  vehicle::Apply(r, f);
  EXPECT_EQ(r.bootSeconds, 25200);
  EXPECT_EQ(r.shutdownDelaySeconds, 300);
  EXPECT_EQ(r.alarmBits, (1u << 0) | (1u << 1) | (1u << 5) | (1u << 6));
  // 65536 minutes is the largest delay accepted, and one more is refused.
  f.delayMinutes = 65536;
  EXPECT_EQ(vehicle::Validate(f).result, vehicle::Result::Ok);
  f.delayMinutes = 65537;
  EXPECT_EQ(vehicle::Validate(f).result, vehicle::Result::DelayOutOfRange);
  // The low speed stays below the over speed: 80 against 60 becomes 59, and against 1 it becomes
  // 0. The over speed itself is at least 1, which keeps that result from going negative.
  EXPECT_EQ(vehicle::ClampLowSpeed(80, 60), 59);
  EXPECT_EQ(vehicle::ClampLowSpeed(80, 1), 0);
  EXPECT_EQ(vehicle::ClampOverSpeed(0), 1);
  EXPECT_EQ(vehicle::LimitBoardText("ABCDEFGHIJK"), "ABCDEFGHIJ");
  // The limit of 10 counts bytes. Four characters of three bytes make 12, and only three of them,
  // 9 bytes, fit without splitting one.
  EXPECT_EQ(vehicle::LimitBoardText("\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80"), "\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80");
  vehicle::OverlaySlot probe{};
  // A slot that claims 24 channels is held to 16.
  probe.channelCount = 24;
  EXPECT_EQ(vehicle::ChannelCount(probe), 16);
}

}  // namespace
}  // namespace tavix::paramdesk::remote
