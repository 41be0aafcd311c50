/*
 * Provides the pieces of a month calendar: day grid, labels, arrows and month picker, each laid
 * out at fixed pixel offsets, hit-tested and drawn with the caller's painter. Position or area
 * must be set before Layout in the grid and the picker, and the kind before the position or layout
 * of labels and arrows, because the later call reads what the earlier one stored. Marked days go
 * in and out as a bit mask, bit 0 being day 1. Nothing here asks for a repaint, so the caller does
 * that after a change.
 */
#include "controls/configkit/CalendarParts.h"

#include <QDate>
#include <QFontMetrics>
#include <QStringList>
#include <algorithm>
#include <QPainter>
#include <QPolygon>

#include "controls/configkit/KitColours.h"
#include "ui/base/CInitLanguage.h"

namespace tavix::configkit {

namespace {

QFont PartFont(const char* face, bool bold) {
  QFont font;
  font.setFamily(QString::fromUtf8(face));
  font.setPixelSize(12);
  font.setBold(bold);
  return font;
}

// TextDontClip lets text wider than its box be drawn whole instead of being cut off.
void CentredText(QPainter& painter, const QRect& box, const QString& text) {
  painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text);
}

}  // namespace

// A month outside 1 to 12 gives 0, with which CMonthGrid::Layout produces no day cells.
int DaysOfMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  return QDate(year, month, 1).daysInMonth();
}

// Qt counts Monday as 1 to Sunday as 7; the remainder makes Sunday 0, the first column of the
// grid.
int FirstWeekday(int year, int month) { return QDate(year, month, 1).dayOfWeek() % 7; }

CMonthGrid::CMonthGrid() : font_(PartFont("新宋体", false)) {}

// The area is 161 x 120 pixels: seven columns of 23 and six rows of 20, the pitch Layout uses.
void CMonthGrid::SetPosition(int x, int y) { rect_ = Ltrb(x + 7, y + 46, x + 168, y + 166); }

// Day 1 lands in the column of its weekday and the rest follow. With first 3 and 31 days, day 1 is
// cell 3 and day 31 is cell 33. Six rows are needed because a 31-day month that starts on Saturday
// reaches cell 36.
void CMonthGrid::Layout(int year, int month, uint32_t mask) {
  const int days = DaysOfMonth(year, month);
  const int first = FirstWeekday(year, month);
  const int left = rect_.left() + 2;
  const int top = rect_.top();
  int i = 0;
  for (int j = 0; j < 6; ++j) {
    for (int k = 0; k < 7; ++k) {
      Cell& cell = cells_[j * 7 + k];
      if ((j == 0 && k < first) || i >= days) {
        // Wipes what an earlier month left in the cell, so GetMask cannot pick up an old mark.
        cell = Cell{};
        continue;
      }
      // Each box is smaller than the 23 x 20 pitch, so a click in the gap between days hits
      // nothing.
      cell.rect = QRect(left + 23 * k, top + 20 * j, 19, 18);
      cell.year = year;
      cell.month = month;
      cell.day = i + 1;
      cell.state = (mask >> i) & 1u ? kMarked : kShown;
      ++i;
    }
  }
}

// Bits beyond the month's length do not survive Layout: a mask of 0xFFFFFFFF laid out for 30 days
// comes back as 0x3FFFFFFF.
uint32_t CMonthGrid::GetMask() const {
  uint32_t mask = 0;
  for (const Cell& cell : cells_) {
    if (cell.state == kMarked) mask |= 1u << (cell.day - 1);
  }
  return mask;
}

int CMonthGrid::HitTest(QPoint p) const {
  for (int i = 0; i < kCells; ++i) {
    if (cells_[i].state != kNotADay && cells_[i].rect.contains(p)) return i;
  }
  return -1;
}

// Ignores -1, so the result of HitTest can be passed straight in.
void CMonthGrid::Toggle(int index) {
  if (index < 0 || index >= kCells || cells_[index].state == kNotADay) return;
  cells_[index].state = cells_[index].state == kMarked ? kShown : kMarked;
}

