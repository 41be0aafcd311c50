#pragma once
// Installs a modal service for the life of a scope and restores the previous one.
#include "ui/kit/IModalService.h"

namespace tavix::ui {

class ScopedModalService {
 public:
  explicit ScopedModalService(IModalService* service);
  ~ScopedModalService();
  ScopedModalService(const ScopedModalService&) = delete;
  ScopedModalService& operator=(const ScopedModalService&) = delete;

 private:
  IModalService* previous_;
};

}  // namespace tavix::ui
