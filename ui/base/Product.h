#pragma once
// The product name: the caption of the program's message boxes (translated before use).
namespace tavix {

constexpr const char* kProductName = "Tavix";

}  // namespace tavix
