#pragma once
// IPv4 addresses as dotted text, and the local address that faces a given host.
#include <cstdint>
#include <functional>
#include <string>

namespace tavix {

// The address as stored in network order (first octet in the lowest byte).
std::string IpToString(uint32_t networkOrderValue);
// The address as a number (first octet in the highest byte).
std::string IpValueToString(uint32_t value);

// The dotted local IPv4 address that traffic to host:port leaves from, or "" when the host
// does not resolve, the text is malformed or no route exists. Nothing is sent: a UDP
// socket is connected (which only picks the route) and asked for its local address.
// Dotted addresses never trigger a name lookup; names ending in ".invalid" are refused at
// once. Only a real host name can block, in name resolution.
std::string GetLocalAddressFor(const std::string& host, int port);

// GetLocalAddressFor on a detached thread that holds only copies of its arguments; done
// runs on that thread with the result, so callers post it to their window. When no thread
// can be started, done runs at once on the calling thread with "".
void GetLocalAddressForAsync(const std::string& host, int port,
                             std::function<void(std::string)> done);

}  // namespace tavix
