/*
 * Builds the margin page from a dialog template plus arrow buttons added by hand, and moves
 * margins between the edits and the decoder. The UI side copies what a job needs, posts it to the
 * page's queue and takes the result back in a callback. ShowDecoder starts a new generation and
 * reads the starting margins; StepMargin and OnCancelButton then read an output's block, change
 * its margins and write it back. Callbacks compare their generation, and mostly their output too,
 * before touching margins_, which is what ShowValues prints. The colour and list-layout helpers
 * are free functions, so that other pages can share them.
 */
#include "View/decoders/CNvdTVOutDlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <string>
#include <utility>

#include "View/decoders/CUpDownButtons.h"
#include "View/decoders/NvdPageTexts.h"
#include "config/CClientConfig.h"
#include "core/IDeviceDirectory.h"
#include "ui/CCtrlColorChange.h"
#include "ui/ResizeLayout.h"
#include "ui/base/CInitLanguage.h"
#include "ui/base/ParseText.h"

namespace tavix {
namespace {

using ui::CtrlKind;
using ui::CtrlStyle;
using D = CNvdTVOutDlg;
namespace t = nvd_page_texts;

// Shared by the labels, none of which is looked up by id.
constexpr int kStatic = 0xFFFF;

// The screen frame and the margins at its edges.
constexpr int kFrameX = 40, kFrameY = 34, kFrameW = 234, kFrameH = 180;
constexpr int kEditW = 30, kEditH = 13, kSpinW = 12;

// Positions are dialog units. The edits hang on the frame constants, so a changed frame size
// carries them along; the arrows in kSpins use the same constants.
ui::DialogTemplate MakeTemplate() {
  ui::DialogTemplate t;
  t.caption = "Tour";
  t.cx = 314;
  t.cy = 243;
  auto& c = t.controls;
  c.push_back({kStatic, CtrlKind::Static, t::kTvOut, 12, 12, 40, 10, 0});
  c.push_back({D::kOutputList, CtrlKind::ComboDropList, "", 54, 10, 60, 80, 0});
  c.push_back({D::kScreen, CtrlKind::GroupBox, "", kFrameX, kFrameY, kFrameW, kFrameH, CtrlStyle::NoTranslate});
  // Edit and arrow are centred as one group: 40 + (234 - 30 - 12) / 2 = 136. The height halves as
  // an integer: 34 + (180 - 13) / 2 = 117.
  const int midX = kFrameX + (kFrameW - kEditW - kSpinW) / 2;
  const int midY = kFrameY + (kFrameH - kEditH) / 2;
  c.push_back({kStatic, CtrlKind::Static, t::kTop, midX - 34, kFrameY + 12, 32, 10, 0});
  c.push_back({D::kTopEdit, CtrlKind::Edit, "0", midX, kFrameY + 10, kEditW, kEditH, CtrlStyle::ReadOnly | CtrlStyle::Number});
  c.push_back({kStatic, CtrlKind::Static, t::kBottom, midX - 34, kFrameY + kFrameH - 21, 32, 10, 0});
  c.push_back({D::kBottomEdit, CtrlKind::Edit, "0", midX, kFrameY + kFrameH - kEditH - 10, kEditW, kEditH,
               CtrlStyle::ReadOnly | CtrlStyle::Number});
  c.push_back({kStatic, CtrlKind::Static, t::kLeft, kFrameX + 10, midY - 12, 40, 10, 0});
  c.push_back({D::kLeftEdit, CtrlKind::Edit, "0", kFrameX + 10, midY, kEditW, kEditH, CtrlStyle::ReadOnly | CtrlStyle::Number});
  c.push_back({kStatic, CtrlKind::Static, t::kRight, kFrameX + kFrameW - 10 - kEditW - 24, midY - 12, 58, 10, 0});
  c.push_back({D::kRightEdit, CtrlKind::Edit, "0", kFrameX + kFrameW - 10 - kEditW - 24, midY, kEditW, kEditH,
               CtrlStyle::ReadOnly | CtrlStyle::Number});
  c.push_back({D::kCancel, CtrlKind::PushButton, t::kCancel, 250, 222, 50, 14, CtrlStyle::Hidden});
  return t;
}

// One arrow pair: its control id, the margin it steps, and its place in dialog units. The field is
// named here, so the order of kSpins doesn't matter.
struct Spin {
  int id;
  D::Field field;
  Qt::Orientation orientation;
  int x, y, cx, cy;
};

// Must give the same value as midX in MakeTemplate, or the arrows drift away from their edits.
// With 136 here the top arrows start at 136 + 30 + 1 = 167.
constexpr int SpinMidX() { return kFrameX + (kFrameW - kEditW - kSpinW) / 2; }
constexpr int SpinMidY() { return kFrameY + (kFrameH - kEditH) / 2; }
// Vertical arrows beside the top and bottom edits; horizontal ones under the side edits.
constexpr Spin kSpins[] = {
    {D::kTopSpin, D::kTop, Qt::Vertical, SpinMidX() + kEditW + 1, kFrameY + 6, kSpinW, 21},
    {D::kBottomSpin, D::kBottom, Qt::Vertical, SpinMidX() + kEditW + 1, kFrameY + kFrameH - kEditH - 14, kSpinW, 21},
    {D::kLeftSpin, D::kLeft, Qt::Horizontal, kFrameX + 10 + kEditW + 1, SpinMidY(), 22, kEditH},
    {D::kRightSpin, D::kRight, Qt::Horizontal, kFrameX + kFrameW - 10 - 23, SpinMidY(), 22, kEditH},
};

// Indexed by Field: ShowValues puts margins_[i] into kEdits[i], so this order has to stay top,
// bottom, left, right.
constexpr int kEdits[] = {D::kTopEdit, D::kBottomEdit, D::kLeftEdit, D::kRightEdit};

}  // namespace

// An empty skin colour falls back to a white ground or black text. Grandchildren are not visited,
// only the page and its direct children.
void ColourNvdPage(QWidget& page, const SkinMainSettings& settings) {
  const COLORREF back = ParseColor(settings.Ctl_BackColor.empty() ? "255,255,255" : settings.Ctl_BackColor);
  const COLORREF text = ParseColor(settings.Ctl_TextColor.empty() ? "0,0,0" : settings.Ctl_TextColor);
  auto paint = [&](QWidget& w) {
    QPalette palette = w.palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      palette.setColor(group, QPalette::Window, CCtrlColorChange::ToQColor(back));
      palette.setColor(group, QPalette::WindowText, CCtrlColorChange::ToQColor(text));
    }
    // Disabled controls get the ground but not the text colour, so they still look disabled.
    palette.setColor(QPalette::Disabled, QPalette::Window, CCtrlColorChange::ToQColor(back));
    w.setPalette(palette);
  };
  paint(page);
  // Without this Qt would not paint the palette's ground for a child widget.
  page.setAutoFillBackground(true);
  // Statics, group boxes and check boxes take the page's texts; edits, lists and buttons
  // keep the system's.
  for (QWidget* child : page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    // Apart from labels, kinds are matched by exact class name, so a subclass with its own
    // meta-object is left unpainted.
    const QString kind = QString::fromLatin1(child->metaObject()->className());
    if (qobject_cast<QLabel*>(child) || kind == "QGroupBox" || kind == "QCheckBox" || kind == "QRadioButton") paint(*child);
  }
}

