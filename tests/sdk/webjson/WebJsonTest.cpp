// The JSON helper: the examples of docs/webjson.md against records computed by hand
// (examples/, written by make_examples.py), round trips of random records, and refusals
// that leave the caller's record untouched.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "sdk/devproto/JsonConfigNames.h"
#include "sdk/webjson/WebJson.h"

#include "tests/BuildPaths.h"

namespace {

namespace json = tavix::devproto::json;

// Binary mode keeps each byte as stored, which the .bin records need. A missing file gives an
// empty string, which the size check on the golden record then catches.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Example(const std::string& name, const char* ext) {
  return ReadFile(std::string(TAVIX_SOURCE_DIR) + "/tests/sdk/webjson/examples/" + name + ext);
}

// Packs into a buffer one byte larger than WEBJSON_MAX_TEXT. A refusal comes back as an empty
// string, so callers check for that before they use the text.
std::string Pack(const char* name, const std::vector<uint8_t>& record) {
  std::string text(WEBJSON_MAX_TEXT + 1, '\0');
  if (!WEB_CLIENT_PacketData(name, record.data(), static_cast<uint32_t>(record.size()), text.data(),
                             static_cast<uint32_t>(text.size()))) {
    return {};
  }
  // The buffer was filled with zeros, so the text is cut at its first NUL and the unused tail is
  // dropped.
  text.resize(std::strlen(text.c_str()));
  return text;
}

// Ties three sources together for each name: the example JSON, the record computed by hand, and
// the document, which has to contain the example file's text character for character.
TEST(WebJsonExamples, EachNameParsesIntoItsHandComputedRecord) {
  const std::string doc = ReadFile(std::string(TAVIX_SOURCE_DIR) + "/docs/webjson.md");
  for (const auto& info : json::kNames) {
    SCOPED_TRACE(info.name);
    const std::string text = Example(info.name, ".json");
    const std::string golden = Example(info.name, ".bin");
    ASSERT_EQ(golden.size(), info.recordSize);
    ASSERT_EQ(WEB_CLIENT_RecordSize(info.name), info.recordSize);
    // Filled with 0xAB and not with zeros, so a byte that the parse should have set to zero but
    // skipped differs from the golden record.
    std::vector<uint8_t> record(info.recordSize, 0xAB);
    int32_t error = -1;
    ASSERT_EQ(WEB_CLIENT_ParseData(info.name, text.c_str(), record.data(), info.recordSize, &error), 1) << error;
    EXPECT_EQ(error, WEBJSON_OK);
    EXPECT_EQ(std::memcmp(record.data(), golden.data(), golden.size()), 0);
    EXPECT_NE(doc.find(text), std::string::npos) << "the documentation shows another example";
  }
}

TEST(WebJsonRoundTrip, RandomRecordsComeBackByteForByte) {
  // The fixed seed gives the same records on each run, so a failure can be repeated.
  std::mt19937 random(20261218);
  for (const auto& info : json::kNames) {
    SCOPED_TRACE(info.name);
    uint32_t count = 0;
    const WebJsonField* fields = WEB_CLIENT_Fields(info.name, &count);
    ASSERT_NE(fields, nullptr);
    for (int round = 0; round < 8; ++round) {
      std::vector<uint8_t> record(info.recordSize);
      // Random bytes suit the numeric, byte and word fields, where any bit pattern is a value;
      // only text fields have a form to keep and are rewritten below.
      for (auto& byte : record) byte = static_cast<uint8_t>(random());
      // Text fields hold a text: printable bytes or UTF-8, a NUL, zeros.
      for (uint32_t i = 0; i < count; ++i) {
        if (fields[i].kind != WEBJSON_TEXT) continue;
        uint8_t* p = &record[fields[i].offset];
        std::memset(p, 0, fields[i].width);
        // The length runs from 0 to width - 1, so at least one NUL stays at the end. Characters
        // run from 0x20 to 0x20 + 0x5E = 0x7E, which takes in the quote and the backslash and so
        // exercises the escaping.
        const size_t length = random() % fields[i].width;
        for (size_t k = 0; k < length; ++k) p[k] = static_cast<uint8_t>(0x20 + random() % 0x5F);
        // The two-byte sequence replaces the first two characters, so the length stays as drawn;
        // shorter texts have no room for it.
        if (length >= 2) std::memcpy(p, "\xC3\xA9", 2);  // "é"
      }
      // Some runs of zeros, so that trimmed fields are covered too.
      if (round % 2 == 0) std::memset(record.data() + record.size() / 2, 0, record.size() / 2);
      const std::string text = Pack(info.name, record);
      ASSERT_FALSE(text.empty());
      std::vector<uint8_t> back(info.recordSize, 0);
      int32_t error = -1;
      ASSERT_EQ(WEB_CLIENT_ParseData(info.name, text.c_str(), back.data(), info.recordSize, &error), 1) << error;
      // Compares the whole record, so a field lost or moved by either direction shows, whichever
      // field it is.
      ASSERT_EQ(back, record);
    }
  }
}

