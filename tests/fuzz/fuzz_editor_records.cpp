// Hands arbitrary bytes to the editor's record intake as every type and count, and reads
// whatever entry arrays the organisation records name. Nothing may be read beyond the block.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "controls/atlaseditor/model/EditorRecords.h"

namespace {

using namespace tavix::atlaseditor;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_editor_records: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CRecordStore store;
  const uint32_t ref = store.Issue(std::vector<uint8_t>(data, data + size));
  // The block also serves as entry arrays for the records read from it.
  int32_t count = 0;
  if (size >= 4) std::memcpy(&count, data, 4);
  for (int32_t type = -1; type <= 4; ++type) {
    // The negated count wraps as the intake's 32-bit field would (the lowest stays itself).
    const auto negated = static_cast<int32_t>(0u - static_cast<uint32_t>(count));
    for (int32_t n : {count, 1, 2, static_cast<int32_t>(size / 64), negated}) {
      const size_t recordSize = RecordSize(type);
      const RecordBatch batch = DecodeRecords(store, type, ref, static_cast<int32_t>(recordSize), n);
      if (batch.count < 0 || batch.bytes.size() != static_cast<size_t>(batch.count) * recordSize) Fail("batch size");
      if (batch.bytes.size() > size) Fail("batch larger than the block");
      if (type != kOrgDevices) continue;
      for (int32_t i = 0; i < batch.count; ++i) {
        ORGDEVINFO rec = *RecordAt<ORGDEVINFO>(batch, i);
        rec.channels.ref = rec.alarms.ref = rec.spotInputs.ref = ref;
        for (const CHNLINFO& e : EntriesOf<CHNLINFO>(store, rec.channels))
          if (GetText(e.id).size() > sizeof e.id) Fail("channel id beyond its field");
        for (const DEVALARMINFO& e : EntriesOf<DEVALARMINFO>(store, rec.alarms))
          if (GetText(e.title).size() > sizeof e.title) Fail("alarm title beyond its field");
        (void)EntriesOf<SPOTININFO>(store, rec.spotInputs);
      }
    }
  }
  char field[32];
  PutText(field, std::string_view(reinterpret_cast<const char*>(data), size));
  if (GetText(field).size() > 31 || field[31] != 0) Fail("text beyond its field");
  return 0;
}
