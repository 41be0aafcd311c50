// The platform pages' text blocks on hand-written blocks: the two key-line readers, the
// key table, lines by position, the "&&" list, and what each writer refuses.
#include <gtest/gtest.h>

#include <string>

#include "controls/extrapages/model/AccessTextBlocks.h"

namespace tavix::extrapages::accesstext {
namespace {

// Each value goes out as key, colon, value and CR LF, in the order of the key list. The 75 bytes
// are 10 + 19 + 15 + 9 + 22 for the five lines, CR LF included, so a changed key spelling or line
// end shows here.
TEST(AccessTextBlocksTest, ReportPeriodWritesTheExactBlock) {
  const Written written = WriteKeyLines(ReportPeriodKeys(), {"1", "10.1.1.1", "80", "AB", "60"}, kLineBlockRead);
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(written.text, "Enable:1\r\nServerIP:10.1.1.1\r\nServerPort:80\r\nPUID:AB\r\niReportInfoPeriod:60\r\n");
  EXPECT_EQ(written.text.size(), 75u);
  Values back;
  EXPECT_TRUE(ReadKeyLines(written.text, ReportPeriodKeys(), back));
  // `back` starts empty, so the reader itself has to bring it to one value per key.
  EXPECT_EQ(back, (Values{"1", "10.1.1.1", "80", "AB", "60"}));
}

// The reader works line by line and keeps what it has already stored when it stops. Its result
// only tells whether it met a line without a colon: an empty line or an unfinished last line also
// ends the reading, yet still gives true.
TEST(AccessTextBlocksTest, KeyLinesStopWhereTheBlockBreaks) {
  // Values before the read: IP, Port, UID, the rest 0.
  struct Row {
    const char* name;
    std::string text;
    bool whole;  // no line without a colon
    const char* ip;
    const char* port;
    const char* uid;
  };
  const Row rows[] = {
      {"stops at a line without a colon", "IP:10.0.0.1\r\nPort:9000\r\nBadLine\r\nUID:5\r\n", false, "10.0.0.1", "9000", "7"},
      {"any order", "UID:5\r\nPort:9000\r\nIP:10.0.0.1\r\n", true, "10.0.0.1", "9000", "5"},
      {"a last line without CR LF is not read", "IP:10.0.0.1\r\nUID:5", true, "10.0.0.1", "1", "7"},
      {"an empty line ends the block", "IP:10.0.0.1\r\n\r\nUID:5\r\n", true, "10.0.0.1", "1", "7"},
      {"unknown keys and lower-case keys are skipped", "ip:1.1.1.1\r\nFoo:3\r\nPort:x\r\n", true, "", "0", "7"},
  };
  for (const Row& row : rows) {
    // Fresh seeds for each row tell a skipped key from one that was read: port "1" and UID "7"
    // survive when their lines are not reached. In the last row "Port:x" is reached, and a text
    // that is no number is stored as "0".
    Values values = EmptyValues(GpsReportKeys());
    values[1] = "1";
    values[2] = "7";
    EXPECT_EQ(ReadKeyLines(row.text, GpsReportKeys(), values), row.whole) << row.name;
    EXPECT_EQ(values[0], row.ip) << row.name;
    EXPECT_EQ(values[1], row.port) << row.name;
    EXPECT_EQ(values[2], row.uid) << row.name;
  }
}

// Here only the first colon separates key from value, so "PWD:a:b" gives "a:b". The key table
// reader differs: it ends the value at the next colon.
TEST(AccessTextBlocksTest, ConnectKeyKeepsColonsOfItsValues) {
  Values values;
  ReadKeyLines("Domain:host:8080/x\r\nPWD:a:b\r\n", ConnectKeyKeys(), values);
  EXPECT_EQ(values[6], "host:8080/x");
  EXPECT_EQ(values[4], "a:b");
}

TEST(AccessTextBlocksTest, CenterServerReadsOnlyAWholeBlock) {
  const Values shown = {"1", "DEV-1", "centre.example", "10.2.3.4", "7000", "backup.example", "10.2.3.5", "7001"};
  const Written written = WriteKeyLines(CenterServerKeys(), shown, kCenterBlockSize);
  ASSERT_TRUE(written.ok());
  struct Row {
    const char* name;
    std::string text;
    bool read;
  };
  // In the second row the first CR stands at index 368 (8 for "szDevID:" plus 360), beyond the
  // window, so no line is found and the read fails like one of a text without line ends.
  const Row rows[] = {
      {"the page's own block", written.text, true},
      {"the first line end after character 348", "szDevID:" + std::string(360, 'x') + "\r\niEnable:1\r\n", false},
      {"no line end at all", "iEnable:1", false},
      {"an empty text", "", false},
      {"a line without a colon", "iEnable:1\r\nnonsense\r\n", false},
  };
  for (const Row& row : rows) {
    Values values = shown;
    EXPECT_EQ(ReadCenterLines(row.text, CenterServerKeys(), values), row.read) << row.name;
    if (row.read) {
      EXPECT_EQ(values, shown) << row.name;
    }
  }
  // Lines whose CR lies beyond the window are not read.
  Values values;
  // The first line takes 11 characters, which puts the second CR at 11 + 8 + 340 = 359. The read
  // still succeeds on the strength of the first line, and the device ID stays empty.
  EXPECT_TRUE(ReadCenterLines("iEnable:1\r\nszDevID:" + std::string(340, 'y') + "\r\n", CenterServerKeys(), values));
  EXPECT_EQ(values[0], "1");
  EXPECT_EQ(values[1], "");
}

// A separator inside a value would be taken for structure on the way back: "AB\r\nEnable:0" would
// come back as a second Enable line, and "d:/upd" as "d". The writers therefore refuse such a
// value instead of altering it.
TEST(AccessTextBlocksTest, WritersRefuseWhatTheirReadersWouldCut) {
  struct Row {
    const char* name;
    Written written;
    // Index of the refused value in key order. When the block as a whole is too long it is the
    // number of keys, one past the last index: 5 for the five report keys.
    int refused;
  };
  Values report = {"1", "10.1.1.1", "80", "AB\r\nEnable:0", "60"};
  Values center = {"1", "DEV\n", "", "", "0", "", "", "0"};
  Values update = EmptyValues(AutoUpdateKeys());
  update[6] = "d:/upd";
  Values state = EmptyValues(RegisterStateKeys());
  state[8] = "12:34";
  Values soap = {"1.2.3.4", "5060", "proxy&&x", "", "1", ""};
  Values gps = EmptyValues(GpsReportKeys());
  gps[0] = std::string(32, '1');
  const Row rows[] = {
      {"a line end in a key line", WriteKeyLines(ReportPeriodKeys(), report, kLineBlockRead), 3},
      {"a LF in the centre-server block", WriteKeyLines(CenterServerKeys(), center, kCenterBlockSize), 1},
      {"a colon in the key table", WriteKeyTable(AutoUpdateKeys(), update, kAutoUpdateBlockSize), 6},
      {"a colon in a positional line", WritePositionalLines(RegisterStateKeys(), state, kRegisterStateBlockSize), 8},
      {"\"&&\" in a piece", WriteAmpList(SipSoapPieces(), soap, kSipSoapBlockSize), 2},
      {"a text over its limit", WriteKeyLines(GpsReportKeys(), gps, kLineBlockRead), 0},
      {"a block over its size", WriteKeyLines(ReportPeriodKeys(), {"1", "", "1", "x", "1"}, 40), 5},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.written.refused, row.refused) << row.name;
    EXPECT_FALSE(row.written.why.empty()) << row.name;
  }
}

// Keys match in any letter case and blanks around a value are dropped, so "iuphour: 7 " gives "7".
// Keys that do not occur keep their earlier value.
TEST(AccessTextBlocksTest, KeyTableIgnoresCaseAndCutsAtTheFirstColon) {
  Values values = EmptyValues(AutoUpdateKeys());
  values[4] = "8080";
  EXPECT_TRUE(ReadKeyTable("ENABLE:1\r\nszUpPath:d:/upd\r\nPort:\r\niuphour: 7 \r\n", AutoUpdateKeys(), values));
  EXPECT_EQ(values[0], "1");
  EXPECT_EQ(values[6], "d");
  EXPECT_EQ(values[4], "8080");  // an empty value keeps the port
  EXPECT_EQ(values[7], "7");
  ReadKeyTable("Enable:true\r\n", AutoUpdateKeys(), values);
  EXPECT_EQ(values[0], "0");  // on only for "1"
  EXPECT_FALSE(ReadKeyTable("", AutoUpdateKeys(), values));

  Values written = {"1", "7", "PU1", "update.example", "21", "1", "/fw", "3", "0", "127.0.0.1", "9000", "554"};
  const Written block = WriteKeyTable(AutoUpdateKeys(), written, kAutoUpdateBlockSize);
  ASSERT_TRUE(block.ok());
  // Unlike the key-line block, the table closes with an additional CR LF after its last line.
  EXPECT_EQ(block.text,
            "Enable:1\r\niCompanyId:7\r\nszDeviceId:PU1\r\nHost:update.example\r\nPort:21\r\niAutoUpEnable:1\r\n"
            "szUpPath:/fw\r\niUpHour:3\r\nuiDbg:0\r\nszDbgIp:127.0.0.1\r\niDbgPort:9000\r\niRtspPort:554\r\n\r\n");
  Values back = EmptyValues(AutoUpdateKeys());
  EXPECT_TRUE(ReadKeyTable(block.text, AutoUpdateKeys(), back));
  EXPECT_EQ(back, written);
}

TEST(AccessTextBlocksTest, RegisterStateReadsByPosition) {
  Values values;
  ReadPositionalLines("PhoneNo:1.1.1.1\r\nEnable:true\r\nSipPort:5060\r\n", RegisterStateKeys(), values);
  EXPECT_EQ(values[0], "0");        // line 1 is the enable line whatever its key
  EXPECT_EQ(values[1], "true");     // line 2 the server address
  EXPECT_EQ(values[2], "5060");
  EXPECT_EQ(values[7], "0");        // missing lines
  EXPECT_EQ(values[8], "");

  const Values state = {"1", "10.0.0.9", "5060", std::string(18, '4'), "123456", "1", "0", "2", "13800000000"};
  const Written block = WritePositionalLines(RegisterStateKeys(), state, kRegisterStateBlockSize);
  ASSERT_TRUE(block.ok());
  EXPECT_EQ(block.text.substr(0, 30), "Enable:true\r\nServerIp:10.0.0.9");
  ReadPositionalLines(block.text, RegisterStateKeys(), values);
  EXPECT_EQ(values, state);
  EXPECT_STREQ(RegisterStateText(2), "Register success.");
  // A state without a text gives an empty string, not a null pointer.
  EXPECT_STREQ(RegisterStateText(5), "");
}

TEST(AccessTextBlocksTest, SipSoapPiecesInOrder) {
  Values values;
  // The pieces carry no keys, so their order is the format. "b" falls on the numeric second piece
  // and becomes "0"; the four absent pieces take their defaults, "" or "0".
  ReadAmpList("a&&b", SipSoapPieces(), values);
  EXPECT_EQ(values, (Values{"a", "0", "", "", "0", ""}));
  const Values shown = {"10.0.0.1", "5060", "proxy", "http://soap/x", "1", "r"};
  const Written block = WriteAmpList(SipSoapPieces(), shown, kSipSoapBlockSize);
  ASSERT_TRUE(block.ok());
  EXPECT_EQ(block.text, "10.0.0.1&&5060&&proxy&&http://soap/x&&1&&r");
  ReadAmpList(block.text, SipSoapPieces(), values);
  EXPECT_EQ(values, shown);
}

// Device texts are limited in bytes, not characters. The cut moves back to a character boundary:
// 14 digits and a two-byte character need 16 bytes, so only the 14 digits remain.
TEST(AccessTextBlocksTest, DeviceTextsKeepToTheirFieldAtWholeCharacters) {
  Values values;
  // szCenSvrIP keeps 15 bytes; a two-byte character at bytes 14-15 goes as a whole.
  const std::string ip = std::string(14, '1') + "\xC3\xA9" + "9";
  ReadCenterLines("szCenSvrIP:" + ip + "\r\n", CenterServerKeys(), values);
  EXPECT_EQ(values[3], std::string(14, '1'));
  // The text ends at the first zero byte, so the 'x' behind it is left out.
  const uint8_t block[] = {'A', ':', '1', 0, 'x'};
  EXPECT_EQ(BlockText(block), "A:1");
}

}  // namespace
}  // namespace tavix::extrapages::accesstext