TEST(WebJsonPack, RefusesASmallBufferAndAnUncleanText) {
  std::vector<uint8_t> record(8, 0);
  record[0] = 60;
  const std::string text = Pack("HealthMail", record);
  ASSERT_FALSE(text.empty());
  // Sized for the text and its NUL. The 'x' filling makes the empty text expected after a refusal
  // visible.
  std::string out(text.size() + 1, 'x');
  // The capacity equals the text's length and leaves no room for the NUL, so the call refuses and
  // sets the first byte to NUL; one byte more, below, is enough.
  EXPECT_EQ(WEB_CLIENT_PacketData("HealthMail", record.data(), 8, out.data(), static_cast<uint32_t>(text.size())), 0);
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(WEB_CLIENT_PacketData("HealthMail", record.data(), 8, out.data(), static_cast<uint32_t>(text.size() + 1)),
            1);
  // A record one byte short of its name's size is refused, and so is a name without a table.
  EXPECT_EQ(WEB_CLIENT_PacketData("HealthMail", record.data(), 7, out.data(), 1000), 0);
  EXPECT_EQ(WEB_CLIENT_PacketData("Unknown", record.data(), 8, out.data(), 1000), 0);

  // A channel name without its NUL, or with bytes after it, is no text.
  std::vector<uint8_t> encode(1572, 0);
  // Fills the channel name's 32 bytes, at offsets 4 to 35, to the last one, so that no NUL is left
  // inside the field.
  std::memset(&encode[4], 'a', 32);
  std::string big(WEBJSON_MAX_TEXT, '\0');
  EXPECT_EQ(WEB_CLIENT_PacketData("Encode", encode.data(), 1572, big.data(), WEBJSON_MAX_TEXT), 0);
  std::memset(&encode[4], 0, 32);
  encode[4] = 'a';
  // Offset 10 lies behind the NUL at offset 5. A text ends at its first NUL, so this byte could
  // not be carried in the JSON.
  encode[10] = 'b';
  EXPECT_EQ(WEB_CLIENT_PacketData("Encode", encode.data(), 1572, big.data(), WEBJSON_MAX_TEXT), 0);
  // Cleared so that the byte set next is the only reason left for a refusal.
  encode[10] = 0;
  encode[4] = 0xFF;  // not UTF-8
  EXPECT_EQ(WEB_CLIENT_PacketData("Encode", encode.data(), 1572, big.data(), WEBJSON_MAX_TEXT), 0);
}

// Changes the first occurrence only. A text that isn't found fails the test; without that check,
// an edited example file would leave the case running on unaltered input.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// One refused call. The name and size are what the call passes, which may differ on purpose from
// those written inside the text.
struct Refusal {
  const char* what;
  const char* name;     // the name of the call
  uint32_t size;        // the size of the call
  std::string text;
  int32_t error;
};

