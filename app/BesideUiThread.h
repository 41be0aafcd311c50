#pragma once
// Runs a blocking call (a logoff waiting for a server, the decode card's start) on a thread
// of its own while the UI thread goes on answering its events and painting; returns when
// the call has. Events that arrive meanwhile run inside this call.
#include <functional>

namespace tavix {

void RunBesideTheUiThread(const std::function<void()>& call);

}  // namespace tavix
