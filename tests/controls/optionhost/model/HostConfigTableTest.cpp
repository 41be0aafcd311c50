// The host's command table against a recording SDK table: for every configuration command,
// which entry it calls with which number, channel, wait and size, what it answers, and
// what it refuses without calling anything.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "controls/optionhost/model/CHostConfigTable.h"

namespace tavix::optionhost {
namespace host_config_table_test {
namespace {

// Any non-zero handle will do, since the fakes ignore their login argument. A login of 0 is the
// one that the tests use for "not logged in".
constexpr int32_t kLogin = 7;

// What the fake entries answer and what they were asked. Every entry succeeds unless its
// name (or its name and configuration name) is in `fail`.
struct Fake {
  // One text per call, in call order. Tests compare the whole list, so an extra, missing or
  // reordered call fails a row just as a wrong number does.
  std::vector<std::string> calls;
  // Keys are either the bare entry name or the entry name, a space and a detail: "GetDevConfig"
  // refuses every block, "GetDevConfig 4" only block 4. An entry whose fake does not ask Fails
  // ignores this set and answers 1.
  std::set<std::string> fail;
  // Fails removes a key as it uses it, so a key put in twice refuses two calls and the calls after
  // them succeed.
  std::multiset<std::string> failOnce;  // each entry fails one call
  // With a size of 8, a delta of -1 reports 7 bytes, a short record, and 4 reports 12, a longer
  // one than was asked for.
  int32_t lengthDelta = 0;  // returned length = size asked + delta
  int32_t count = 0;        // counts and found entries
  int32_t lastError = 0;
  // QueryDevState hands this out for type 258 with a 4-byte buffer. The value 1 switches the table
  // to long waits.
  int32_t state258 = 0;
  // Differs from the runner's 0xEE, so a test can tell bytes that were read from bytes left alone.
  // The online users row sets it to 0, because a count read out of 0x5A bytes is far past 32.
  uint8_t fillByte = 0x5A;  // what reads fill
  // Must be set before each call, which Run does; otherwise Where reports a pointer into the
  // caller's buffer as "aside".
  const uint8_t* base = nullptr;  // the case's buffer: offsets are printed against it
  size_t baseSize = 0;
};
// The SDK table holds plain function pointers, which carry no state of their own, so the fakes
// reach the running test's Fake through this pointer. It is set only between SetUp and TearDown,
// and a fake called outside that span would dereference null.
Fake* g_fake = nullptr;

// Tells whether this call must be refused. It is not a pure query: a match in failOnce is used up,
// so a fake has to ask once for each call and keep the answer if it needs it twice.
bool Fails(const std::string& op, const std::string& name = {}) {
  // A one-shot key must match in full. A fake that passes a name looks up "PacketData Record", and
  // a bare "PacketData" in failOnce would not stop it.
  const auto once = g_fake->failOnce.find(op + (name.empty() ? "" : " " + name));
  if (once != g_fake->failOnce.end()) {
    g_fake->failOnce.erase(once);
    return true;
  }
  // The lasting set matches either way: the bare entry name refuses the call whatever its name,
  // the longer key only that name.
  return g_fake->fail.count(op) || (!name.empty() && g_fake->fail.count(op + " " + name));
}
// Turns a pointer into text that is the same on every run. "@1920" is byte 1920 of the caller's
// buffer, and "aside" is memory elsewhere, such as a buffer of the table's own. The expected calls
// can so show whether a read went straight into the caller's record.
std::string Where(const void* at) {
  const auto* p = static_cast<const uint8_t*>(at);
  if (!p) return "null";
  // The end is exclusive: in an 8-byte buffer "@7" is the last place, and a pointer just past it
  // counts as aside.
  if (p >= g_fake->base && p < g_fake->base + g_fake->baseSize) return "@" + std::to_string(p - g_fake->base);
  return "aside";
}
// Hands the result back so that a fake can log and answer in one expression. A bool passed as the
// result becomes the SDK's 1 or 0.
int32_t Record(std::string call, int32_t result) {
  g_fake->calls.push_back(std::move(call));
  return result;
}
std::string S(int64_t v) { return std::to_string(v); }
// The length an entry claims to have returned: size 8 with delta -3 gives 5, with delta -8 gives
// 0. A delta below minus the size would wrap to a huge unsigned number, so rows keep within it.
uint32_t Length(uint32_t size) { return static_cast<uint32_t>(static_cast<int64_t>(size) + g_fake->lengthDelta); }
// Writes the smaller of the buffer and the claimed length. With size 8 and delta 4 it writes 8
// bytes and does not run over; with delta -1 it writes 7 and the last byte keeps its old value.
void Fill(void* buffer, uint32_t size) {
  if (buffer) std::memset(buffer, g_fake->fillByte, std::min(size, Length(size)));
}

// Logged as command, channel, wait, size. Unlike most other reads it does not log where the buffer
// lies; rows that need to know check the caller's bytes afterwards.
int32_t GetChannelConfig(int32_t, int32_t command, int32_t channel, void* buffer, uint32_t size, uint32_t* length,
                         int32_t wait) {
  // A refused read returns before the length and the buffer are written, so the table gets nothing
  // but the 0.
  if (Fails("GetChannelConfig")) return Record("GetChannelConfig " + S(command) + " " + S(channel) + " " + S(wait) + " " + S(size), 0);
  *length = Length(size);
  Fill(buffer, size);
  return Record("GetChannelConfig " + S(command) + " " + S(channel) + " " + S(wait) + " " + S(size), 1);
}
// Logged as command, channel, wait, size and place of the buffer. The rows expect "@0", which
// shows that the caller's record is sent from its first byte.
int32_t SetChannelConfig(int32_t, int32_t command, int32_t channel, const void* buffer, uint32_t size, int32_t wait) {
  return Record("SetChannelConfig " + S(command) + " " + S(channel) + " " + S(wait) + " " + S(size) + " " + Where(buffer),
                !Fails("SetChannelConfig"));
}
int32_t GetDevConfig(int32_t, int32_t block, void* buffer, uint32_t size, uint32_t* length, int32_t wait) {
  // Asked twice on purpose of the keys: the first form lets a one-shot key be the bare entry name,
  // the second adds the block number, so "GetDevConfig 4" fails the first disk block and leaves
  // block 10 working.
  const bool fail = Fails("GetDevConfig") || Fails("GetDevConfig", S(block));
  if (!fail) {
    *length = Length(size);
    Fill(buffer, size);
  }
  return Record("GetDevConfig " + S(block) + " " + S(wait) + " " + S(size) + " " + Where(buffer), !fail);
}
// Sets the length even when it refuses and never writes to the buffer. What a test finds in the
// caller's record after such a read was therefore put there by the table. The unnamed number after
// the channel is not logged.
int32_t GetDevConfigEx(int32_t, int32_t command, int32_t channel, int32_t, void* buffer, uint32_t size,
                       uint32_t* length, int32_t wait) {
  *length = Length(size);
  return Record("GetDevConfigEx " + S(command) + " " + S(channel) + " " + S(wait) + " " + S(size) + " " + Where(buffer),
                !Fails("GetDevConfigEx"));
}
int32_t SetDevConfigEx(int32_t, int32_t command, int32_t channel, int32_t, const void* buffer, uint32_t size,
                       int32_t wait) {
  return Record("SetDevConfigEx " + S(command) + " " + S(channel) + " " + S(wait) + " " + S(size) + " " + Where(buffer),
                !Fails("SetDevConfigEx"));
}
// Only type 258 with a 4-byte buffer gets data; for other types the buffer stays as handed in. The
// length is set on a refusal too, so the table has to go by the result and not by the length
// alone.
int32_t QueryDevState(int32_t, int32_t type, void* buffer, uint32_t size, uint32_t* length, int32_t wait) {
  if (type == 258 && size == 4) std::memcpy(buffer, &g_fake->state258, 4);
  *length = Length(size);
  return Record("QueryDevState " + S(type) + " " + S(wait) + " " + S(size), !Fails("QueryDevState"));
}
// The entry takes no size, so the log cannot show one. Rows about records that are too short
// expect no call at all instead.
int32_t ControlDevice(int32_t, int32_t type, const void* buffer, int32_t wait) {
  return Record("ControlDevice " + S(type) + " " + S(wait) + " " + Where(buffer), !Fails("ControlDevice"));
}
// Cannot be told to fail. A short answer is made with lengthDelta, and the table is expected to
// refuse it.
int32_t QueryRecordState(int32_t, void*, uint32_t size, uint32_t* length, int32_t wait) {
  *length = Length(size);
  return Record("QueryRecordState " + S(wait) + " " + S(size), 1);
}
int32_t SetRecordState(int32_t, const void*, uint32_t size) { return Record("SetRecordState " + S(size), 1); }
// Logs both record places, which shows how the caller's buffer is split: a 912-byte group change
// gives "@0 @456", a 1024-byte password change "@0 @512", and an operation with a single record
// gives "null" for the second.
int32_t OperateUser(int32_t, int32_t type, const void* record, const void* second, int32_t wait) {
  return Record("OperateUser " + S(type) + " " + S(wait) + " " + Where(record) + " " + Where(second), !Fails("OperateUser"));
}
int32_t OperateUserEx(int32_t, int32_t type, const void* record, const void* second, int32_t wait) {
  return Record("OperateUserEx " + S(type) + " " + S(wait) + " " + Where(record) + " " + Where(second),
                !Fails("OperateUserEx"));
}
// Not logged, so expected call lists stay the same whether or not the table asks for the error
// after a refusal.
int32_t GetLastError() { return g_fake->lastError; }
int32_t Ordinal57(int32_t, void*, int32_t wait) { return Record("Ordinal57 " + S(wait), 1); }
int32_t Ordinal124(int32_t, void* buffer, int32_t wait) {
  auto* bytes = static_cast<uint8_t*>(buffer);
  // The entry gets no size, so the buffer must hold at least 15932 bytes. A count of 200 is
  // accepted by the table and 201 refused.
  std::memcpy(bytes + 15928, &g_fake->count, 4);  // the user count
  return Record("Ordinal124 " + S(wait), 1);
}
int32_t Ordinal77(int32_t, int32_t type, const void*, uint32_t size) {
  return Record("Ordinal77 " + S(type) + " " + S(size), 1);
}
// Reports the count without writing any entries. In the rows a 32-byte list takes a count of 8 and
// refuses 9, and the 256-byte list 7 has the same limit.
int32_t Ordinal78(int32_t, int32_t type, void*, uint32_t size, int32_t* count, int32_t wait) {
  *count = g_fake->count;
  return Record("Ordinal78 " + S(type) + " " + S(wait) + " " + S(size), 1);
}
// Always claims the full size, whatever lengthDelta says. The flag is logged by the value it
// points to at the time of the call, so "flag 1" (the whole log) and "noflag" (one block) are told
// apart.
int32_t Ordinal112(int32_t, int32_t type, void* buffer, uint32_t size, uint32_t* length, int32_t* flag, int32_t wait) {
  *length = size;
  return Record("Ordinal112 " + S(type) + " " + S(wait) + " " + S(size) + " " + Where(buffer) +
                    (flag ? " flag " + S(*flag) : " noflag"),
                1);
}
// The callback is logged only as present or null because its address may change from run to run.
// The fake never calls it.
int32_t Ordinal114(NetSdkGpsCallback callback, intptr_t user) {
  return Record(std::string("Ordinal114 ") + (callback ? "callback " : "null ") + S(user), 1);
}
// For command 502 the first number is the caller's channel and the other two come from its record:
// channel 1 with {30, 5} logs "Ordinal117 1 30 5".
int32_t Ordinal117(int32_t, int32_t value, intptr_t keep, intptr_t interval) {
  return Record("Ordinal117 " + S(value) + " " + S(keep) + " " + S(interval), 1);
}
// Reports the count but writes no entries, so a row can claim more entries than its buffer holds
// without any overrun.
int32_t QueryDeviceLog(int32_t, const NetSdkLogQuery*, void*, uint32_t size, int32_t* count, int32_t wait) {
  *count = g_fake->count;
  return Record("QueryDeviceLog " + S(wait) + " " + S(size), !Fails("QueryDeviceLog"));
}
int32_t GetJsonConfig(int32_t, const char* name, int32_t channel, char* text, uint32_t capacity, int32_t*,
                      int32_t wait) {
  // Needs room for three bytes and is written even when the call is refused, so a table that went
  // on to parse after a refusal would show up as an extra ParseData call.
  std::strcpy(text, "{}");
  return Record(std::string("GetJsonConfig ") + name + " " + S(channel) + " " + S(wait) + " " + S(capacity),
                !Fails("GetJsonConfig", name));
}
int32_t SetJsonConfig(int32_t, const char* name, int32_t channel, const char* text, uint32_t capacity, int32_t*,
                      int32_t*, int32_t wait) {
  // The text goes last in the log, which proves that what was packed is what was sent. The failure
  // key takes name and channel together: "SetJsonConfig Alarm 1" refuses channel 1 and lets
  // channels 0 and 2 through.
  return Record(std::string("SetJsonConfig ") + name + " " + S(channel) + " " + S(wait) + " " + S(capacity) + " " + text,
                !Fails("SetJsonConfig", name + (" " + S(channel))));
}
int32_t ParseData(const char* name, const char*, void* record, uint32_t size, int32_t*) {
  const bool fail = Fails("ParseData", name);
  // Fills the whole record, so the size the table passes must fit behind the pointer it passes.
  // After a failure the record is left alone.
  if (!fail) std::memset(record, 0xC3, size);
  return Record(std::string("ParseData ") + name + " " + Where(record) + " " + S(size), !fail);
}
int32_t PacketData(const char* name, const void* record, uint32_t size, char* text, uint32_t capacity) {
  const bool fail = Fails("PacketData", name);
  // The text carries the configuration's name, so a send of another configuration's text shows in
  // the SetJsonConfig log. After a failure no text is written, and the rows expect no send for it.
  if (!fail) std::snprintf(text, capacity, "text-of-%s", name);
  return Record(std::string("PacketData ") + name + " " + Where(record) + " " + S(size) + " " + S(capacity), !fail);
}

// Ties the SDK table to the fakes above. Building it needs no running test; calling through it
// does, because the fakes go through g_fake. When the table starts using another entry, add its
// fake both above and here.
HostSdkApi FakeApi() {
  HostSdkApi api;
  api.GetChannelConfig = &GetChannelConfig;
  api.SetChannelConfig = &SetChannelConfig;
  api.GetDevConfig = &GetDevConfig;
  api.GetDevConfigEx = &GetDevConfigEx;
  api.SetDevConfigEx = &SetDevConfigEx;
  api.QueryDevState = &QueryDevState;
  api.ControlDevice = &ControlDevice;
  api.QueryRecordState = &QueryRecordState;
  api.SetRecordState = &SetRecordState;
  api.OperateUser = &OperateUser;
  api.OperateUserEx = &OperateUserEx;
  api.GetLastError = &GetLastError;
  api.Ordinal57 = &Ordinal57;
  api.Ordinal124 = &Ordinal124;
  api.Ordinal77 = &Ordinal77;
  api.Ordinal78 = &Ordinal78;
  api.Ordinal112 = &Ordinal112;
  api.Ordinal114 = &Ordinal114;
  api.Ordinal117 = &Ordinal117;
  api.QueryDeviceLog = &QueryDeviceLog;
  api.GetJsonConfig = &GetJsonConfig;
  api.SetJsonConfig = &SetJsonConfig;
  api.ParseData = &ParseData;
  api.PacketData = &PacketData;
  return api;
}

enum class Op { Get, Save };

// Both ends are included: Range(1, 4) gives 1, 2, 3, 4.
std::vector<int32_t> Range(int32_t first, int32_t last) {
  std::vector<int32_t> all;
  for (int32_t c = first; c <= last; ++c) all.push_back(c);
  return all;
}
std::vector<int32_t> Join(std::initializer_list<std::vector<int32_t>> parts) {
  std::vector<int32_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// One expectation, run once for each of its commands. Rows are written as positional lists, so a
// new field belongs at the end with a default; one put in the middle would shift the values of
// existing rows.
struct Case {
  std::string what;
  Op op;
  std::vector<int32_t> commands;
  // Passed on as it is. For account saves it is no channel but an operation and a call: 0x10003 is
  // operation 3 through call 1, the extended one.
  int32_t channel;
  // The exact length of the caller's buffer. A size of 0 hands over a null pointer.
  int32_t size;
  std::vector<std::string> calls;  // "{c}" stands for the command
  int32_t answer;
  // Runs after the session is set up and the log is cleared, so failures and length changes made
  // here do not disturb the earlier question about long waits.
  std::function<void(Fake&)> setup = {};
  bool longWaits = false;  // the device's state 258 holds 1
  // Checked on the buffer after the call.
  std::function<void(const std::vector<uint8_t>&)> check = {};
  // Set on the buffer before the call.
  std::function<void(std::vector<uint8_t>&)> prepare = {};
  std::string oemTag = {};
  // A log query handed over as extra 1: detailed entries, and its total before the read
  // (40) and after it (-1: no query).
  bool detailedLog = false;
  // Compared with the query's endIndex, which the runner starts at -7. A row that expects -7
  // therefore says that the table left the total alone.
  int32_t logTotalAfter = -1;
  std::string notice = {};  // the account message shown, "caption|text"
};

// Copies the bytes because the offset need not be aligned for an int32_t. The caller must keep at
// + 4 within the buffer.
int32_t Word(const std::vector<uint8_t>& b, size_t at) {
  int32_t got = 0;
  std::memcpy(&got, &b[at], 4);
  return got;
}

// Rows that need a prepared buffer, a log query or an account message.
void AddPreparedCases(std::vector<Case>& cases) {
  // The tweak runs at once on the row's own copy, so it may capture by reference. What it stores
  // in the row, such as prepare or check, is called much later and must hold its data by value.
  const auto add = [&cases](Case c, const std::function<void(Case&)>& tweak) {
    tweak(c);
    cases.push_back(std::move(c));
  };
  // Makes a preparer that clears the buffer and then marks one byte in each listed channel's
  // slice. The clearing matters: the runner's 0xEE pattern would make every channel look filled,
  // and a save sends each channel that is not all zero.
  const auto filled = [](std::vector<int> channels, size_t slice) {
    return [channels, slice](std::vector<uint8_t>& b) {
      std::fill(b.begin(), b.end(), 0);
      // Byte 100 lies clear of the channel number that the table writes near the start of the
      // slice. For channel 3 of Encode it is byte 3 * 1572 + 100 = 4816.
      for (int c : channels) b[static_cast<size_t>(c) * slice + 100] = 0x11;
    };
  };
  // Per-channel saves: one row per name with channel 1 filled.
  struct Named {
    int32_t command;
    std::string name;
    // Bytes per channel; channel c starts at c * slice.
    size_t slice;
    int32_t size;
  };
  // Each size is 32 slices, for example 32 * 1920 = 61440 for Alarm. Ptz is the exception: its 32
  // slices take 103424 bytes, and its buffer of 142956 is longer.
  const Named named[] = {{400, "Alarm", 1920, 61440},        {401, "NetAlarm", 1920, 61440},
                         {402, "MotionDetect", 2916, 93312}, {403, "LossDetect", 1880, 60160},
                         {404, "BlindDetect", 1884, 60288},  {408, "WaterMark", 4112, 131584},
                         {409, "Ptz", 3232, 142956},         {411, "Record", 1192, 38144},
                         {412, "Encode", 1572, 50304}};
  for (const Named& n : named) {
    const std::string at = "@" + std::to_string(n.slice);
    // Where the table writes the channel number into the slice: its first word, but for Ptz the
    // second one, at 3232 + 4 = 3236.
    const size_t word = n.slice + (n.name == "Ptz" ? 4 : 0);
    // The save is called with channel -1 and finds the filled channels by itself: only channel 1
    // is packed and sent, and the 31 empty ones cause no calls.
    add({n.name + " of channel 1", Op::Save, {n.command}, -1, n.size,
         {"PacketData " + n.name + " " + at + " " + std::to_string(n.slice) + " 24576",
          "SetJsonConfig " + n.name + " 1 1000 24576 text-of-" + n.name},
         1},
        [&](Case& c) {
          c.prepare = filled({1}, n.slice);
          // The number counts from 1, so channel 1 is stored as 2. The preparer left this word 0,
          // so the 2 can only come from the table.
          c.check = [word](const std::vector<uint8_t>& b) { EXPECT_EQ(Word(b, word), 2); };
        });
    // One slice short, 59520 bytes for Alarm, is refused outright, although the filled channel 1
    // lies well inside the buffer.
    add({n.name + " short of 32 channels", Op::Save, {n.command}, -1, static_cast<int32_t>(n.slice * 31), {}, 0},
        [&](Case& c) { c.prepare = filled({1}, n.slice); });
  }
  add({"Encode of channel 3 only", Op::Save, {412}, -1, 50304,
       {"PacketData Encode @4716 1572 24576", "SetJsonConfig Encode 3 1000 24576 text-of-Encode"}, 1},
      [&](Case& c) {
        // The slice of channel 3 starts at 3 * 1572 = 4716, which is the place the packer must be
        // given.
        c.prepare = filled({3}, 1572);
        c.check = [](const std::vector<uint8_t>& b) {
          EXPECT_EQ(Word(b, 4716), 4);
          // An empty channel is skipped before its number is written; otherwise channel 0 would
          // hold 1 here.
          EXPECT_EQ(Word(b, 0), 0);
        };
      });
  // Nothing to send counts as success: the answer is 1 without a single call.
  add({"Ptz all zero", Op::Save, {409}, -1, 142956, {}, 1}, [&](Case& c) { c.prepare = filled({}, 3232); });
  // A refused channel does not stop the ones after it: channel 2 is still packed and sent, and the
  // refusal shows only in the answer 0.
  add({"Alarm, the second of three refused", Op::Save, {400}, -1, 61440,
       {"PacketData Alarm @0 1920 24576", "SetJsonConfig Alarm 0 1000 24576 text-of-Alarm",
        "PacketData Alarm @1920 1920 24576", "SetJsonConfig Alarm 1 1000 24576 text-of-Alarm",
        "PacketData Alarm @3840 1920 24576", "SetJsonConfig Alarm 2 1000 24576 text-of-Alarm"},
       0, [](Fake& f) { f.fail = {"SetJsonConfig Alarm 1"}; }},
      [&](Case& c) { c.prepare = filled({0, 1, 2}, 1920); });
  // The one-shot failure hits the first pack, channel 4 at 4 * 1192 = 4768. No text exists for it,
  // so nothing is sent, while channel 5 at 5960 goes through. The answer is still 0.
  add({"Record that does not pack is not sent", Op::Save, {411}, -1, 38144,
       {"PacketData Record @4768 1192 24576", "PacketData Record @5960 1192 24576",
        "SetJsonConfig Record 5 1000 24576 text-of-Record"},
       0, [](Fake& f) { f.failOnce = {"PacketData Record"}; }},
      [&](Case& c) { c.prepare = filled({4, 5}, 1192); });
  // Reject and shield requests: a count of at most 11 entries.
  const auto users = [](int32_t n) {
    return [n](std::vector<uint8_t>& b) {
      std::fill(b.begin(), b.end(), 0);
      // The count sits in the first four bytes. Eleven users are accepted and twelve are refused
      // before any call.
      std::memcpy(b.data(), &n, 4);
    };
  };
  // Here the channel chooses the request, and each has its own size: 214 takes 1700 bytes and 215
  // takes 1740. Another row shows 214 with 1740 bytes refused.
  add({"reject", Op::Get, {2001}, 214, 1700, {"SetDevConfigEx 33 214 1000 1700 @0"}, 1},
      [&](Case& c) { c.prepare = users(11); });
  add({"shield", Op::Get, {2001}, 215, 1740, {"SetDevConfigEx 33 215 60000 1740 @0"}, 1, {}, true},
      [&](Case& c) { c.prepare = users(1); });
  add({"reject of 12 users", Op::Get, {2001}, 214, 1700, {}, 0}, [&](Case& c) { c.prepare = users(12); });
  // Log reads through the caller's query.
  add({"log entries", Op::Get, {101}, -1, 1080, {"QueryDeviceLog 1000 1080"}, 1, [](Fake& f) { f.count = 10; }},
      [](Case& c) { c.logTotalAfter = 50; });
  // The total is the start index plus the count: 40 + 11 = 51. In this plain form a count beyond
  // the buffer is still answered with 1, unlike the detailed form below.
  add({"log entries past the buffer", Op::Get, {101}, -1, 1080, {"QueryDeviceLog 1000 1080"}, 1,
       [](Fake& f) { f.count = 11; }},
      [](Case& c) { c.logTotalAfter = 51; });
  // Detailed entries take 4220 bytes each, so 8440 bytes hold two, and the total becomes 40 + 2 =
  // 42.
  add({"detailed entries", Op::Get, {101}, -1, 8440, {"QueryDeviceLog 1000 8440"}, 1, [](Fake& f) { f.count = 2; }},
      [](Case& c) {
        c.detailedLog = true;
        c.logTotalAfter = 42;
      });
  // A third detailed entry would need 12660 bytes. The read is made, then refused, and the total
  // keeps its -7.
  add({"detailed entries past the buffer", Op::Get, {450}, -1, 8440, {"QueryDeviceLog 1000 8440"}, 0,
       [](Fake& f) { f.count = 3; }},
      [](Case& c) {
        c.detailedLog = true;
        c.logTotalAfter = -7;
      });
  // In this row the total is the count itself, 100, and not the start index 40 plus 100.
  add({"paged log", Op::Get, {450}, -1, 422000, {"QueryDeviceLog 1000 422000"}, 1, [](Fake& f) { f.count = 100; }},
      [](Case& c) { c.logTotalAfter = 100; });
  // A refused read must not touch the query, so its total stays at -7.
  add({"a failed log read", Op::Get, {450}, -1, 1080, {"QueryDeviceLog 1000 1080"}, 0,
       [](Fake& f) { f.fail = {"QueryDeviceLog"}; }},
      [](Case& c) { c.logTotalAfter = -7; });
  // Accounts.
  const auto lengths = [](uint8_t name, uint8_t password) {
    return [name, password](const std::vector<uint8_t>& b) {
      // These two bytes open the last 256 bytes of the 118592-byte accounts record.
      EXPECT_EQ(b[118336], name);
      EXPECT_EQ(b[118337], password);
    };
  };
  add({"accounts for the OEM", Op::Get, {500}, -1, 118592, {"Ordinal124 1000"}, 1},
      [&](Case& c) {
        c.oemTag = "Brivaro";
        c.prepare = [](std::vector<uint8_t>& b) { std::fill(b.begin(), b.end(), 0); };
        c.check = lengths(12, 12);
      });
  add({"accounts for everybody else", Op::Get, {500}, -1, 118592, {"Ordinal124 1000"}, 1},
      [&](Case& c) {
        // The tag above without its last letter. It must not count as a match, so a comparison by
        // prefix would fail this row.
        c.oemTag = "Brivar";
        c.prepare = [](std::vector<uint8_t>& b) { std::fill(b.begin(), b.end(), 0); };
        c.check = lengths(0, 0);
      });
  struct Refusal {
    int32_t error;
    std::string text;
  };
  // Errors that the table turns into a message of its own. Each "tr:" marks one translated piece,
  // so the third text is two pieces translated apart and then joined.
  const Refusal refusals[] = {
      {NETSDK_ERR_GROUP_USERS_FULL, "tr:User number is full in current group, cann't continue."},
      {NETSDK_ERR_GROUPS_FULL, "tr:The total group number is full, cannot add anymore!"},
      {NETSDK_ERR_NO_RIGHT, "tr:No Righttr:to Modify other group member"},
      {NETSDK_ERR_OLD_PASSWORD, "tr:Old Password is wrong."},
  };
  for (const Refusal& r : refusals) {
    // The entry refuses and the save still answers 1, with the message shown. A refusal with an
    // error outside this list answers 0 and shows nothing, as the row "a refusal without a
    // message" checks.
    add({"refused with its message", Op::Save, {500}, 0x10003, 512, {"OperateUserEx 3 1000 @0 null"}, 1,
         [r](Fake& f) {
           // The error is held by value because this runs after the function, and with it the
           // array, is gone.
           f.fail = {"OperateUserEx"};
           f.lastError = r.error;
         }},
        [&](Case& c) { c.notice = "tr:Info|" + r.text; });
  }
  // The GPS callback record.
  add({"GPS callback", Op::Get, {501}, -1, static_cast<int32_t>(sizeof(GpsCallbackRecord)),
       {"Ordinal114 callback 77"}, 0},
      [](Case& c) {
        c.prepare = [](std::vector<uint8_t>& b) {
          // A lambda without captures turns into the plain function pointer that the record holds.
          // The 77 must come back as the user value in "Ordinal114 callback 77". The row expects
          // the answer 0 although the entry returned 1.
          const GpsCallbackRecord record{[](int32_t, NetSdkGpsStatus, intptr_t) {}, 77};
          std::memcpy(b.data(), &record, sizeof record);
        };
      });
}

// "{c}": the command; "{b}" its block, "{s}" its state type, "{w}" the wait of its read.
std::string Expand(std::string call, int32_t command) {
  // Replaces the first occurrence only and leaves the text alone when the key is missing, so one
  // call text should use a key once.
  const auto put = [&](const std::string& key, int32_t value) {
    const auto at = call.find(key);
    if (at != std::string::npos) call.replace(at, key.size(), std::to_string(value));
  };
  // Only commands from rows that share one text with "{b}" need an entry here. A command without
  // one keeps "{b}" in the text and its row fails. With it, 211 expands to "GetDevConfig 22 1000 8
  // aside".
  const std::map<int32_t, int32_t> blocks = {{110, 23}, {124, 30}, {211, 22}, {2005, 19}};
  const std::map<int32_t, int32_t> states = {{53, 337}, {212, 212}};
  put("{c}", command);
  if (blocks.count(command)) put("{b}", blocks.at(command));
  if (states.count(command)) put("{s}", states.at(command));
  // Holds for reads without long waits: 55 and 75 wait 3000, the other commands in the rows that
  // use "{w}" wait 1000.
  put("{w}", command == 55 || command == 75 ? 3000 : 1000);
  return call;
}

std::vector<Case> Cases() {
  // The helpers return functions that own their values, because the rows run them after this
  // function has returned.
  const auto fail = [](std::set<std::string> ops) { return [ops](Fake& f) { f.fail = ops; }; };
  const auto length = [](int32_t delta) { return [delta](Fake& f) { f.lengthDelta = delta; }; };
  const auto count = [](int32_t n) { return [n](Fake& f) { f.count = n; }; };
  // The gaps are filled by other rows: 5 and 22 are slow reads, 35 and 48 keep their channel, 16
  // depends on the channel, and 32 has no row at all.
  const std::vector<int32_t> deviceWide =
      Join({Range(1, 4), Range(6, 15), Range(17, 21), Range(23, 31), {33, 34}, Range(36, 42), Range(49, 52),
            {54, 56, 64, 66, 67, 68, 70, 74, 80, 81, 120}});
  // Wider than the list for reads because saves share one wait of 3000: 5, 22 and 71, slow when
  // read, need no row of their own here. 73 is left out since its save waits 1000.
  const std::vector<int32_t> saveDeviceWide =
      Join({Range(1, 15), Range(17, 31), {33, 34}, Range(36, 42), Range(49, 52), {54}, Range(56, 64),
            Range(66, 68), Range(70, 72), {74, 80, 81, 120}});
  // Rows for device-wide commands ask with channel 2 and expect -1, which proves that the table
  // replaces the channel instead of passing it on. The size 8 is just a small record. With long
  // waits, reads that wait 1000 or 3000 go to 60000, while 73 goes only to 5000. Where a record
  // must be whole, a row with a delta of -1 or 4 expects the call to be made, the answer 0 and, if
  // checked, the caller's 0xEE bytes unchanged.
  std::vector<Case> cases = {
      // Channel configurations.
      {"device-wide channel configurations", Op::Get, deviceWide, 2, 8, {"GetChannelConfig {c} -1 1000 8"}, 1},
      {"slow reads", Op::Get, {5, 22, 71}, 2, 8, {"GetChannelConfig {c} -1 3000 8"}, 1},
      {"records kept per channel", Op::Get, {35}, 2, 8, {"GetChannelConfig 35 2 1000 8"}, 1},
      {"sniffer groups, slow", Op::Get, {48}, 2, 8, {"GetChannelConfig 48 2 3000 8"}, 1},
      {"long waits", Op::Get, {5, 1}, 2, 8, {"GetChannelConfig {c} -1 60000 8"}, 1, {}, true},
      {"long waits per channel", Op::Get, {48}, 2, 8, {"GetChannelConfig 48 2 60000 8"}, 1, {}, true},
      {"T3 reads", Op::Get, {55, 75}, 2, 8, {"GetChannelConfig {c} -1 3000 8"}, 1},
      {"T reads of the whole device", Op::Get, Join({Range(57, 63), {72, 73}}), 2, 8,
       {"GetChannelConfig {c} -1 1000 8"}, 1},
      {"73 with long waits", Op::Get, {73}, 2, 8, {"GetChannelConfig 73 -1 5000 8"}, 1, {}, true},
      {"16 on channel 10", Op::Get, {16}, 10, 8, {"GetChannelConfig 16 10 1000 8"}, 1},
      {"16 on a page type", Op::Get, {16}, 36, 8, {"GetDevConfigEx 190 36 1000 8 aside"}, 1},
      {"16 on a page type, shorter: the rest zeroed", Op::Get, {16}, 36, 8, {"GetDevConfigEx 190 36 1000 8 aside"}, 1,
       length(-3), false, [](const std::vector<uint8_t>& b) {
         // The claimed length is 8 - 3 = 5, which is short but still accepted. The next row brings
         // it down to 0, and that is refused.
         EXPECT_EQ(b, std::vector<uint8_t>(8, 0));  // the fake fills nothing: never the caller's 0xEE
       }},
      {"16 on a page type, empty", Op::Get, {16}, 36, 8, {"GetDevConfigEx 190 36 1000 8 aside"}, 0, length(-8)},
      {"a longer record", Op::Get, {4}, 2, 8, {"GetChannelConfig 4 -1 1000 8"}, 0, length(4)},
      {"a longer record on channel 10", Op::Get, {16}, 10, 8, {"GetChannelConfig 16 10 1000 8"}, 0, length(4)},
      {"3 takes a longer record", Op::Get, {3}, 2, 8, {"GetChannelConfig 3 -1 1000 8"}, 1, length(4)},
      {"a shorter record, untouched", Op::Get, {4}, 2, 8, {"GetChannelConfig 4 -1 1000 8"}, 0, length(-1),
       false, [](const std::vector<uint8_t>& b) { EXPECT_EQ(b, std::vector<uint8_t>(8, 0xEE)); }},
      {"a failed read", Op::Get, {1, 57}, 2, 8, {"GetChannelConfig {c} -1 1000 8"}, 0, fail({"GetChannelConfig"})},
      // Records of a fixed size are taken whole only; command 3's size follows the device.
      {"fixed records one byte short, untouched", Op::Get, Join({{55, 75}, Range(57, 63), {72, 73}}), 2, 8,
       {"GetChannelConfig {c} -1 {w} 8"}, 0, length(-1), false,
       [](const std::vector<uint8_t>& b) { EXPECT_EQ(b, std::vector<uint8_t>(8, 0xEE)); }},
      {"fixed records four bytes long", Op::Get, {57, 75}, 2, 8, {"GetChannelConfig {c} -1 {w} 8"}, 0, length(4)},
      {"3 refuses a shorter record", Op::Get, {3}, 2, 8, {"GetChannelConfig 3 -1 1000 8"}, 0, length(-1), false,
       [](const std::vector<uint8_t>& b) { EXPECT_EQ(b, std::vector<uint8_t>(8, 0xEE)); }},
      // Device blocks.
      {"block 23", Op::Get, {110}, 2, 8, {"GetDevConfig 23 1000 8 aside"}, 1},
      {"block 30", Op::Get, {124}, 2, 8, {"GetDevConfig 30 1000 8 aside"}, 1},
      {"block 36", Op::Get, {136}, -1, 144, {"GetDevConfig 36 3000 144 aside"}, 1},
      {"block 37", Op::Get, {140}, -1, 128, {"GetDevConfig 37 3000 128 aside"}, 1, {}, true},
      {"block 8", Op::Get, {200}, 2, 4, {"GetDevConfig 8 1000 4 aside"}, 1},
      {"block 15", Op::Get, {201}, 2, 8, {"GetDevConfig 15 1000 8 aside"}, 1},
      {"block 17", Op::Get, {202}, 2, 8, {"GetDevConfig 17 1000 8 aside"}, 1},
      {"block 16", Op::Get, {203}, 2, 8, {"GetDevConfig 16 1000 8 aside"}, 1},
      {"block 14", Op::Get, {204}, 2, 8, {"GetDevConfig 14 1000 8 aside"}, 1},
      // The camera page's one entry of a record of one entry a channel: the first.
      {"block 14, one entry", Op::Get, {204}, -1, 136, {"GetDevConfig 14 1000 34816 aside"}, 1},
      {"block 14, one entry cut short", Op::Get, {204}, -1, 136, {"GetDevConfig 14 1000 34816 aside"}, 0, length(-1)},
      {"block 18, whatever the device did", Op::Get, {205}, 2, 8, {"GetDevConfig 18 1000 8 aside"}, 1,
       fail({"GetDevConfig"})},
      {"block 21", Op::Get, {206}, 2, 8, {"GetDevConfig 21 1000 8 aside"}, 1},
      {"block 9", Op::Get, {210}, 2, 8, {"GetDevConfig 9 1000 8 aside"}, 1},
      {"block 22", Op::Get, {211}, 2, 8, {"GetDevConfig 22 1000 8 aside"}, 1},
      {"block 31", Op::Get, {460}, 2, 36, {"GetDevConfig 31 1000 36 aside"}, 1},
      {"block 32", Op::Get, {470}, 2, 8, {"GetDevConfig 32 60000 8 aside"}, 1, {}, true},
      {"block 35", Op::Get, {2003}, 2, 8, {"GetDevConfig 35 1000 8 aside"}, 1, {}, true},
      {"block 19", Op::Get, {2005}, 2, 8, {"GetDevConfig 19 1000 8 aside"}, 1},
      {"short blocks that must be whole", Op::Get, {200}, 2, 8, {"GetDevConfig 8 1000 8 aside"}, 0, length(-1)},
      {"short blocks refused, untouched", Op::Get, {110, 211, 2005}, 2, 8, {"GetDevConfig {b} 1000 8 aside"}, 0,
       length(-1), false, [](const std::vector<uint8_t>& b) { EXPECT_EQ(b, std::vector<uint8_t>(8, 0xEE)); }},
      {"long blocks refused", Op::Get, {124}, 2, 8, {"GetDevConfig 30 1000 8 aside"}, 0, length(4)},
      {"an untrusted vendor block leaves zeros", Op::Get, {205}, 2, 8, {"GetDevConfig 18 1000 8 aside"}, 1,
       length(-1), false, [](const std::vector<uint8_t>& b) { EXPECT_EQ(b, std::vector<uint8_t>(8, 0)); }},
      {"disks, both halves", Op::Get, {100}, -1, 16, {"GetDevConfig 4 3000 8 aside", "GetDevConfig 10 1000 8 aside"}, 1},
      {"disks, the second form only", Op::Get, {100}, -1, 16,
       {"GetDevConfig 4 3000 8 aside", "GetDevConfig 10 1000 8 aside"}, 1, fail({"GetDevConfig 4"})},
      {"disks, neither", Op::Get, {100}, -1, 16, {"GetDevConfig 4 3000 8 aside", "GetDevConfig 10 1000 8 aside"}, 0,
       fail({"GetDevConfig"})},
      // States.
      {"state 337", Op::Get, {53}, 2, 8, {"QueryDevState 337 1000 8"}, 1},
      {"state 289 whole", Op::Get, {207}, 2, 48, {"QueryDevState 289 1000 48"}, 0, length(-1)},
      {"state 212", Op::Get, {212}, 2, 68, {"QueryDevState 212 1000 68"}, 1},
      {"states of another size", Op::Get, {53, 212}, 2, 68, {"QueryDevState {s} 1000 68"}, 0, length(-1)},
      {"state 26 cut short leaves zeros", Op::Get, {209}, 2, 8,
       {"QueryDevState 26 1000 8", "QueryDevState 26 1000 8", "QueryDevState 26 1000 8"}, 1, length(-1), false,
       [](const std::vector<uint8_t>& b) { EXPECT_EQ(b, std::vector<uint8_t>(8, 0)); }},
      {"state 26, three tries", Op::Get, {209}, 2, 8,
       {"QueryDevState 26 1000 8", "QueryDevState 26 1000 8", "QueryDevState 26 1000 8"}, 1, fail({"QueryDevState"}),
       false, [](const std::vector<uint8_t>& b) { EXPECT_EQ(b, std::vector<uint8_t>(8, 0)); }},
      // Other reads.
      {"UPNP", Op::Get, {82}, 2, 972, {"GetDevConfigEx 49 2 1000 5120 aside", "ParseData UPNP @0 972"}, 1},
      {"UPNP into a small record", Op::Get, {82}, 2, 100, {}, 0},
      {"log block", Op::Get, {101}, -1, 16384, {"Ordinal112 0 1000 16384 @0 noflag"}, 1},
      {"log without a query", Op::Get, {101, 450}, -1, 1080, {}, 0},
      {"whole log", Op::Get, {121}, -1, 552960, {"Ordinal112 0 1000 98304 @0 flag 1"}, 1},
      {"whole log, small buffer", Op::Get, {121}, -1, 1000, {}, 0},
      {"alarm outputs", Op::Get, {102}, -1, 32, {"Ordinal78 2 1000 32"}, 1, count(8)},
      {"too many alarm outputs", Op::Get, {102}, -1, 32, {"Ordinal78 2 1000 32"}, 0, count(9)},
      {"alarm inputs", Op::Get, {103}, -1, 128, {"Ordinal78 1 1000 128"}, 1, count(32)},
      {"list 7", Op::Get, {109}, -1, 256, {"Ordinal78 7 1000 256"}, 1, count(8)},
      {"too long list 7", Op::Get, {109}, -1, 256, {"Ordinal78 7 1000 256"}, 0, count(9)},
      {"record state", Op::Get, {104}, -1, 16, {"QueryRecordState 1000 16"}, 1},
      {"record state, short", Op::Get, {104}, -1, 16, {"QueryRecordState 1000 16"}, 0, length(-1)},
      {"accounts", Op::Get, {500}, -1, 118592, {"Ordinal124 1000"}, 1, count(200)},
      {"accounts, 201 users", Op::Get, {500}, -1, 118592, {"Ordinal124 1000"}, 0, count(201)},
      {"short accounts", Op::Get, {500}, -1, 108576, {"Ordinal57 1000"}, 1},
      {"accounts of another size", Op::Get, {500}, -1, 1000, {}, 0},
      {"GPS callback of another size", Op::Get, {501}, -1, 8, {}, 0},
      {"GPS reports", Op::Get, {502}, 1, 8, {"Ordinal117 1 30 5"}, 1, {}, false, {}},
      {"extended 43", Op::Get, {2000}, 3, 16, {"GetDevConfigEx 43 3 1000 16 @0"}, 1},
      {"extended 43, longer", Op::Get, {2000}, 3, 16, {"GetDevConfigEx 43 3 1000 16 @0"}, 0, length(1)},
      {"reject of the shield's size", Op::Get, {2001}, 214, 1740, {}, 0},
      {"2001 on another channel", Op::Get, {2001}, 3, 1700, {}, 0},
      {"video analysis source", Op::Get, {2002}, 3, 44,
       {"GetJsonConfig VideoAnalyseSource 3 500 24576", "ParseData VideoAnalyseSource @0 44"}, 1},
      {"online users", Op::Get, {2002}, -1, 41604, {"GetDevConfig 34 1000 41604 @0"}, 1,
       [](Fake& f) { f.fillByte = 0; }},
      {"online users past 32", Op::Get, {2002}, -1, 41604, {"GetDevConfig 34 1000 41604 @0"}, 0},
      {"2002 of another size", Op::Get, {2002}, 3, 100, {}, 0},
      {"alarm output control", Op::Get, {2004}, 101, 12, {"ControlDevice 101 1000 @0"}, 1},
      {"a control short of its record", Op::Get, {2004}, 210, 1000, {}, 0},
      {"a control without a record", Op::Get, {2004}, 1, 4, {"ControlDevice 1 1000 null"}, 1},
      // Named configurations.
      {"Alarm", Op::Get, {400}, 5, 61440, {"GetJsonConfig Alarm 5 1000 24576", "ParseData Alarm @9600 1920"}, 1},
      {"NetAlarm", Op::Get, {401}, 5, 61440, {"GetJsonConfig NetAlarm 5 1000 24576", "ParseData NetAlarm @9600 1920"}, 1},
      {"MotionDetect", Op::Get, {402}, 5, 93312,
       {"GetJsonConfig MotionDetect 5 1000 24576", "ParseData MotionDetect @14580 2916"}, 1},
      {"LossDetect", Op::Get, {403}, 5, 60160, {"GetJsonConfig LossDetect 5 1000 24576", "ParseData LossDetect @9400 1880"}, 1},
      {"BlindDetect", Op::Get, {404}, 5, 60288,
       {"GetJsonConfig BlindDetect 5 1000 24576", "ParseData BlindDetect @9420 1884"}, 1},
      {"SnapInfo", Op::Get, {406}, 5, 168704, {"GetJsonConfig SnapInfo 5 1000 24576", "ParseData SnapInfo @26360 5272"}, 1},
      {"WaterMark", Op::Get, {408}, 5, 131584, {"GetJsonConfig WaterMark 5 1000 24576", "ParseData WaterMark @20560 4112"}, 1},
      {"Ptz", Op::Get, {409}, 5, 142956, {"GetJsonConfig Ptz 5 1000 24576", "ParseData Ptz @16160 3232"}, 1},
      {"Record", Op::Get, {411}, 5, 38144, {"GetJsonConfig Record 5 1000 24576", "ParseData Record @5960 1192"}, 1},
      {"Encode", Op::Get, {412}, 5, 50304, {"GetJsonConfig Encode 5 1000 24576", "ParseData Encode @7860 1572"}, 1},
      {"DspEncodeCap beside SystemAttr", Op::Get, {413}, 5, 8960,
       {"GetJsonConfig SystemAttr -1 1000 24576", "ParseData SystemAttr aside 212",
        "GetJsonConfig DspEncodeCap 5 1000 24576", "ParseData DspEncodeCap @1400 280"},
       1},
      {"a failed JSON read", Op::Get, {412}, 5, 50304, {"GetJsonConfig Encode 5 1000 24576"}, 0,
       fail({"GetJsonConfig"})},
      {"a text that does not convert", Op::Get, {412}, 5, 50304,
       {"GetJsonConfig Encode 5 1000 24576", "ParseData Encode @7860 1572"}, 0, fail({"ParseData"})},
      {"channel past 31", Op::Get, {400, 412, 413}, 32, 200000, {}, 0},
      {"channel -1", Op::Get, {400, 2002}, -1, 61440, {}, 0},
      {"a buffer short of the channel's record", Op::Get, {412}, 5, 1572 * 5, {}, 0},
      {"a buffer short of the channel's capabilities", Op::Get, {413}, 5, 280 * 5, {}, 0},
      {"NAS", Op::Get, {407}, 3, 25752, {"GetJsonConfig NAS -1 1000 24576", "ParseData NAS @0 25752"}, 1},
      {"SpotMatrix", Op::Get, {83}, -1, 392, {"GetJsonConfig SpotMatrix -1 500 24576", "ParseData SpotMatrix @0 392"}, 1},
      {"HolidaySchedule", Op::Get, {84}, -1, 7296,
       {"GetJsonConfig HolidaySchedule -1 500 24576", "ParseData HolidaySchedule @0 7296"}, 1},
      {"HealthMail", Op::Get, {85}, -1, 8, {"GetJsonConfig HealthMail -1 500 24576", "ParseData HealthMail @0 8"}, 1},
      {"NAS into a small record", Op::Get, {407, 85}, -1, 4, {}, 0},
      {"storage events", Op::Get, {405}, -1, 3504,
       {"GetJsonConfig StorageNotExist -1 1000 24576", "ParseData StorageNotExist @0 700",
        "GetJsonConfig StorageFailure -1 1000 24576", "ParseData StorageFailure @700 700",
        "GetJsonConfig StorageLowSpace -1 1000 24576", "ParseData StorageLowSpace @1400 704",
        "GetJsonConfig NetAbort -1 1000 24576", "ParseData NetAbort @2104 700",
        "GetJsonConfig IPConflict -1 1000 24576", "ParseData IPConflict @2804 700"},
       1},
      {"storage events, one refused", Op::Get, {405}, -1, 3504,
       {"GetJsonConfig StorageNotExist -1 1000 24576", "ParseData StorageNotExist @0 700",
        "GetJsonConfig StorageFailure -1 1000 24576", "GetJsonConfig StorageLowSpace -1 1000 24576",
        "ParseData StorageLowSpace @1400 704", "GetJsonConfig NetAbort -1 1000 24576", "ParseData NetAbort @2104 700",
        "GetJsonConfig IPConflict -1 1000 24576", "ParseData IPConflict @2804 700"},
       0, fail({"GetJsonConfig StorageFailure"})},
      {"no row", Op::Get, {0, 32, 208, 410, 999}, -1, 8, {}, 0},

      // Saves.
      {"device-wide channel configurations", Op::Save, saveDeviceWide, 2, 8, {"SetChannelConfig {c} -1 3000 8 @0"}, 1},
      {"records kept per channel", Op::Save, {35, 48}, 2, 8, {"SetChannelConfig {c} 2 3000 8 @0"}, 1},
      {"long waits", Op::Save, {5}, 2, 8, {"SetChannelConfig 5 -1 60000 8 @0"}, 1, {}, true},
      {"T3 saves", Op::Save, {55, 75}, 2, 8, {"SetChannelConfig {c} -1 3000 8 @0"}, 1},
      {"73", Op::Save, {73}, 2, 8, {"SetChannelConfig 73 -1 1000 8 @0"}, 1},
      {"73 with long waits", Op::Save, {73}, 2, 8, {"SetChannelConfig 73 -1 5000 8 @0"}, 1, {}, true},
      {"16 on channel 10", Op::Save, {16}, 10, 8, {"SetChannelConfig 16 10 1000 8 @0"}, 1},
      {"16 on a page type", Op::Save, {16}, 36, 8, {"SetDevConfigEx 190 36 1000 8 @0"}, 1},
      {"a failed save", Op::Save, {1}, -1, 8, {"SetChannelConfig 1 -1 3000 8 @0"}, 0, fail({"SetChannelConfig"})},
      {"accepted, nothing done", Op::Save, Join({{32}, Range(43, 47), {53, 65, 69}, Range(76, 79), Range(86, 100)}),
       -1, 8, {}, 0},
      {"clear the log", Op::Save, {101}, -1, 0, {"ControlDevice 112 1000 aside"}, 1},
      {"alarm outputs", Op::Save, {102}, -1, 32, {"Ordinal77 2 32"}, 1},
      {"alarm inputs", Op::Save, {103}, -1, 128, {"Ordinal77 1 128"}, 1},
      {"list 5", Op::Save, {107}, -1, 32, {"Ordinal77 5 32"}, 1},
      {"list 7", Op::Save, {109}, -1, 256, {"Ordinal77 7 256"}, 1},
      {"record state", Op::Save, {104}, -1, 16, {"SetRecordState 16"}, 1},
      {"disk control", Op::Save, {105}, 0, 12, {"ControlDevice 2 60000 @0"}, 1},
      {"SD card control", Op::Save, {105}, 1, 12, {"ControlDevice 103 60000 @0"}, 1},
      {"a refused disk control stays refused", Op::Save, {105}, 1, 12, {"ControlDevice 103 60000 @0"}, 0,
       [](Fake& f) {
         // Bad argument is set to show that the table does not react to it with a second try: one
         // call, then the answer 0.
         f.fail = {"ControlDevice"};
         f.lastError = NETSDK_ERR_BAD_ARGUMENT;
       }},
      {"disk control of another block", Op::Save, {105}, 2, 12, {}, 0},
      {"disk control short of its record", Op::Save, {105}, 0, 8, {}, 0},
      {"default restore", Op::Save, {106}, -1, 4, {"ControlDevice 110 1000 @0"}, 1},
      {"default restore, short", Op::Save, {106}, -1, 2, {}, 0},
      {"control 210", Op::Save, {122}, -1, 1676, {"ControlDevice 210 1000 @0"}, 1},
      {"control 211", Op::Save, {123}, -1, 1676, {"ControlDevice 211 60000 @0"}, 1, {}, true},
      {"controls short of their record", Op::Save, {122, 123}, -1, 1675, {}, 0},
      {"extended 43", Op::Save, {2000}, 3, 16, {"SetDevConfigEx 43 3 1000 16 @0"}, 1},
      {"UPNP", Op::Save, {82}, 2, 972, {"PacketData UPNP @0 972 5120", "SetDevConfigEx 49 2 1000 5120 aside"}, 1},
      {"UPNP that does not pack", Op::Save, {82}, 2, 972, {"PacketData UPNP @0 972 5120"}, 0, fail({"PacketData"})},
      {"SpotMatrix", Op::Save, {83}, 1, 392,
       {"PacketData SpotMatrix @0 392 24576", "SetJsonConfig SpotMatrix -1 1000 24576 text-of-SpotMatrix"}, 1},
      {"HolidaySchedule", Op::Save, {84}, -1, 7296,
       {"PacketData HolidaySchedule @0 7296 24576", "SetJsonConfig HolidaySchedule -1 1000 24576 text-of-HolidaySchedule"},
       1},
      {"HealthMail", Op::Save, {85}, -1, 8,
       {"PacketData HealthMail @0 8 24576", "SetJsonConfig HealthMail -1 1000 24576 text-of-HealthMail"}, 1},
      {"NAS", Op::Save, {407}, -1, 25752, {"PacketData NAS @0 25752 24576", "SetJsonConfig NAS -1 1000 24576 text-of-NAS"}, 1},
      {"NAS that does not pack", Op::Save, {407}, -1, 25752, {"PacketData NAS @0 25752 24576"}, 0,
       fail({"PacketData"})},
      {"SpotMatrix that does not pack", Op::Save, {83}, -1, 392, {"PacketData SpotMatrix @0 392 24576"}, 0,
       fail({"PacketData"})},
      {"storage events, one refused: all tried", Op::Save, {405}, -1, 3504,
       {"PacketData StorageNotExist @0 700 24576", "SetJsonConfig StorageNotExist -1 1000 24576 text-of-StorageNotExist",
        "PacketData StorageFailure @700 700 24576", "PacketData StorageLowSpace @1400 704 24576",
        "SetJsonConfig StorageLowSpace -1 1000 24576 text-of-StorageLowSpace", "PacketData NetAbort @2104 700 24576",
        "SetJsonConfig NetAbort -1 1000 24576 text-of-NetAbort", "PacketData IPConflict @2804 700 24576",
        "SetJsonConfig IPConflict -1 1000 24576 text-of-IPConflict"},
       0, fail({"PacketData StorageFailure"})},
      {"video analysis source", Op::Save, {2002}, 3, 44,
       {"PacketData VideoAnalyseSource @0 44 24576",
        "SetJsonConfig VideoAnalyseSource 3 500 24576 text-of-VideoAnalyseSource"},
       1},
      {"video analysis source that does not pack", Op::Save, {2002}, 3, 44,
       {"PacketData VideoAnalyseSource @0 44 24576"}, 0, fail({"PacketData"})},
      {"no saves", Op::Save, {406, 410, 413, 2001, 2003, 0}, -1, 8, {}, 0},
      // Accounts: the operation in the channel's low half, the call in its high half.
      {"add a user, extended call", Op::Save, {500}, 0x10003, 512, {"OperateUserEx 3 1000 @0 null"}, 1},
      {"modify a group", Op::Save, {500}, 2, 912, {"OperateUser 2 1000 @0 @456"}, 1},
      {"change a password", Op::Save, {500}, 6, 1024, {"OperateUser 6 1000 @0 @512"}, 1},
      {"delete a group", Op::Save, {500}, 0x10001, 456, {"OperateUserEx 1 1000 @0 null"}, 1},
      {"an unknown call", Op::Save, {500}, 0x20003, 512, {}, 0},
      {"an unknown operation", Op::Save, {500}, 7, 512, {}, 0},
      {"a user of another size", Op::Save, {500}, 3, 456, {}, 0},
      {"a refusal without a message", Op::Save, {500}, 3, 512, {"OperateUser 3 1000 @0 null"}, 0,
       [](Fake& f) {
         // Bad argument has no message of its own, so the refusal reaches the caller as 0 and the
         // runner expects no notice.
         f.fail = {"OperateUser"};
         f.lastError = NETSDK_ERR_BAD_ARGUMENT;
       }},
  };
  AddPreparedCases(cases);
  return cases;
}

// Owns the fake and the SDK table for one test. A test builds its own CHostConfigTable from api_,
// then calls Run and reads fake_.calls.
class HostConfigTableTest : public ::testing::Test {
 protected:
  // The pointer stays good when a test assigns a fresh Fake to fake_, because the object keeps its
  // address.
  void SetUp() override { g_fake = &fake_; }
  void TearDown() override { g_fake = nullptr; }

  // Runs one call against a fresh fake.
  int32_t Run(CHostConfigTable& table, Op op, int32_t command, int32_t channel, std::vector<uint8_t>& buffer,
              intptr_t extra1 = 0) {
    // Offsets in the log refer to this buffer only. A second buffer used during the same call, as
    // in the notice test, would be logged as "aside".
    fake_.base = buffer.data();
    fake_.baseSize = buffer.size();
    // An empty vector may return a pointer that is not null, so the null that the table must
    // handle is passed explicitly.
    void* data = buffer.empty() ? nullptr : buffer.data();
    const auto size = static_cast<int32_t>(buffer.size());
    // Only reads take extra1, which carries the log query; a save gets 0 for both extras.
    return op == Op::Get ? table.Get(command, channel, data, size, extra1, 0)
                         : table.Save(command, channel, data, size, 0, 0);
  }

  Fake fake_;
  HostSdkApi api_ = FakeApi();
};

// Each command of each row gets a fresh fake, table and buffer, so nothing carries over between
// them. The order inside the loop matters: the question about long waits comes first, then the log
// is cleared, then the row's failures and buffer contents are put in, and only then is the call
// made.
TEST_F(HostConfigTableTest, EveryRowCallsItsEntryWithItsNumberChannelWaitAndSize) {
  for (const Case& c : Cases()) {
    for (int32_t command : c.commands) {
      SCOPED_TRACE(c.what + ", command " + std::to_string(command));
      fake_ = Fake{};
      // Must be set before QueryLongTimeouts runs below, since the answer is fixed into the
      // session there.
      fake_.state258 = c.longWaits ? 1 : 0;
      CHostConfigTable table(api_);
      table.SetSession(kLogin, CHostConfigTable::QueryLongTimeouts(api_, kLogin), c.oemTag);
      std::vector<std::string> notices;
      // The prefix makes translation visible: a text that skipped the translator would lack "tr:"
      // in the notice.
      table.SetTranslate([](const std::string& key) { return "tr:" + key; });
      table.SetNotice([&](const std::string& caption, const std::string& text) { notices.push_back(caption + "|" + text); });
      // Drops the QueryDevState call for type 258, which the rows do not list.
      fake_.calls.clear();
      if (c.setup) c.setup(fake_);
      // The pattern 0xEE differs from zero, from the read fill 0x5A and from the parse fill 0xC3,
      // so a check can tell untouched, cleared, read and parsed bytes apart.
      std::vector<uint8_t> buffer(static_cast<size_t>(c.size), 0xEE);
      // The account fakes write no more than the user count, so zeros have to stand in for the
      // rest of the record.
      if (command == 500 && c.op == Op::Get) std::fill(buffer.begin(), buffer.end(), 0);
      if (command == 502) {
        const GpsReportRecord report{30, 5};
        // The row's buffer has 8 bytes, so the record must not grow beyond that without a larger
        // size in the row.
        std::memcpy(buffer.data(), &report, sizeof report);
      }
      // Comes after the general fills so that a row's own contents win.
      if (c.prepare) c.prepare(buffer);
      NetSdkLogQuery query{};
      query.startIndex = 40;
      // A value that no successful read in the rows produces, so a total the table left alone is
      // easy to see.
      query.endIndex = -7;
      query.detailedEntries = c.detailedLog ? 1 : 0;
      // -1 means that no query is passed, so a row cannot use -1 as an expected total.
      const intptr_t extra1 = c.logTotalAfter == -1 ? 0 : reinterpret_cast<intptr_t>(&query);
      EXPECT_EQ(Run(table, c.op, command, c.channel, buffer, extra1), c.answer);
      if (c.logTotalAfter != -1) {
        EXPECT_EQ(query.endIndex, c.logTotalAfter);
      }
      // At most one notice is allowed, and a row that names none fails if any is shown.
      EXPECT_EQ(notices, c.notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.notice});
      std::vector<std::string> expected;
      for (const std::string& call : c.calls) expected.push_back(Expand(call, command));
      // Compares the full list, so for a refused row with no calls listed it also proves that the
      // SDK was not reached.
      EXPECT_EQ(fake_.calls, expected);
      if (c.check) c.check(buffer);
    }
  }
}

// Without a login, and for calls without their arguments, nothing reaches the SDK.
TEST_F(HostConfigTableTest, WithoutALoginOrArgumentsNothingIsCalled) {
  CHostConfigTable table(api_);
  std::vector<uint8_t> buffer(61440, 0);
  // Marks channel 0 of the named records as filled. With a login, saving 400 from this buffer
  // would send something, so the missing login is the only reason for silence.
  buffer[100] = 1;
  // Samples the different kinds of command. 209 is telling: with a login its read answers 1 even
  // when the device refuses, and here it must answer 0.
  for (int32_t command : {1, 16, 100, 200, 209, 400, 405, 500, 2001, 2004}) {
    SCOPED_TRACE(command);
    EXPECT_EQ(Run(table, Op::Get, command, 0, buffer), 0);
    EXPECT_EQ(Run(table, Op::Save, command, 0, buffer), 0);
  }
  // From here on the login is there and the missing buffer alone has to stop the call.
  table.SetSession(kLogin, false, "");
  std::vector<uint8_t> none;
  EXPECT_EQ(Run(table, Op::Get, 1, -1, none), 0);  // the refresh signal: no buffer
  EXPECT_EQ(Run(table, Op::Save, 1, -1, none), 0);
  table.SetSession(kLogin, false, "");
  // Setting the login to 0 must undo the earlier one, so the read after it is refused although its
  // buffer is good.
  table.SetSession(0, false, "");
  EXPECT_EQ(Run(table, Op::Get, 1, -1, buffer), 0);
  EXPECT_EQ(fake_.calls, std::vector<std::string>{});

  char text[64] = {};
  int32_t error = 0;
  int32_t restart = 0;
  // Still under the login 0 set above. The three refusals after the next SetSession each leave out
  // one required pointer: the name, the error or the restart flag.
  EXPECT_EQ(table.JsonGet("Encode", 0, text, sizeof text, &error, 500), 0);
  table.SetSession(kLogin, false, "");
  EXPECT_EQ(table.JsonGet(nullptr, 0, text, sizeof text, &error, 500), 0);
  EXPECT_EQ(table.JsonGet("Encode", 0, text, sizeof text, nullptr, 500), 0);
  EXPECT_EQ(table.JsonSet("Encode", 0, text, sizeof text, &error, nullptr, 500), 0);
  EXPECT_EQ(fake_.calls, std::vector<std::string>{});
  // The read leaves "{}" in text, which the save below sends on. That is why the save's log ends
  // in "{}".
  EXPECT_EQ(table.JsonGet("Encode", 2, text, sizeof text, &error, 700), 1);
  EXPECT_EQ(table.JsonSet("Encode", 2, text, sizeof text, &error, &restart, 800), 1);
  // Channel, capacity and wait are passed on unchanged: channel 2, 64 bytes, and 700 and 800 as
  // given by the caller.
  EXPECT_EQ(fake_.calls, (std::vector<std::string>{"GetJsonConfig Encode 2 700 64", "SetJsonConfig Encode 2 800 64 {}"}));
}

// The account message is shown with the table free: a notice that reads through the table
// meanwhile (as a modal loop may) gets its answer.
TEST_F(HostConfigTableTest, TheAccountMessageIsShownWithTheTableFree) {
  CHostConfigTable table(api_);
  table.SetSession(kLogin, false, "");
  int32_t inside = -1;
  // Reads through the same table while Save is still running. If the table were still locked at
  // this point, the read would hang or be refused instead of answering 1.
  table.SetNotice([&](const std::string&, const std::string&) {
    std::vector<uint8_t> record(8, 0);
    inside = table.Get(1, -1, record.data(), 8, 0, 0);
  });
  // Only the account entry fails, so the read made inside the notice can succeed.
  fake_.fail = {"OperateUser"};
  fake_.lastError = NETSDK_ERR_OLD_PASSWORD;
  std::vector<uint8_t> users(1024, 0);
  EXPECT_EQ(Run(table, Op::Save, 500, 6, users), 1);
  EXPECT_EQ(inside, 1);
  // The refused account call comes first and the notice's read second, which shows that the
  // message appears after the SDK call has ended.
  EXPECT_EQ(fake_.calls, (std::vector<std::string>{"OperateUser 6 1000 @0 @512", "GetChannelConfig 1 -1 1000 8"}));
}

// The long waits follow the device's state 258: 1 in a whole 4-byte answer.
TEST_F(HostConfigTableTest, LongWaitsOnlyWhenTheDeviceSaysSo) {
  struct Answer {
    int32_t state;
    int32_t lengthDelta;
    bool fails;
    int32_t login;
    bool expected;
  };
  // Only a state of exactly 1 counts, so 2 gives false. A length of 4 - 1 = 3, a refused query and
  // a login of 0 also give false, although the fake's state is 1 in all three.
  const Answer cases[] = {{1, 0, false, kLogin, true},  {0, 0, false, kLogin, false}, {2, 0, false, kLogin, false},
                        {1, -1, false, kLogin, false}, {1, 0, true, kLogin, false},  {1, 0, false, 0, false}};
  for (const Answer& c : cases) {
    fake_ = Fake{};
    fake_.state258 = c.state;
    fake_.lengthDelta = c.lengthDelta;
    if (c.fails) fake_.fail = {"QueryDevState"};
    EXPECT_EQ(CHostConfigTable::QueryLongTimeouts(api_, c.login), c.expected) << c.state << " " << c.lengthDelta;
    if (c.login) {
      // The question itself is asked with a wait of 60000, since whether the device needs long
      // waits is not known yet. One query is enough, also when it fails or comes back short.
      EXPECT_EQ(fake_.calls, std::vector<std::string>{"QueryDevState 258 60000 4"});
    }
  }
}

}  // namespace
}  // namespace host_config_table_test
}  // namespace tavix::optionhost