// The cases made with Replace() start from a valid example and change one thing, so the expected
// error has a single cause.
TEST(WebJsonParse, RefusalsLeaveTheRecordUnchanged) {
  const std::string encode = Example("Encode", ".json");
  const std::string nas = Example("NAS", ".json");
  const std::string system = Example("SystemAttr", ".json");
  // The field's value is an array three levels deep inside two objects. It has to be refused for
  // its depth, not for being no number.
  const std::string deep = "{\"name\":\"HealthMail\",\"size\":8,\"fields\":{\"intervalMinutes\":[[[1]]],\"enable\":1}}";
  // Several cases sit just past a limit. 4294967296 is 2^32, one more than a 32-bit word holds.
  // Thirty-two letters fill the channel name's field and leave no room for its NUL. "AAA" isn't a
  // multiple of four characters, as base64 needs. "AAAAAAAAAAA=" is well formed, but its twelve
  // characters decode to eight bytes, more than the field takes.
  const std::vector<Refusal> cases = {
      {"unknown name", "Nothing", 1572, encode, WEBJSON_ERR_UNKNOWN_NAME},
      {"another name's text", "Record", 1192, encode, WEBJSON_ERR_NAME_MISMATCH},
      {"wrong record size", "Encode", 1571, encode, WEBJSON_ERR_WRONG_SIZE},
      {"wrong size in the text", "Encode", 1572, Replace(encode, "\"size\": 1572", "\"size\": 1573"),
       WEBJSON_ERR_NAME_MISMATCH},
      {"missing field", "Encode", 1572, Replace(encode, "\"hue\": 50,\n", ""), WEBJSON_ERR_MISSING_FIELD},
      {"unknown field", "Encode", 1572, Replace(encode, "\"hue\": 50", "\"hue\": 50, \"tint\": 1"),
       WEBJSON_ERR_UNKNOWN_FIELD},
      {"field twice", "Encode", 1572, Replace(encode, "\"hue\": 50", "\"hue\": 50, \"hue\": 50"),
       WEBJSON_ERR_UNKNOWN_FIELD},
      {"word above 32 bits", "Encode", 1572, Replace(encode, "\"hue\": 50", "\"hue\": 4294967296"),
       WEBJSON_ERR_OUT_OF_RANGE},
      {"negative unsigned", "Encode", 1572, Replace(encode, "\"hue\": 50", "\"hue\": -1"), WEBJSON_ERR_OUT_OF_RANGE},
      {"fraction", "Encode", 1572, Replace(encode, "\"hue\": 50", "\"hue\": 50.5"), WEBJSON_ERR_OUT_OF_RANGE},
      {"text for a number", "Encode", 1572, Replace(encode, "\"hue\": 50", "\"hue\": \"50\""),
       WEBJSON_ERR_OUT_OF_RANGE},
      {"byte above 255", "SystemAttr", 212, Replace(system, "\"videoChannels\": 8", "\"videoChannels\": 256"),
       WEBJSON_ERR_OUT_OF_RANGE},
      {"too many words", "Encode", 1572, Replace(encode, "[10,10,200,120]", "[10,10,200,120,1]"),
       WEBJSON_ERR_OUT_OF_RANGE},
      {"text longer than its field", "Encode", 1572,
       Replace(encode, "\"Gate\"", "\"" + std::string(32, 'g') + "\""), WEBJSON_ERR_TEXT_LONG},
      {"text with a NUL", "Encode", 1572, Replace(encode, "\"Gate\"", "\"Ga\\u0000te\""), WEBJSON_ERR_TEXT_LONG},
      {"base64 of a wrong length", "NAS", 25752, Replace(nas, "\"reserved@660\": \"\"", "\"reserved@660\": \"AAA\""),
       WEBJSON_ERR_BAD_BASE64},
      {"base64 with a bad character", "NAS", 25752,
       Replace(nas, "\"reserved@660\": \"\"", "\"reserved@660\": \"AA*A\""), WEBJSON_ERR_BAD_BASE64},
      {"base64 longer than its field", "NAS", 25752,
       Replace(nas, "\"reserved@660\": \"\"", "\"reserved@660\": \"AAAAAAAAAAA=\""), WEBJSON_ERR_BAD_BASE64},
      {"truncated", "Encode", 1572, encode.substr(0, encode.size() / 2), WEBJSON_ERR_SYNTAX},
      {"not an object", "Encode", 1572, "[1,2]", WEBJSON_ERR_SYNTAX},
      {"not UTF-8", "Encode", 1572, Replace(encode, "\"Gate\"", "\"G\xFFte\""), WEBJSON_ERR_SYNTAX},
      {"nested too deep", "HealthMail", 8, deep, WEBJSON_ERR_TOO_DEEP},
      {"too long", "HealthMail", 8, std::string(WEBJSON_MAX_TEXT + 1, ' '), WEBJSON_ERR_TOO_LONG},
  };
  for (const Refusal& refusal : cases) {
    SCOPED_TRACE(refusal.what);
    // The filling is compared again after the call, so a parse that stores some fields before it
    // finds the fault fails here.
    std::vector<uint8_t> record(refusal.size, 0xAB);
    int32_t error = -1;
    EXPECT_EQ(WEB_CLIENT_ParseData(refusal.name, refusal.text.c_str(), record.data(), refusal.size, &error), 0);
    EXPECT_EQ(error, refusal.error);
    EXPECT_EQ(record, std::vector<uint8_t>(refusal.size, 0xAB));
  }
  int32_t error = -1;
  // The name and size are valid here; the null pointers alone have to give the argument error.
  EXPECT_EQ(WEB_CLIENT_ParseData("Encode", nullptr, nullptr, 1572, &error), 0);
  EXPECT_EQ(error, WEBJSON_ERR_ARGUMENT);
}

// Walks the fields in listed order with a running end: a gap or an overlap shows at the next
// field's offset, and the last check catches bytes left over at the record's end. A field added to
// a table must keep this order.
TEST(WebJsonTables, EveryByteBelongsToOneField) {
  for (const auto& info : json::kNames) {
    SCOPED_TRACE(info.name);
    uint32_t count = 0;
    const WebJsonField* fields = WEB_CLIENT_Fields(info.name, &count);
    ASSERT_NE(fields, nullptr);
    uint32_t at = 0;
    for (uint32_t i = 0; i < count; ++i) {
      EXPECT_EQ(fields[i].offset, at) << fields[i].name;
      at = fields[i].offset + fields[i].width;
    }
    EXPECT_EQ(at, info.recordSize);
  }
  // Starts at 7 so that the 0 expected below can only come from the call.
  uint32_t count = 7;
  EXPECT_EQ(WEB_CLIENT_Fields("Nothing", &count), nullptr);
  EXPECT_EQ(count, 0u);
}

}  // namespace
