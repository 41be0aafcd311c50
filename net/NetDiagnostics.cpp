#include "net/NetDiagnostics.h"

#include <cstdio>
#include <mutex>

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
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

NetDiagnosticSink SetNetDiagnosticSink(NetDiagnosticSink sink) {
  std::lock_guard<std::mutex> guard(SinkMutex());
  NetDiagnosticSink old = std::move(Sink());
  Sink() = std::move(sink);
  return old;
}

}  // namespace tavix::net
