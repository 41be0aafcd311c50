// The alarm pages' dialogs on their own: the cell grid's geometry and mouse rules, the PTZ
// link dialog's rows and lists, the wireless alarm box's entries, and the motion region
// dialog's grid over the preview. Each writes back only on OK.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "controls/paramdesk/model/AlarmRecords.h"
#include "controls/paramdesk/pages/CCellGridWnd.h"
#include "controls/paramdesk/pages/CMotionRegionDlg.h"
#include "controls/paramdesk/pages/PtzLinkOptions.h"
#include "controls/paramdesk/pages/CWirelessAlarmBoxDlg.h"
#include "tests/controls/paramdesk/ParamdeskFixture.h"
#include "tests/support/Artefacts.h"
#include "ui/kit/ModalService.h"
#include "tests/support/ScriptedModalService.h"
#include "tests/support/PageDriving.h"

namespace tavix::paramdesk::test {
namespace alarm_dialogs_test {
namespace {

using tavix::test::KeepPicture;

// Global because HostValue is registered as a plain function. The fixture's TearDown empties it,
// so values do not leak into the next test.
std::map<std::string, std::string> g_values;  // "section/key"

// An unknown key gives an empty string. snprintf cuts a long value to the buffer and still
// terminates it.
void HostValue(char* buffer, int32_t size, const char* section, const char* key) {
  auto it = g_values.find(std::string(section) + "/" + key);
  std::snprintf(buffer, static_cast<size_t>(size), "%s", it == g_values.end() ? "" : it->second.c_str());
}

// Delivers the event at once and straight to the widget, without a real pointer. That is how a
// move can be sent with a position far outside the widget. For a move, button is NoButton and held
// carries the pressed one; for a release it is the other way round.
void Mouse(QWidget* widget, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(x, y), widget->mapToGlobal(QPointF(x, y)), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// ---- cell grid ----

TEST(CellGridTest, CellsFillTheClientAndTheLastColumnAndRowReachItsEdges) {
  struct Case {
    int rows, columns, width, height;
    int cellWidth, cellHeight;
    QRect last;  // the bottom right cell
  };
  // In the second case 450 / 22 gives 20 with 10 left over and 365 / 18 gives 20 with 5 left over,
  // so the last cell is 30 x 25. In the third, 10 / 16 rounds down to 0 and is raised to 1.
  const Case cases[] = {
      {18, 22, 440, 360, 20, 20, QRect(420, 340, 20, 20)},
      {18, 22, 450, 365, 20, 20, QRect(420, 340, 30, 25)},
      {12, 16, 10, 6, 1, 1, QRect(15, 11, 1, 1)},  // a client smaller than the grid: 1-pixel cells
      {36, 36, 0, 0, 1, 1, QRect(35, 35, 1, 1)},
  };
  for (const Case& c : cases) {
    CCellGridWnd::Geometry g;
    g.rows = c.rows;
    g.columns = c.columns;
    g.width = c.width;
    g.height = c.height;
    EXPECT_EQ(g.CellWidth(), c.cellWidth) << c.width;
    EXPECT_EQ(g.CellHeight(), c.cellHeight) << c.height;
    // Cell takes the row first, while the rectangle it returns starts with x, which comes from the
    // column.
    EXPECT_EQ(g.Cell(c.rows - 1, c.columns - 1), c.last) << c.width << "x" << c.height;
  }
}

// The pixels left over at the right and bottom edges belong to the last cell's rectangle but do
// not count as a hit.
TEST(CellGridTest, HitTestingFindsTheCellAndNothingPastTheWholeCells) {
  CCellGridWnd::Geometry g;
  g.rows = 18;
  g.columns = 22;
  g.width = 450;
  g.height = 365;
  struct Case {
    int x, y;
    bool hit;
    int row, column;
  };
  // The whole cells end at 22 x 20 = 440 and 18 x 20 = 360, so x 445 and y 362 both miss. The
  // point 219,41 gives column 219 / 20 = 10 and row 41 / 20 = 2.
  const Case cases[] = {{0, 0, true, 0, 0},      {439, 359, true, 17, 21}, {445, 10, false, 0, 0},
                        {10, 362, false, 0, 0},  {-1, 5, false, 0, 0},     {5, -3, false, 0, 0},
                        {2000, 2000, false, 0, 0}, {219, 41, true, 2, 10}};
  for (const Case& c : cases) {
    // Only a hit is checked for its row and column; the zeros in the table's misses are fillers.
    int row = -1, column = -1;
    EXPECT_EQ(g.CellAt(c.x, c.y, &row, &column), c.hit) << c.x << "," << c.y;
    if (c.hit) {
      EXPECT_EQ(std::make_pair(row, column), std::make_pair(c.row, c.column)) << c.x << "," << c.y;
    }
  }
}

TEST(CellGridTest, GridSizesOutsideOneToThirtySixAreRefusedAndCellsOutsideReadZero) {
  CCellGridWnd grid;
  // Each bad value is tried once as the row count and once as the column count, so both arguments
  // are checked.
  for (int16_t bad : {int16_t{0}, int16_t{37}, int16_t{-1}}) {
    EXPECT_EQ(grid.SetGridSize(bad, 10), 0) << bad;
    EXPECT_EQ(grid.SetGridSize(10, bad), 0) << bad;
  }
  // A refused size leaves the default of 12 rows and 16 columns in place.
  EXPECT_EQ(std::make_pair(grid.Rows(), grid.Columns()), std::make_pair(12, 16));
  EXPECT_EQ(grid.SetGridSize(36, 1), 1);
  // The grid now has a single column, yet cell 35,35 keeps its value: storage spans 36 x 36
  // whatever size is set. Writes outside that range are ignored.
  grid.SetCell(35, 35, 7);
  grid.SetCell(36, 0, 7);
  grid.SetCell(-1, 0, 7);
  EXPECT_EQ(grid.GetCell(35, 35), 7);
  EXPECT_EQ(grid.GetCell(36, 0), 0);
  EXPECT_EQ(grid.GetCell(0, -1), 0);
}

// The press decides the state, and the drag then gives that state to the rectangle between the
// first cell and the current one.
TEST(CellGridTest, AClickTogglesAndADragSpreadsTheFirstCellsNewState) {
  QWidget holder;
  holder.resize(400, 300);
  CCellGridWnd grid(&holder);
  grid.setGeometry(0, 0, 320, 240);  // 16 x 12 cells of 20 pixels
  holder.show();
  grid.SetCell(1, 1, 1);
  // This cell starts on and lies at the far corner of the drag, so the test can tell that the drag
  // clears it and does not toggle the cells one by one.
  grid.SetCell(2, 3, 1);
  // With 20-pixel cells, 25,25 lies in row 1, column 1.
  Mouse(&grid, QEvent::MouseButtonPress, 25, 25, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(grid.GetCell(1, 1), 0) << "an on cell is turned off";
  // 75 / 20 = 3 and 55 / 20 = 2, so the drag reaches row 2, column 3 and covers six cells,
  // including ones the pointer never crossed.
  Mouse(&grid, QEvent::MouseMove, 75, 55, Qt::NoButton, Qt::LeftButton);
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(grid.GetCell(r, c), 0) << r << "," << c;
  Mouse(&grid, QEvent::MouseButtonRelease, 75, 55, Qt::LeftButton, Qt::NoButton);
  // A move past the grid changes nothing.
  Mouse(&grid, QEvent::MouseButtonPress, 5, 5, Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(grid.GetCell(0, 0), 1);
  Mouse(&grid, QEvent::MouseMove, 900, 900, Qt::NoButton, Qt::LeftButton);
  // The position is not pulled back to the nearest cell, so the last cell stays off.
  EXPECT_EQ(grid.GetCell(11, 15), 0);
  // The right double click spreads the holding window over its dialog only, and back.
  QWidget dialog;
  dialog.resize(500, 400);
  // The grid fills this holding window, and it is the holding window that grows; the grid has to
  // follow its size.
  QWidget area(&dialog);
  area.setGeometry(40, 30, 160, 120);
  CCellGridWnd inner(&area);
  inner.setGeometry(area.rect());
  dialog.show();
  Mouse(&inner, QEvent::MouseButtonDblClick, 5, 5, Qt::RightButton, Qt::RightButton);
  EXPECT_TRUE(inner.FullScreen());
  EXPECT_EQ(area.geometry(), QRect(0, 0, 500, 400));
  EXPECT_EQ(inner.size(), QSize(500, 400));
  // The holding window stays a child of the dialog and does not become a window of its own.
  EXPECT_EQ(area.window(), &dialog);
  Mouse(&inner, QEvent::MouseButtonDblClick, 5, 5, Qt::RightButton, Qt::RightButton);
  EXPECT_FALSE(inner.FullScreen());
  // The old position and size must come back exactly, so they have to be remembered at the first
  // double click.
  EXPECT_EQ(area.geometry(), QRect(40, 30, 160, 120));
  EXPECT_EQ(inner.size(), QSize(160, 120));
}

// ---- dialogs over the control's manager (host values through the fake source) ----

class AlarmDialogsTest : public ParamdeskTest {
 protected:
  // The scripted service goes in before the base class sets up, so dialogs raised during that step
  // are caught as well. The manager can be taken only afterwards, because ctrl_ does not exist
  // before.
  void SetUp() override {
    previous_ = ui::SetModalService(&modal_);
    ParamdeskTest::SetUp();
    context_.manager = ctrl_->Manager();
    ctrl_->RegisterGetConfigValue(ConfigValueRecord{&HostValue});
  }
  // Undoes SetUp in reverse. The previous service returns last, so the base class still tears down
  // under the scripted one, and no pointer to modal_ remains once the fixture is destroyed.
  void TearDown() override {
    g_values.clear();
    ParamdeskTest::TearDown();
    ui::SetModalService(previous_);
  }
  ui::ScriptedModalService modal_;
  ui::IModalService* previous_ = nullptr;
  PageContext context_;
};

// Reads the action stored with each entry. The index would not do, since it shifts when an action
// is left out of the list.
std::vector<int64_t> ItemData(const QComboBox* combo) {
  std::vector<int64_t> data;
  for (int i = 0; i < combo->count(); ++i) data.push_back(combo->itemData(i).toLongLong());
  return data;
}

// A link is eight bytes, the action and then the number, from byte 144 on: row 2 has its action at
// 160 and its number at 164. The dialog's side uses kPtzLinkTable, so the block comparison fails
// if the two offsets part. memcpy avoids any need for alignment.
void PutLink(uint8_t* block, int row, int32_t action, int32_t number) {
  std::memcpy(block + 144 + 8 * row, &action, 4);
  std::memcpy(block + 144 + 8 * row + 4, &number, 4);
}

// Rows beyond the channel count are disabled, not removed, and they offer the same list as the
// others. A header covers eight rows, so 12 channels show two and 25 show four; the first stays
// even with no channels.
TEST_F(AlarmDialogsTest, PtzRowsFollowTheChannelCountAndTheHostsSwitches) {
  struct Case {
    const char* why;
    std::map<std::string, std::string> values;
    int channels;
    bool restrict;
    std::vector<int64_t> offered;
    std::vector<bool> headers;
  };
  // The list shrinks to two actions only when the caller restricts it and the host's FUNC_MD2PTZ
  // is set; the third case has just one of the two.
  const Case cases[] = {
      {"all offered", {}, 12, false, {0, 1, 2, 3}, {true, true, false, false}},
      {"restricted", {{"FUNC_MD2PTZ", "1"}}, 32, true, {0, 1}, {true, true, true, true}},
      {"restrict without the switch", {}, 25, true, {0, 1, 2, 3}, {true, true, true, true}},
      {"never switched off", {{"Key_PTZLink_Never", "0"}}, 8, false, {1, 2, 3}, {true, false, false, false}},
      {"no channels", {}, 0, false, {}, {true, false, false, false}},
  };
  for (const Case& c : cases) {
    // Without this a switch from the previous case would still be in force.
    g_values.clear();
    for (const auto& [key, value] : c.values) g_values["CfgFunction/" + key] = value;
    std::vector<uint8_t> block(548, 0);
    configkit::CPtzLinkDlg dialog(ctrl_, PtzLinkOptions(context_, c.restrict));
    dialog.SetLinks(configkit::ptzlink::ReadTable(block.data() + kPtzLinkTable, 32));
    dialog.SetChannelCount(c.channels);
    // Called last, as the rows are drawn from both the links and the channel count.
    dialog.ShowRows();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "PTZ config");
    ASSERT_EQ(dialog.Rows(), 32);
    for (int r = 0; r < dialog.Rows(); ++r) {
      const auto* combo = dialog.Item<QComboBox>(configkit::CPtzLinkDlg::kFirstAction + r);
      ASSERT_NE(combo, nullptr);
      EXPECT_EQ(combo->isEnabled(), r < c.channels) << c.why << " row " << r;
      EXPECT_EQ(dialog.GetDlgItem(dialog.LabelId(r))->isEnabled(), r < c.channels) << c.why;
      EXPECT_EQ(ItemData(combo), c.offered) << c.why << " row " << r;
    }
    // The header ids do not run in the order of the groups: 856 heads the first eight rows and 855
    // the second.
    const int headers[] = {856, 855, 858, 857};
    // isHidden is asked because the dialog is never shown here, and isVisible would be false for
    // every control.
    for (int g = 0; g < 4; ++g) EXPECT_EQ(!dialog.GetDlgItem(headers[g])->isHidden(), c.headers[g]) << c.why << " group " << g;
  }
}

TEST_F(AlarmDialogsTest, PtzOkKeepsActionsTheListDoesNotOfferHoldsNumbersTo255AndLeavesUntouchedRows) {
  g_values["CfgFunction/Key_PTZLink_Never"] = "0";
  std::vector<uint8_t> block(956, 0);
  // A varied pattern makes a stray write anywhere in the block show up in the final comparison.
  for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
  PutLink(block.data(), 0, 0, 5);  // "Never" is switched off: stays 0
  PutLink(block.data(), 1, 2, 9);
  PutLink(block.data(), 2, 3, 400);  // shown held to 255
  // Taken after the three links are placed, so it is the state that Cancel must preserve.
  const std::vector<uint8_t> original = block;

  using configkit::CPtzLinkDlg;
  CPtzLinkDlg dialog(ctrl_, PtzLinkOptions(context_, false));
  dialog.SetLinks(configkit::ptzlink::ReadTable(block.data() + kPtzLinkTable, 32));
  dialog.SetChannelCount(4);
  dialog.ShowRows();
  EXPECT_EQ(dialog.GetCurSel(CPtzLinkDlg::kFirstAction + 0), -1) << "no entry stands for the stored action";
  EXPECT_EQ(dialog.GetItemText(CPtzLinkDlg::kFirstNumber + 2), "255");
  auto* number = dialog.Item<QLineEdit>(CPtzLinkDlg::kFirstNumber + 1);
  number->setText("300");
  // Qt sends textEdited only for a user's typing, not for setText, so the signal is sent by hand.
  emit number->textEdited(number->text());
  EXPECT_EQ(number->text().toStdString(), "255") << "held at once";
  auto* action = dialog.Item<QComboBox>(CPtzLinkDlg::kFirstAction + 3);
  // Looked up by action because "Never" is missing from the list, which moves the other entries
  // up.
  action->setCurrentIndex(action->findData(QVariant::fromValue<qlonglong>(1)));
  // Likewise, setCurrentIndex does not send activated, the signal of a user's choice.
  emit action->activated(action->currentIndex());
  dialog.SetDlgItemInt(CPtzLinkDlg::kFirstNumber + 3, 17, false);
  KeepPicture(&dialog, "paramdesk", "ptz-link-dialog");

  // Cancel leaves the caller's block alone.
  dialog.reject();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(block, original);
  // Rejecting only closes the dialog. Its controls keep their contents, so the same object can go
  // on to try OK.
  dialog.OnOk();
  // The dialog works on its own copy of the links; the block changes only when the caller writes
  // them back.
  configkit::ptzlink::WriteTable(block.data() + kPtzLinkTable, dialog.Links());
  std::vector<uint8_t> expected = original;
  // The second row keeps action 2, and its typed 300 is stored as 255.
  PutLink(expected.data(), 1, 2, 255);
  // The third row (400 shown as 255) and rows 5..32 were not touched: they keep their bytes.
  PutLink(expected.data(), 3, 1, 17);
  EXPECT_EQ(block, expected);
}

TEST_F(AlarmDialogsTest, WirelessBoxListsSixteenEntriesAndStoresAnEntryBeforeTheNextIsShown) {
  WirelessTable table{};
  // More than the sixteen entries the list can show, to test that it is capped.
  table.inCount = 20;
  table.outCount = 2;
  // With no remotes, their list must be disabled and their fields hidden.
  table.remoteCount = 0;
  std::strcpy(table.entries[0].name, "Door");
  std::strcpy(table.entries[0].address, "A1");
  table.entries[0].words[2] = 30;
  std::strcpy(table.entries[1].name, "Window");
  // A marker in bytes that no field shows; it must survive the write on OK.
  table.entries[0].reserved128[3] = 0x5A;
  const WirelessTable original = table;

  CWirelessAlarmBoxDlg dialog(ctrl_, context_);
  // The index counts from 0 and the title from 1, so 2 appears as "WirelessSet 3".
  dialog.SetBoxIndex(2);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "WirelessSet 3");
  EXPECT_EQ(dialog.SetBlock(nullptr), 0);
  // The dialog remembers where the table is and writes to it on OK, so the table has to outlive
  // the dialog.
  ASSERT_EQ(dialog.SetBlock(&table), 1);
  dialog.ShowBlock();
  EXPECT_EQ(dialog.Item<QComboBox>(CWirelessAlarmBoxDlg::kInList)->count(), 16);
  EXPECT_EQ(dialog.Item<QComboBox>(CWirelessAlarmBoxDlg::kInList)->itemText(15).toStdString(), "16");
  EXPECT_FALSE(dialog.GetDlgItem(CWirelessAlarmBoxDlg::kRemoteList)->isEnabled());
  EXPECT_TRUE(dialog.GetDlgItem(CWirelessAlarmBoxDlg::kRemoteName)->isHidden());
  EXPECT_EQ(dialog.GetItemText(CWirelessAlarmBoxDlg::kInName), "Door");
  EXPECT_EQ(dialog.GetItemText(CWirelessAlarmBoxDlg::kInEffect), "30");

  // Eleven three-byte characters into the 12-byte address: four fit whole.
  dialog.Item<QLineEdit>(CWirelessAlarmBoxDlg::kInName)->setText("Front door");
  // The text set here is five characters of three bytes, 15 in all. The stored address below holds
  // four, which is 12 bytes with no character cut in half.
  dialog.SetItemText(CWirelessAlarmBoxDlg::kInAddress, "\xE9\x97\xA8\xE9\x97\xA8\xE9\x97\xA8\xE9\x97\xA8\xE9\x97\xA8");
  auto* inputs = dialog.Item<QComboBox>(CWirelessAlarmBoxDlg::kInList);
  inputs->setCurrentIndex(1);
  // Sending activated is what makes the dialog store entry 0 in its working table before it loads
  // entry 1.
  emit inputs->activated(1);
  EXPECT_STREQ(dialog.Working().entries[0].name, "Front door");
  EXPECT_STREQ(dialog.Working().entries[0].address, "\xE9\x97\xA8\xE9\x97\xA8\xE9\x97\xA8\xE9\x97\xA8");
  EXPECT_EQ(dialog.GetItemText(CWirelessAlarmBoxDlg::kInName), "Window");
  EXPECT_EQ(std::memcmp(&table, &original, sizeof table), 0) << "the caller's table waits for OK";

  // An effect time above 3000 keeps the dialog open with the framework's message.
  dialog.SetItemText(CWirelessAlarmBoxDlg::kInEffect, "3001");
  // Clears the record so that the count of one below covers only what OnOk raises.
  modal_.ClearCalls();
  dialog.OnOk();
  ASSERT_EQ(modal_.CallsOf(ui::ModalKind::MessageBox).size(), 1u);
  EXPECT_NE(modal_.CallsOf(ui::ModalKind::MessageBox)[0].text.find("3000"), std::string::npos);
  EXPECT_EQ(std::memcmp(&table, &original, sizeof table), 0);
  // The limit itself is allowed.
  dialog.SetItemText(CWirelessAlarmBoxDlg::kInEffect, "3000");
  KeepPicture(&dialog, "paramdesk", "wireless-alarm-box-dialog");
  // OK first stores the entry on show and then copies the working table out, so both the earlier
  // name and this time arrive.
  dialog.OnOk();
  EXPECT_STREQ(table.entries[0].name, "Front door");
  EXPECT_EQ(table.entries[1].words[2], 3000);
  EXPECT_EQ(table.entries[0].reserved128[3], 0x5A) << "bytes besides the fields stay";
}

TEST_F(AlarmDialogsTest, MotionRegionOkWritesTheGridsCellsAndCancelNothingWhileThePreviewPairsUp) {
  std::vector<std::vector<int64_t>> previews;
  // The sink refers to the local list, so events must not arrive after this test's body ends; the
  // dialogs are therefore closed in scopes of their own.
  handle_->SetEventSink([&](int id, const ui::ControlArgs& args) {
    if (id != kPreviewVideo) return;
    std::vector<int64_t> values;
    for (const ui::ControlValue& v : args) values.push_back(ui::ControlInt(v));
    previews.push_back(values);
  });
  // One byte per cell with 32 bytes to a row, whatever the size of the visible grid.
  std::vector<uint8_t> region(1024, 0);
  for (int j = 0; j < 32; ++j) region[static_cast<size_t>(20 * 32 + j)] = 1;  // outside 12 x 16: kept
  region[0] = 1;
  const std::vector<uint8_t> original = region;

  struct Case {
    bool ok;
  };
  // Cancel comes first because it must leave the region as it was, which gives the OK run the same
  // starting point.
  for (const Case c : {Case{false}, Case{true}}) {
    int32_t surface = 0;
    modal_.QueueDialogDriver([&](QDialog* d) {
      auto* dialog = dynamic_cast<CMotionRegionDlg*>(d);
      if (!dialog) return int(QDialog::Rejected);
      dialog->show();
      // Lets the pending layout and resize events through, so that the sizes checked below are the
      // final ones.
      QApplication::processEvents();
      surface = dialog->Surface();
      EXPECT_TRUE(dialog->Previewing());
      EXPECT_EQ(dialog->windowTitle().toStdString(), "Static Detect");
      EXPECT_EQ(std::make_pair(dialog->Grid()->Rows(), dialog->Grid()->Columns()), std::make_pair(12, 16));
      // The picture is fitted to whole, square cells: a width of 320 means cells of 20 and a
      // height of 240.
      EXPECT_EQ(dialog->Picture()->width() % 16, 0);
      EXPECT_EQ(dialog->Picture()->height(), dialog->Picture()->width() / 16 * 12);
      EXPECT_EQ(dialog->Grid()->size(), dialog->Picture()->size());
      EXPECT_EQ(dialog->Grid()->GetCell(0, 0), 1);
      dialog->Grid()->SetCell(0, 0, 0);
      dialog->Grid()->SetCell(11, 15, 1);
      // The grid itself accepts this cell, since its storage is larger than its visible size. The
      // region's byte for it starts at 1 and must still be 1 after OK.
      dialog->Grid()->SetCell(20, 3, 0);  // outside the grid: not written
      if (!c.ok) {
        dialog->reject();
        return dialog->result();
      }
      KeepPicture(dialog, "paramdesk", "motion-region-dialog");
      dialog->OnOk();
      return dialog->result();
    });
    previews.clear();
    {
      CMotionRegionDlg dialog(ctrl_, context_);
      dialog.SetChannel(3);
      // 0x1000C is 0x10000 + 12, and the grid is expected to have 12 rows: the upper half of the
      // value is ignored.
      dialog.SetRegion(region.data(), 0x1000C, 16, "Static Detect");
      EXPECT_EQ(dialog.DoModal(), c.ok ? platform::IDOK : platform::IDCANCEL);
    }
    // Zero would mean that the driver never ran or that the dialog had no surface to preview on.
    ASSERT_NE(surface, 0);
    // One start and one stop, told apart by the last value, for the same surface and for channel
    // 3. Cancel and OK must both give this pair.
    EXPECT_EQ(previews, (std::vector<std::vector<int64_t>>{{surface, 0, 3, 1}, {surface, 0, 3, 0}})) << c.ok;
    if (!c.ok) {
      EXPECT_EQ(region, original);
      continue;
    }
    std::vector<uint8_t> expected = original;
    expected[0] = 0;
    // Row 11, column 15 is byte 11 x 32 + 15 = 367; the step from row to row is 32 and not the 16
    // visible columns.
    expected[11 * 32 + 15] = 1;
    EXPECT_EQ(region, expected);
  }
  // Rows above 36 leave the grid at 12 x 16; the destructor stops a preview still running.
  previews.clear();
  {
    CMotionRegionDlg dialog(ctrl_, context_);
    dialog.SetRegion(region.data(), 40, 40, "Motion Detect");
    // Shown directly and never closed by OK or Cancel, so the preview is still running when the
    // block ends.
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(std::make_pair(dialog.Grid()->Rows(), dialog.Grid()->Columns()), std::make_pair(12, 16));
  }
  // Fatal, because the next line reads the second event, whose last value of 0 marks the stop.
  ASSERT_EQ(previews.size(), 2u);
  EXPECT_EQ(previews[1][3], 0);
}

}  // namespace
}  // namespace alarm_dialogs_test
}  // namespace tavix::paramdesk::test
