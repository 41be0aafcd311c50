#pragma once
// What every catalogue file of the operation table builds on.
#include <cstdint>
#include <string>

#include "net/CFLBodylessResponse.h"
#include "net/CFLDefaultReplyResponse.h"
#include "net/CFLField.h"
#include "net/CFLFormRequest.h"
#include "net/CFLMessageRequest.h"
#include "net/CFLMessageResponse.h"
#include "net/CFLXmlResponse.h"

// A response class with the default reply body and nothing of its own.
#define CFL_DEFAULT_REPLY_CLASS(Name, Id)                          \
  class Name : public CFLDefaultReplyResponse {                    \
   public:                                                         \
    Name() : CFLDefaultReplyResponse(Id) {}                        \
  }

// A response class sent without a body of its own.
#define CFL_BODYLESS_REPLY_CLASS(Name, Id)                         \
  class Name : public CFLBodylessResponse {                        \
   public:                                                         \
    Name() : CFLBodylessResponse(Id) {}                            \
  }
