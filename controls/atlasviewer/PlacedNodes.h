#pragma once
// What the host tells about a node, and the nodes placed on the shown map: records, the
// nine node lists (each with its own lock) and the information tables by node code.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/atlasviewer/NodeCodes.h"
#include "ui/base/CScopedLock.h"
#include "ui/base/CSectionLock.h"

namespace tavix::atlasviewer {

struct NodeInfo {
  std::string name;
  int32_t typeOverride = 0;
  int32_t state = 0;  // 2 red cross, 3 in alarm
  std::string second;
};

// A camera, alarm device, door, alarm input or output, spot input or output.
struct IconNode {
  int x = 0, y = 0;
  int selected = 0;
  std::string code;
  const void* item = nullptr;
  int nodeType = 0;   // the kind's node type (cameras: the effective type)
  int direction = 0;  // cameras
  std::string name;
  int32_t typeOverride = 0;
  int32_t state = 0;
  std::string second;
};

struct SubMapNode {
  int x = 0, y = 0;
  int selected = 0;
  XMLMapItem* map = nullptr;
  int alarm = 0;
};

struct DomainNode {
  int x = 0, y = 0;
  int selected = 0;
  XMLDomain* domain = nullptr;
};

template <class Node>
struct NodeList {
  NodeList() { lock.Init(); }
  ~NodeList() { lock.Destroy(); }
  CSectionLock lock;
  std::vector<std::unique_ptr<Node>> nodes;
  std::vector<Node*> selection;  // the selected records, in selection order
  void Clear() {
    CScopedLock guard(lock);
    selection.clear();
    nodes.clear();
  }
};

// Node code -> NodeInfo under its own lock.
class InfoTable {
 public:
  InfoTable() { lock_.Init(); }
  ~InfoTable() { lock_.Destroy(); }
  bool Has(const std::string& code) {
    CScopedLock guard(lock_);
    return !code.empty() && table_.count(code) != 0;
  }
  int Set(const std::string& code, const NodeInfo& info) {
    if (code.empty()) return -1;
    CScopedLock guard(lock_);
    table_[code] = info;
    return 0;
  }
  int Get(const std::string& code, NodeInfo& info) {
    CScopedLock guard(lock_);
    auto it = code.empty() ? table_.end() : table_.find(code);
    if (it == table_.end()) return -1;
    info = it->second;
    return 0;
  }
  int Update(const std::string& code, const NodeInfo& info) {
    CScopedLock guard(lock_);
    auto it = code.empty() ? table_.end() : table_.find(code);
    if (it == table_.end()) return -1;
    it->second = info;
    return 0;
  }
  void Clear() {
    CScopedLock guard(lock_);
    table_.clear();
  }
  size_t Count() {
    CScopedLock guard(lock_);
    return table_.size();
  }

 private:
  CSectionLock lock_;
  std::map<std::string, NodeInfo> table_;
};

}  // namespace tavix::atlasviewer
