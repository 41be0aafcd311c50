/*
 * Decides which PTZ actions a row offers, applies the operator's edits to a link, and converts
 * link tables to and from raw record bytes. Working on a copied table leaves the record unchanged
 * until WriteTable runs.
 */
#include "controls/configkit/PtzLinkRows.h"

#include <algorithm>
#include <cstring>

namespace tavix::configkit::ptzlink {

std::vector<Offer> OfferedActions(const std::function<bool(const char* key)>& switchOn, bool restricted) {
  constexpr Offer kEntries[] = {{kNever, "Key_PTZLink_Never", "Never_1"},
                                {kPreset, "Key_PTZLink_Preset", "Preset"},
                                {kAutoTour, "Key_PTZLink_Auto", "Auto-Tour"},
                                {kPattern, "Key_PTZLink_Pattern", "Pattern"}};
  std::vector<Offer> offered;
  for (const Offer& e : kEntries) {
    // With no switch function given, every entry counts as switched on.
    if (switchOn && !switchOn(e.key)) continue;
    if (restricted && (e.action == kAutoTour || e.action == kPattern)) continue;
    offered.push_back(e);
  }
  return offered;
}

void StoreRow(Link& link, const Row& row, BadNumber badNumber) {
  if (!row.changed) return;
  // Type and number are stored independently: with no entry selected the old type stays while the
  // number may still change, 300 being stored as 255.
  if (row.hasType) link.type = row.type;
  if (row.numberValid) {
    link.number = std::clamp(row.number, 0, kMaxNumber);
  } else if (badNumber == BadNumber::Zero) {
    link.number = 0;
  }
}

int ShownNumber(const Link& link, bool clamp) { return clamp ? std::clamp(link.number, 0, kMaxNumber) : link.number; }

std::vector<Link> ReadTable(const uint8_t* at, int rows) {
  // A negative row count gives an empty table; a null address gives the asked number of links, all
  // zero.
  std::vector<Link> links(static_cast<size_t>(std::max(rows, 0)));
  if (at && !links.empty()) std::memcpy(links.data(), at, links.size() * sizeof(Link));
  return links;
}

void WriteTable(uint8_t* at, const std::vector<Link>& links) {
  // The target must have room for 8 bytes per link; a byte copy needs no alignment.
  if (at && !links.empty()) std::memcpy(at, links.data(), links.size() * sizeof(Link));
}

}  // namespace tavix::configkit::ptzlink
