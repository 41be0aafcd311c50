// Feeds arbitrary bytes to every XML store's reader. Whatever a store accepts, it must write
// back in a form that reads again to the same document (save, load, save is stable).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "config/CAlarmEnableConfig.h"
#include "config/CAlarmGlobalConfig.h"
#include "config/CAlarmLinkConfig.h"
#include "config/CAlarmRecordPlanStore.h"
#include "config/CMonitorSchemeFile.h"
#include "config/CMonitorStateFile.h"
#include "config/CVdcOutputConfig.h"
#include "config/internal/XmlStoreIo.h"

namespace {

[[noreturn]] void Fail(const char* where, const char* what) {
  std::fprintf(stderr, "%s: %s\n", where, what);
  std::abort();
}

// One read and write; the written text.
template <typename Store>
std::string RoundTrip(const tinyxml2::XMLDocument& input, int* rc) {
  Store store;
  *rc = store.ReadDocument(input);
  tinyxml2::XMLDocument written;
  store.WriteDocument(written);
  return tavix::PrintXmlStore(written);
}

// A store's own output loads cleanly, and after one normalising round (a store fills in
// what a foreign document lacks) the text no longer changes.
template <typename Store>
void CheckStable(const tinyxml2::XMLDocument& input) {
  int rc = 0;
  std::string text = RoundTrip<Store>(input, &rc);
  for (int round = 0; round < 2; ++round) {
    tinyxml2::XMLDocument reread;
    if (tavix::ParseXmlStoreText(text, reread) != tavix::XmlFileStatus::Ok) Fail(__PRETTY_FUNCTION__, "output does not parse");
    std::string again = RoundTrip<Store>(reread, &rc);
    if (rc != 0) Fail(__PRETTY_FUNCTION__, "output does not load");
    if (round == 1 && again != text) Fail(__PRETTY_FUNCTION__, "output keeps changing");
    text = std::move(again);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tinyxml2::XMLDocument doc;
  if (tavix::ParseXmlStoreText(text, doc) != tavix::XmlFileStatus::Ok) return 0;
  CheckStable<tavix::CAlarmEnableConfig>(doc);
  CheckStable<tavix::CAlarmGlobalConfig>(doc);
  CheckStable<tavix::CAlarmLinkConfig>(doc);
  CheckStable<tavix::CAlarmRecordPlanStore>(doc);
  CheckStable<tavix::CMonitorSchemeFile>(doc);
  CheckStable<tavix::CMonitorStateFile>(doc);
  CheckStable<tavix::CVdcOutputConfig>(doc);
  return 0;
}
