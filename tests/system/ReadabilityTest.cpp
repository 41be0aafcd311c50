// The windows an operator reads most, opened from the running program on the generated
// skin: every label, heading and title is as wide as its text in its font, headings stand
// apart, and the text of every field and table stands out from the ground it is painted
// on (WCAG contrast of at least 4.5:1). One picture per window in artefacts/system/readability/.
#include "tests/system/ReachabilityFixture.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QLabel>
#include <QTreeView>
#include <QTreeWidget>

#include <cmath>
#include <map>

#include "View/decoders/CNvdOperateDlg.h"
#include "View/devices/CDevConfigDlg.h"
#include "platform/Folders.h"
#include "platform/com/AtlasEditorContract.h"
#include "platform/com/ComRegistry.h"
#include "platform/com/ControlRegistration.h"
#include "ui/CSkinDialog.h"
#include "ui/CStaticEx.h"
#include "ui/kit/QtModalService.h"

namespace tavix {
namespace {

using test::ArtefactDir;
using test::Await;
using test::Entry;
using test::ReachabilityTest;
using test::Shows;

constexpr double kMinContrast = 4.5;

// Turns one 8-bit channel into linear light. Values up to 10 (10/255 = 0.0392) take the straight
// segment and 11 and above the power curve; 0 gives 0 and 255 gives 1.
double Channel(int value) {
  const double c = value / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double Luminance(QColor c) { return 0.2126 * Channel(c.red()) + 0.7152 * Channel(c.green()) + 0.0722 * Channel(c.blue()); }
// The order of the two colours does not matter. The 0.05 keeps the divisor above zero and bounds
// the result: equal colours give 1, black on white gives 1.05 / 0.05 = 21.
double Contrast(QColor a, QColor b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most of the rectangle is painted in.
QColor Ground(const QImage& image, QRect r) {
  // Clipped so that no pixel is read outside the image. If nothing is left, the loops do not run
  // and the result is black.
  r &= image.rect();
  std::map<QRgb, int> counts;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    // Alpha is forced to opaque, so pixels that differ only in alpha count as one colour.
    for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y) | 0xFF000000u];
  }
  QRgb best = 0;
  int most = -1;
  for (const auto& [rgb, n] : counts) {
    // On a tie the first colour in the map's order stays, which is the lowest RGB value, so the
    // result does not depend on where the pixels lie.
    if (n > most) best = rgb, most = n;
  }
  return QColor::fromRgb(best);
}

// The pixel of the rectangle that stands out most from the ground: a text's solid stems.
double InkContrast(const QImage& image, QRect r, QColor ground) {
  r &= image.rect();
  // 1.0 is the contrast of a colour with itself, so an empty rectangle or one with nothing drawn
  // on it falls below any useful limit. Taking the maximum lets solid pixels count and ignores the
  // paler smoothed edges.
  double best = 1.0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) best = std::max(best, Contrast(QColor::fromRgb(image.pixel(x, y)), ground));
  }
  return best;
}

std::string Name(const QWidget* w) {
  const int id = ui::CDialogControls::ControlId(w);
  return std::string(w->metaObject()->className()) + (id ? " " + std::to_string(id) : "");
}
// Takes the text by value because remove() edits it in place; the mnemonic marks would only
// clutter a fault message.
std::string Plain(QString text) { return text.remove('&').toStdString(); }

// Gathers the faults of one window as strings instead of asserting, so a single run lists
// everything wrong with it. Window() must run before Faults() has anything to give, and it sets
// the window pointer and picture that Colours() reads.
class Checker {
 public:
  explicit Checker(std::string window) : window_(std::move(window)) {}
  const std::vector<std::string>& Faults() const { return faults_; }

  void Window(QWidget* window) {
    windowWidget_ = window;
    // Taken before the children are visited, because Colours() looks up the ground behind labels
    // and boxes here. Widget coordinates serve directly as pixel positions, which needs a device
    // pixel ratio of 1.
    windowShot_ = window->grab().toImage();
    for (QWidget* w : window->findChildren<QWidget*>()) {
      // Visibility is asked relative to the window, so children of a hidden page drop out; a
      // widget of empty size has no pixels to judge.
      if (!w->isVisibleTo(window) || w->size().isEmpty()) continue;
      Widths(w);
      // Disabled controls are held to their width only, since their greyed text is not expected to
      // reach the contrast limit.
      if (w->isEnabled()) Colours(w);
    }
  }

