#pragma once
// Base64 (standard alphabet, '=' padding), strict on reading: whole groups of four, '='
// only as the padding of the last group, and the bits the padding drops zero, so that
// every byte string has exactly one spelling.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Export.h"

namespace tavix::platform {

TAVIX_PLATFORM_API std::string EncodeBase64(const uint8_t* data, size_t size);
// False (and out empty or partial) on any text that is not strict base64.
TAVIX_PLATFORM_API bool DecodeBase64(std::string_view text, std::vector<uint8_t>& out);

}  // namespace tavix::platform
