// The registration family of platform access pages over devsim, through the control:
// one table of round trips (Save unchanged leaves devsim's record byte for byte, one
// edit's bytes reach it and show again), the goldens, and each page's own rules.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <QFocusEvent>
#include <string>
#include <vector>

#include "controls/extrapages/CPlatformPage.h"
#include "sim/devsim/RegistrationPageRecords.h"
#include "tests/controls/extrapages/PlatformPageFixture.h"
#include "tests/support/Artefacts.h"
#include "tests/support/PageDriving.h"

namespace tavix::extrapages::test {
namespace registration_pages_test {
namespace {

using tavix::test::kChecked;
using tavix::test::kUnchecked;
using tavix::test::SetShownText;

// Lowest byte first, built by shifts so that the host's byte order doesn't matter: 7777 is 0x1E61
// and gives 61 1E 00 00.
ui::RecordBytes Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// The length is bounded by the record, so a block filled to its last byte without a zero still
// ends there.
std::string TextOf(const ui::RecordBytes& bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), strnlen(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
// Text records are compared as whole blocks, so the zeros behind the text count as well. The text
// must fit in the 4096 bytes, since the copy takes its length from the text.
ui::RecordBytes Block(const std::string& text) {
  ui::RecordBytes block(4096, 0);
  std::memcpy(block.data(), text.data(), text.size());
  return block;
}
// The device's first text with one line replaced.
ui::RecordBytes Replaced(int type, const std::string& from, const std::string& to) {
  std::string text = TextOf(devsim::RegistrationPageRecord(type, ConfigPageHost::DefaultProfile()));
  const size_t at = text.find(from);
  // EXPECT rather than ASSERT, because ASSERT needs a function returning void. The test goes on
  // after a failure, so the check below keeps replace from throwing on npos.
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return Block(text);
}

// One trip for each type. RunTrip expects exactly one and then two saves counted for its type
// since the host started, so a second row of the same type would fail on those counts.
std::vector<PlatformTrip> Trips() {
  std::vector<PlatformTrip> trips;
  // Patches are placed by byte offset and need not follow the order of the edits. A byte no patch
  // names must come back as it was, because the whole record is compared.
  auto add = [&](int type, int save, std::vector<FieldEdit> edits, std::vector<std::pair<size_t, ui::RecordBytes>> patches) {
    PlatformTrip trip;
    trip.type = type;
    trip.saveId = save;
    trip.edits = std::move(edits);
    trip.patches = std::move(patches);
    trips.push_back(std::move(trip));
  };
  add(50, 402, {{458, "10.0.0.9"}}, {{4, TextField("10.0.0.9", 128)}});
  add(48, 1, {{419, "DEV-48"}, {507, kUnchecked}}, {{0, Le32(0)}, {4, TextField("DEV-48", 128)}});
  add(42, 402, {{1947, "srv.example"}}, {{8, TextField("srv.example", 128)}});
  add(41, 430, {{1415, "7777"}}, {{260, Le32(7777)}});
  // Written over the previous text: the bytes after its end stay.
  add(51, 402, {{325, "Title"}}, {{48, {'T', 'i', 't', 'l', 'e', 0}}});
  // The address is stored as text here, while the port is a 16-bit number with its low byte first:
  // 6101 is 0x17D5, so D5 17.
  add(14, 1, {{221, "192.168.0.1"}, {1761, "6101"}}, {{14, TextField("192.168.0.1", 16)}, {8, {0xD5, 0x17}}});
  add(15, 1, {{1007, "192.168.1.10"}}, {{4, {0xC0, 0xA8, 0x01, 0x0A}}});
  add(12, 1, {{1007, "10.0.0.5"}}, {{36, {0x0A, 0x00, 0x00, 0x05}}});
  add(49, 402, {{517, "SEQ-X"}}, {{20, TextField("SEQ-X", 24)}});
  add(47, 359, {{318, "120"}}, {{664, Le32(120)}});
  add(2, 1, {{1591, "DEVICE-ID-1"}}, {{24, TextField("DEVICE-ID-1", 24)}});
  add(4, 1, {{290, "cs.example"}}, {{108, TextField("cs.example", 64)}});
  add(36, 1, {{1591, "DEV-36"}}, {{4, TextField("DEV-36", 32)}});
  add(53, 390, {{531, "ua.example"}}, {{20, TextField("ua.example", 128)}});
  PlatformTrip channelIps;
  channelIps.type = 33;
  channelIps.saveId = 431;
  channelIps.edits = {{308, "Channel 2"}, {1007, "1.1.1.1"}, {1009, "2.2.2.2"}, {1010, "", "0.0.0.0"}, {1011, "4.4.4.4"}};
  channelIps.whole = Replaced(33, "ChannelIP:127.0.0.2&&0.0.0.0&&0.0.0.0&&0.0.0.0\r\n",
                              "ChannelIP:1.1.1.1&&2.2.2.2&&0.0.0.0&&4.4.4.4\r\n");
  trips.push_back(channelIps);
  PlatformTrip identities;
  identities.type = 31;
  // The typed 200000 is brought down to 102400, and both the control and the saved line must hold
  // the lowered value.
  identities.edits = {{314, "200000", "102400"}};
  identities.whole = Replaced(31, "MaxBitRate:4096\r\n", "MaxBitRate:102400\r\n");
  trips.push_back(identities);
  return trips;
}

// The host's rule file value of section "PlayFunc", key "Use_Send_Card".
std::string g_sendCard;
// Plain function without a user pointer, so the answer comes from the global above. Any other
// section or key gets empty text, and snprintf keeps the answer and its terminator within the
// host's buffer.
void HostValue(char* buffer, int32_t size, const char* section, const char* key) {
  const bool asked = std::string(section) == "PlayFunc" && std::string(key) == "Use_Send_Card";
  std::snprintf(buffer, static_cast<size_t>(size), "%s", asked ? g_sendCard.c_str() : "");
}

class RegistrationPagesTest : public PlatformPageFixture {
 protected:
  // Null when there is no page for the type or it is not a CPlatformPage, so callers assert on it
  // before use.
  CPlatformPage* OpenPage(int type) { return dynamic_cast<CPlatformPage*>(Open(type)); }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> texts;
    for (const auto& call : modal_.CallsOf(ui::ModalKind::MessageBox)) texts.push_back(call.text);
    return texts;
  }
  // The page's Save pressed: true when the record was sent.
  bool SaveSends(CPlatformPage* page, int saveId) {
    // Compares counts, as earlier saves of the type remain in the host's call list. False covers
    // both a button that can't be pressed and a press that sent nothing. Click also lets the wait
    // after a good save pass, so the page has settled on return.
    const int before = Saves(page->Spec().type);
    if (!Click(page, saveId)) return false;
    return Saves(page->Spec().type) > before;
  }
};

TEST_F(RegistrationPagesTest, EachTypeRoundTripsThroughDevsim) {
  for (const PlatformTrip& trip : Trips()) RunTrip(trip);
  EXPECT_TRUE(modal_.CallsOf(ui::ModalKind::MessageBox).empty());
}

TEST_F(RegistrationPagesTest, SixteenBitFieldsRefuseValuesBeyondTheirRange) {
  // Ports of 16 bits were stored as their low 16 bits; now the range prompt stops the save.
  for (const auto& [type, id] : std::vector<std::pair<int, int>>{{2, 1623}, {31, 1623}, {14, 1760}, {36, 1605}}) {
    SCOPED_TRACE(type);
    CPlatformPage* page = OpenPage(type);
    ASSERT_NE(page, nullptr);
    // Calls pile up over the loop, and the check for exactly one box needs a fresh list.
    modal_.ClearCalls();
    // 65536 is the first value beyond 16 bits; its low 16 bits are 0. The prompt has to name the
    // limit, 65535.
    page->Item<QLineEdit>(id)->setText("65536");
    EXPECT_FALSE(SaveSends(page, page->Spec().saveId));
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find("65535"), std::string::npos) << Boxes()[0];
  }
}

TEST_F(RegistrationPagesTest, TheServerListRefusesTwoFilledSlotsOfOneAddressOnly) {
  CPlatformPage* page = OpenPage(47);
  ASSERT_NE(page, nullptr);
  // devsim's list has two servers and three empty slots: it saves.
  EXPECT_TRUE(SaveSends(page, 359));
  ASSERT_TRUE(SetShownText(*page, 500, "Server 4"));
  ASSERT_TRUE(SetShownText(*page, 1007, "0.0.0.0"));
  EXPECT_TRUE(SaveSends(page, 359)) << "0.0.0.0 and empty slots are no servers";
  ASSERT_TRUE(SetShownText(*page, 500, "Server 2"));
  EXPECT_EQ(ShownText(*page, 1007), "127.0.0.2");
  // Slot 2 now repeats an address already in the list, so the save is refused before anything is
  // sent.
  ASSERT_TRUE(SetShownText(*page, 1007, "127.0.0.1"));
  modal_.ClearCalls();
  EXPECT_FALSE(SaveSends(page, 359));
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Config IP failed,Please input different IP."});
  EXPECT_EQ(ShownText(*page, 1007), "127.0.0.1") << "the entries keep the operator's values";
}

TEST_F(RegistrationPagesTest, EntryListsStoreTheShownEntryAndShowItsState) {
  CPlatformPage* page = OpenPage(49);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->EntriesOffered(), 4) << "the device's four channels";
  EXPECT_EQ(ShownText(*page, 521), "Register Succeed");
  ASSERT_TRUE(SetShownText(*page, 1544, "Channel 4"));
  EXPECT_EQ(ShownText(*page, 517), "SEQ4");
  EXPECT_EQ(ShownText(*page, 521), "Register fail");
  // Typed into channel 4 and followed by a switch to channel 2, so the save can carry this text
  // only if switching stored the entry that was shown.
  ASSERT_TRUE(SetShownText(*page, 517, "FOURTH"));
  ASSERT_TRUE(SetShownText(*page, 1544, "Channel 2"));
  ASSERT_TRUE(SaveSends(page, 402));
  const auto stored = Device(49);
  ASSERT_TRUE(stored);
  // Entries of 24 bytes start at offset 20, so channel 4 occupies bytes 92 to 115.
  EXPECT_EQ(ui::RecordBytes(stored->begin() + 20 + 3 * 24, stored->begin() + 20 + 4 * 24), TextField("FOURTH", 24));
  // A refresh shows channel 1 of the block just read.
  ASSERT_TRUE(Click(page, 403));
  EXPECT_EQ(ShownText(*page, 1544), "Channel 1");
  EXPECT_EQ(ShownText(*page, 517), "SEQ1");
}

TEST_F(RegistrationPagesTest, AutoRegisterWantsASixteenCharacterPuid) {
  CPlatformPage* page = OpenPage(41);
  ASSERT_NE(page, nullptr);
  // One character short and one too many, to pin the length from both sides; the 16 letters
  // further down are accepted.
  for (const std::string& puid : {std::string(15, 'A'), std::string(17, 'A')}) {
    modal_.ClearCalls();
    page->Item<QLineEdit>(1639)->setText(QString::fromStdString(puid));
    EXPECT_FALSE(SaveSends(page, 430));
    ASSERT_EQ(modal_.CallsOf(ui::ModalKind::MessageBox).size(), 1u);
    EXPECT_EQ(modal_.CallsOf(ui::ModalKind::MessageBox)[0].text, "Device ID must be 16 characters !");
    EXPECT_EQ(modal_.CallsOf(ui::ModalKind::MessageBox)[0].caption, "Tip");
  }
  page->Item<QLineEdit>(1639)->setText("ABCDEFGHIJKLMNOP");
  EXPECT_TRUE(SaveSends(page, 430));
  // A failed read takes Save away until a read works again.
  host_.device().config().RefuseReads(PlatformRecordKey(41).first, true);
  // Click reports that the button could be pressed, not that the read worked. Refresh has to stay
  // enabled after a failed read, or there would be no way to get Save back.
  ASSERT_TRUE(Click(page, 431));
  EXPECT_FALSE(page->Item<QPushButton>(430)->isEnabled());
  host_.device().config().RefuseReads(PlatformRecordKey(41).first, false);
  ASSERT_TRUE(Click(page, 431));
  EXPECT_TRUE(page->Item<QPushButton>(430)->isEnabled());
}

TEST_F(RegistrationPagesTest, TheSendCardBoxFollowsTheRuleFile) {
  control_->RegisterGetConfigValue({&HostValue});
  // Just the exact text "1" shows the box; "2" doesn't count as on.
  for (const auto& [value, shown] : std::vector<std::pair<std::string, bool>>{{"", false}, {"0", false}, {"2", false}, {"1", true}}) {
    g_sendCard = value;
    CPlatformPage* page = OpenPage(14);
    ASSERT_NE(page, nullptr);
    // Makes the page go through another showing after the value changed, so each row is judged on
    // its own value.
    Reopen(page);
    // isHidden asks about the item's own state, whether or not the windows around it are on
    // screen.
    EXPECT_EQ(!page->GetDlgItem(357)->isHidden(), shown) << "\"" << value << "\"";
  }
}

TEST_F(RegistrationPagesTest, TheRegisterModeShowsOneGroupOrTheOther) {
  auto record = Device(36);
  ASSERT_TRUE(record);
  (*record)[740] = 2;
  // The mode is the byte at 740: 2 comes up as "Init Mode", and saving "Dynamic Register Mode"
  // further down stores 1. The record is put in place before the page opens because showing it is
  // what reads it.
  PutDevice(36, *record);
  CPlatformPage* page = OpenPage(36);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(ShownText(*page, 324), "Init Mode");
  // isVisibleTo(page) leaves the state of the page's own window out of the answer.
  for (int id : {1623, 1622, 1619, 1403, 1595, 1594, 408}) EXPECT_TRUE(page->GetDlgItem(id)->isVisibleTo(page)) << id;
  for (int id : {1577, 1591, 290, 410, 412, 1621}) EXPECT_FALSE(page->GetDlgItem(id)->isVisibleTo(page)) << id;
  ASSERT_TRUE(SetShownText(*page, 324, "Dynamic Register Mode"));
  EXPECT_FALSE(page->GetDlgItem(1622)->isVisibleTo(page));
  for (int id : {1591, 1403, 1595, 1594, 1621, 410, 412, 408}) EXPECT_TRUE(page->GetDlgItem(id)->isEnabled()) << id;
  // These belong to the dynamic group and are shown with it, but can't be edited in this mode.
  for (int id : {1577, 1593, 290, 1603}) {
    EXPECT_TRUE(page->GetDlgItem(id)->isVisibleTo(page)) << id;
    EXPECT_FALSE(page->GetDlgItem(id)->isEnabled()) << id;
  }
  // Setup port 65536 is taken in its 32-bit field; 65537 is not.
  page->Item<QLineEdit>(1619)->setText("65536");
  EXPECT_TRUE(SaveSends(page, 1));
  const ui::RecordBytes saved = *Device(36);
  // 65536 is stored as 00 00 01 00; the set bit lies in the third byte, which shows that the field
  // is wider than 16 bits.
  EXPECT_EQ(ui::RecordBytes(saved.begin() + 808, saved.begin() + 812), Le32(65536));
  EXPECT_EQ(saved[740], 1);
  page->Item<QLineEdit>(1619)->setText("65537");
  EXPECT_FALSE(SaveSends(page, 1));
  // A failed read disables the registration fields.
  host_.device().config().RefuseReads(PlatformRecordKey(36).first, true);
  ASSERT_TRUE(Click(page, 2));
  EXPECT_FALSE(page->GetDlgItem(1591)->isEnabled());
}

TEST_F(RegistrationPagesTest, IdentityTextsThatDoNotReadLeaveNothingToSave) {
  // A text without a line end read as cleared values that a save then sent.
  PutDevice(31, Block("Enable:1"));
  CPlatformPage* page = OpenPage(31);
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->ReadDone());
  EXPECT_FALSE(page->Item<QPushButton>(1)->isEnabled());
  EXPECT_EQ(Saves(31), 0);
  // The first two lines are well formed and the third has no colon. One bad line rejects the whole
  // text, so even the good port 80 must not reach its control.
  PutDevice(31, Block("Enable:1\r\nPort:80\r\nbroken\r\n"));
  ASSERT_TRUE(Click(page, 2));
  EXPECT_FALSE(page->ReadDone());
  EXPECT_NE(ShownText(*page, 1623), "80") << "the controls are not updated";
}

