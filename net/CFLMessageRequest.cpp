/*
 * Gives a request its operation id and the POST method, and forms its URL from server address,
 * port and operation name.
 */
#include "net/CFLMessageRequest.h"

#include "net/CFLOperationTable.h"

namespace tavix::net {

CFLMessageRequest::CFLMessageRequest(int32_t operationId) {
  operation = operationId;
  method = kMethodPost;
}

std::string CFLMessageRequest::BuildUrl() const {
  return "http://" + serverAddress + ":" + std::to_string(serverPort) + "/" + CFLOperationToName(operation);
}

}  // namespace tavix::net
