#pragma once
// Base of every platform message: the fields of the "CFL_Asynch" header line (version,
// operation, session, sequence, unit, id) and the reading and writing of that line.
#include <cstdint>
#include <string>

#include "net/AX_IAddRefAble.h"

namespace tavix::net {

class HTTPCommon;
class CFLFieldBinder;

enum CFLUnit : int32_t {
  kUnitUnknown = 0,
  kUnitSS = 1,
  kUnitMTS = 2,
  kUnitBLS = 3,
  kUnitDMS = 4,
  kUnitWEB = 5,
  kUnitVMS = 6,
  kUnitOpClient = 7,
};

// Unit code of a name (whole, case-sensitive); 0 for any other text.
int32_t CFLUnitFromName(const std::string& name);
// Unit name; "UnKnown" for 0 and codes not in the table.
const char* CFLUnitToName(int32_t code);

class CFLMessage : public AX_IAddRefAble {
 public:
  CFLMessage();
  ~CFLMessage() override;

  // Builds the whole wire text into the HTTP part's send buffer; 0 or -1.
  virtual int Encode() = 0;
  // 1 for requests, 2 for responses.
  virtual int GetKind() const = 0;
  // Reads a whole received message; bytes consumed, or -1 (or -2 for an incomplete body).
  virtual int Decode(const char* text, int length) = 0;
  // Reads a "CFL_Asynch" header line; 0, or -1 when the line is not one.
  virtual int ParseAsynchHeader(const std::string& line);
  // Appends the "CFL_Asynch" line to the HTTP part's send buffer; 0.
  virtual int WriteAsynchHeader(HTTPCommon& http);

  // The HTTP part of the message.
  virtual HTTPCommon& Http() = 0;
  const HTTPCommon& Http() const { return const_cast<CFLMessage*>(this)->Http(); }

  // Lists the body fields of the class (none in the base).
  virtual void BindFields(CFLFieldBinder& binder);
  // Keys of the fields that a body written by Encode brings back through Decode.
  virtual std::string CarriedKeys() const;

  // The value of the "CFL_Asynch" line.
  std::string AsynchValue() const;

  // Platform messages alive in the process.
  static int LiveCount();

  std::string version = "1.0.0.0";  // 16 bytes
  int32_t unit = 0;
  int32_t operation = 0;
  uint32_t session = 0;
  uint32_t sequence = 0;
  uint32_t id = 0;
  std::string useless;  // 4 bytes
};

}  // namespace tavix::net
