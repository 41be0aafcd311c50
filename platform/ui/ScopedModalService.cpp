/*
 * Installs a modal service on construction and, on destruction, puts back what SetModalService
 * returned then.
 */
#include "platform/ui/ScopedModalService.h"

#include "platform/ui/ModalService.h"

namespace tavix::ui {

ScopedModalService::ScopedModalService(IModalService* service) : previous_(SetModalService(service)) {}

ScopedModalService::~ScopedModalService() { SetModalService(previous_); }

}  // namespace tavix::ui