 private:
  void Fault(const QWidget* w, const std::string& what) { faults_.push_back(window_ + ": " + Name(w) + ": " + what); }

  // Text exactly as wide as its room passes: 40 px in 40 is fine, 41 px in 40 is a fault.
  void Fits(const QWidget* w, const QFont& font, const QString& text, int room) {
    const int need = QFontMetrics(font).horizontalAdvance(text);
    if (need > room) Fault(w, "\"" + Plain(text) + "\" needs " + std::to_string(need) + " px, has " + std::to_string(room));
  }

  // The first matching kind wins, so a CStaticEx is measured with its own text and font even where
  // it would also pass for a label. Each branch works out the room left for text after that kind's
  // borders.
  void Widths(QWidget* w) {
    if (auto* text = dynamic_cast<CStaticEx*>(w)) {
      if (!text->Text().empty()) Fits(w, text->TextFont(), QString::fromStdString(text->Text()), w->width());
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      // Wrapped labels can continue on the next line, and markup would be measured with its tags.
      // The search for '<' also catches labels whose format is detected automatically, at the
      // price of skipping plain text that contains that sign.
      if (!label->text().isEmpty() && !label->wordWrap() && label->textFormat() != Qt::RichText &&
          !label->text().contains('<')) {
        Fits(w, label->font(), label->text(), label->contentsRect().width() - 2 * label->margin());
      }
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
      auto* box = static_cast<QAbstractButton*>(w);
      // The size hint already includes the indicator and its spacing, so it is compared with the
      // full width instead of going through Fits().
      if (!box->text().isEmpty() && box->sizeHint().width() > box->width()) {
        Fault(w, "\"" + Plain(box->text()) + "\" needs " + std::to_string(box->sizeHint().width()) + " px, has " +
                     std::to_string(box->width()));
      }
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
      // The mnemonic mark is not drawn, so it must not be measured. Eight pixels are kept back
      // from the width: an 80 px button has 72 for its text.
      if (!button->text().isEmpty()) Fits(w, button->font(), button->text().remove('&'), button->width() - 8);
    } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
      if (!group->title().isEmpty()) Fits(w, group->font(), group->title(), group->width() - 12);
    } else if (auto* header = qobject_cast<QHeaderView*>(w)) {
      Headings(header);
    }
  }

  void Headings(QHeaderView* header) {
    auto* view = qobject_cast<QTreeView*>(header->parentWidget());
    // Only the column headings of tree views are checked; headers of other views and vertical
    // headers return here.
    if (!view || header->orientation() != Qt::Horizontal) return;
    const QImage shot = header->grab().toImage();
    const QColor ground = Ground(shot, shot.rect());
    // Where each heading's ink lies (the section's edge lines left out).
    auto inkColumns = [&](int section) {
      // A section at 100 that is 80 wide covers columns 100 to 179, of which 102 to 177 are
      // scanned.
      const int left = header->sectionViewportPosition(section) + 2;
      const int right = left + header->sectionSize(section) - 5;
      int first = -1, last = -1;
      for (int x = std::max(0, left); x <= std::min(right, shot.width() - 1); ++x) {
        for (int y = 3; y < shot.height() - 3; ++y) {
          // The limit is lower than kMinContrast because this looks for the extent of the ink, and
          // smoothed edge pixels belong to it. One such pixel is enough for a column; a section
          // without ink yields -1 for both ends.
          if (Contrast(QColor::fromRgb(shot.pixel(x, y)), ground) >= 2.0) {
            if (first < 0) first = x;
            last = x;
            break;
          }
        }
      }
      return std::pair(first, last);
    };
    int previous = -1;
    // Walks in the order shown on screen, which can differ from the model's, so that previous
    // really is the neighbour on display.
    for (int visual = 0; visual < header->count(); ++visual) {
      const int section = header->logicalIndex(visual);
      // previous is left alone here, so the headings on either side of a hidden section are
      // compared with each other.
      if (header->isSectionHidden(section) || header->sectionSize(section) == 0) continue;
      const QString heading = view->model()->headerData(section, Qt::Horizontal).toString();
      if (heading.isEmpty()) {
        // An empty heading breaks the chain: the one after it has no neighbouring text to run
        // into.
        previous = -1;
        continue;
      }
      Fits(header, header->font(), heading, header->sectionSize(section) - 2 * ui::ReportListView::kHeaderPadding);
      const QRect place(header->sectionViewportPosition(section) + 2, 2, header->sectionSize(section) - 5, shot.height() - 4);
      const double ink = InkContrast(shot, place, ground);
      // The width of this heading has already been checked above; from here on the checks need
      // pixels, which a section cut off by the edge lacks.
      if (place.right() >= shot.width()) break;  // the rest lies beyond the list's edge
      if (ink < kMinContrast) {
        Fault(header, "\"" + Plain(heading) + "\" ink " + std::to_string(ink) + ":1 on " + ground.name().toStdString());
      }
      if (previous >= 0 && header->sectionViewportPosition(section) < shot.width()) {
        // Counts the clear columns between the two inks. With the last ink at 95 and the next at
        // 104 the gap is 104 - 95 - 1 = 8, which passes; a start at 103 gives 7 and is a fault.
        const int gap = inkColumns(section).first - inkColumns(previous).second - 1;
        const QString before = view->model()->headerData(previous, Qt::Horizontal).toString();
        if (gap < 8) Fault(header, "\"" + Plain(before) + "\" and \"" + Plain(heading) + "\" " + std::to_string(gap) + " px apart");
      }
      previous = section;
    }
  }

  static std::string Ratio(QColor text, QColor ground) {
    char line[96];
    std::snprintf(line, sizeof line, "%s on %s: %.2f:1", text.name().toStdString().c_str(),
                  ground.name().toStdString().c_str(), Contrast(text, ground));
    return line;
  }

  // Labels, boxes and fields are judged by their palette's text colour against the painted ground.
  // Item views get that check too, and then each cell is judged, since a painter may use colours
  // the palette does not know.
  void Colours(QWidget* w) {
    const bool field = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                       qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w) ||
                       qobject_cast<QPlainTextEdit*>(w);
    if ((qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ||
         (qobject_cast<QLabel*>(w) && !dynamic_cast<CStaticEx*>(w))) &&
        !w->property("text").toString().isEmpty()) {
      // Boxes and labels write on whatever lies behind them.
      const QColor ground = Ground(windowShot_, QRect(w->mapTo(windowWidget_, QPoint(0, 0)), w->size()));
      const QColor text = w->palette().color(QPalette::WindowText);
      if (Contrast(text, ground) < kMinContrast) Fault(w, "text " + Ratio(text, ground));
      return;
    }
    if (field) {
      const QImage shot = w->grab().toImage();
      // Three pixels are cut from each side to keep the frame out of the count.
      const QColor ground = Ground(shot, shot.rect().adjusted(3, 3, -3, -3));
      // Read from the palette and not from pixels, so a field that is empty at the moment is
      // judged as well.
      const QColor text = w->palette().color(QPalette::Text);
      if (Contrast(text, ground) < kMinContrast) Fault(w, "field text " + Ratio(text, ground));
      return;
    }
    auto* view = qobject_cast<QAbstractItemView*>(w);
    // A header is itself an item view; Headings() deals with it.
    if (!view || qobject_cast<QHeaderView*>(w)) return;
    // The viewport is grabbed, not the view, because visualRect() answers in viewport coordinates
    // and can then index the picture directly.
    const QImage shot = view->viewport()->grab().toImage();
    const QColor ground = Ground(shot, shot.rect());
    const QColor text = view->palette().color(QPalette::Text);
    if (Contrast(text, ground) < kMinContrast) Fault(w, "table text " + Ratio(text, ground));
    // The rows as their painters drew them.
    QAbstractItemModel* model = view->model();
    // Covers at most the first 20 top-level rows; children of tree items are not visited. A view
    // without a model ends the loop at once.
    for (int row = 0; model && row < std::min(model->rowCount(), 20); ++row) {
      for (int column = 0; column < model->columnCount(); ++column) {
        const QModelIndex index = model->index(row, column);
        const QRect cell = view->visualRect(index) & shot.rect();
        // The cell is already clipped to the picture, so one scrolled out of view has no width
        // left, and one with only 10 px showing is passed over too.
        if (cell.width() < 12 || model->data(index).toString().trimmed().isEmpty()) continue;
        // The ground is found per cell, as rows can be painted in different colours.
        const QColor back = Ground(shot, cell.adjusted(1, 1, -2, -2));
        // A selected row's text is the selection's; others are read from their pixels.
        const bool selected = view->selectionModel() && view->selectionModel()->isSelected(index);
        const double ink = selected ? Contrast(view->palette().color(QPalette::HighlightedText), back)
                                    : InkContrast(shot, cell.adjusted(3, 2, -3, -2), back);
        if (ink < kMinContrast) {
          char line[80];
          std::snprintf(line, sizeof line, " row %d column %d: ink %.2f:1 on %s", row, column, ink,
                        back.name().toStdString().c_str());
          Fault(w, line);
        }
      }
    }
  }

  std::string window_;
  QWidget* windowWidget_ = nullptr;
  QImage windowShot_;  // the window as painted, for what lies behind its boxes and labels
  std::vector<std::string> faults_;
};

