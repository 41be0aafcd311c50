/*
 * Maps int32 handles to address-and-size views of blocks that stay the caller's. The handle table
 * holds a bare pointer to each view while the map owns it, so both change together under the
 * registry's mutex. Lookups return a copy of the view, so a caller holds nothing that points into
 * the registry.
 */
#include "platform/BlockHandles.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/HandleTable.h"

namespace tavix::platform {

namespace {

// Never freed: blocks may be unregistered during static destruction.
struct BlockRegistry {
  std::mutex mutex;
  HandleTable table;                                            // handle -> its view
  std::unordered_map<int32_t, std::unique_ptr<BlockView>> views;  // guarded by mutex
};
BlockRegistry& TheBlockRegistry() {
  static BlockRegistry* registry = new BlockRegistry;
  return *registry;
}

}  // namespace

int32_t RegisterBlock(const void* address, size_t size) {
  if (!address || size == 0) return 0;
  BlockRegistry& registry = TheBlockRegistry();
  auto view = std::make_unique<BlockView>(BlockView{address, size});
  std::lock_guard<std::mutex> lock(registry.mutex);
  const int32_t handle = registry.table.Add(view.get());
  // Moving the unique_ptr leaves the view where it is, so the table's pointer stays valid even
  // when the map rehashes.
  if (handle != 0) registry.views[handle] = std::move(view);
  return handle;
}

BlockView BlockOfHandle(int32_t handle) {
  BlockRegistry& registry = TheBlockRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  const auto* view = static_cast<const BlockView*>(registry.table.Resolve(handle));
  return view ? *view : BlockView{};
}

bool UnregisterBlock(int32_t handle) {
  BlockRegistry& registry = TheBlockRegistry();
  std::lock_guard<std::mutex> lock(registry.mutex);
  // The table refuses a stale handle first, so the erase below frees only a live handle's view.
  if (!registry.table.Remove(handle)) return false;
  registry.views.erase(handle);
  return true;
}

}  // namespace tavix::platform
