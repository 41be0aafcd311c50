/*
 * Builds the choices for the camera and talk pages and takes the talk format text apart and
 * together again. The camera lists are picked by capability kinds and system record bytes. On the
 * talk side, Parse yields items and codes as parallel vectors, SelectedItem finds the current one,
 * and BuildText rejoins the unchanged items with the chosen code. Encodings and signal formats are
 * returned as pairs with their type number, since a list may skip types.
 */
#include "controls/extrapages/model/DeviceFunctionModel.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "ui/base/CTextSplitter.h"

namespace tavix::extrapages {

namespace camera {

int ChannelCount(const uint8_t* system) {
  if (!system) return kMaxChannels;
  // The byte may be as large as 255, so it is held to the 16 channels of the page.
  return std::min<int>(system[181], kMaxChannels);
}

const std::vector<std::string>& FullExposureList(int system204) {
  static const std::vector<std::string> k50 = {"Auto",     "ME_1/50",   "ME_1/120",  "ME_1/250",   "ME_1/500",
                                               "ME_1/1000", "ME_1/2000", "ME_1/4000", "ME_1/10000", "ME_1/100000"};
  static const std::vector<std::string> k60 = {"Auto",     "ME_1/60",   "ME_1/100",  "ME_1/250",   "ME_1/500",
                                               "ME_1/1000", "ME_1/2000", "ME_1/4000", "ME_1/10000", "ME_1/100000"};
  // The two lists differ in items 1 and 2 alone, and have the same length, so an index is valid in
  // either.
  return system204 == 0 ? k50 : k60;
}

std::vector<std::string> ExposureItems(int kind, int system204) {
  if (kind == 0) return {"Disabled"};
  if (kind == 1) return {"Auto"};
  const auto& full = FullExposureList(system204);
  // From kind 2 on, the kind is the number of leading items: kind 4 gives "Auto" to "ME_1/250".
  // Because the short list is a prefix, its indexes agree with those of the full list. A negative
  // kind becomes a huge size_t and gives the whole list.
  const size_t n = std::min<size_t>(static_cast<size_t>(kind), full.size());
  return std::vector<std::string>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n));
}

std::vector<std::string> BacklightItems(int kind) {
  switch (kind) {
    case 0: return {"Disabled"};
    case 1: return {"off", "on"};
    case 2: return {"off", "Weak", "Strong"};
    case 3: return {"off", "Weak", "Middle", "Strong"};
    default: return {};
  }
}

std::vector<std::string> ColorItems() { return {"Color_ON", "Auto", "Color_OFF"}; }

std::vector<std::string> AutoLensItems() { return {"off", "on"}; }

std::vector<std::string> WhiteBalanceItems(int kind) {
  switch (kind) {
    case 0: return {"Disabled"};
    case 1: return {"Disabled", "Auto"};
    case 2: return {"Disabled", "Auto", "Sunny", "Cloudy", "Home", "Office", "Night"};
    default: return {};
  }
}

std::string WhiteBalanceLabel(int kind) {
  if (kind == 0 || kind == 1) return "White Balance";
  if (kind == 2) return "Scene Mode";
  return {};
}

std::vector<std::pair<int, std::string>> SignalFormatItems(uint8_t bits) {
  static const char* const kNames[devproto::devfunc::kSignalFormats] = {"Inside", "BT656", "720p",
                                                                        "1080i",  "1080p", "1080sF"};
  std::vector<std::pair<int, std::string>> items;
  for (int i = 0; i < devproto::devfunc::kSignalFormats; ++i) {
    // The bit number travels with the name because list positions shift when bits are missing:
    // bits 0 and 2 give (0, "Inside") and (2, "720p").
    if ((bits >> i) & 1u) items.emplace_back(i, kNames[i]);
  }
  return items;
}

}  // namespace camera

namespace talk {

namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The cast is needed because std::tolower is undefined for negative values, which a
           // plain char above 127 can have.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsDecimal(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string CodeName(const std::string& code) {
  static const char* const kNames[] = {"NONE",          "G729_8KBIT",     "G726_16KBIT", "G726_24KBIT",
                                       "G726_32KBIT",   "G726_40KBIT",    "PCM_8TO16BIT", "PCM_ALAW",
                                       "PCM_ULAW",      "ADPCM_8K16BIT",  "ADPCM_16K16BIT", "G711_ALAW",
                                       "MPEG2_LAYER1",  "AMR8K16BIT",     "G711_ULAW",   "G722"};
  // At most two digits reach atoi, so it cannot overflow. "7" and "07" both give "PCM_ALAW", while
  // "16" is past the table and comes back as it is.
  if (IsDecimal(code) && code.size() <= 2) {
    const int value = std::atoi(code.c_str());
    if (value >= 0 && value < 16) return kNames[value];
  }
  return code;
}