class ReadabilityTest : public ReachabilityTest {
 protected:
  // The program's palette and style, as the program sets them at its start.
  void SetUp() override {
    // Palette and style belong to the whole application, so both are saved before they are changed
    // and put back in TearDown(); otherwise later tests in the same process would inherit them.
    palette_ = QApplication::palette();
    style_ = QApplication::style()->name();
    CSkinDialog::ApplyProgramPalette(Config().Login.MainSettings);
    ReachabilityTest::SetUp();
  }
  void TearDown() override {
    ReachabilityTest::TearDown();
    // The style goes back before the palette, so that the saved palette has the last word.
    QApplication::setStyle(style_);
    QApplication::setPalette(palette_);
  }
  void Check(QWidget* window, const std::string& name) {
    ASSERT_NE(window, nullptr) << name;
    // The condition never holds, so this is a plain pause that gives the window time to finish
    // painting before it is grabbed.
    test::Await([] { return false; }, 50);
    EXPECT_TRUE(window->grab().toImage().save(QString::fromStdString(ArtefactDir("readability") + "/" + name + ".png")));
    Checker checker(name);
    checker.Window(window);
    // ADD_FAILURE does not stop the test, so every fault is reported and the next window is still
    // opened.
    for (const std::string& fault : checker.Faults()) ADD_FAILURE() << fault;
  }
  QPalette palette_;
  QString style_;