TEST_F(RegistrationPagesTest, ALineEndInAnIdentityTextIsRefusedNamingItsField) {
  CPlatformPage* page = OpenPage(31);
  ASSERT_NE(page, nullptr);
  // Stored as typed, the line feed would end the ID's line early and turn the rest into a line of
  // its own, "VideoProtocol:0".
  page->Item<QLineEdit>(522)->setText("A\nVideoProtocol:0");
  const ui::RecordBytes before = *Device(31);
  EXPECT_FALSE(SaveSends(page, 1));
  ASSERT_EQ(Boxes().size(), 1u);
  // rfind with position 0 tests whether the text starts with the field's name.
  EXPECT_EQ(Boxes()[0].rfind("MainDevice ID", 0), 0u) << Boxes()[0];
  EXPECT_EQ(*Device(31), before);
}

TEST_F(RegistrationPagesTest, TheTr069BoxEnablesItsFieldsWhichAreSavedEither) {
  CPlatformPage* page = OpenPage(31);
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->GetDlgItem(1948)->isEnabled());
  // Unchecking disables the three fields but doesn't clear them: the save below still sends the
  // user name next to bNMEnable:0.
  ASSERT_TRUE(SetShownText(*page, 310, kUnchecked));
  for (int id : {1007, 1008, 1948}) EXPECT_FALSE(page->GetDlgItem(id)->isEnabled()) << id;
  EXPECT_TRUE(SaveSends(page, 1));
  const std::string text = TextOf(*Device(31));
  EXPECT_NE(text.find("bNMEnable:0\r\n"), std::string::npos);
  EXPECT_NE(text.find("TR69ServerUserName:acs\r\n"), std::string::npos);
}

