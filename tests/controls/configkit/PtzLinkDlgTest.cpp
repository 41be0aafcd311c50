// The shared PTZ-link dialog: what a row stores on OK under each control's rule, and the
// mend that rows the operator did not touch keep their stored link in both layouts.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "controls/configkit/CPtzLinkDlg.h"
#include "controls/configkit/PtzLinkRows.h"
#include "platform/MessageBox.h"
#include "tests/controls/configkit/KitFixture.h"

namespace tavix::configkit {
namespace {

using ptzlink::BadNumber;
using ptzlink::Link;
using ptzlink::Row;

TEST(PtzLinkRows, RowsTheOperatorDidNotChangeKeepTheirStoredLink) {
  struct Case {
    Row row;
    BadNumber bad;
    Link stored, want;
  };
  const Case cases[] = {
      {{false, true, 1, true, 4}, BadNumber::Zero, {3, 9}, {3, 9}},   // shown as the last item, untouched
      {{false, false, 0, true, 9}, BadNumber::Zero, {2, 5}, {2, 5}},  // empty list, untouched
      {{false, true, 1, true, 4}, BadNumber::Keep, {3, 400}, {3, 400}},  // shown held to 255, untouched
      {{true, true, 1, true, 12}, BadNumber::Zero, {3, 9}, {1, 12}},  // changed
      {{true, false, 0, false, 0}, BadNumber::Zero, {2, 5}, {2, 0}},  // number cleared, no list
      {{true, false, 0, false, 0}, BadNumber::Keep, {2, 5}, {2, 5}},  // number cleared, kept
      {{true, true, 2, true, 300}, BadNumber::Keep, {0, 0}, {2, 255}},
  };
  for (const Case& c : cases) {
    Link link = c.stored;
    StoreRow(link, c.row, c.bad);
    EXPECT_EQ(link.type, c.want.type);
    EXPECT_EQ(link.number, c.want.number);
  }
}

TEST(PtzLinkRows, RestrictedListsLeaveOutTourAndPattern) {
  auto actions = [](const std::vector<ptzlink::Offer>& offers) {
    std::vector<int> out;
    for (const auto& o : offers) out.push_back(o.action);
    return out;
  };
  EXPECT_EQ(actions(ptzlink::OfferedActions(nullptr, false)), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(actions(ptzlink::OfferedActions(nullptr, true)), (std::vector<int>{0, 1}));
  const auto noNever = [](const char* key) { return std::string(key) != "Key_PTZLink_Never"; };
  EXPECT_EQ(actions(ptzlink::OfferedActions(noNever, false)), (std::vector<int>{1, 2, 3}));
}

void TypeNumber(CPtzLinkDlg& dialog, int row, const char* text) {
  auto* edit = dialog.Item<QLineEdit>(CPtzLinkDlg::kFirstNumber + row);
  ASSERT_NE(edit, nullptr);
  edit->setText(text);
  emit edit->textEdited(edit->text());
}

TEST(PtzLinkDlgTest, OkStoresOnlyTheRowsTheOperatorTouchedInBothLayouts) {
  using Layout = PtzLinkOptions::Layout;
  for (Layout layout : {Layout::FourGroups, Layout::TwoColumns}) {
    PtzLinkOptions options;
    options.layout = layout;
    std::vector<Link> stored = {{3, 400}, {2, 9}, {1, 7}, {9, 1}};
    CPtzLinkDlg dialog(nullptr, options);
    dialog.SetLinks(stored);
    dialog.SetChannelCount(4);
    dialog.ShowRows();
    // A program fill is no touch; an operator's pick and typing are.
    dialog.Item<QComboBox>(CPtzLinkDlg::kFirstAction + 2)->setCurrentIndex(0);
    auto* action = dialog.Item<QComboBox>(CPtzLinkDlg::kFirstAction + 1);
    action->setCurrentIndex(1);
    emit action->activated(1);
    TypeNumber(dialog, 3, "17");
    dialog.OnOk();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const auto& links = dialog.Links();
    ASSERT_EQ(links.size(), layout == Layout::FourGroups ? 32u : 16u);
    EXPECT_EQ(links[0].number, 400) << "shown held to 255, kept untouched";
    EXPECT_EQ(links[1].type, 1);
    EXPECT_EQ(links[1].number, 9);
    EXPECT_EQ(links[2].type, 1) << "set by the program only";
    // An action the list does not offer: the four groups select nothing and keep it, the
    // two columns select the list's last entry, which a touched row takes.
    EXPECT_EQ(links[3].type, layout == Layout::FourGroups ? 9 : ptzlink::kPattern);
    EXPECT_EQ(links[3].number, 17);
  }
}

}  // namespace
}  // namespace tavix::configkit
