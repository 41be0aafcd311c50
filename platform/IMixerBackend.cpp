/*
 * Holds the process-wide mixer backend as an atomic pointer, where null stands for the ALSA
 * backend. That one is built on first need, so a process that sets its own backend beforehand does
 * not create it.
 */
#include <atomic>

#include "platform/AlsaMixerBackend.h"
#include "platform/IMixerBackend.h"

namespace tavix::platform {

IMixerDevice::~IMixerDevice() = default;
IMixerBackend::~IMixerBackend() = default;

namespace {

std::atomic<IMixerBackend*> g_backend{nullptr};

IMixerBackend* SystemBackend() {
  static AlsaMixerBackend* backend = new AlsaMixerBackend;  // never freed: used until exit
  return backend;
}

}  // namespace

IMixerBackend* CurrentMixerBackend() {
  IMixerBackend* backend = g_backend.load(std::memory_order_acquire);
  return backend ? backend : SystemBackend();
}

IMixerBackend* SetMixerBackend(IMixerBackend* backend) {
  return g_backend.exchange(backend, std::memory_order_acq_rel);
}

}  // namespace tavix::platform
