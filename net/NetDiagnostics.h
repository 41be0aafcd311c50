#pragma once
// The framework's diagnostic texts go to the program's log at debug level; tests may catch
// them instead.
// Nothing written here ever carries a message body.
#include <functional>
#include <string>

namespace tavix::net {

using NetDiagnosticSink = std::function<void(const std::string& text)>;

// Writes the text as it is (it carries its own line end).
void WriteNetDiagnostic(const std::string& text);
// Replaces the destination (empty: the log); returns the previous one.
NetDiagnosticSink SetNetDiagnosticSink(NetDiagnosticSink sink);

}  // namespace tavix::net
