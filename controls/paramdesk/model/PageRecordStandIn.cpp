// Stands in for the page-record converters until they land: the build and merge below
// are replaced by the converters' own files (delete this file then).
#include "controls/paramdesk/model/CParamCache.h"

namespace tavix::paramdesk {

int32_t CParamCache::BuildPageRecord(int32_t, uint8_t*, int32_t, const char*) { return 0; }

void CParamCache::MergePageRecord(int32_t, uint8_t*, int32_t, const uint8_t*, int32_t, const uint32_t*) {}

}  // namespace tavix::paramdesk