TEST_F(RegistrationPagesTest, EntryRulesOfTheEdits) {
  CPlatformPage* gateway = OpenPage(53);
  ASSERT_NE(gateway, nullptr);
  struct Typed {
    CPlatformPage* page;
    int id;
    std::string typed, shown;
  };
  CPlatformPage* serial = OpenPage(51);
  CPlatformPage* servers = OpenPage(47);
  ASSERT_NE(serial, nullptr);
  ASSERT_NE(servers, nullptr);
  // Too large numbers drop to the maximum, and letters vanish from numeric edits. Texts are
  // limited in UTF-8 bytes at whole characters: fifteen "u" and nine "é" are 15 + 18 = 33 bytes,
  // and one "é" goes, which leaves 31.
  for (const Typed& t : std::vector<Typed>{{gateway, 1760, "20", "16"},
                                           {gateway, 1011, "99999", "65535"},
                                           {gateway, 1752, "1x2", "12"},
                                           {serial, 325, std::string(17, 'T'), std::string(16, 'T')},
                                           {serial, 529, std::string(15, 'u') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
                                            std::string(15, 'u') + "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"},
                                           {serial, 1560, "12a3", "123"}}) {
    ASSERT_TRUE(SetShownText(*t.page, t.id, t.typed));
    EXPECT_EQ(ShownText(*t.page, t.id), t.shown) << t.id;
  }
  // Cutting the text must leave the cursor at its end, or further typing would land somewhere
  // else.
  EXPECT_EQ(serial->Item<QLineEdit>(325)->cursorPosition(), 16);
  // The heartbeat takes 10 at least once the focus leaves it.
  servers->Item<QLineEdit>(318)->setText("5");
  // The minimum waits for the focus to leave, since typing 50 passes through 5. sendEvent delivers
  // at once and leaves the event with the caller, so one on the stack will do and the result can
  // be checked on the next line.
  QFocusEvent out(QEvent::FocusOut);
  QApplication::sendEvent(servers->Item<QLineEdit>(318), &out);
  EXPECT_EQ(ShownText(*servers, 318), "10");
}

