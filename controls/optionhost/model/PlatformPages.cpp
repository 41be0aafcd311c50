/*
 * Maps a platform number to its page and tree name, cuts the device's list text into slots and
 * pairs, and rewrites a URL so that its host is a dotted address. For the URL, NormalizeUrl
 * isolates the host and hands it to ResolveHostName, which asks IsDottedIpv4 first and goes to the
 * lookup only for a real name. Nothing here keeps state between calls; the resolver and the pause
 * come in with each call.
 */
#include "controls/optionhost/model/PlatformPages.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include "net/Ipv4Names.h"
#include "ui/base/CTextSplitter.h"

namespace tavix::optionhost {

namespace {

struct PlatformRow {
  int32_t number;
  int32_t pageType;
  const char* name;
};

// Number and page type differ for 2 and for 10 to 23 (10 gives page 5, 12 gives page 2) and are
// equal from 26 on, so neither can stand in for the other. Names are keys and must stay byte for
// byte, including the space that ends "kiGPS ".
constexpr PlatformRow kPlatformRows[] = {
    {1, 0, "PlatForm"},     {3, 0, "PlatForm"},    {4, 0, "PlatForm"},     {5, 0, "PlatForm"},
    {2, 1, "qumo"},         {10, 5, "rimo"},       {11, 6, "gosa"},        {12, 2, "lufen"},
    {13, 3, "bokta"},       {14, 4, "mirvano"},    {15, 7, "daki"},        {16, 8, "sopu"},
    {17, 9, "nelra"},       {18, 10, "fiko"},      {19, 11, "kel"},        {20, 12, "tumo"},
    {21, 13, "wadi"},       {22, 14, "rosu"},      {23, 15, "ruve"},       {26, 26, "palmor"},
    {28, 28, "venatolu"},   {29, 29, "nelra3"},    {30, 30, "MeriKol"},    {31, 31, "lufen"},
    {32, 32, "boru"},       {34, 34, "kiGPS "},    {35, 35, "PoDam"},      {36, 36, "mirvano2"},
    {38, 38, "selu"},       {39, 39, "jova"},      {40, 40, "garu"},       {41, 41, "hopi"},
    {42, 42, "nuvo"},       {43, 43, "dax"},       {44, 44, "lome"},       {45, 45, "QOR_KLB"},
    {46, 46, "RLT"},        {47, 47, "WQF"},       {48, 48, "fasu"},       {49, 49, "PEMORA"},
    {50, 50, "MUPA"},       {51, 51, "SEVO"},      {53, 53, "NAKL"},
};

}  // namespace

PlatformPage PlatformPageForType(int32_t number) {
  for (const PlatformRow& row : kPlatformRows) {
    if (row.number == number) return {row.pageType, row.name};
  }
  return {number, "PlatForm"};
}

// Trimming is off, so blanks around a piece stay in its slot. A slotSize of 9 keeps 8 bytes,
// leaving room for a NUL in a fixed-size slot; a slotSize of 0 gives empty slots.
int SplitDoubleAmpList(std::string_view text, std::vector<std::string>& slots, size_t maxSlots, size_t slotSize) {
  slots.clear();
  if (text.empty()) return 0;
  CTextSplitter splitter;
  splitter.SetSeparator("&&");
  splitter.SetTrim(false);
  splitter.Split(std::string(text));
  const size_t keep = slotSize == 0 ? 0 : slotSize - 1;
  for (const std::string& piece : splitter.Tokens()) {
    // Tested before the push, so exactly maxSlots pieces still succeed. With maxSlots 2,
    // "1:a&&2:b&&3:c" leaves "1:a" and "2:b" in slots and returns -1.
    if (slots.size() == maxSlots) return -1;
    slots.push_back(piece.substr(0, keep));
  }
  return static_cast<int>(slots.size());
}

// Only the first ":" separates: "12:a:b" gives key "12" and value "a:b". A key that is cut short
// does not move the start of the value. The text must not view key or value, because both are
// cleared before it is read.
int SplitKeyValue(std::string_view text, std::string& key, size_t keySize, std::string* value) {
  key.clear();
  if (value != nullptr) value->clear();
  if (keySize == 0) return -1;
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return -1;
  key.assign(text.substr(0, std::min(colon, keySize - 1)));
  if (value != nullptr) value->assign(text.substr(colon + 1));
  return 0;
}

NameLookup SystemNameLookup() {
  NameLookup lookup;
  lookup.resolve = [](const std::string& host) { return net::ResolveIpv4(host); };
  lookup.sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  return lookup;
}

bool IsDottedIpv4(std::string_view text) {
  int parts = 0;
  size_t at = 0;
  while (true) {
    size_t digits = 0;
    int value = 0;
    // Stopping after four digits keeps value at 9999 or less, so it can't overflow, and still lets
    // the check below see that a part is too long.
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) != 0 && digits < 4) {
      value = value * 10 + (text[at] - '0');
      ++digits;
      ++at;
    }
    if (digits == 0 || digits > 3 || value > 255) return false;
    ++parts;
    if (at == text.size()) return parts == 4;
    // Text after a fourth part is refused here. A text ending in "." passes this line but fails on
    // the next round, where no digit is found.
    if (text[at] != '.' || parts == 4) return false;
    ++at;
  }
}

// The name is written only at the very end, so every false return leaves it as the caller gave it.
// Without a sleep function the second lookup follows at once.
bool ResolveHostName(std::string& name, const NameLookup& lookup) {
  if (IsDottedIpv4(name)) return true;
  if (name.empty() || !lookup.resolve) return false;
  std::vector<std::string> addresses = lookup.resolve(name);
  if (addresses.empty()) {
    if (lookup.sleep) lookup.sleep(NameLookup::kRetryPauseMs);
    addresses = lookup.resolve(name);
  }
  // Only the first address counts, and it must be dotted itself, since the caller puts it straight
  // into a URL.
  if (addresses.empty() || !IsDottedIpv4(addresses.front())) return false;
  name = addresses.front();
  return true;
}

NormalizedUrl NormalizeUrl(const std::string& url, const NameLookup& lookup) {
  std::string lower = url;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::string scheme;
  for (const char* candidate : {"http://", "https://"}) {
    if (lower.find(candidate) != std::string::npos) {
      scheme = candidate;
      break;
    }
  }
  NormalizedUrl out;
  if (scheme.empty()) return out;
  const size_t hostStart = lower.find(scheme) + scheme.size();
  size_t hostEnd = lower.find(':', hostStart);
  if (hostEnd == std::string::npos) hostEnd = lower.find('/', hostStart);
  if (hostEnd == std::string::npos) hostEnd = lower.size();
  std::string host = lower.substr(hostStart, hostEnd - hostStart);
  if (!ResolveHostName(host, lookup)) return out;
  out.ok = true;
  out.host = host;
  out.url = scheme + host + lower.substr(hostEnd);
  return out;
}

}  // namespace tavix::optionhost
