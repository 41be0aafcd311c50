/*
 * Keeps a two-way map between live QObjects and integer handles, with both directions under one
 * mutex. The first request for an object adds it to the table and hooks its destroyed signal,
 * which takes both entries out again; later requests return the stored handle.
 */
#include "platform/ObjectHandles.h"

#include <QObject>
#include <mutex>
#include <unordered_map>

#include "platform/HandleTable.h"

namespace tavix::platform {

namespace {

// Never freed: objects may be destroyed during static destruction.
struct Handles {
  std::mutex mutex;
  HandleTable table;                                     // handle -> object
  std::unordered_map<const QObject*, int32_t> byObject;  // guarded by mutex
};
Handles& TheHandles() {
  static Handles* handles = new Handles;
  return *handles;
}

}  // namespace

int32_t ObjectHandle(QObject* object) {
  if (!object) return 0;
  Handles& handles = TheHandles();
  std::lock_guard<std::mutex> lock(handles.mutex);
  auto it = handles.byObject.find(object);
  if (it != handles.byObject.end()) return it->second;
  const int32_t handle = handles.table.Add(object);
  if (handle == 0) return 0;
  handles.byObject[object] = handle;
  // Runs on the destroying thread, before the memory is freed.
  QObject::connect(object, &QObject::destroyed, [object, handle] {
    Handles& all = TheHandles();
    std::lock_guard<std::mutex> guard(all.mutex);
    all.table.Remove(handle);
    auto found = all.byObject.find(object);
    // Erased only while it still carries this handle, so a newer registration of the same address
    // survives.
    if (found != all.byObject.end() && found->second == handle) all.byObject.erase(found);
  });
  return handle;
}

QObject* ObjectFromHandle(int32_t handle) {
  Handles& handles = TheHandles();
  std::lock_guard<std::mutex> lock(handles.mutex);
  // The lock ends on return and does not keep the object alive for the caller.
  return static_cast<QObject*>(handles.table.Resolve(handle));
}

}  // namespace tavix::platform
