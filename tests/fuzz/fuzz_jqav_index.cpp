// Feeds arbitrary bytes to the recording-file recognition, the JQAV summary and the index
// builder of every kind, and checks what they report: entries in file order inside the
// file, a scan limit that never grows.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "libs/cardlink/internal/PlayFile.h"

using namespace tavix::cardlink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemorySource source(data, size);
  const Recognition r = RecognizeKind(source);
  if (r.startOffset < 0 || r.startOffset > static_cast<int64_t>(size)) std::abort();
  const Summary s = SummarizeJqav(source);
  (void)PackedToRecord(s.startTime);
  (void)PackedToRecord(s.endTime);
  std::atomic<bool> running{true};
  for (int kind = kKindNone; kind <= kKindJqav; ++kind) {
    std::vector<IndexEntry> entries;
    const BuildResult b = BuildIndex(kind, source, r.startOffset, static_cast<int64_t>(size), running,
                                     [&](const IndexEntry& e) { entries.push_back(e); });
    if (b.scanLimit > static_cast<int64_t>(size) || b.scanLimit < 0) std::abort();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].offset < 0 || entries[i].offset > static_cast<int64_t>(size)) std::abort();
      if (i > 0 && entries[i].offset < entries[i - 1].offset) std::abort();
    }
  }
  return 0;
}