Formats Parse(const std::string& text) {
  Formats formats;
  CTextSplitter parts;
  parts.SetSeparator("&&");
  if (!parts.Split(text)) return formats;
  // The part before "&&" is the item list and the part after it is the current code, which is kept
  // even if no item carries it.
  const std::string list = parts.GetToken(0);
  formats.current = parts.GetToken(1);
  CTextSplitter items;
  items.SetSeparator("::");
  if (!items.Split(list)) return formats;
  for (const std::string& item : items.Tokens()) {
    CTextSplitter fields;
    fields.SetSeparator(",");
    fields.Split(item);
    // Item and code are pushed together, so both vectors have the same length and one index serves
    // both.
    formats.items.push_back(item);
    formats.codes.push_back(fields.GetToken(0));
  }
  return formats;
}

int SelectedItem(const Formats& formats, int previous) {
  // Items past the sixteenth cannot be selected, though they stay in the vectors and BuildText
  // still writes them.
  const int listed = std::min<int>(static_cast<int>(formats.items.size()), kMaxListed);
  if (listed == 0) return -1;
  int selected = -1;
  for (int i = 0; i < listed; ++i) {
    // The loop does not stop at a match, so the last item with the current code wins.
    if (SameIgnoringCase(formats.codes[static_cast<size_t>(i)], formats.current)) selected = i;
  }
  if (selected >= 0) return selected;
  return previous >= 0 && previous < listed ? previous : 0;
}

ItemValues ValuesOf(const std::string& item) {
  CTextSplitter fields;
  fields.SetSeparator(",");
  fields.Split(item);
  // Token 0 is the code, so the shown values start at token 1.
  return {fields.GetToken(1), fields.GetToken(2), fields.GetToken(3)};
}

std::string BuildText(const Formats& formats, int selected) {
  std::string text;
  for (size_t i = 0; i < formats.items.size(); ++i) {
    if (i) text += "::";
    // Items go back as they were read, the unlisted ones too. Items "7,64,8,16" and "2,16,8,16"
    // with item 1 selected give "7,64,8,16::2,16,8,16&&2".
    text += formats.items[i];
  }
  text += "&&";
  // An index outside the codes, such as -1, leaves the text ending in "&&" with no code.
  if (selected >= 0 && static_cast<size_t>(selected) < formats.codes.size())
    text += formats.codes[static_cast<size_t>(selected)];
  return text;
}

std::string EncodeName(int type) {
  static const char* const kNames[] = {"DEFAULT", "PCM", "G711a", "AMR", "G711u", "G726"};
  return type >= 0 && type < 6 ? kNames[type] : std::string();
}

const std::vector<std::string>& AmrNames() {
  static const std::vector<std::string> kNames = {"AMR475", "AMR515", "AMR59",  "AMR67",
                                                  "AMR74",  "AMR795", "AMR102", "AMR122"};
  return kNames;
}

std::vector<std::pair<int, std::string>> EncodeItems(const EncodeList& list) {
  std::vector<std::pair<int, std::string>> items;
  // The count comes from the record, so it is clamped to the entry array before it bounds the
  // loop.
  const int count = std::clamp<int32_t>(list.count, 0, devproto::devfunc::kTalkEncodeEntries);
  for (int i = 0; i < count; ++i) {
    const int32_t type = list.entries[i].type;
    // Entries of other types are skipped, so an item's position can differ from its entry index;
    // callers go by the type in the pair.
    if (type >= 0 && type <= 5) items.emplace_back(type, EncodeName(type));
  }
  return items;
}

int AmrItemOf(int32_t mode) {
  const int names = static_cast<int>(AmrNames().size());
  // Stored modes count from 1: mode 3 shows item 2, "AMR59", and mode 9 falls back to item 6.
  return mode >= 1 && mode <= names ? mode - 1 : kDefaultAmrItem;
}

}  // namespace talk

}  // namespace tavix::extrapages