void CMonthGrid::Paint(QPainter& painter) const {
  painter.fillRect(rect_, Qt::white);
  const QColor shade = ToQColor(RGB(255, 251, 229));
  // Shades the first and last columns, Sunday and Saturday; 138 is 6 * 23. The + 1 is there
  // because QRect::bottom() is the last row inside the rectangle.
  painter.fillRect(Ltrb(rect_.left(), rect_.top(), rect_.left() + 23, rect_.bottom() + 1), shade);
  painter.fillRect(Ltrb(rect_.left() + 138, rect_.top(), rect_.left() + 161, rect_.bottom() + 1), shade);
  painter.setFont(font_);
  for (const Cell& cell : cells_) {
    if (cell.state == kNotADay) continue;
    if (cell.state == kMarked) {
      painter.setPen(ToQColor(RGB(152, 203, 242)));
      painter.setBrush(ToQColor(RGB(211, 235, 246)));
      painter.drawRoundedRect(cell.rect.adjusted(0, 0, -1, -1), 1.5, 1.5);
      // The outline changed the pen, so it is set again for the number.
      painter.setPen(Qt::black);
    } else {
      painter.setPen(ToQColor(RGB(11, 103, 169)));
    }
    CentredText(painter, cell.rect, QString::number(cell.day));
  }
}

CCalendarLabel::CCalendarLabel() : font_(PartFont("Arial", true)) { SetKind(kYear); }

void CCalendarLabel::SetKind(int kind) {
  kind_ = kind;
  switch (kind) {
    case kHeader:
      back_ = RGB(102, 191, 238);
      fore_ = RGB(255, 255, 255);
      break;
    case kWeekdays:
      back_ = RGB(246, 250, 255);
      fore_ = RGB(77, 144, 192);
      break;
    default:
      back_ = RGB(234, 240, 247);
      fore_ = RGB(77, 144, 192);
      break;
  }
}

// A kind not listed here keeps the rectangle it had.
void CCalendarLabel::SetPosition(int x, int y) {
  switch (kind_) {
    case kYear:
      rect_ = Ltrb(x + 30, y + 9, x + 57, y + 17);
      break;
    case kHeader:
      rect_ = Ltrb(x + 2, y + 2, x + 172, y + 21);
      break;
    case kWeekdays:
      rect_ = Ltrb(x + 2, y + 21, x + 172, y + 46);
      break;
    default:
      break;
  }
}

void CCalendarLabel::SetNumbers(int a, int b) {
  if (kind_ == kYear) text_ = QString::number(a);
  // The second number is not padded: 2024 and 3 give "2024-3".
  if (kind_ == kHeader) text_ = QStringLiteral("%1-%2").arg(a).arg(b);
}

void CCalendarLabel::Paint(QPainter& painter) const {
  painter.fillRect(rect_, ToQColor(back_));
  painter.setFont(font_);
  painter.setPen(ToQColor(fore_));
  if (kind_ != kWeekdays) {
    CentredText(painter, rect_, text_);
    return;
  }
  static const char* const kNames[] = {"Sun.", "Mon.", "Tues.", "Wed.", "Thurs.", "Fri.", "Sat."};
  const CInitLanguage* language = CInitLanguage::GetInstance();
  QStringList names;
  // Looked up at each paint, so a changed language shows at the next one.
  for (const char* name : kNames) names << QString::fromStdString(language->GetString(name));
  // Names wider than their 23-pixel box are narrowed to fit, not run into the next one.
  QFont font = font_;
  int widest = 0;
  for (const QString& name : names) widest = std::max(widest, QFontMetrics(font).horizontalAdvance(name));
  // One stretch serves all seven names so that they match. A widest name of 40 pixels gives 55
  // percent; one of 60 would give 36 and is held at 50.
  if (widest > 22) font.setStretch(std::max(50, 100 * 22 / widest));
  painter.setFont(font);
  for (int d = 0; d < 7; ++d) {
    // The 5-pixel inset puts the first box at x + 7, the left edge of CMonthGrid for the same x,
    // so names and day columns line up.
    const QRect box = Ltrb(rect_.left() + 5 + 23 * d, rect_.top(), rect_.left() + 28 + 23 * d, rect_.bottom() + 1);
    CentredText(painter, box, names[d]);
  }
}

