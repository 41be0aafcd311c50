/*
 * Passes diagnostic texts to a replaceable sink or, with none set, to the log. One mutex covers
 * both the call and the exchange.
 */
#include "net/NetDiagnostics.h"

#include <mutex>

#include "platform/Log.h"

namespace tavix::net {
namespace {
// Both outlive the static destructors: threads still running at exit may write.
std::mutex& SinkMutex() {
  static auto* m = new std::mutex;
  return *m;
}
NetDiagnosticSink& Sink() {
  static auto* sink = new NetDiagnosticSink;
  return *sink;
}
}  // namespace

void WriteNetDiagnostic(const std::string& text) {
  // The sink runs with the mutex held, so it must not call either function of this pair itself.
  std::lock_guard<std::mutex> guard(SinkMutex());
  if (Sink()) {
    Sink()(text);
    return;
  }
  std::string line = text;
  while (!line.empty() && line.back() == '\n') line.pop_back();
  TAVIX_LOG_DEBUG("network framework: " + line);
}

NetDiagnosticSink SetNetDiagnosticSink(NetDiagnosticSink sink) {
  std::lock_guard<std::mutex> guard(SinkMutex());
  NetDiagnosticSink old = std::move(Sink());
  Sink() = std::move(sink);
  return old;
}

}  // namespace tavix::net
