#pragma once
// The platform operation table: every operation's id, name and the creators of its request
// and response classes.
#include <cstddef>
#include <cstdint>
#include <string>

namespace tavix::net {

class CFLMessage;

using CFLMessageCreator = CFLMessage* (*)();

struct CFLOperationRow {
  int32_t id;
  const char* name;
  CFLMessageCreator createRequest;
  CFLMessageCreator createResponse;
};

// The rows in table order.
const CFLOperationRow* CFLOperationRows();
size_t CFLOperationRowCount();
// The row of an id or a name (whole, case-sensitive), or nullptr.
const CFLOperationRow* CFLFindOperation(int32_t id);
const CFLOperationRow* CFLFindOperation(const std::string& name);

// Id of the operation with exactly that name; 0 when no row has it.
int32_t CFLOperationFromName(const std::string& name);
// Name of the operation; "invalidOperation" when no row has the id.
const char* CFLOperationToName(int32_t id);

// A new request or response for the operation name (reference count 0); for a name not in
// the table the unknown-packet class. nullptr without memory.
CFLMessage* CFLCreateRequest(const std::string& operationName);
CFLMessage* CFLCreateResponse(const std::string& operationName);

}  // namespace tavix::net
