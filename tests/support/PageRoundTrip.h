#pragma once
// Round trips of a record page through the configuration host over devsim: the device
// holds a record; a page loads it through the get callback, takes the operator's edits and
// stores; the save callback sends the record; devsim's stored bytes must equal the
// hand-written image; a fresh page loads through the get callback and shows every edit.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/ConfigPageHost.h"
#include "tests/support/PageFields.h"
#include "ui/kit/PageSpec.h"

namespace tavix::test {

struct PageRoundTrip {
  std::string name;
  std::function<ui::PageSpec()> spec;
  int32_t command = 0;
  int32_t channel = -1;
  ui::RecordBytes device;    // what the device holds first
  std::vector<FieldEdit> edits;
  ui::RecordBytes expected;  // what the device holds after the save
};

// Runs the round trip, each step checked with the test's expectations; false when a step
// failed (the steps after it are not run).
bool RunPageRoundTrip(ConfigPageHost& host, const PageRoundTrip& trip);

}  // namespace tavix::test
