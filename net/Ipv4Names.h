#pragma once
// A host's IPv4 addresses as dotted texts.
#include <string>
#include <vector>

namespace tavix::net {

// A dotted IPv4 text is its own only address; otherwise the system's resolver is asked.
// Distinct addresses in the resolver's order; none for an empty or unknown host or a
// text that holds a zero byte.
std::vector<std::string> ResolveIpv4(const std::string& host);

}  // namespace tavix::net