// The first four numbers of each item tie it to the top, bottom, left and right edge in that
// order. Call this only when the page's controls have their final places, because the present
// geometry becomes the base for later resizing.
void RecordNvdListLayout(QWidget& page, int stretchId, std::initializer_list<int> rightIds, CWndResizeInfo& layout) {
  layout.items.clear();
  layout.baseWidth = page.width();
  layout.baseHeight = page.height();
  const QWidget* stretch = ui::CDialogControls::FindControl(&page, stretchId);
  // Without the list the layout has no items, so nothing is recorded to move.
  if (!stretch) return;
  const int top = stretch->geometry().top();
  for (QWidget* child : page.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    const int id = ui::CDialogControls::ControlId(child);
    if (child == stretch) {
      AddResizeItemByWnd(&page, child, 1, 1, 1, 1, 0, 0, layout.items);
    } else if (child->geometry().top() < top) {
      // Position decides, not id: a control starting level with the list already counts as below
      // it.
      AddResizeItemByWnd(&page, child, 1, 0, 1, 0, 0, 0, layout.items);
    } else if (std::find(rightIds.begin(), rightIds.end(), id) != rightIds.end()) {
      AddResizeItemByWnd(&page, child, 0, 1, 0, 1, 0, 0, layout.items);
    } else {
      AddResizeItemByWnd(&page, child, 0, 1, 1, 0, 0, 0, layout.items);
    }
  }
}