TEST_F(RegistrationPagesTest, PasswordsAreNeverShown) {
  for (const auto& [type, id] : std::vector<std::pair<int, int>>{
           {48, 510}, {41, 1452}, {51, 530}, {15, 1452}, {31, 1008}, {4, 1611}, {36, 1615}, {53, 204}, {53, 1758}, {53, 1750}}) {
    CPlatformPage* page = OpenPage(type);
    ASSERT_NE(page, nullptr);
    // The echo mode affects the display alone; text() still returns the real characters.
    EXPECT_EQ(page->Item<QLineEdit>(id)->echoMode(), QLineEdit::Password) << type << " " << id;
  }
}

TEST_F(RegistrationPagesTest, ARefusedSaveKeepsTheOperatorsValuesAndBoxesAsEachPageDoes) {
  struct Refused {
    int type;
    int saveId;
    int editId;
    std::vector<std::string> boxes;
  };
  // Type 15 shows just the control's box. The others add one of their own after it, and for type
  // 49 that has the same words, so the text appears twice.
  for (const Refused& r : std::vector<Refused>{{15, 1, 1451, {"Operation failed!"}},
                                               {50, 402, 1415, {"Operation failed!", "failed"}},
                                               {51, 402, 529, {"Operation failed!", "failed"}},
                                               {49, 402, 517, {"Operation failed!", "Operation failed!"}}}) {
    SCOPED_TRACE(r.type);
    CPlatformPage* page = OpenPage(r.type);
    ASSERT_NE(page, nullptr);
    // Refusal goes by command, which these types share, so it is lifted again at the end of each
    // round.
    host_.device().config().RefuseWrites(PlatformRecordKey(r.type).first, true);
    modal_.ClearCalls();
    ASSERT_TRUE(SetShownText(*page, r.editId, "77"));
    // Taken after the page has opened, so an equal count at the end means the refused save caused
    // no new read that would overwrite the operator's text.
    const int loads = page->Loads();
    const ui::RecordBytes before = *Device(r.type);
    // True means the button was pressed; that the save failed shows in the unchanged record and
    // the boxes.
    ASSERT_TRUE(Click(page, r.saveId));
    EXPECT_EQ(*Device(r.type), before);
    EXPECT_EQ(Boxes(), r.boxes);
    EXPECT_EQ(ShownText(*page, r.editId), "77");
    EXPECT_FALSE(page->SaveWaiting());
    EXPECT_EQ(page->Loads(), loads);
    host_.device().config().RefuseWrites(PlatformRecordKey(r.type).first, false);
  }
}

