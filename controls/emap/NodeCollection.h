#pragma once
// A keyed, owning collection with one walking cursor, as every node and map of the e-map
// model holds. The cursor remembers the key it stands on, so removing entries while a walk
// is paused never leaves it dangling: the next step goes to the first key after it.
// Only instantiate the modifying members where Node is a complete type.
#include <cstddef>
#include <map>
#include <memory>
#include <utility>

namespace tavix::emap {

template <typename Key, typename Node>
class NodeCollection {
 public:
  using Map = std::map<Key, std::unique_ptr<Node>>;

  NodeCollection() = default;
  NodeCollection(const NodeCollection&) = delete;
  NodeCollection& operator=(const NodeCollection&) = delete;
  ~NodeCollection() { Clear(); }

  Node* Find(const Key& key) const {
    const auto it = map_.find(key);
    return it == map_.end() ? nullptr : it->second.get();
  }
  bool Has(const Key& key) const { return map_.count(key) != 0; }
  size_t Count() const { return map_.size(); }
  bool Empty() const { return map_.empty(); }

  // Takes the node under the key unless it is null or the key is taken; false then, and
  // the node stays with the caller.
  bool Insert(const Key& key, std::unique_ptr<Node>& node) {
    if (!node || map_.count(key) != 0) return false;
    map_.emplace(key, std::move(node));
    return true;
  }
  // Takes the node under the key, destroying any node stored there before.
  Node* Put(const Key& key, std::unique_ptr<Node> node) {
    Node* raw = node.get();
    std::unique_ptr<Node> old;
    auto it = map_.find(key);
    if (it == map_.end()) {
      map_.emplace(key, std::move(node));
    } else {
      old = std::move(it->second);
      it->second = std::move(node);
    }
    return raw;  // old is destroyed after the collection is consistent again
  }
  // Destroys the node under the key; false when there is none.
  bool Erase(const Key& key) {
    auto it = map_.find(key);
    if (it == map_.end()) return false;
    std::unique_ptr<Node> old = std::move(it->second);
    map_.erase(it);
    return true;
  }
  void Clear() {
    Map old;
    old.swap(map_);
    atEnd_ = true;
  }

  // The first entry in key order, or null when empty; the walk starts afresh.
  Node* First() {
    if (map_.empty()) {
      atEnd_ = true;
      return nullptr;
    }
    atEnd_ = false;
    cursor_ = map_.begin()->first;
    return map_.begin()->second.get();
  }
  // The entry after the cursor, or null at the end (and on every further call).
  Node* Next() {
    if (atEnd_) return nullptr;
    const auto it = map_.upper_bound(cursor_);
    if (it == map_.end()) {
      atEnd_ = true;
      return nullptr;
    }
    cursor_ = it->first;
    return it->second.get();
  }

  // Read-only walks that leave the cursor alone (writers, copies).
  const Map& Entries() const { return map_; }

 private:
  Map map_;
  bool atEnd_ = true;
  Key cursor_{};
};

}  // namespace tavix::emap
