#pragma once
// Request of operation 86, "cuSaveData": a named block of data as a form body. It owns a
// copy of its data and its form buffer, because the data may exceed the HTTP body.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "net/CFLMessageRequest.h"

namespace tavix::net {

// The pairs of a cuSaveData form as a receiver reads them: data is taken by count, so an
// "&" or a NUL inside the data does not cut it.
struct CFLSaveDataForm {
  uint32_t clientid = 0;
  std::string filename;
  uint32_t count = 0;
  std::string data;
};

class CFLCUSaveDataRequest : public CFLMessageRequest {
 public:
  static constexpr int32_t kOperation = 86;
  static constexpr int kFormSpare = 1024;

  CFLCUSaveDataRequest();

  // Replaces the data copy; a missing pointer or a length of 0 leaves no data.
  void SetData(int length, const char* data);
  // Builds "clientid=..&filename=..&count=..&data=.." into a zeroed buffer of data length +
  // 1024 bytes; 0, or -1 when a data length is set without data.
  int BuildForm();
  const char* GetBody() const { return form_.empty() ? nullptr : form_.data(); }
  // The size of the form buffer (data length + 1024), not the length of the form text.
  int GetBodyLength() const { return static_cast<int>(form_.size()); }
  int DataLength() const { return dataLength_; }

  // Gives the form buffer to the HTTP part as the body (content type 5, content length the
  // buffer size) and encodes. When the buffer is 8192 bytes or more the send buffer holds
  // only the head, and the sender sends GetBody after it. 0, or -1 without a form.
  int EncodeWithForm();

  int Encode() override;  // the HTTP encoder only
  int Decode(const char* text, int length) override;  // checks the message is whole

  // Reads a received form; 0, or -1 when a pair is missing or count exceeds the bytes there.
  static int ParseForm(std::string_view body, CFLSaveDataForm& out);

  uint32_t clientid = 0;
  std::string filename;  // 256 bytes

 private:
  int32_t dataLength_ = 0;
  std::vector<char> data_;  // data + NUL, or empty
  std::vector<char> form_;  // zero-filled form buffer, or empty
};

}  // namespace tavix::net