TEST_F(RegistrationPagesTest, APageWhoseReadFailedSendsNothing) {
  // Pages that cleared their record before a read sent zeros over the device's bytes.
  for (int type : {50, 51, 42, 2}) {
    SCOPED_TRACE(type);
    // Set before the page opens, so its very first read fails.
    host_.device().config().RefuseReads(PlatformRecordKey(type).first, true);
    CPlatformPage* page = OpenPage(type);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->ReadDone());
    EXPECT_FALSE(page->Item<QPushButton>(page->Spec().saveId)->isEnabled());
    // Called directly, because the disabled button would stop a click and leave the check inside
    // Save untested.
    EXPECT_FALSE(page->Save());
    EXPECT_EQ(Saves(type), 0);
    host_.device().config().RefuseReads(PlatformRecordKey(type).first, false);
  }
}

TEST_F(RegistrationPagesTest, ATextFillingItsFieldHasNoTerminatorAndReadsBackWhole) {
  struct Full {
    int type, save, id;
    size_t offset, width;
  };
  // Each row gives a text field's offset and full width in bytes. For type 50 that is 136 to 167,
  // so a terminator after a full text would fall on byte 168, in the next field.
  for (const Full& f : std::vector<Full>{{50, 402, 1639, 136, 32},
                                         {42, 402, 319, 140, 64},
                                         {53, 390, 531, 20, 128},
                                         {2, 1, 1591, 24, 24},
                                         {36, 1, 408, 944, 32}}) {
    SCOPED_TRACE(f.type);
    ui::RecordBytes record = *Device(f.type);
    std::fill(record.begin() + static_cast<long>(f.offset), record.begin() + static_cast<long>(f.offset + f.width), 'a');
    // The device gets the filled field first, so the page has to read a text with no zero behind
    // it and stop at the field's width.
    PutDevice(f.type, record);
    CPlatformPage* page = OpenPage(f.type);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ShownText(*page, f.id), std::string(f.width, 'a'));
    page->Item<QLineEdit>(f.id)->setText(QString::fromStdString(std::string(f.width, 'b')));
    ASSERT_TRUE(SaveSends(page, f.save));
    // Starts from the record as put, so the comparison covers the neighbouring bytes as well as
    // the new text.
    ui::RecordBytes expected = record;
    std::fill(expected.begin() + static_cast<long>(f.offset), expected.begin() + static_cast<long>(f.offset + f.width), 'b');
    EXPECT_EQ(*Device(f.type), expected) << "the field after it is unchanged";
  }
}

