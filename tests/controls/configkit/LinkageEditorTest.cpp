// The shared linkage editor over both record formats (entries of 1 and 0 bytes, rows of
// bools): which boxes a linkage shows checked and enabled, what the operator's clicks store
// back, and the action checks with the controls that follow their bits.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QWidget>
#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "controls/configkit/LinkageEditor.h"
#include "ui/kit/CDialogControls.h"

namespace tavix::configkit {
namespace {

constexpr int kFirst = 100, kBoxes = 8;
// Box rows look at this one bit of the mask, and the cases pass either it or 0.
constexpr uint32_t kBit = 1u << 4;

struct Page {
  Page() : controls(&host) {
    std::vector<ui::ControlSpec> specs;
    // The row's boxes take ids 100 to 107, clear of 10 to 12 and 20, which the action test uses.
    for (int k = 0; k < kBoxes; ++k) specs.push_back({kFirst + k, ui::CtrlKind::CheckBox, "", 10 * k, 0, 10, 10});
    for (int id : {10, 11, 12}) specs.push_back({id, ui::CtrlKind::CheckBox, "", 0, 20 + id, 40, 10});
    specs.push_back({20, ui::CtrlKind::Static, "label", 50, 20, 40, 10});
    controls.CreateControls(specs);
  }
  // click() does nothing on a disabled button, just as for an operator. Several cases click
  // disabled boxes on purpose and expect no change.
  void Click(int id) { controls.Item<QAbstractButton>(id)->click(); }
  bool Enabled(int id) { return controls.GetDlgItem(id)->isEnabled(); }

  // The host must stay declared before controls: members are built in this order, and controls is
  // given the host's address.
  QWidget host;
  ui::CDialogControls controls;
};

std::set<int> Set(const std::vector<int>& v) { return {v.begin(), v.end()}; }

// One row shown from entries, clicked and read back, in the record format E.
template <class E>
void RunRow(bool gated, const linkage::BoxRow& row, uint32_t mask, const std::vector<int>& stored,
            const std::vector<int>& clicks, std::set<int>& shown, std::set<int>& enabled, std::set<int>& after) {
  Page page;
  CLinkageEditor editor(page.controls, {.actions = {}, .followers = {}, .gated = gated});
  std::array<E, kBoxes> entries{};
  for (int k : stored) entries[k] = static_cast<E>(1);
  editor.ShowBoxes(row, entries.data(), mask);
  // What is shown has to be collected before the clicks, which change the checks.
  for (int k = 0; k < kBoxes; ++k) {
    if (editor.Checked(kFirst + k)) shown.insert(k);
    if (page.Enabled(kFirst + k)) enabled.insert(k);
  }
  for (int k : clicks) page.Click(kFirst + k);
  // The boxes are read back into the same array they were shown from. An entry that ReadBoxes
  // leaves alone therefore keeps its stored value, which is how the cases see that nothing was
  // overwritten.
  editor.ReadBoxes(row, entries.data(), mask);
  for (int k = 0; k < kBoxes; ++k) {
    if (entries[k]) after.insert(k);
  }
}

TEST(LinkageEditorTest, BoxRowsShowAndStoreBothRecordFormats) {
  struct Case {
    const char* what;
    bool gated;
    int entries, enabledBoxes;
    uint32_t mask;
    std::vector<int> stored, clicks, shown, enabled, after;
  };
  // In the first case box 4 is stored but lies past the 3 entries, so it shows unchecked and stays
  // stored, while the click on 5 is not stored. In the second the click on 3 meets a disabled box,
  // and entry 2 survives though it was not shown. The plain rows give 0 entries and still use all
  // eight boxes; there the bit governs boxes 0 to 3, and 4 to 7 stay enabled without it.
  const std::vector<Case> cases = {
      {"gated: boxes past the entries show unchecked and keep what the record holds", true, 3, kBoxes, kBit,
       {1, 4}, {0, 5}, {1}, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 1, 4}},
      {"gated: the action off shows none checked, disables all, stores nothing", true, kBoxes, kBoxes, 0,
       {2}, {3}, {}, {}, {2}},
      {"gated: an unchecked entry is stored as unchecked", true, kBoxes, kBoxes, kBit,
       {2, 3}, {3}, {2, 3}, {0, 1, 2, 3, 4, 5, 6, 7}, {2}},
      {"plain: every box shows and stores its entry; the bit disables only the first few", false, 0, 4, 0,
       {1, 6}, {5, 6}, {1, 6}, {4, 5, 6, 7}, {1, 5}},
      {"plain: the bit on enables the first few", false, 0, 4, kBit, {}, {0, 7}, {}, {0, 1, 2, 3, 4, 5, 6, 7}, {0, 7}},
  };
  for (const Case& c : cases) {
    const linkage::BoxRow row{.first = kFirst, .boxes = kBoxes, .bit = kBit, .entries = c.entries,
                              .enabled = c.enabledBoxes};
    for (const bool bytes : {true, false}) {
      // RunRow inserts into these sets and does not clear them, so each format needs fresh ones.
      std::set<int> shown, enabled, after;
      if (bytes) {
        RunRow<uint8_t>(c.gated, row, c.mask, c.stored, c.clicks, shown, enabled, after);
      } else {
        RunRow<bool>(c.gated, row, c.mask, c.stored, c.clicks, shown, enabled, after);
      }
      const char* format = bytes ? "bytes" : "bools";
      EXPECT_EQ(shown, Set(c.shown)) << c.what << " (" << format << ")";
      EXPECT_EQ(enabled, Set(c.enabled)) << c.what << " (" << format << ")";
      EXPECT_EQ(after, Set(c.after)) << c.what << " (" << format << ")";
    }
  }
}

TEST(LinkageEditorTest, ActionChecksFollowFlagsAndMaskAndReadBack) {
  constexpr uint32_t kA = 1u << 1, kB = 1u << 6;
  // Checks 11 and 12 share a bit, and control 20 is enabled or disabled with that same bit.
  const LinkageOptions options{.actions = {{10, kA}, {11, kB}, {12, kB}}, .followers = {{20, kB}}};
  struct Case {
    const char* what;
    uint32_t flags, enabled;
    std::vector<int> checked, enabledIds, clicks;
    uint32_t read;
  };
  // In the first case unchecking both 11 and 12 clears the shared bit, while 10 is disabled but
  // checked and still gives its own. In the second, 11 alone is enough to set the shared bit
  // although 12 stays unchecked. In the third the click on 10 has no effect because it is
  // disabled.
  const std::vector<Case> cases = {
      {"a disabled check keeps its flag; a shared bit checks both", kA | kB, kB, {10, 11, 12}, {11, 12, 20}, {11, 12},
       kA},
      {"a bit enabled and clicked is read; its follower enabled", 0, kA | kB, {}, {10, 11, 12, 20}, {11}, kB},
      {"nothing enabled: follower disabled, flags read as shown", kB, 0, {11, 12}, {}, {10}, kB},
  };
  for (const Case& c : cases) {
    Page page;
    CLinkageEditor editor(page.controls, options);
    editor.ShowActions(c.flags, c.enabled);
    for (int id : {10, 11, 12}) EXPECT_EQ(editor.Checked(id), Set(c.checked).count(id) == 1) << c.what << " " << id;
    for (int id : {10, 11, 12, 20}) EXPECT_EQ(page.Enabled(id), Set(c.enabledIds).count(id) == 1) << c.what << " " << id;
    for (int id : c.clicks) page.Click(id);
    EXPECT_EQ(editor.ReadActions(), c.read) << c.what;
  }
}

}  // namespace
}  // namespace tavix::configkit