void CCalendarArrows::SetKind(int kind) {
  kind_ = kind;
  colour_ = kind == 1 ? RGB(77, 144, 192) : RGB(255, 255, 255);
}

// Kind 1 leaves x + 29 to x + 57 free between its arrows, where a kYear label with the same x
// fits. The other kinds fill that space with a clickable middle part.
void CCalendarArrows::Layout(int x, int y) {
  if (kind_ == 1) {
    items_.push_back({Ltrb(x + 9, y + 2, x + 29, y + 24), kLeft});
    items_.push_back({Ltrb(x + 57, y + 2, x + 77, y + 24), kRight});
  } else {
    items_.push_back({Ltrb(x + 7, y + 2, x + 30, y + 21), kLeft});
    items_.push_back({Ltrb(x + 30, y + 2, x + 145, y + 21), kMiddle});
    items_.push_back({Ltrb(x + 145, y + 2, x + 168, y + 21), kRight});
  }
}

// Returns the type of the part hit, not its index.
int CCalendarArrows::HitTest(QPoint p) const {
  for (const Item& item : items_) {
    if (item.rect.contains(p)) return item.type;
  }
  return -1;
}

void CCalendarArrows::Paint(QPainter& painter) const {
  painter.setPen(Qt::NoPen);
  painter.setBrush(ToQColor(colour_));
  for (const Item& item : items_) {
    // The middle part only takes clicks and has no arrow.
    if (item.type == kMiddle) continue;
    const int l = item.rect.left() + 5;
    // Uses left plus width because QRect::right() is one less. A 20 x 22 item at (9, 2) gives l
    // 14, r 24, t 6, b 20 and mid 13, so a left arrow has its tip at (14, 13).
    const int r = item.rect.left() + item.rect.width() - 5;
    const int t = item.rect.top() + 4;
    const int b = item.rect.top() + item.rect.height() - 4;
    const int mid = (t + b) / 2;
    QPolygon triangle;
    if (item.type == kLeft) {
      triangle << QPoint(l, mid) << QPoint(r, t) << QPoint(r, b);
    } else {
      triangle << QPoint(l, t) << QPoint(r, mid) << QPoint(l, b);
    }
    painter.drawPolygon(triangle);
  }
}

CMonthPicker::CMonthPicker() : font_(PartFont("Arial", true)) {}

void CMonthPicker::SetArea(int left, int top, int right, int bottom) { area_ = Ltrb(left, top, right, bottom); }

// Months run across, then down: row 2, column 1 is month 6. Every state goes back to 0, so a
// highlight must be set again after each call.
void CMonthPicker::Layout(int year) {
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 2; ++c) {
      Cell& cell = cells_[r * 2 + c];
      cell.month = r * 2 + c + 1;
      cell.year = year;
      cell.state = 0;
      cell.rect = QRect(area_.left() + 2 + 42 * c, area_.top() + 27 + 16 * r, 41, 16);
    }
  }
}

// The result is an index from 0, one less than the month.
int CMonthPicker::HitTest(int x, int y) const {
  for (int i = 0; i < 12; ++i) {
    if (cells_[i].rect.contains(x, y)) return i;
  }
  return -1;
}

void CMonthPicker::Paint(QPainter& painter) const {
  painter.setFont(font_);
  for (const Cell& cell : cells_) {
    // Only state 2 gets a frame and fill; for other states the number alone is drawn.
    if (cell.state == 2) {
      painter.setPen(ToQColor(RGB(127, 148, 183)));
      painter.setBrush(ToQColor(RGB(234, 240, 247)));
      painter.drawRect(cell.rect.adjusted(0, 0, -1, -1));
    }
    painter.setPen(ToQColor(RGB(77, 144, 192)));
    CentredText(painter, cell.rect, QString::number(cell.month));
  }
}

}  // namespace tavix::configkit
