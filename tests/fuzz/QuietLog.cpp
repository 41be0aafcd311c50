// Linked into every fuzz target: the log goes nowhere. Inputs are malformed by design, and
// the warnings they draw would fill the disk at the rate a fuzzer runs them.
#include "tests/support/QuietLog.h"

namespace {

// Made once and never ended: the log stays silent until the process exits.
const tavix::test::QuietLog* const quietLog = new tavix::test::QuietLog(tavix::test::QuietLog::Keep::Nothing);

}  // namespace
