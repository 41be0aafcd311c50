/*
 * Generates the bodies of the per-collection methods, so that every collection follows the same
 * ownership and key rules. Both macros test the key before they touch a node, then hand it to the
 * NodeCollection, which owns it from there. The template below them copies children between
 * collections through a caller-supplied add.
 */
#pragma once
// Definitions of the collection operations that CFLXmlNode.h declares per collection.
// Included only by the model's own sources, where the node types are complete.
#include <memory>

// The order in add matters: a refused node keeps its old parent because the test comes first, and
// setParent must precede Insert, which moves the node out and leaves the caller's pointer null.
#define TAVIX_EMAP_DEFINE_COLLECTION_OPS(Class, Name, KeyParam, Type, member)            \
  int Class::add##Name(KeyParam key, std::unique_ptr<Type>& node) {                       \
    if (!node || member.Has(key)) return kCFLFailed;                                      \
    node->setParent(this);                                                                \
    member.Insert(key, node);                                                             \
    return kCFLOk;                                                                        \
  }                                                                                       \
  int Class::remove##Name(KeyParam key) { return member.Erase(key) ? kCFLOk : kCFLFailed; } \
  Type* Class::find##Name(KeyParam key) const { return member.Find(key); }                \
  size_t Class::get##Name##Count() const { return member.Count(); }                       \
  Type* Class::getFirst##Name() { return member.First(); }                                \
  Type* Class::getNext##Name() { return member.Next(); }

// The raw pointer is taken before Insert empties the unique_ptr. It stays owned by the collection
// and is valid until the child is removed.
#define TAVIX_EMAP_DEFINE_COLLECTION_CREATE(Class, Name, KeyParam, Type, member, keyField) \
  Type* Class::create##Name(KeyParam key) {                                                 \
    if (member.Has(key)) return nullptr;                                                    \
    auto node = std::make_unique<Type>(this);                                               \
    node->keyField = key;                                                                   \
    Type* raw = node.get();                                                                 \
    member.Insert(key, node);                                                               \
    return raw;                                                                             \
  }

namespace tavix::emap {

// Adds a clone of every child of the source collection through add(key, clone).
template <typename Collection, typename Add>
void CloneChildrenInto(const Collection& source, Add add) {
  // Clones are added while the source is still being walked, so add must not clear or destroy the
  // source.
  for (const auto& [key, child] : source.Entries()) {
    auto copy = child->clone();
    // A clone that add does not take is destroyed at the end of this pass.
    add(key, copy);
  }
}

}  // namespace tavix::emap