void ApplyNvdLayout(QWidget& page, const CWndResizeInfo& layout) {
  // A layout without a base size has nothing to scale from, so the controls stay where they are.
  if (layout.baseWidth <= 0 || layout.baseHeight <= 0) return;
  ApplyResizeLayout(&page, layout.baseWidth, layout.baseHeight, page.width(), page.height(), layout.items);
}

// The arrows are created before RecordLayout, which walks the existing children; one added later
// would not move with the page.
CNvdTVOutDlg::CNvdTVOutDlg(CNvdManager& decoders, IDeviceDirectory& directory, CClientConfig& config, QWidget* parent)
    : CSkinDialog(MakeTemplate(), parent), decoders_(decoders), directory_(directory), config_(config) {
  setObjectName(QStringLiteral("CNvdTVOutDlg"));
  setProperty("tavixTemplateId", kTemplateId);
  // Given a parent, the dialog becomes a plain child widget inside it instead of a window of its
  // own.
  if (parent) setWindowFlags(Qt::Widget);
  const ui::DluBase base = ui::DluBaseOf(font());
  for (const Spin& spin : kSpins) {
    const Field field = spin.field;
    auto* buttons = new CUpDownButtons(spin.orientation, [this, field](int step) { StepMargin(field, step); }, this);
    TagControl(buttons, spin.id);
    buttons->setGeometry(ui::DluToPixels(base, spin.x, spin.y, spin.cx, spin.cy));
    // Dark arrows on light faces, whatever the page's ground.
    QPalette arrows = buttons->palette();
    arrows.setColor(QPalette::Button, QColor(0xE8, 0xE8, 0xE8));
    arrows.setColor(QPalette::ButtonText, Qt::black);
    arrows.setColor(QPalette::WindowText, Qt::black);
    buttons->setPalette(arrows);
  }
  for (const int id : kEdits) {
    if (auto* edit = Item<QLineEdit>(id)) edit->setAlignment(Qt::AlignCenter);
  }
  ColourNvdPage(*this, config_.NvdOperate.MainSettings);
  ShowValues();
  RecordLayout();
}

// Controls are sorted by where their centre lies relative to the frame, so moving one in the
// template can change how it resizes. In template units the frame spans y 34 to 214 and a quarter
// is 45: the top edit's centre, near 50, falls in the top band, the bottom edit's, near 197, in
// the bottom band. The rest go left or right of the middle.
void CNvdTVOutDlg::RecordLayout() {
  // The screen frame takes the growth; the margins keep to its edges, centred along them.
  layout_.items.clear();
  layout_.baseWidth = width();
  layout_.baseHeight = height();
  const QWidget* screen = GetDlgItem(kScreen);
  const QRect frame = screen->geometry();
  for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    const QRect r = child->geometry();
    const QPoint c = r.center();
    if (child == screen) {
      AddResizeItemByWnd(this, child, 1, 1, 1, 1, 0, 0, layout_.items);
    } else if (!frame.contains(c)) {
      const bool below = c.y() > frame.bottom();
      // Outside the frame, what lies below it follows the bottom right corner and the other
      // controls stay at the top left.
      AddResizeItemByWnd(this, child, below ? 0 : 1, below ? 1 : 0, below ? 0 : 1, below ? 1 : 0, 0, 0, layout_.items);
    } else if (c.y() < frame.top() + frame.height() / 4) {
      // A single tied edge leaves the control centred along the other direction.
      AddResizeItemByWnd(this, child, 1, 0, 0, 0, 0, 0, layout_.items);
    } else if (c.y() > frame.bottom() - frame.height() / 4) {
      AddResizeItemByWnd(this, child, 0, 1, 0, 0, 0, 0, layout_.items);
    } else if (c.x() < frame.center().x()) {
      AddResizeItemByWnd(this, child, 0, 0, 1, 0, 0, 0, layout_.items);
    } else {
      AddResizeItemByWnd(this, child, 0, 0, 0, 1, 0, 0, layout_.items);
    }
  }
}

