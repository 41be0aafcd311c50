#pragma once
// Small POSIX socket helpers of the simulator. Every call reports failure by its result.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace tavix::devsim {

// A UDP socket bound to address:port (port 0: any free port); -1 on failure. The bound
// port is written to *boundPort when given.
int OpenUdpSocket(const std::string& address, uint16_t port, uint16_t* boundPort);
// A listening TCP socket on address:port (port 0: any free port); -1 on failure. The bound
// port is written to *boundPort when given.
int ListenTcp(const std::string& address, uint16_t port, int backlog, uint16_t* boundPort);
// A TCP connection to address:port, or -1 when it cannot be made within timeoutMs.
int ConnectTcp(const std::string& address, uint16_t port, int timeoutMs);
// Sends every byte (retrying short writes); false when the connection fails.
bool SendAll(int fd, const std::vector<uint8_t>& bytes);
// As SendAll, but never blocks for good: a writer waiting on a peer that stopped reading
// gives up (false) as soon as `cut` is set.
bool SendAllUnlessCut(int fd, const std::vector<uint8_t>& bytes, const std::atomic<bool>& cut);
void CloseSocket(int& fd);

}  // namespace tavix::devsim