TEST_F(RegistrationPagesTest, AValueTheFieldsRefuseStopsTheSave) {
  struct Refusal {
    int type, save, id;
    std::string value;
  };
  // Empty, below the minimum, not a number, zero, and too large. The heartbeat of 5 reaches the
  // save uncorrected because click() in code doesn't move the focus, so the correction on leaving
  // the edit doesn't run.
  for (const Refusal& r : std::vector<Refusal>{{49, 402, 1415, ""}, {47, 359, 318, "5"}, {47, 359, 1415, "x"},
                                               {41, 430, 474, "0"}, {15, 1, 1623, "0"}, {12, 1, 1766, "70000"}}) {
    SCOPED_TRACE(r.type);
    CPlatformPage* page = OpenPage(r.type);
    ASSERT_NE(page, nullptr);
    modal_.ClearCalls();
    page->Item<QLineEdit>(r.id)->setText(QString::fromStdString(r.value));
    EXPECT_FALSE(SaveSends(page, r.save));
    // Exactly one box: the save ends at the first refusal and doesn't go on to another prompt.
    EXPECT_EQ(Boxes().size(), 1u);
  }
}

// Each page as the operator sees it, read from devsim.
TEST_F(RegistrationPagesTest, PicturesOfThePages) {
  for (int type : {2, 4, 12, 14, 15, 31, 33, 36, 41, 42, 47, 48, 49, 50, 51, 53}) {
    CPlatformPage* page = OpenPage(type);
    ASSERT_NE(page, nullptr);
    // A page whose read failed would give a picture without the device's values, so that stops the
    // test.
    ASSERT_TRUE(page->ReadDone()) << type;
    // childrenRect leaves hidden children out, so the picture is fitted to the controls in view.
    // right() is the last column used, so adding 12 leaves a margin of 11 pixels.
    const QRect used = page->childrenRect();
    page->resize(used.right() + 12, used.bottom() + 12);
    tavix::test::SavePicture(page, "extrapages", "platform-page-" + std::to_string(type));
  }
}

}  // namespace
}  // namespace registration_pages_test
}  // namespace tavix::extrapages::test