void CNvdTVOutDlg::resizeEvent(QResizeEvent* event) {
  CSkinDialog::resizeEvent(event);
  ApplyNvdLayout(*this, layout_);
}

// The queue is closed while the other members still exist, since its callbacks write to them.
CNvdTVOutDlg::~CNvdTVOutDlg() { calls_.Close(); }

// Once the calls have run, their results still have to be delivered on this thread, hence the
// event processing.
void CNvdTVOutDlg::WaitIdle() {
  calls_.WaitIdle();
  QCoreApplication::processEvents();
}

int CNvdTVOutDlg::CurrentOutput() const { return GetCurSel(kOutputList); }

// Empty when the output's first read failed or has not come back yet.
std::optional<CNvdTVOutDlg::Margins> CNvdTVOutDlg::InitialMargins(int output) const {
  const auto it = initial_.find(output);
  if (it == initial_.end()) return std::nullopt;
  return it->second;
}

// Reads 32-bit words at byte offsets 0, 4, 8 and 12, in the order of Field.
CNvdTVOutDlg::Margins CNvdTVOutDlg::MarginsOf(const NvdTvOutputBlock& block) {
  Margins m{};
  for (size_t i = 0; i < m.size(); ++i) m[i] = nvd_detail::Word(block.bytes, i * 4);
  return m;
}

// Touches the first 16 bytes only. Callers pass a block just read from the decoder, so the rest
// goes back as it came.
void CNvdTVOutDlg::SetMargins(NvdTvOutputBlock& block, const Margins& margins) {
  for (size_t i = 0; i < margins.size(); ++i) nvd_detail::SetWord(block.bytes, i * 4, margins[i]);
}

void CNvdTVOutDlg::ShowValues() {
  for (size_t i = 0; i < margins_.size(); ++i) SetDlgItemInt(kEdits[i], margins_[i]);
}

// Id 0 is ignored, and the page then keeps the decoder it had.
void CNvdTVOutDlg::ShowDecoder(int decoderId) {
  if (decoderId == 0) return;
  initial_.clear();
  ++generation_;
  // A write still under way belongs to the old generation, and its callback will return before
  // clearing the flag. Left set, it would block the arrows for good.
  writing_ = false;
  auto* list = Item<QComboBox>(kOutputList);
  // Filling the list would otherwise signal selection changes and start extra reads through
  // OnOutputChanged.
  const QSignalBlocker quiet(list);
  list->clear();
  decoderId_ = decoderId;
  const int outputs = std::min(decoders_.GetDevice(decoderId).OutputCount(), kMaxNvdDisplays);
  if (outputs <= 0) return;
  for (int i = 1; i <= outputs; ++i) list->addItem(QString::number(i));
  list->setCurrentIndex(0);

  struct Read {
    std::optional<Margins> shown;
    std::map<int, Margins> initial;
  };
  CNvdManager& decoders = decoders_;
  const uint64_t generation = generation_;
  calls_.Post(
      [&decoders, decoderId, outputs] {
        Read read;
        NvdTvOutputBlock block{};
        // Output 0 is read first for the display; the loop then collects the margins "Cancel"
        // returns to. An output whose read fails gets no entry.
        if (decoders.ReadTvBlock(decoderId, 0, block, kWaitMs) == 0) read.shown = MarginsOf(block);
        for (int output = 0; output < outputs; ++output) {
          if (decoders.ReadTvBlock(decoderId, output, block, kWaitMs) == 0) read.initial[output] = MarginsOf(block);
        }
        return read;
      },
      this, [this, generation](Read read) {
        // Another ShowDecoder has run since, so these margins may belong to a different decoder.
        if (generation != generation_) return;
        initial_ = std::move(read.initial);
        if (read.shown) {
          margins_ = *read.shown;
          ShowValues();
        }
      });
}

