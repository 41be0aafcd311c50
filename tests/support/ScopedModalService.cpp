/*
 * Keeps the service SetModalService hands back, so nested scopes must end in reverse order.
 */
#include "tests/support/ScopedModalService.h"

#include "ui/kit/ModalService.h"

namespace tavix::ui {

ScopedModalService::ScopedModalService(IModalService* service) : previous_(SetModalService(service)) {}

ScopedModalService::~ScopedModalService() { SetModalService(previous_); }

}  // namespace tavix::ui
