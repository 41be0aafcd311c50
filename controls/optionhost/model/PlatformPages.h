#pragma once
// The platform page table (a platform number the device reports -> the extended page type
// and tree name), the splitters of the device's platform list "n:name&&n:name", and the
// host-name resolution and URL normalisation before a download.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::optionhost {

struct PlatformPage {
  int32_t pageType = 0;  // 0: no page
  std::string name;      // the tree name's language key
};
// Numbers 1, 3, 4 and 5 give no page; a number the table does not hold gives itself as
// page type and the name "PlatForm".
PlatformPage PlatformPageForType(int32_t number);

// Cuts the text at each "&&" into slots of at most slotSize - 1 bytes each (the rest of a
// longer piece is dropped); a text that ends with "&&" gives one more, empty, slot. The
// number of slots, 0 for an empty text, or -1 when more than maxSlots are needed (the
// first maxSlots then stay in slots). slots is cleared first.
int SplitDoubleAmpList(std::string_view text, std::vector<std::string>& slots, size_t maxSlots, size_t slotSize);

// The part of the text before its first ":", at most keySize - 1 bytes, in key; value
// (when given) gets the rest after the ":". 0, or -1 for a zero keySize or a text without
// ":" (key and value then empty).
int SplitKeyValue(std::string_view text, std::string& key, size_t keySize, std::string* value = nullptr);

// How names are looked up: the resolver (net::ResolveIpv4 by default) and the pause before
// the one retry (a real sleep by default); tests replace both.
struct NameLookup {
  std::function<std::vector<std::string>(const std::string& host)> resolve;
  std::function<void(int ms)> sleep;
  static constexpr int kRetryPauseMs = 50;
};
// The default lookup: net::ResolveIpv4 and std::this_thread::sleep_for.
NameLookup SystemNameLookup();

// True for a dotted IPv4 text "a.b.c.d" (four decimal numbers 0-255).
bool IsDottedIpv4(std::string_view text);

// A dotted IPv4 name stays as it is (no lookup); another name is looked up, once more
// after 50 ms when the first lookup gives nothing, and replaced by its first address.
// False (name unchanged) when both lookups fail.
bool ResolveHostName(std::string& name, const NameLookup& lookup);

struct NormalizedUrl {
  bool ok = false;
  std::string host;  // the dotted address
  std::string url;   // scheme, dotted address, the rest from the ":" or "/" after the host
};
// Lower-cases the URL, finds "http://" (else "https://"), takes the host up to the next
// ":" (or, without one, the next "/") and replaces it by its resolved address. Not ok
// without a scheme or when the host does not resolve.
NormalizedUrl NormalizeUrl(const std::string& url, const NameLookup& lookup);

}  // namespace tavix::optionhost
