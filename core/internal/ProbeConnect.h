#pragma once
// The connection test behind SystemHostProbe, with an optional local address to connect
// from (tests use it to make the kernel's choice of source port a known one).
#include <netinet/in.h>

namespace tavix {

// True when `peer` accepts a TCP connection within waitMs; the connection is closed at
// once. A connection whose local and peer address and port are the same (a TCP
// self-connection: no one listens, and the kernel picked the probed port as the source
// port) is not accepted. `local` (may be null) is bound before the connect.
bool ProbeConnect(const sockaddr_in& peer, const sockaddr_in* local, int waitMs);

}  // namespace tavix
