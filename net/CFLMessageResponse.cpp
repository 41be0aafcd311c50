/*
 * Stores the operation id a response starts out with.
 */
#include "net/CFLMessageResponse.h"

namespace tavix::net {

CFLMessageResponse::CFLMessageResponse(int32_t operationId) { operation = operationId; }

}  // namespace tavix::net
