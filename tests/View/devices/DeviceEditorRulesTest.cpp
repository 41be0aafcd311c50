// The form's rules: every validation step with its message, the same-address and changed-
// credentials comparisons, and duplicates in the edited list.
#include <functional>

#include "tests/View/devices/DeviceEditorFixture.h"

namespace tavix::test {
namespace {

// Drives the device editor as a user would and checks which entries it refuses, what it says and
// what it stores. Tests that use the form build grid, panel and editor in that order, click Add to
// open a blank form, fill it, click Add again to submit, and wait for the probes before reading
// messages or the store. A refused form stays open, so a Reset must follow before the next entry.
// The address and credential tests need no editor: they call the dialog's static comparisons on
// bare records.
class DeviceEditorRulesTest : public DeviceEditorFixture {};

// One row of the rules table. The change is applied to an otherwise acceptable form, so a row
// spells out just what makes it differ.
struct FormCase {
  const char* name;
  std::function<void(FormInput&)> change;
  std::string message;  // empty: accepted
};

// Repeats a whole string, which the std::string fill constructor cannot do for a character of two
// bytes.
std::string Repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

TEST_F(DeviceEditorRulesTest, FormRulesTable) {
  MakeGrid(4);
  MakePanel();
  MakeEditor();
  const std::string twoByte = "\xC3\xA9";  // one character, two bytes
  // Lengths count bytes, not characters: 16 two-byte characters make 32 bytes and pass, 17 make 34
  // and fail. Where a form breaks two rules, the row also pins the order of the checks: the
  // ten-character passwords are over the limit of 8, yet the mismatch is what gets reported. Each
  // row expects exactly one message.
  const std::vector<FormCase> cases = {
      {"blank title", [](FormInput& f) { f.title = "   "; }, "Title is empty!"},
      {"16 two-byte characters", [&](FormInput& f) { f.title = Repeat(twoByte, 16); }, ""},
      {"17 two-byte characters", [&](FormInput& f) { f.title = Repeat(twoByte, 17); },
       "Device name length can not be more than 32 (Wide Char:16)!"},
      {"long description", [](FormInput& f) { f.desc = std::string(257, 'd'); },
       "Descant length can not be more than 256 (Wide Char:128)!"},
      {"long user", [](FormInput& f) { f.user = "abcdefghi"; }, "Login device's user id length can not be more than 8 !"},
      {"passwords differ, both long", [](FormInput& f) { f.password = "abcdefghij"; f.confirm = "abcdefghik"; },
       "Two password is different!"},
      {"long password", [](FormInput& f) { f.password = f.confirm = "abcdefghi"; },
       "Login device's password length can not be more than 8 !"},
      {"no card serial", [](FormInput& f) { f.loginTypeIndex = 1; }, "Please input card serial number!"},
      {"card serial of 33 bytes", [](FormInput& f) { f.loginTypeIndex = 1; f.cardSn = std::string(33, 'c'); },
       "Card serial number length can not be more than 32 !"},
      {"initiative port too big", [](FormInput& f) { f.loginTypeIndex = 1; f.cardSn = "c1"; f.port = "65536"; },
       "Port can not be more than 65535 !"},
      {"no channels", [](FormInput& f) { f.loginTypeIndex = 1; f.cardSn = "c1"; f.channelCount = "0"; },
       "Please input device channel count!"},
      {"257 channels", [](FormInput& f) { f.loginTypeIndex = 1; f.cardSn = "c1"; f.channelCount = "257"; },
       "Please input device channel count!"},
      {"initiative without IP", [](FormInput& f) { f.loginTypeIndex = 1; f.cardSn = "c1"; f.ip.clear(); }, ""},
      {"DDNS without server", [](FormInput& f) { f.useDdns = true; f.ddnsName = "n"; }, "IP is wrong!"},
      {"DDNS port too big", [](FormInput& f) { f.useDdns = true; f.ddnsIp = "ddns.example"; f.ddnsPort = "70000"; },
       "Port can not be more than 65535 !"},
      {"DDNS port empty", [](FormInput& f) { f.useDdns = true; f.ddnsIp = "ddns.example"; f.ddnsPort = ""; },
       "Please input DDNS server's port!"},
      {"DDNS name of 173 bytes", [](FormInput& f) { f.useDdns = true; f.ddnsIp = "d"; f.ddnsName = std::string(173, 'n'); },
       "DDNS device's name length can not be more than 172 !"},
      {"no IP", [](FormInput& f) { f.ip.clear(); }, "IP is wrong!"},
      {"port too big", [](FormInput& f) { f.port = "65536"; }, "Port can not be more than 65535 !"},
      {"port empty", [](FormInput& f) { f.port = ""; }, "Please input device's port!"},
      {"port not a number", [](FormInput& f) { f.port = "12x"; }, "Please enter an integer."},
  };
  int accepted = 0;
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    FormInput in;
    in.title = "Case " + std::to_string(accepted);
    // The number moves on only after an accepted case, so refused cases reuse the same title and
    // port. That is harmless because they leave nothing in the store to collide with.
    in.port = std::to_string(20000 + accepted);  // no two accepted cases share an address
    c.change(in);
    // The first click opens the adding form, the second one below submits it.
    Click(D::kAdd);
    ASSERT_EQ(editor_->CurrentMode(), D::kAdding);
    Fill(in);
    const int before = editor_->SelectedStore()->DeviceCount();
    Click(D::kAdd);
    // The outcome is read only after the probes have finished; messages and device count are not
    // final before that.
    ASSERT_TRUE(AwaitProbes());
    const std::vector<std::string> messages = Messages();
    if (c.message.empty()) {
      // gtest evaluates the streamed part only when the check fails, so front() is not reached on
      // an empty vector.
      EXPECT_TRUE(messages.empty()) << messages.front();
      EXPECT_EQ(editor_->SelectedStore()->DeviceCount(), before + 1);
      EXPECT_EQ(editor_->CurrentMode(), D::kViewing);
      ++accepted;
    } else {
      EXPECT_EQ(messages, std::vector<std::string>{c.message});
      EXPECT_EQ(editor_->SelectedStore()->DeviceCount(), before);
      EXPECT_EQ(editor_->CurrentMode(), D::kAdding);  // the form stays as typed
      EXPECT_EQ(editor_->GetItemText(D::kTitle), in.title);
      // Leaves adding mode. Without it the next round's first click would submit this refused form
      // again instead of opening a new one.
      Click(D::kReset);
    }
  }
  // The two accepted rows are the 16-character title and the initiative device without an IP. The
  // count catches a row that slips into the wrong branch.
  EXPECT_EQ(accepted, 2);
}

// The store gets "Gate", while the notice quotes the raw field: its two spaces on each side plus
// the sentence's own space give three around the name.
TEST_F(DeviceEditorRulesTest, TitleIsStoredTrimmedAndQuotedAsTyped) {
  MakeGrid(4);
  MakePanel();
  MakeEditor();
  Click(D::kAdd);
  FormInput in;
  in.title = "  Gate  ";
  in.port = "1";
  Fill(in);
  Click(D::kAdd);
  ASSERT_TRUE(AwaitProbes());
  // The new device is expected in the last row of the list.
  const int id = editor_->RowDeviceId(editor_->RowCount() - 1);
  EXPECT_EQ(GetText(editor_->SelectedStore()->GetDevice(id).title), "Gate");
  ASSERT_FALSE(editorHost_.notices.empty());
  EXPECT_EQ(editorHost_.notices.back(), "Prompt: Device   Gate   Add Succeed!");
}

struct AddressCase {
  const char* name;
  std::function<void(DeviceInfo& a, DeviceInfo& b)> change;
  int same;
};

TEST(DeviceEditorAddressTest, SameAddressTable) {
  const std::vector<AddressCase> cases = {
      {"same IP and port", [](DeviceInfo&, DeviceInfo&) {}, 1},
      {"other port", [](DeviceInfo&, DeviceInfo& b) { b.port = 4000; }, 0},
      {"other IP", [](DeviceInfo&, DeviceInfo& b) { SetText(b.ip, "10.0.0.2"); }, 0},
      {"IP case differs", [](DeviceInfo& a, DeviceInfo& b) { SetText(a.ip, "cam.lan"); SetText(b.ip, "CAM.lan"); }, 0},
      {"other login type", [](DeviceInfo&, DeviceInfo& b) { b.loginType = 4; }, 0},
      {"DDNS on one side", [](DeviceInfo&, DeviceInfo& b) { b.useDdns = 1; }, 0},
      {"same DDNS", [](DeviceInfo& a, DeviceInfo& b) {
         for (DeviceInfo* d : {&a, &b}) {
           d->useDdns = 1;
           SetText(d->ddnsIp, "ddns.lan");
           SetText(d->ddnsDevName, "cam");
         }
         b.port = 1;  // the device port of a DDNS device does not count
       }, 1},
      {"other DDNS name", [](DeviceInfo& a, DeviceInfo& b) {
         for (DeviceInfo* d : {&a, &b}) {
           d->useDdns = 1;
           SetText(d->ddnsIp, "ddns.lan");
         }
         SetText(a.ddnsDevName, "cam1");
         SetText(b.ddnsDevName, "cam2");
       }, 0},
      {"initiative, same port, other cards", [](DeviceInfo& a, DeviceInfo& b) {
         a.loginType = b.loginType = 2;
         SetText(a.cardSn, "CARD-1");
         SetText(b.cardSn, "CARD-2");
       }, 0},
      {"initiative, same card, other ports", [](DeviceInfo& a, DeviceInfo& b) {
         a.loginType = b.loginType = 2;
         SetText(a.cardSn, "CARD-1");
         SetText(b.cardSn, "CARD-1");
         b.port = 4000;
       }, 1},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto a = std::make_unique<DeviceInfo>();
    auto b = std::make_unique<DeviceInfo>();
    for (DeviceInfo* d : {a.get(), b.get()}) {
      SetText(d->ip, "10.0.0.1");
      d->port = 37777;
    }
    c.change(*a, *b);
    EXPECT_EQ(CDevManageDlg::IsSameAddress(*a, *b), c.same);
    // The comparison has to be symmetric, which matters for rows that change one side only, such
    // as DDNS on b alone.
    EXPECT_EQ(CDevManageDlg::IsSameAddress(*b, *a), c.same);
  }
}

// The passwords differ from the start, but the result stays 0 until the first record is marked as
// logged in. After that a different password or user name gives 1, and "Admin" against "admin"
// counts as different.
TEST(DeviceEditorAddressTest, CredentialsCountOnlyForALoggedInDevice) {
  auto a = std::make_unique<DeviceInfo>();
  auto b = std::make_unique<DeviceInfo>();
  SetText(a->user, "admin");
  SetText(b->user, "admin");
  SetText(a->password, "one");
  SetText(b->password, "two");
  EXPECT_EQ(CDevManageDlg::CredentialsChanged(*a, *b), 0);
  a->loggedIn = 1;
  EXPECT_EQ(CDevManageDlg::CredentialsChanged(*a, *b), 1);
  SetText(b->password, "one");
  EXPECT_EQ(CDevManageDlg::CredentialsChanged(*a, *b), 0);
  SetText(b->user, "Admin");
  EXPECT_EQ(CDevManageDlg::CredentialsChanged(*a, *b), 1);
}

TEST_F(DeviceEditorRulesTest, DuplicatesInTheList) {
  MakeGrid(4);
  MakePanel();
  MakeEditor();
  // Submits one form from viewing mode and returns its messages. After a refusal the caller must
  // click Reset before calling again. It uses EXPECT because gtest's ASSERT macros return without
  // a value and do not compile in a lambda that returns one.
  auto add = [this](FormInput in) {
    Click(D::kAdd);
    Fill(in);
    Click(D::kAdd);
    EXPECT_TRUE(AwaitProbes());
    return Messages();
  };
  const std::vector<std::string> duplicate{"Device Title or IP has in list!"};
  FormInput first;
  first.title = "Gate";
  first.port = "1";
  EXPECT_TRUE(add(first).empty());
  // Another port, so only the title can clash; the next refused form keeps port 1 and changes the
  // title, so only the address can.
  FormInput sameTitle = first;
  sameTitle.port = "2";
  EXPECT_EQ(add(sameTitle), duplicate);
  Click(D::kReset);
  FormInput sameAddress = first;
  sameAddress.title = "Door";
  EXPECT_EQ(add(sameAddress), duplicate);
  Click(D::kReset);
  // Titles are compared with case: "GATE" is accepted next to "Gate" once the port differs too.
  FormInput otherCase = first;
  otherCase.title = "GATE";
  otherCase.port = "3";
  EXPECT_TRUE(add(otherCase).empty());

  // Devices that log in by themselves share the default port; their cards tell them apart.
  FormInput cardA;
  cardA.title = "Card A";
  cardA.loginTypeIndex = 1;
  cardA.cardSn = "SN-A";
  EXPECT_TRUE(add(cardA).empty());
  FormInput cardB = cardA;
  cardB.title = "Card B";
  cardB.cardSn = "SN-B";
  EXPECT_TRUE(add(cardB).empty());
  // The title is new and the card is Card A's, so the serial alone makes it a duplicate.
  FormInput cardAgain = cardA;
  cardAgain.title = "Card A again";
  EXPECT_EQ(add(cardAgain), duplicate);
  Click(D::kReset);

  // Updating a device does not compare it with its own row.
  SelectRow(RowOf("Gate"));
  // Update works in two clicks like Add: the first opens the selected device for editing, the
  // second saves. Title and address stay unchanged, so a comparison with its own row would refuse
  // it.
  Click(D::kUpdate);
  Set(D::kDesc, "north side");
  Click(D::kUpdate);
  ASSERT_TRUE(AwaitProbes());
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(editor_->CurrentMode(), D::kViewing);
  EXPECT_EQ(GetText(editor_->SelectedStore()->GetDevice(editor_->RowDeviceId(RowOf("Gate"))).desc), "north side");
}

TEST_F(DeviceEditorRulesTest, LoginTypeAndDdnsSwitchTheControls) {
  MakeGrid(4);
  MakePanel();
  MakeEditor();
  Click(D::kAdd);
  // isVisibleTo tells whether the control would show once the editor is shown, so the test works
  // without the editor being on screen.
  auto visible = [this](int id) { return editor_->GetDlgItem(id)->isVisibleTo(editor_.get()); };
  auto readOnly = [this](int id) { return editor_->Item<QLineEdit>(id)->isReadOnly(); };
  EXPECT_FALSE(visible(D::kCardSn));
  EXPECT_FALSE(visible(D::kChannelCount));
  Set(D::kIp, "10.1.1.1");
  Choose(D::kLoginType, 1);
  EXPECT_TRUE(visible(D::kCardSn));
  EXPECT_TRUE(visible(D::kChannelCount));
  // Choosing login type 1 clears the typed address and locks the field; going back to type 0
  // unlocks it.
  EXPECT_EQ(editor_->GetItemText(D::kIp), "");
  EXPECT_TRUE(readOnly(D::kIp));
  EXPECT_FALSE(editor_->GetDlgItem(D::kUseDdns)->isEnabled());
  EXPECT_EQ(editor_->GetItemText(D::kChannelCount), "4");
  Choose(D::kLoginType, 0);
  EXPECT_FALSE(visible(D::kCardSn));
  EXPECT_FALSE(readOnly(D::kIp));
  Click(D::kUseDdns);
  EXPECT_TRUE(readOnly(D::kIp));
  EXPECT_FALSE(readOnly(D::kDdnsIp));
  Set(D::kDdnsPort, "9000");
  // The second click turns DDNS off again, which locks the server fields and puts the port back
  // from 9000 to 7070.
  Click(D::kUseDdns);
  EXPECT_TRUE(readOnly(D::kDdnsIp));
  EXPECT_EQ(editor_->GetItemText(D::kDdnsPort), "7070");
}

}  // namespace
}  // namespace tavix::test
