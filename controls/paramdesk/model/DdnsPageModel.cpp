/*
 * Keeps the multiple DDNS page's values inside their limits: a server count, keep-alive seconds
 * and fixed-width text fields.
 */
#include "controls/paramdesk/model/DdnsPageModel.h"

#include <algorithm>
#include <cstring>

#include "ui/base/TextConvert.h"

namespace tavix::paramdesk::ddns {

int ServerCount(const MultiDdnsPageRecord& record) { return std::clamp<int32_t>(record.serverCount, 0, kMaxServers); }

AliveBounds AliveBoundsFor(bool noIp, int noIpLow, int low, int high) {
  // The upper bound must exceed both lower bounds even when noIp is false: noIpLow 600, low 300
  // and high 500 give 300~65535.
  if (high <= noIpLow || high <= low) high = 65535;
  return AliveBounds{noIp ? noIpLow : low, high};
}

int ClampAlive(int seconds, const AliveBounds& bounds) {
  // A low above high would break std::clamp's precondition; the min lowers it, and the result is
  // then high.
  return std::clamp(seconds, std::min(bounds.low, bounds.high), bounds.high);
}

std::string BoundsText(const AliveBounds& bounds) {
  return std::to_string(bounds.low) + "~" + std::to_string(bounds.high);
}

std::string LimitAddress(std::string_view text) { return Utf8TruncateBytes(text, kAddressBytes); }

void PutText(char* field, size_t width, std::string_view text) {
  if (field == nullptr || width == 0) return;
  std::memset(field, 0, width);
  const std::string cut = Utf8TruncateBytes(text, width - 1);
  std::memcpy(field, cut.data(), cut.size());
}

std::string FieldText(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

}  // namespace tavix::paramdesk::ddns
