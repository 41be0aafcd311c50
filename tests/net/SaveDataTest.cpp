// The cuSaveData request: form layout, data copy, big bodies and the receiver's reading.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/CFLCUSaveDataRequest.h"
#include "tests/net/NetTestSupport.h"

namespace tavix::net {
namespace {

using test::Golden;

// Compares the encoded message with a stored byte image, so any change of field order, padding or
// head text shows up here.
TEST(SaveDataTest, HelloExampleMatchesGolden) {
  auto* m = new CFLCUSaveDataRequest();
  m->AddRef();
  m->clientid = 7;
  m->filename = "SaveData";
  m->SetData(5, "hello");
  ASSERT_EQ(m->BuildForm(), 0);
  // The form takes 1024 bytes plus the data: 1024 + 5 = 1029.
  EXPECT_EQ(m->GetBodyLength(), 1029);
  ASSERT_EQ(m->EncodeWithForm(), 0);
  EXPECT_TRUE(m->IsBodyInSendBuffer());
  // The string is built with its length because the padded form contains NULs, at which a plain C
  // string would end.
  EXPECT_EQ(std::string(m->GetEncoded(), static_cast<size_t>(m->GetEncodedLength())), Golden("cusavedata_hello.bin"));
  m->Release();
}

TEST(SaveDataTest, LargeDataIsSentFromTheRequestsOwnBuffer) {
  CFLCUSaveDataRequest m;
  m.sequence = 255;
  const std::string data(7200, 'z');
  m.SetData(static_cast<int>(data.size()), data.data());
  ASSERT_EQ(m.BuildForm(), 0);
  // 1024 + 7200 = 8224. This body is not copied into the send buffer, so GetEncoded yields the
  // head alone and a sender must send GetBody after it.
  EXPECT_EQ(m.GetBodyLength(), 8224);
  ASSERT_EQ(m.EncodeWithForm(), 0);
  EXPECT_FALSE(m.IsBodyInSendBuffer());
  const std::string head(m.GetEncoded(), static_cast<size_t>(m.GetEncodedLength()));
  EXPECT_EQ(head, Golden("cusavedata_7200_head.bin"));
  // Head then form buffer is the whole message; the receiver reads the data by its count.
  const std::string wire = head + std::string(m.GetBody(), static_cast<size_t>(m.GetBodyLength()));
  CFLCUSaveDataRequest in;
  EXPECT_GT(in.Decode(wire.data(), static_cast<int>(wire.size())), 0);
  EXPECT_EQ(in.contentLength, 8224);
  CFLSaveDataForm form;
  // The form starts where the head ends, so cutting off head.size() bytes leaves exactly the body.
  ASSERT_EQ(CFLCUSaveDataRequest::ParseForm(std::string_view(wire).substr(head.size()), form), 0);
  EXPECT_EQ(form.count, 7200u);
  EXPECT_EQ(form.data, data);
}

// A zero length or a null pointer clears earlier data instead of keeping it, and the form then
// shrinks to its bare 1024 bytes.
TEST(SaveDataTest, SetDataReplacesAndClears) {
  CFLCUSaveDataRequest m;
  m.SetData(3, "abc");
  EXPECT_EQ(m.DataLength(), 3);
  m.SetData(0, "abc");
  EXPECT_EQ(m.DataLength(), 0);
  m.SetData(4, nullptr);
  EXPECT_EQ(m.DataLength(), 0);
  ASSERT_EQ(m.BuildForm(), 0);
  EXPECT_EQ(m.GetBodyLength(), 1024);
  EXPECT_EQ(std::string(m.GetBody()), "clientid=0&filename=&count=0&data=");
}

// An & inside the data is not escaped. The reader therefore takes count bytes after data= and does
// not look for the next separator.
TEST(SaveDataTest, DataWithSeparatorsIsWrittenRawAndReadByCount) {
  const std::string data("a&b\0c", 5);
  CFLCUSaveDataRequest m;
  m.clientid = 255;
  m.filename = "SaveData";
  m.SetData(static_cast<int>(data.size()), data.data());
  ASSERT_EQ(m.BuildForm(), 0);
  // The form text ends at the data's first NUL; count keeps the whole length.
  EXPECT_EQ(std::string(m.GetBody()), "clientid=255&filename=SaveData&count=5&data=a&b");
  CFLSaveDataForm form;
  ASSERT_EQ(CFLCUSaveDataRequest::ParseForm(std::string_view(m.GetBody(), static_cast<size_t>(m.GetBodyLength())), form), 0);
  EXPECT_EQ(form.count, 5u);
  // The c after the NUL never reached the form. The reader still takes five bytes, so the last two
  // are NULs from the padding.
  EXPECT_EQ(form.data, std::string("a&b\0\0", 5));
}

TEST(SaveDataTest, FormReaderRefusesLyingCounts) {
  struct Case {
    std::string body;
    int result;
  };
  // A count is accepted only if it is a number that the bytes present can cover: 3 fits abc, 4
  // asks for one byte too many. Missing, empty, negative and huge counts are refused, as is a form
  // without data.
  const std::vector<Case> cases = {
      {"clientid=1&filename=f&count=3&data=abc", 0},
      {"clientid=1&filename=f&count=4&data=abc", -1},
      {"clientid=1&filename=f&count=99999999999&data=abc", -1},
      {"clientid=1&filename=f&count=-1&data=abc", -1},
      {"clientid=1&filename=f&count=&data=", -1},
      {"clientid=1&filename=f&data=abc", -1},
      {"clientid=1&filename=f&count=3", -1},
      {"", -1},
  };
  for (const Case& c : cases) {
    CFLSaveDataForm form;
    EXPECT_EQ(CFLCUSaveDataRequest::ParseForm(c.body, form), c.result) << c.body;
  }
}

}  // namespace
}  // namespace tavix::net
