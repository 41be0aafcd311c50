#include "net/NetDiagnostics.h"

#include <mutex>

#include "platform/Log.h"

namespace tavix::net {
namespace {
std::mutex& SinkMutex() {
  static std::mutex m;
  return m;
}
NetDiagnosticSink& Sink() {
  static NetDiagnosticSink sink;
  return sink;
}
}  // namespace

void WriteNetDiagnostic(const std::string& text) {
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