  // Popups are closed and recorded calls cleared before the action, so that a window left from an
  // earlier row is not taken for this one. A failed assertion leaves only this function, and the
  // caller goes on with its next row.
  void Open(const Entry& row) {
    SCOPED_TRACE(row.where);
    dlg_->CloseAllPopups();
    test::Await([] { return false; }, 30);
    skin_.script.ClearCalls();
    row.act();
    ASSERT_TRUE(Await([&] { return VisibleNamed(row.name) != nullptr; }, 5000)) << row.name;
    Check(VisibleNamed(row.name), row.name);
  }
};

TEST_F(ReadabilityTest, TheNamedWindowsShowEveryTextWholeAndLegible) {
  using S = Shows;
  namespace bar = ids::bottombar;
  namespace tool = ids::toolmenu;
  // The control has to be registered before the device configuration window at the end is opened;
  // the registration is undone in the last line of the test.
  ASSERT_TRUE(com::RegisterControlFile(platform::ModuleFolder() + "atlaseditor.dsx").Ok());
  const std::vector<Entry> rows = {
      {"grid: Video Attribute", S::kWindow, "CVideoAttrDlg",
       [this] {
         dlg_->VideoDisplay()->Grid().SelectWindow(0);
         AnswerMenu(CVideoDisplay::kCmdVideoAttribute);
         dlg_->VideoDisplay()->OnRightClick();
       }},
      {"tree device: attribute", S::kWindow, "CDeviceInfoSimpleDlg", TreeMenu(1001, -1, devtree::kCmdAttribute)},
      {"main menu: Log query", S::kWindow, "CLogQueryDlg", MainMenu(kCmdLogQuery)},
      {"bottom bar: alarm records", S::kWindow, "CDeviceAlarmPopupDlg", BottomButton(bar::kAlarmRec)},
      {"main menu: User Manage", S::kWindow, "CUserManageDlg", MainMenu(kCmdUserManage)},
      {"main menu: EMap Config", S::kWindow, "CEmapManageDlg", MainMenu(kCmdEmapConfig)},
      {"tool panel: alarm outputs", S::kWindow, "CAlarmOutputControlDlg", ToolButton(tool::kAlarmOutputControl)},
      {"main menu: Option", S::kWindow, "CSystemConfigDlg", MainMenu(kCmdOption)},
      {"main menu: Device Manage", S::kWindow, "CDevManageDlg", MainMenu(kCmdDeviceManage)},
      {"main menu: NVD Manage", S::kWindow, "CNvdManageDlg", MainMenu(kCmdNvdManage)},
      {"main menu: VORN Manage", S::kWindow, "CVORNManageDlg", MainMenu(kCmdVornManage)},
  };
  // The rows run one after another, each closing the popups of the one before.
  for (const Entry& row : rows) Open(row);

  // The decoder operation's tour pages, each shown by its button.
  Open({"main menu: decoder operation", S::kWindow, "CNvdOperateDlg", MainMenu(kCmdNvdOperate)});
  QWidget* operate = VisibleNamed("CNvdOperateDlg");
  ASSERT_NE(operate, nullptr);
  const struct {
    int button;
    const char* page;
  } pages[] = {{CNvdOperateDlg::kTour, "CNvdTourDlg"}, {CNvdOperateDlg::kDecodeTour, "CNvdDecodeTourDlg"}};
  int shown = 0;
  for (const auto& page : pages) {
    QWidget* button = ui::CDialogControls::FindControl(operate, page.button);
    // A missing or disabled button is no failure by itself; the count after the loop demands that
    // at least one page was shown.
    if (!button || !button->isEnabled()) continue;
    ClickControl(operate, page.button);
    if (Await([&] { return VisibleNamed(page.page) != nullptr; }, 5000)) {
      Check(VisibleNamed(page.page), page.page);
      ++shown;
    }
  }
  EXPECT_GE(shown, 1) << "no tour page could be shown";
  dlg_->CloseAllPopups();

  // The device configuration window showing a page of its configuration control.
  skin_.script.ClearCalls();
  TreeMenu(1001, -1, devtree::kCmdDeviceConfig)();
  ASSERT_TRUE(Await([&] { return VisibleNamed("CDevConfigDlg") != nullptr; }, 5000));
  QWidget* devConfig = VisibleNamed("CDevConfigDlg");
  QTreeWidget* pageTree = nullptr;
  // The tree is looked up anew on each try, since it may appear or be filled only after the window
  // is visible. The last lookup leaves pageTree set for the steps below.
  ASSERT_TRUE(Await([&] {
    pageTree = devConfig->findChild<QTreeWidget*>("PageTree");
    return pageTree && pageTree->topLevelItemCount() > 0;
  }, 10000));
  const auto general = pageTree->findItems(QStringLiteral("GENERAL"), Qt::MatchExactly | Qt::MatchRecursive);
  ASSERT_FALSE(general.isEmpty());
  pageTree->setCurrentItem(general.first());
  // The page is checked only once one of its own labels is visible; grabbing right after the
  // selection could catch the window without it.
  ASSERT_TRUE(Await([&] {
    for (QLabel* label : devConfig->findChildren<QLabel*>())
      if (label->isVisible() && label->text() == QStringLiteral("Date Format")) return true;
    return false;
  }, 10000));
  Check(devConfig, "CDevConfigDlg");
  // The window showing the control is closed before the control's class is unregistered.
  static_cast<CDevConfigDlg*>(devConfig)->Close();
  EXPECT_EQ(TavixUnregisterClass(atlaseditor::kClassId), com::kS_OK);
}

// The program's message box is wide enough for a window manager to show its whole title.
TEST(MessageBoxTitleTest, TheBoxHoldsItsTitleBesideTheWindowManagersButtons) {
  for (const std::string& caption : {std::string("Tavix"), std::string("System Prompt"), Tr("Tavix")}) {
    const auto box = ui::QtModalService::MakeMessageBox(nullptr, "OK", caption, platform::MB_OK);
    box->show();
    // The width needed is the caption in the title font plus the room reserved beside it.
    const int need = QFontMetrics(ui::QtModalService::TitleFont()).horizontalAdvance(QString::fromStdString(caption)) +
                     ui::QtModalService::kTitleRoom;
    EXPECT_GE(box->width(), need) << caption;
    // Each pass writes the same file, so the picture of the last caption remains.
    box->grab().save(QString::fromStdString(ArtefactDir("readability") + "/message-box.png"));
    box->hide();
  }
}

}  // namespace
}  // namespace tavix
