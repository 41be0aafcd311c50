/*
 * Builds the starting bytes of several network function records and puts each one into the store
 * only where the store has none, so settings already saved win. Each builder fills one
 * fixed-layout record, and its raw bytes become the stored value. A record starts out either
 * zeroed, with its reserved parts then set to the filler, or as filler throughout, with its fields
 * then written over it. The order of the puts does not matter, since no builder reads the store.
 */
#include "sim/devsim/NetFunctionPageRecords.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/NetFunctionRecords.h"
#include "sim/devsim/RecordDefaultParts.h"

namespace tavix::devsim {

namespace {

namespace nf = devproto::netfunc;

// Copies the bytes, so the target needs no alignment; the value keeps the host's byte order.
void PutI32(void* at, int32_t value) { std::memcpy(at, &value, sizeof value); }

nf::IpFilterRecord IpFilter() {
  nf::IpFilterRecord r{};
  Unwritten(r.reserved0);
  Unwritten(r.reserved6484);
  PutI32(&r.enable, 1);
  PutI32(&r.mode, 1);
  // Serves first as the next free slot and then as the count, so a longer address list raises the
  // stored count by itself; the list must still fit the record's array.
  int n = 0;
  for (const char* address : kFilterWhite) Text(r.white[n++], address);
  PutI32(&r.whiteCount, n);
  n = 0;
  for (const char* address : kFilterBlack) Text(r.black[n++], address);
  PutI32(&r.blackCount, n);
  return r;
}

nf::AutoRegisterRecord AutoRegister(const DeviceProfile& profile) {
  nf::AutoRegisterRecord r;
  // Filler goes in first and must stay ahead of the field writes, which it would otherwise wipe
  // out. Whatever is not written below keeps 0xA5.
  std::memset(&r, kUnwritten, sizeof r);
  r.count = 3;
  for (int i = 0; i < r.count; ++i) {
    Text(r.entries[i].address, "192.168.1." + std::to_string(200 + i));
    PutI32(&r.entries[i].port, 7000 + i);
  }
  r.enable = 1;
  Text(r.deviceId, profile.name.empty() ? std::string("TVX-DEVICE") : profile.name.substr(0, 31));
  return r;
}

nf::MultiAddressRecord MultiAddress() {
  nf::MultiAddressRecord r;
  std::memset(&r, kUnwritten, sizeof r);
  for (int c = 0; c < nf::kAddressChannels; ++c) {
    nf::AddressChannel& entry = r.channels[c];
    Text(entry.address, "192.168.2." + std::to_string(50 + c));
    PutI32(&entry.port, 9000 + c);
    for (int k = 0; k < nf::kAddressSlots; ++k) {
      // Varies with channel and slot, so a mixed-up index shows: channel 12, slot 3 gets 10 * 3 +
      // 2 = 32 and, as 3 + 12 is odd, enable 1.
      entry.points[k].value = static_cast<uint8_t>(10 * k + c % 10);
      entry.points[k].enable = static_cast<uint8_t>((k + c) % 2);
    }
  }
  return r;
}

nf::EventMessageRecord EventMessages() {
  nf::EventMessageRecord r{};
  Unwritten(r.reserved0);
  Unwritten(r.reserved3245);
  PutI32(&r.send, 1);
  PutI32(&r.count, 2);
  Text(r.receivers[0], "13800000001");
  Text(r.receivers[1], "13800000002");
  r.kind = 0;
  Text(r.title, "Alarm");
  return r;
}

// Serves both activation lists, which differ in the enable flag and the one number; the unused
// number slots stay zero.
nf::PhoneListRecord PhoneList(int32_t enable, const char* number) {
  nf::PhoneListRecord r{};
  Unwritten(r.reserved0);
  Unwritten(r.reserved3212);
  PutI32(&r.enable, enable);
  PutI32(&r.count, 1);
  Text(r.numbers[0], number);
  return r;
}

}  // namespace

void PutNetFunctionPageRecords(ConfigStore& store, const DeviceProfile& profile) {
  PutIfMissing(store, nf::kIpFilterConfig, Bytes(IpFilter()));
  PutIfMissing(store, nf::kAutoRegisterConfig, Bytes(AutoRegister(profile)));
  PutIfMissing(store, nf::kMultiAddressConfig, Bytes(MultiAddress()));
  PutIfMissing(store, nf::kEventMessageConfig, Bytes(EventMessages()));
  PutIfMissing(store, nf::kSmsActivateConfig, Bytes(PhoneList(1, "13900000001")));
  PutIfMissing(store, nf::kDialActivateConfig, Bytes(PhoneList(0, "13700000001")));
  nf::PortEnableRecord port{};
  port.enable = 1;
  port.port = 8080;
  Unwritten(port.reserved8);
  PutIfMissing(store, nf::kPortEnableConfig, Bytes(port));
  PutIfMissing(store, nf::kAutoLogoutConfig, Bytes(nf::AutoLogoutRecord{1, 10}));
}

}  // namespace tavix::devsim
