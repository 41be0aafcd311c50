#pragma once
// The page of each type number: its dialog id, its class and whether it is built. Types
// not in the table have no page.
#include <cstdint>
#include <span>

namespace tavix::extrapages {

inline constexpr int kPageSlots = 526;  // types 0 to 525

struct PageType {
  int type;
  int dialogId;
  const char* className;
  bool built;
};

// The row of the type; null for types without a page (also outside 0 to 525).
const PageType* FindPageType(int type);
std::span<const PageType> PageTypes();

}  // namespace tavix::extrapages