// The job works on copies of the id and output, so the page can move on while the decoder is being
// read.
void CNvdTVOutDlg::ReadAndShow(int output) {
  CNvdManager& decoders = decoders_;
  const int decoderId = decoderId_;
  const uint64_t generation = generation_;
  calls_.Post(
      [&decoders, decoderId, output]() -> std::optional<Margins> {
        NvdTvOutputBlock block{};
        if (decoders.ReadTvBlock(decoderId, output, block, kWaitMs) != 0) return std::nullopt;
        return MarginsOf(block);
      },
      this, [this, generation, output](std::optional<Margins> read) {
        // A failed read leaves the previous values on display.
        if (generation != generation_ || output != CurrentOutput() || !read) return;
        margins_ = *read;
        ShowValues();
      });
}

void CNvdTVOutDlg::OnOutputChanged() {
  const int output = CurrentOutput();
  if (output < 0) return;
  ReadAndShow(output);
}

// Only the sign of step counts: 5 moves a margin by one, just as 1 does.
void CNvdTVOutDlg::StepMargin(Field field, int step) {
  // One write at a time, so that each step starts from margins the decoder has taken.
  if (writing_ || step == 0) return;
  const int32_t value = margins_[field];
  if ((step > 0 && value >= kMaxMargin) || (step < 0 && value <= 0)) return;
  Margins wanted = margins_;
  // The clamp matters when the decoder reported a value out of range: 130 stepped down becomes
  // 100, and -5 stepped up becomes 0.
  wanted[field] = std::clamp(value + (step > 0 ? 1 : -1), 0, kMaxMargin);
  // A decoder deleted or replaced since it was shown gets nothing.
  const NvdDeviceInfo decoder = decoders_.GetDevice(decoderId_);
  if (decoder.id == 0 || decoder.id != decoderId_) return;
  const int output = CurrentOutput();
  if (output < 0 || decoder.loggedIn != 1) return;
  writing_ = true;
  CNvdManager& decoders = decoders_;
  const int decoderId = decoderId_;
  const uint64_t generation = generation_;
  calls_.Post(
      [&decoders, decoderId, output, wanted] {
        NvdTvOutputBlock block{};
        // Reading the block afresh keeps its other words current; if that fails, nothing is
        // written.
        if (decoders.ReadTvBlock(decoderId, output, block, kWaitMs) != 0) return false;
        SetMargins(block, wanted);
        return decoders.WriteTvBlock(decoderId, output, block, kWaitMs) == 0;
      },
      this, [this, generation, output, wanted](bool written) {
        if (generation != generation_) return;
        // Cleared before the output is compared, so switching outputs during a write does not
        // leave the arrows blocked.
        writing_ = false;
        if (!written || output != CurrentOutput()) return;
        // The new values are adopted only after a successful write; on failure edits and margins_
        // stay as they were.
        margins_ = wanted;
        ShowValues();
      });
}

// The starting margins are copied before the job is posted, because initial_ belongs to the UI
// thread.
void CNvdTVOutDlg::OnCancelButton() {
  const int output = CurrentOutput();
  if (output < 0) return;
  const std::optional<Margins> initial = InitialMargins(output);
  CNvdManager& decoders = decoders_;
  const int decoderId = decoderId_;
  const uint64_t generation = generation_;
  calls_.Post(
      [&decoders, decoderId, output, initial]() -> std::optional<Margins> {
        NvdTvOutputBlock block{};
        if (decoders.ReadTvBlock(decoderId, output, block, kWaitMs) != 0) return std::nullopt;
        // With no starting margins recorded, nothing is written and the decoder's present ones are
        // shown.
        if (!initial) return MarginsOf(block);
        SetMargins(block, *initial);
        if (decoders.WriteTvBlock(decoderId, output, block, kWaitMs) != 0) return std::nullopt;
        return initial;
      },
      this, [this, generation, output](std::optional<Margins> shown) {
        if (generation != generation_ || output != CurrentOutput() || !shown) return;
        margins_ = *shown;
        ShowValues();
      });
}

// The arrows don't arrive here; they call StepMargin through the callback given to them in the
// constructor.
void CNvdTVOutDlg::OnCommand(int id, int code) {
  if (id == kOutputList && code == kSelChange) {
    OnOutputChanged();
  } else if (id == kCancel && code == kClicked) {
    OnCancelButton();
  }
}

}  // namespace tavix
