// Feeds arbitrary bytes to the e-map viewer's code handling: as node and domain codes over
// a document of two domain levels (every resolution ends, with a domain of that document
// or none), as position texts, and as a document whose domains are linked to themselves
// (codes and map paths still end).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "controls/atlasviewer/NodeCodes.h"

namespace {

using namespace tavix::atlasviewer;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_viewer_codes: %s\n", what);
  std::abort();
}

const char* const kSite =
    "<MapInfo><Maps><Map id=\"1\" linkPos=\"0:0\"><Camera id=\"201\" type=\"1\" direction=\"0\" pos=\"1:2\"/>"
    "<Domain id=\"5\" pos=\"9:9\" title=\"North\"/></Map></Maps><Images imgRoot=\"\" id=\"2\">"
    "<Image id=\"1\" name=\"Site\" title=\"\" image=\"s.jpg\"/></Images></MapInfo>";
const char* const kNorth =
    "<MapInfo><Maps><Map id=\"1\" linkPos=\"0:0\"><Domain id=\"7\" pos=\"1:1\" title=\"Inner\"/></Map></Maps>"
    "<Images imgRoot=\"\" id=\"2\"/></MapInfo>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  static XMLMapParser* site = [] {
    auto* document = new XMLMapParser;
    document->LoadFromString(kSite);
    XMLDomain* north = FirstRootMap(document)->FindDomain(5);
    north->subDocument->LoadFromString(kNorth);
    XMLDomain* inner = FirstRootMap(north->subDocument.get())->FindDomain(7);
    inner->subDocument->LoadFromString(kSite);
    inner->previous = north;
    return document;
  }();
  std::set<const XMLDomain*> known;
  CollectDomainsInside(FirstRootMap(site)->FindDomain(5), known);
  for (bool alarmDevice : {false, true}) {
    XMLDomain* domain = nullptr;
    std::string item;
    const int result = ResolveNodeCode(*site, text, alarmDevice, domain, item);
    if (result != 0 && result != -1 && result != -2 && result != -3) Fail("unknown result");
    if (result == 0 && domain && known.count(domain) == 0) Fail("a domain from nowhere");
  }
  uint32_t id = 0;
  std::string rest;
  if (SplitFirstDomain(text, id, rest) == 0 && rest.size() >= text.size()) Fail("first split cut nothing");
  if (SplitLastDomain(text, id, rest) == 0 && rest.size() >= text.size()) Fail("last split cut nothing");
  int x = 0, y = 0;
  ParseNodePos(text, x, y);
  (void)IsDomainCodeText(text);

  XMLMapParser document;
  if (document.LoadFromString(text.c_str()) != 0) return 0;
  XMLMapItem* root = FirstRootMap(&document);
  if (!root) return 0;
  // Every domain linked to itself, and the first one to the last: the walks still end.
  XMLDomain* first = nullptr;
  XMLDomain* last = nullptr;
  for (const auto& [key, domain] : root->domains().Entries()) {
    domain->previous = domain.get();
    if (!first) first = domain.get();
    last = domain.get();
  }
  if (first) first->previous = last;
  for (const auto& [key, domain] : root->domains().Entries()) {
    std::string code;
    if (MakeDomainCode(domain.get(), code) != 0 || code.size() > 64 * 12) Fail("domain code");
    std::string path;
    domain->map = root;
    MakeMapPath(document, root, domain.get(), path);
    for (const auto& [cameraId, camera] : root->cameras().Entries()) MakeNodeCode(cameraId, domain.get(), camera->type, code);
  }
  std::string path;
  if (MakeMapPath(document, root, nullptr, path) != 0) Fail("map path");
  return 0;
}
