/*
 * Builds the event linkage records a fresh device answers and puts them in the store. Each builder
 * first fills its record with kUnwrittenByte, then sets the entries that exist, so what is left at
 * that value was given no default. Sunday and Handler fill the parts both record kinds share, and
 * PutLinkagePageRecords stores a record only where the command has none.
 */
#include "sim/devsim/LinkagePageRecords.h"

#include <algorithm>
#include <cstring>

#include "sdk/devproto/ConfigPackets.h"
#include "sdk/devproto/EventLinkRecords.h"
#include "sim/devsim/RecordDefaultParts.h"

namespace tavix::devsim {

namespace {

namespace el = devproto::eventlink;

void Sunday(el::WeekSchedule& week) {
  // Clears the whole week, then sets one section: the first of day 0, on, from 8:00:00 to
  // 24:00:00.
  std::memset(&week, 0, sizeof week);
  week.sections[0][0] = el::TimeSection{1, 8, 0, 0, 24, 0, 0};
}

// A handler with every shown action supported and none on; rows past the counts unwritten.
void Handler(el::EventHandler& handler, int outputs, int channels) {
  // Must come first: the rows below the counts keep this zero. With 3 outputs, alarmOut[0] to
  // alarmOut[2] stay 0 and the rest become kUnwrittenByte.
  std::memset(&handler, 0, sizeof handler);
  handler.actionMask = 0x47E;
  handler.alarmOutLatch = 10;
  handler.recordLatch = 10;
  handler.eventLatch = 0;
  for (int i = outputs; i < el::kOutputs; ++i) handler.alarmOut[i] = kUnwrittenByte;
  for (int i = channels; i < el::kChannels; ++i) {
    handler.record[i] = kUnwrittenByte;
    handler.tour[i] = kUnwrittenByte;
    handler.snapshot[i] = kUnwrittenByte;
  }
  std::memset(handler.reserved, kUnwrittenByte, sizeof handler.reserved);
}

}  // namespace

std::vector<uint8_t> DefaultEventLinkRecord(const DeviceProfile& profile) {
  el::EventLinkRecord record;
  std::memset(&record, kUnwrittenByte, sizeof record);
  // A profile with more channels than the record has rows is cut to fit, which keeps the entry
  // loop inside the array.
  const int channels = std::min<int>(profile.channels, el::kChannels);
  const int outputs = std::min<int>(profile.alarmOutputs, el::kOutputs);
  record.channelCount = channels;
  for (int c = 0; c < channels; ++c) {
    el::EventLinkEntry& entry = record.entries[c];
    entry.enable = 0;
    Sunday(entry.schedule);
    Handler(entry.handler, outputs, channels);
  }
  return Bytes(record);
}

std::vector<uint8_t> DefaultAlarmDecoderRecord() {
  el::AlarmDecoderRecord record;
  std::memset(&record, kUnwrittenByte, sizeof record);
  for (int d = 0; d < el::kDecoders; ++d) {
    el::AlarmDecoderEntry& decoder = record.decoders[d];
    decoder.address = static_cast<uint32_t>(d + 1);
    decoder.enable = 0;
    for (int s = 0; s < el::kDecoderSlots; ++s) decoder.outputSlots[s] = 0;
    Sunday(decoder.schedule);
    // The channel rows of an input's handler are cut at the decoder's input count.
    for (int i = 0; i < el::kDecoderInputs; ++i) Handler(decoder.inputs[i], kDecoderOutputs, el::kDecoderInputs);
    decoder.outputCount = kDecoderOutputs;
  }
  return Bytes(record);
}

void PutLinkagePageRecords(ConfigStore& store, const DeviceProfile& profile) {
  for (uint16_t command : {el::kPanoramaSwitchCommand, el::kLostFocusCommand}) {
    if (!store.Get(command, devproto::kDeviceWide)) store.Put(command, devproto::kDeviceWide, DefaultEventLinkRecord(profile));
  }
  if (!store.Get(el::kAlarmDecoderCommand, devproto::kDeviceWide))
    store.Put(el::kAlarmDecoderCommand, devproto::kDeviceWide, DefaultAlarmDecoderRecord());
}

}  // namespace tavix::devsim
