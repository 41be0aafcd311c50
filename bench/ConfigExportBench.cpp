// The default/backup page's configuration file over every record of its list at the
// sizes of a 32-channel device, legacy and per-channel: the file's text made, written
// through the atomic replace (owner-only), parsed and every record read back with its
// checks. Records in memory, no device. Report only.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "controls/paramdesk/model/CParamCache.h"
#include "controls/paramdesk/model/DefaultBackupModel.h"
#include "platform/AtomicFile.h"
#include "platform/ProfileIni.h"

namespace {

using namespace tavix::paramdesk;
using Clock = std::chrono::steady_clock;

// Builds one synthetic record for each exported page that has a size, then times three steps on
// the set: making the text, replacing the file, and loading and parsing it back. Both record modes
// go through the same steps, and the median and minimum of each are printed. The steps run in
// order within a run, since each works on what the one before produced.
std::vector<backup::FileRecord> Records(bool perChannel, size_t* bytes) {
  CParamCache cache;
  cache.SetPerChannelMode(perChannel);
  std::vector<backup::FileRecord> records;
  *bytes = 0;
  for (int32_t page : backup::kExportList) {
    const int32_t size = cache.RecordSize(cache.MapCommand(page));
    if (size <= 0) continue;
    std::vector<uint8_t> record(static_cast<size_t>(size));
    // The cast keeps the low byte: for page 10 the bytes run 10, 41, 72, and at index 8 the sum
    // 258 becomes 2. As 31 is odd, the pattern repeats only after 256 bytes.
    for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 31 + page);
    *bytes += record.size();
    records.push_back({page, std::move(record)});
  }
  return records;
}

// Takes a copy because it sorts. The vector must not be empty; for an even count the upper middle
// value is returned, so 4 values give index 2 and 9 give index 4.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Ms(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

}  // namespace

int main(int argc, char** argv) {
  // Text that is not a number gives 0 from atoi and is raised to 1, so the medians always have a
  // value.
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "bench_config_export.cfg";
  tavix::platform::AtomicWriteOptions options;
  options.newFileMode = 0600;
  options.forceMode = true;
  for (bool perChannel : {false, true}) {
    size_t bytes = 0;
    const std::vector<backup::FileRecord> records = Records(perChannel, &bytes);
    // A page without a record gets size 0.
    const auto sizeOf = [&](int32_t page) -> size_t {
      for (const backup::FileRecord& r : records) {
        if (r.pageCommand == page) return r.bytes.size();
      }
      return 0;
    };
    const auto same = [&](const std::vector<uint8_t>& s) { return s == records.front().bytes; };
    std::vector<double> make, write, read;
    size_t fileBytes = 0;
    for (int r = 0; r < runs; ++r) {
      auto start = Clock::now();
      const std::string text = backup::FileText(records);
      make.push_back(Ms(start));
      fileBytes = text.size();
      start = Clock::now();
      // From the second run on, this replaces the file the previous run left.
      if (tavix::platform::ReplaceFileAtomically(file.string(), text, options) != 0) return 1;
      write.push_back(Ms(start));
      start = Clock::now();
      tavix::platform::ProfileText parsed;
      if (!tavix::platform::ProfileText::Load(file.string(), parsed)) return 1;
      const backup::ImportPlan plan = backup::ReadFile(parsed, "Cfg", sizeOf, same);
      read.push_back(Ms(start));
      // Checked after the time is taken, so it adds nothing to the figure. It compares the number
      // of records, not their bytes.
      if (plan.outcome != backup::ReadOutcome::Read || plan.records.size() != records.size()) return 1;
    }
    std::printf("%s: %zu records, %zu bytes, file %zu bytes\n", perChannel ? "per-channel" : "legacy", records.size(),
                bytes, fileBytes);
    std::printf("  text made: median %.2f ms (min %.2f)\n", Median(make), *std::min_element(make.begin(), make.end()));
    std::printf("  written:   median %.2f ms (min %.2f)\n", Median(write),
                *std::min_element(write.begin(), write.end()));
    std::printf("  read back: median %.2f ms (min %.2f)\n", Median(read), *std::min_element(read.begin(), read.end()));
  }
  std::filesystem::remove(file);
  return 0;
}
