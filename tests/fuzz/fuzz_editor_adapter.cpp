// Feeds arbitrary bytes to the editor's data adapter as organisation and as e-map text.
// Every record handed must decode, every placement must name a map of the document, every
// tied item must carry a handle, and the pruned document must read back.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>
#include <string>

#include "controls/emap/XMLMapParser.h"
#include "controls/atlaseditor/model/CMapDataAdapter.h"
#include "controls/atlaseditor/model/MapTree.h"

namespace {

using namespace tavix::atlaseditor;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_editor_adapter: %s\n", what);
  std::abort();
}

int MaxDepth(const std::vector<std::unique_ptr<MapTreeItem>>& items) {
  int depth = 0;
  for (const auto& item : items) {
    if (item->record.kind == kPlaceMap) depth = std::max(depth, item->record.depth);
    depth = std::max(depth, MaxDepth(item->children));
  }
  return depth;
}

void Check(CMapDataAdapter& adapter, const std::string& text) {
  // The panel's model takes every intake, as the control hands them.
  CEditorNodes nodes;
  CMapTree tree(nodes);
  adapter.SetSink([&](int32_t type, uint32_t ref, int32_t size, int32_t count) {
    const RecordBatch batch = DecodeRecords(adapter.Store(), type, ref, size, count);
    if (batch.count != count) Fail("handed records do not decode");
    if (type == kOrgDevices) {
      tree.Clear();
      nodes.SetOrgDevices(batch, adapter.Store());
    } else if (type == kPictures) {
      nodes.SetPictureRecords(batch, false);
    } else if (type == kPlacements) {
      tree.SetPlacementRecords(batch, [&adapter](uint32_t mapRef) { return adapter.FindMap(mapRef); });
      if (MaxDepth(tree.TopItems()) > CMapTree::kMaxDepth) Fail("map tree deeper than its limit");
    }
  });
  adapter.AddDeviceDataXML(text);
  for (const ORGDEVINFO& rec : adapter.DeviceRecords()) {
    if (rec.handle == 0) Fail("device record without a handle");
    if (rec.channels.count > 0 && EntriesOf<CHNLINFO>(adapter.Store(), rec.channels).empty())
      Fail("channel array not in the store");
  }
  adapter.AddMapDataXML(text, "maps/");
  adapter.SetSink({});
  if (adapter.MapTextToRecords(text) != 0) return;
  for (const MAPITEMINFO& m : adapter.PlacementRecords()) {
    if (!adapter.FindMap(m.mapRef)) Fail("placement names no map");
    if (m.kind != kPlaceMap && m.handle == 0 && !adapter.DeviceRecords().empty()) {
      // Items are recorded only when tied; zero-handle entries are never tied.
      Fail("tied item without a handle");
    }
  }
  const std::string printed = adapter.Document().ToText();
  tavix::emap::XMLMapParser reread;
  if (!printed.empty() && reread.LoadFromString(printed.c_str()) != 0) Fail("pruned document does not read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CMapDataAdapter adapter;
  Check(adapter, text);
  // The same text once more over the records it left.
  Check(adapter, text);
  return 0;
}
