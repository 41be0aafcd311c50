/*
 * Builds a dialog's child widgets from control records and lets the dialog reach them by number.
 * Each widget is tagged with its id, placed from dialog units and connected to a notifier that the
 * dialog object shares with its signal lambdas. Getters and setters find the widget by its tag and
 * branch on its Qt type. Lookups on the application's thread use cached id tables, others walk the
 * children. SetItemText and SetCurSel run in a quiet scope, so that their changes are not reported
 * as the operator's.
 */
#include "ui/kit/CDialogControls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QChildEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTextCursor>
#include <QThread>
#include <QTreeWidget>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/Log.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/DateTimePicker.h"
#include "ui/kit/EditTextValidator.h"
#include "ui/kit/IpAddressEdit.h"
#include "ui/kit/ReportListView.h"

namespace tavix::ui {
namespace {

const char* const kIdProperty = "ctrlId";
const char* const kNoTranslateProperty = "tavixNoTranslate";
const char* const kMaxCharsProperty = "tavixMaxChars";

QString Q(const std::string& text) { return QString::fromStdString(text); }

// An untagged object reads as 0, the same as one tagged 0; code that must tell them apart tests
// the property's validity itself.
int TagOf(const QObject* object) {
  const QVariant tag = object->property(kIdProperty);
  return tag.isValid() ? tag.toInt() : 0;
}

// The first direct child of the parent tagged with the id, by a walk over its children.
QWidget* ScanChildren(const QObject* parent, int id) {
  for (QObject* child : parent->children()) {
    if (!child->isWidgetType()) continue;
    const QVariant tag = child->property(kIdProperty);
    // Without the validity test an untagged child would convert to 0 and answer a search for id 0.
    if (tag.isValid() && tag.toInt() == id) return static_cast<QWidget*>(child);
  }
  return nullptr;
}

// Id tables of the parents looked up on the UI thread: each id's tagged direct children in
// the order they joined. A child added (tagged already) or tagged as the parent's last
// child joins its id's list; one tagged further up, or a parent's child list that could not
// be followed, makes the table stale, and the next lookup builds it again. Entries that
// left the parent, went or were tagged again are passed over when read.
class IdTables final : public QObject {
 public:
  static IdTables* Get() {
    // The application object owns the tables. The QPointer turns null when they are deleted with
    // it, so a later call makes new tables for a new application or returns null when there is
    // none.
    static QPointer<IdTables> tables;
    QCoreApplication* app = QCoreApplication::instance();
    if (!tables && app) tables = new IdTables(app);
    return tables.data();
  }

  // Takes candidates from the id's list and checks each against the widget's present state,
  // because entries are not removed when a widget leaves or is tagged again.
  QWidget* Find(const QWidget* parent, int id) {
    Table& table = TableOf(parent);
    if (table.stale) Rebuild(parent, table);
    QWidget* first = nullptr;
    int found = 0;
    if (auto it = table.ids.find(id); it != table.ids.end()) {
      for (const QPointer<QWidget>& entry : it->second) {
        QWidget* widget = entry.data();
        // A widget can stand in the list twice, for example when it was tagged twice with the same
        // id; comparing with first keeps it from counting as a second control.
        if (!widget || widget->parent() != parent || TagOf(widget) != id || widget == first) continue;
        if (!first) first = widget;
        ++found;
      }
    }
    // Several of one id (static texts): the first in the parent's child order.
    if (found > 1) return ScanChildren(parent, id);
    return first;
  }

  // Follows a new tag in the parent's table. Without a current table there is nothing to do, since
  // the next Find reads the tags anew.
  void Tagged(QWidget* widget, int id) {
    QObject* parent = widget->parent();
    if (!parent || !parent->isWidgetType()) return;
    auto it = tables_.find(parent);
    if (it == tables_.end() || it->second.stale || it->second.owner != parent) return;
    // Appending keeps the list in child order only for the last child. A radio button that opens a
    // new QButtonGroup is followed by that group among the host's children, so it takes the stale
    // path.
    if (!parent->children().isEmpty() && parent->children().last() == widget) it->second.ids[id].emplace_back(widget);
    else it->second.stale = true;
  }

 protected:
  // Catches widgets that join a watched parent with their tag already set, such as one moved from
  // another parent. A control made by MakeWidget is still untagged at this moment and is entered
  // by Tagged later.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ChildAdded) {
      auto* added = static_cast<QChildEvent*>(event);
      auto it = tables_.find(watched);
      QObject* child = added->child();
      if (it != tables_.end() && !it->second.stale && child && child->isWidgetType()) {
        const QVariant tag = child->property(kIdProperty);
        if (tag.isValid()) it->second.ids[tag.toInt()].emplace_back(static_cast<QWidget*>(child));
      }
    }
    // The events are only observed; true would keep them from the parent widget.
    return false;
  }

 private:
  struct Table {
    QPointer<const QObject> owner;  // null once the parent went (its address may come back)
    bool stale = true;
    std::unordered_map<int, std::vector<QPointer<QWidget>>> ids;
  };

  explicit IdTables(QObject* app) : QObject(app) {}

  Table& TableOf(const QWidget* parent) {
    auto it = tables_.find(parent);
    // The address alone is no proof: a new widget may lie where a deleted one was. The owner
    // pointer is null for a deleted parent, so such an entry is set up again.
    if (it != tables_.end() && it->second.owner == parent) return it->second;
    auto* watched = const_cast<QWidget*>(parent);
    watched->installEventFilter(this);
    // The lambda uses the parent's address only as a key and does not read through it, as the
    // widget is being destroyed by then.
    QObject::connect(watched, &QObject::destroyed, this, [this, parent] { tables_.erase(parent); });
    Table& table = tables_[parent];
    // A fresh table is stale by default, so the Find that asked for it fills it at once.
    table = Table{};
    table.owner = parent;
    return table;
  }

  static void Rebuild(const QWidget* parent, Table& table) {
    table.ids.clear();
    for (QObject* child : parent->children()) {
      if (!child->isWidgetType()) continue;
      const QVariant tag = child->property(kIdProperty);
      if (tag.isValid()) table.ids[tag.toInt()].emplace_back(static_cast<QWidget*>(child));
    }
    table.stale = false;
  }

  std::unordered_map<const QObject*, Table> tables_;
};

// The tables have no lock, so they are used only when both the caller and the object live on the
// application's thread.
bool OnTablesThread(const QObject* parent) {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread() && parent->thread() == app->thread();
}

// Initial items of list-like controls and tab captions: texts separated by '|'.
std::vector<std::string> SplitItems(const std::string& caption) {
  std::vector<std::string> items;
  if (caption.empty()) return items;
  size_t start = 0;
  while (true) {
    const size_t bar = caption.find('|', start);
    // Empty parts are kept: "A||B" gives "A", "" and "B", and "A|" gives "A" and "". Only an empty
    // caption gives no items.
    items.push_back(caption.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return items;
}

// Captions of these kinds pass through Translate unchanged, and CreateControl marks their widgets
// as not to be translated.
bool IsAlwaysNoTranslate(CtrlKind kind) {
  switch (kind) {
    case CtrlKind::Edit:
    case CtrlKind::ComboDropList:
    case CtrlKind::ComboDropDown:
    case CtrlKind::DateTimePicker:
    case CtrlKind::IpAddress:
    case CtrlKind::HotKey:
    case CtrlKind::Picture:  // its text would replace the picture
      return true;
    default:
      return false;
  }
}

// Strict decimal parse: optional blanks, an optional '-' (signed only), digits, blanks.
bool ParseDecimalText(const std::string& text, bool isSigned, int64_t& value) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < n && text[i] == '-') {
    if (!isSigned) return false;
    negative = true;
    ++i;
  }
  const size_t digitsStart = i;
  int64_t magnitude = 0;
  while (i < n && text[i] >= '0' && text[i] <= '9') {
    magnitude = magnitude * 10 + (text[i] - '0');
    // Tested after every digit, so the next multiplication by ten stays far inside 64 bits however
    // long the text is.
    if (magnitude > 4294967295LL) return false;
    ++i;
  }
  if (i == digitsStart) return false;
  while (i < n && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i != n) return false;
  value = negative ? -magnitude : magnitude;
  // The shared limit above is that of unsigned numbers, so the signed range needs its own test:
  // "-2147483648" passes, "2147483648" does not.
  if (isSigned) return value >= INT32_MIN && value <= INT32_MAX;
  return value <= UINT32_MAX;
}

// Cuts a multi-line edit's text to its limit after a change.
void EnforcePlainTextLimit(QPlainTextEdit* edit) {
  const int limit = edit->property(kMaxCharsProperty).toInt();
  // An unset property converts to 0, so an edit without a limit and one with limit 0 are both left
  // alone.
  if (limit <= 0) return;
  const QString text = edit->toPlainText();
  if (EditTextValidator::CodePoints(text) <= limit) return;
  int units = 0;
  for (int count = 0; count < limit && units < text.size(); ++count) {
    // The limit counts code points, while QString is indexed in UTF-16 units. With limit 2, a
    // letter followed by a surrogate pair gives units 1 and then 3, so the pair stays whole.
    units += (text[units].isHighSurrogate() && units + 1 < text.size() && text[units + 1].isLowSurrogate()) ? 2 : 1;
  }
  QTextCursor cursor = edit->textCursor();
  // Setting the text moves the cursor to the start. Its old position is kept for afterwards, or
  // the new end if the old one was cut away.
  const int position = std::min(cursor.position(), units);
  edit->setPlainText(text.left(units));
  cursor = edit->textCursor();
  cursor.setPosition(position);
  edit->setTextCursor(cursor);
}

}  // namespace

// Marks the time in which the program itself changes a control. It is a counter, not a flag, so
// nested scopes stay quiet until the outermost one ends, on any return path.
class CDialogControls::QuietScope {
 public:
  explicit QuietScope(Notifier* notifier) : notifier_(notifier) { ++notifier_->quiet; }
  ~QuietScope() { --notifier_->quiet; }
  QuietScope(const QuietScope&) = delete;
  QuietScope& operator=(const QuietScope&) = delete;

 private:
  Notifier* notifier_;
};

CDialogControls::CDialogControls(QWidget* host) : host_(host), notifier_(std::make_shared<Notifier>()) {}

CDialogControls::~CDialogControls() {
  // Controls may outlive this object by a moment (a dialog deletes its children after
  // its bases are gone): they must not call the handler any more.
  notifier_->handler = nullptr;
  notifier_->changed = nullptr;
}

// A control that cannot be made is passed over and the rest are still created; a result below the
// list's size tells the caller.
int CDialogControls::CreateControls(const std::vector<ControlSpec>& controls) {
  int made = 0;
  for (const ControlSpec& control : controls) {
    if (CreateControl(control)) ++made;
  }
  return made;
}

std::string CDialogControls::Translate(const ControlSpec& control, const std::string& text) const {
  if (text.empty() || (control.style & CtrlStyle::NoTranslate) || IsAlwaysNoTranslate(control.kind)) return text;
  return CInitLanguage::GetInstance()->GetString(text);
}

// Makes the bare widget for a kind, as a child of the host, which thereby owns it. Id, geometry,
// visibility and signals are added by CreateControl, so a widget taken from here alone cannot be
// found by id.
QWidget* CDialogControls::MakeWidget(const ControlSpec& control) {
  QWidget* parent = host_.data();
  const uint32_t style = control.style;
  switch (control.kind) {
    case CtrlKind::PushButton:
    case CtrlKind::DefPushButton: {
      auto* button = new QPushButton(Q(Translate(control, control.caption)), parent);
      if (control.kind == CtrlKind::DefPushButton) button->setDefault(true);
      return button;
    }
    case CtrlKind::CheckBox:
      return new QCheckBox(Q(Translate(control, control.caption)), parent);
    case CtrlKind::RadioButton: {
      auto* radio = new QRadioButton(Q(Translate(control, control.caption)), parent);
      // Radios of one dialog form groups from a GroupStart radio to the next one.
      if (!radioGroup_ || (style & CtrlStyle::GroupStart)) {
        // Only the current group is replaced; the previous one is still a child of the host and
        // keeps its own radios exclusive.
        radioGroup_ = new QButtonGroup(parent);
        radioGroup_->setExclusive(true);
      }
      radioGroup_->addButton(radio);
      return radio;
    }
    case CtrlKind::GroupBox:
      return new QGroupBox(Q(Translate(control, control.caption)), parent);
    case CtrlKind::Static: {
      auto* label = new QLabel(Q(Translate(control, control.caption)), parent);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case CtrlKind::Edit: {
      // The Password and Number styles take effect only on the single-line edit below.
      if (style & CtrlStyle::MultiLine) {
        auto* edit = new QPlainTextEdit(Q(control.caption), parent);
        edit->setReadOnly(style & CtrlStyle::ReadOnly);
        return edit;
      }
      auto* edit = new QLineEdit(Q(control.caption), parent);
      if (style & CtrlStyle::Password) edit->setEchoMode(QLineEdit::Password);
      edit->setReadOnly(style & CtrlStyle::ReadOnly);
      if (style & CtrlStyle::Number) {
        // The edit owns the validator. LimitText later finds this same one and sets its limit on
        // it, so the digits-only rule stays in force.
        auto* validator = new EditTextValidator(edit);
        validator->SetDigitsOnly(true);
        edit->setValidator(validator);
      }
      return edit;
    }
    case CtrlKind::ComboDropList:
    case CtrlKind::ComboDropDown: {
      auto* combo = new QComboBox(parent);
      // Being editable gives the combo the inner line edit that Connect and LimitText look for.
      combo->setEditable(control.kind == CtrlKind::ComboDropDown);
      if (combo->isEditable()) combo->setInsertPolicy(QComboBox::NoInsert);
      for (const std::string& item : SplitItems(control.caption)) combo->addItem(Q(item));
      // Adding the first item to an empty combo selects it; this takes the selection back, so the
      // box starts without one.
      combo->setCurrentIndex(-1);
      return combo;
    }
    case CtrlKind::ListBox: {
      auto* list = new QListWidget(parent);
      for (const std::string& item : SplitItems(control.caption)) list->addItem(Q(item));
      return list;
    }
    case CtrlKind::ReportList: {
      auto* report = new ReportListView(parent);
      report->SetCheckBoxes(style & CtrlStyle::CheckBoxes);
      int column = 0;
      for (const std::string& heading : SplitItems(control.caption)) {
        // Headings are translated one by one after splitting, so each is looked up by its own text
        // and not as part of the joined caption.
        report->InsertColumn(column++, Translate(control, heading));
      }
      return report;
    }
    case CtrlKind::Tree: {
      auto* tree = new QTreeWidget(parent);
      tree->setHeaderHidden(true);
      tree->setColumnCount(1);
      tree->setProperty("tavixCheckBoxes", static_cast<bool>(style & CtrlStyle::CheckBoxes));
      return tree;
    }
    case CtrlKind::Slider: {
      auto* slider = new QSlider((style & CtrlStyle::Vertical) ? Qt::Vertical : Qt::Horizontal, parent);
      slider->setRange(0, 100);
      return slider;
    }
    case CtrlKind::Progress: {
      auto* progress = new QProgressBar(parent);
      progress->setOrientation((style & CtrlStyle::Vertical) ? Qt::Vertical : Qt::Horizontal);
      progress->setRange(0, 100);
      progress->setValue(0);
      progress->setTextVisible(false);
      return progress;
    }
    case CtrlKind::Tab: {
      auto* tabs = new QTabBar(parent);
      for (const std::string& text : SplitItems(control.caption)) tabs->addTab(Q(Translate(control, text)));
      return tabs;
    }
    case CtrlKind::DateTimePicker:
      return new DateTimePicker((style & CtrlStyle::ShowNone) != 0, parent);
    case CtrlKind::IpAddress:
      return new IpAddressEdit(parent);
    case CtrlKind::HotKey:
      return new QKeySequenceEdit(parent);
    case CtrlKind::Picture: {
      auto* picture = new QLabel(parent);
      picture->setScaledContents(true);
      if (!control.caption.empty()) {
        QPixmap pixmap(Q(control.caption));
        // A picture that cannot be loaded leaves an empty label; the control still exists and can
        // be reached by its id.
        if (!pixmap.isNull()) picture->setPixmap(pixmap);
      }
      return picture;
    }
  }
  // Reached only for a kind value that none of the cases covers; CreateControl passes the null on.
  return nullptr;
}

// The signals are connected last, so whatever the widget sends while it is filled, such as a tab
// bar selecting its first tab, reaches no handler.
QWidget* CDialogControls::CreateControl(const ControlSpec& control) {
  if (!host_) {
    TAVIX_LOG_ERROR("control " + std::to_string(control.id) + " has no host");
    return nullptr;
  }
  QWidget* widget = MakeWidget(control);
  if (!widget) return nullptr;
  // Tagged right after it is made, while it is normally still the host's last child, so an
  // existing id table can take it without being rebuilt.
  TagControl(widget, control.id);
  if ((control.style & CtrlStyle::NoTranslate) || IsAlwaysNoTranslate(control.kind)) {
    widget->setProperty(kNoTranslateProperty, true);
  }
  // Units follow the font the host's controls are drawn in.
  QRect geometry = DluToPixels(DluBaseOf(host_->font()), control.x, control.y, control.cx, control.cy);
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    // A combo's template height includes its drop-down list; the box itself is one line.
    geometry.setHeight(std::min(geometry.height(), combo->sizeHint().height()));
  }
  widget->setGeometry(geometry);
  if (control.style & CtrlStyle::Disabled) widget->setEnabled(false);
  if (control.style & CtrlStyle::Hidden) {
    widget->hide();
  } else if (host_->isVisible()) {
    widget->show();
  }
  // Any other control with GroupStart ends the running radio group, so the next radio opens a new
  // one. For radios themselves MakeWidget has already handled the style.
  if (control.kind != CtrlKind::RadioButton && (control.style & CtrlStyle::GroupStart)) radioGroup_ = nullptr;
  Connect(widget, control.id);
  return widget;
}

// Picks the Qt signals by widget type and turns them into handler calls. Each connection has the
// widget or its owner as context and so ends with it. Sliders, trees and key sequence edits match
// no branch and send nothing from here.
void CDialogControls::Connect(QWidget* widget, int id) {
  // The lambdas hold only a weak reference, so they do not keep the notifier alive once the dialog
  // object is gone.
  std::weak_ptr<Notifier> weak = notifier_;
  auto notify = [weak, id](int code, bool userOnly) {
    // The lock keeps the notifier alive through the call, even if the handler destroys the dialog
    // object.
    std::shared_ptr<Notifier> notifier = weak.lock();
    if (!notifier || !notifier->handler) return;
    if (userOnly && notifier->quiet > 0) return;
    // A copy: the handler may replace itself.
    CommandHandler handler = notifier->handler;
    handler(id, code);
  };
  // The operator changed the control (the callers pass only the user's signals, or check
  // quiet for signals the program's changes send too).
  auto changed = [weak, id](bool checkQuiet) {
    std::shared_ptr<Notifier> notifier = weak.lock();
    if (!notifier || !notifier->changed) return;
    if (checkQuiet && notifier->quiet > 0) return;
    ChangeHandler handler = notifier->changed;
    handler(id);
  };
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    QObject::connect(button, &QAbstractButton::clicked, button, [notify, changed, button] {
      // The change is reported before the command, so the command handler already finds it
      // recorded. Plain push buttons hold no state and report only the click. Setting the check
      // state from code does not send clicked, so no quiet test is needed.
      if (button->isCheckable()) changed(false);
      notify(kClicked, false);
    });
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    // activated comes only from the operator, and also when the same item is chosen again, so a
    // notification does not prove a different selection.
    QObject::connect(combo, &QComboBox::activated, combo, [notify, changed] {
      changed(false);
      notify(kSelChange, false);
    });
    // Drop-down lists have no line edit, so only editable combos report typing.
    if (combo->lineEdit()) {
      QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [notify, changed] {
        changed(false);
        notify(kComboEditChange, false);
      });
    }
  } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
    // This signal comes from program changes as well, so both reports depend on the quiet counter.
    QObject::connect(list, &QListWidget::currentRowChanged, list, [notify, changed] {
      changed(true);
      notify(kSelChange, true);
    });
  } else if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
    // Changing tabs is a command only; it is not reported as a change by the operator.
    QObject::connect(tabs, &QTabBar::currentChanged, tabs, [notify] { notify(kSelChange, true); });
  } else if (auto* lineEdit = qobject_cast<QLineEdit*>(widget)) {
    // textEdited comes only from the operator; textChanged from the program's setText too.
    QObject::connect(lineEdit, &QLineEdit::textEdited, lineEdit, [changed] { changed(false); });
    QObject::connect(lineEdit, &QLineEdit::textChanged, lineEdit, [notify] { notify(kEditChange, false); });
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [notify, changed] {
      // This widget has no signal for typing alone, so the quiet counter has to tell the two
      // apart. The edit notification goes out in both cases, also during SetItemText.
      changed(true);
      notify(kEditChange, false);
    });
  }
}

// The lambdas read the handler from the notifier at each signal, so it may be set or replaced
// after the controls were made.
void CDialogControls::SetCommandHandler(CommandHandler handler) { notifier_->handler = std::move(handler); }

void CDialogControls::SetUserChangeHandler(ChangeHandler handler) { notifier_->changed = std::move(handler); }

QWidget* CDialogControls::GetDlgItem(int id) const { return FindControl(host_.data(), id); }

bool CDialogControls::ShowItem(int id, bool show) {
  QWidget* widget = GetDlgItem(id);
  if (!widget) return false;
  widget->setVisible(show);
  return true;
}

bool CDialogControls::EnableItem(int id, bool enable) {
  QWidget* widget = GetDlgItem(id);
  if (!widget) return false;
  widget->setEnabled(enable);
  return true;
}

// Sets the text in whatever form the widget's type has. False means no such control, a type
// without settable text, or no matching item in a drop-down list.
bool CDialogControls::SetItemText(int id, const std::string& text) {
  QWidget* widget = GetDlgItem(id);
  if (!widget) return false;
  const QString value = Q(text);
  QuietScope quiet(notifier_.get());
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    edit->setText(value);
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    plain->setPlainText(value);
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    button->setText(value);
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    group->setTitle(value);
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(value);
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    if (combo->isEditable()) {
      combo->setEditText(value);
    } else {
      // A drop-down list shows only its items: select the matching one.
      const int index = combo->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
      // The present selection stays as it was when no item matches the text exactly.
      if (index < 0) return false;
      combo->setCurrentIndex(index);
    }
  } else if (auto* keys = qobject_cast<QKeySequenceEdit*>(widget)) {
    // The portable form does not depend on the locale, and GetItemText writes the same one, so a
    // stored text such as "Ctrl+S" reads back unchanged.
    keys->setKeySequence(QKeySequence(value, QKeySequence::PortableText));
  } else {
    return false;
  }
  return true;
}

// A missing control, a type without text and an empty text all give "", so the result cannot tell
// them apart.
std::string CDialogControls::GetItemText(int id) const {
  QWidget* widget = GetDlgItem(id);
  if (!widget) return {};
  QString value;
  if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
    value = edit->text();
  } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    value = plain->toPlainText();
  } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
    value = button->text();
  } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
    value = group->title();
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    value = label->text();
  } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    value = combo->currentText();
  } else if (auto* keys = qobject_cast<QKeySequenceEdit*>(widget)) {
    value = keys->keySequence().toString(QKeySequence::PortableText);
  } else if (auto* picker = dynamic_cast<DateTimePicker*>(widget)) {
    // A picker set to no date gives the empty text.
    if (picker->HasDate()) value = picker->text();
  } else if (auto* list = qobject_cast<QListWidget*>(widget)) {
    if (QListWidgetItem* item = list->currentItem()) value = item->text();
  }
  return value.toStdString();
}

bool CDialogControls::SetDlgItemInt(int id, int value, bool isSigned) {
  const std::string text =
      isSigned ? std::to_string(value) : std::to_string(static_cast<uint32_t>(value));
  return SetItemText(id, text);
}

int CDialogControls::GetDlgItemInt(int id, bool* ok, bool isSigned) const {
  // Cleared before anything can fail. The return value is 0 on each failure too, so only ok tells
  // a real 0 from a missing control or unreadable text.
  if (ok) *ok = false;
  if (!GetDlgItem(id)) return 0;
  int64_t value = 0;
  if (!ParseDecimalText(GetItemText(id), isSigned, value)) return 0;
  if (ok) *ok = true;
  // An unsigned value above INT32_MAX comes back as a negative int: "4294967295" gives -1, and the
  // caller casts it back to unsigned.
  return isSigned ? static_cast<int>(value) : static_cast<int>(static_cast<uint32_t>(value));
}

// States are 0 clear, 1 checked and 2 partly checked, the last for check boxes only. A missing
// control needs no test of its own, because qobject_cast of null gives null and the calls fall
// through to false.
bool CDialogControls::CheckDlgButton(int id, int state) {
  QWidget* widget = GetDlgItem(id);
  if (state < 0 || state > 2) return false;
  if (auto* check = qobject_cast<QCheckBox*>(widget)) {
    // The third state stays enabled afterwards, so the operator's clicks then pass through it too.
    if (state == 2) check->setTristate(true);
    check->setCheckState(state == 0 ? Qt::Unchecked : (state == 1 ? Qt::Checked : Qt::PartiallyChecked));
    return true;
  }
  if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
    if (state == 2) return false;
    QButtonGroup* group = radio->group();
    // An exclusive group refuses to clear its checked button; a dialog may clear all.
    const bool exclusive = group && group->exclusive();
    // Lifted only for clearing and put back right after; checking a radio needs the group
    // exclusive, so that the previous one is cleared.
    if (exclusive && state == 0) group->setExclusive(false);
    radio->setChecked(state == 1);
    if (exclusive && state == 0) group->setExclusive(true);
    return true;
  }
  if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isCheckable()) {
    if (state == 2) return false;
    button->setChecked(state == 1);
    return true;
  }
  return false;
}

int CDialogControls::IsDlgButtonChecked(int id) const {
  QWidget* widget = GetDlgItem(id);
  if (auto* check = qobject_cast<QCheckBox*>(widget)) {
    switch (check->checkState()) {
      case Qt::Checked:
        return 1;
      case Qt::PartiallyChecked:
        return 2;
      default:
        return 0;
    }
  }
  // Radios and plain buttons know only 0 and 1; a button that cannot be checked gives 0.
  if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->isChecked() ? 1 : 0;
  return 0;
}

// An index out of range returns false and clears the selection, except on a tab bar, which keeps
// its present tab.
bool CDialogControls::SetCurSel(int id, int index) {
  QWidget* widget = GetDlgItem(id);
  if (!widget) return false;
  QuietScope quiet(notifier_.get());
  if (auto* report = dynamic_cast<ReportListView*>(widget)) {
    report->clearSelection();
    if (index < 0 || index >= report->GetItemCount()) {
      report->setCurrentItem(nullptr);
      return false;
    }
    return report->SetItemSelected(index, true);
  }
  if (auto* combo = qobject_cast<QComboBox*>(widget)) {
    const bool inRange = index >= 0 && index < combo->count();
    combo->setCurrentIndex(inRange ? index : -1);
    return inRange;
  }
  if (auto* list = qobject_cast<QListWidget*>(widget)) {
    const bool inRange = index >= 0 && index < list->count();
    list->setCurrentRow(inRange ? index : -1);
    // The current row and the selection are separate in Qt, so the selection is cleared as well.
    if (!inRange) list->clearSelection();
    return inRange;
  }
  if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
    if (index < 0 || index >= tabs->count()) return false;
    tabs->setCurrentIndex(index);
    return true;
  }
  return false;
}

int CDialogControls::GetCurSel(int id) const {
  QWidget* widget = GetDlgItem(id);
  if (auto* report = dynamic_cast<ReportListView*>(widget)) return report->GetSelectionMark();
  if (auto* combo = qobject_cast<QComboBox*>(widget)) return combo->currentIndex();
  if (auto* list = qobject_cast<QListWidget*>(widget)) {
    QListWidgetItem* item = list->currentItem();
    // An item can be current, that is hold the keyboard position, without being selected; that
    // counts as no selection.
    return item && item->isSelected() ? list->row(item) : -1;
  }
  if (auto* tabs = qobject_cast<QTabBar*>(widget)) return tabs->currentIndex();
  return -1;
}

// Sets the limit through a validator on line edits and through a change hook on multi-line edits,
// which take no validator. Calling it again only replaces the number.
bool CDialogControls::LimitText(int id, int maxChars) {
  QWidget* widget = GetDlgItem(id);
  // For a multi-line edit 0 means no limit, as EnforcePlainTextLimit reads it.
  if (maxChars < 0) maxChars = 0;
  QLineEdit* edit = qobject_cast<QLineEdit*>(widget);
  // A drop-down list has no line edit; edit is then null and the call ends in false.
  if (auto* combo = qobject_cast<QComboBox*>(widget)) edit = combo->lineEdit();
  if (edit) {
    if (dynamic_cast<IpAddressEdit*>(edit)) return false;  // fixed format of its own
    // The validator was made here (or for a number edit) and is owned by the edit.
    auto* validator = const_cast<EditTextValidator*>(dynamic_cast<const EditTextValidator*>(edit->validator()));
    if (!validator) {
      if (edit->validator()) return false;  // another validator owns the format
      validator = new EditTextValidator(edit);
      edit->setValidator(validator);
    }
    validator->SetMaxChars(maxChars);
    return true;
  }
  if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
    // The property doubles as the sign that the hook exists. It is read before being set, as
    // otherwise the first call would skip the connection; repeated calls would each add another
    // hook without it.
    const bool hooked = plain->property(kMaxCharsProperty).isValid();
    plain->setProperty(kMaxCharsProperty, maxChars);
    if (!hooked) {
      QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [plain] { EnforcePlainTextLimit(plain); });
    }
    // Text that is already too long is cut now, not at the next change.
    EnforcePlainTextLimit(plain);
    return true;
  }
  return false;
}

void CDialogControls::TagControl(QWidget* widget, int id) {
  if (!widget) return;
  // The property must be set before the table is told, because Find compares each entry with the
  // tag the widget carries.
  widget->setProperty(kIdProperty, id);
  widget->setObjectName(QStringLiteral("ctrl_%1").arg(id));
  if (OnTablesThread(widget)) {
    if (IdTables* tables = IdTables::Get()) tables->Tagged(widget, id);
  }
}

int CDialogControls::ControlId(const QWidget* widget) {
  if (!widget) return 0;
  return widget->property(kIdProperty).toInt();
}

// Looks only at direct children, so controls inside a nested page are found through that page.
// Both ways give the same widget; the scan serves other threads and the time without an
// application object.
QWidget* CDialogControls::FindControl(const QWidget* parent, int id) {
  if (!parent) return nullptr;
  if (OnTablesThread(parent)) {
    if (IdTables* tables = IdTables::Get()) return tables->Find(parent, id);
  }
  return ScanChildren(parent, id);
}

}  // namespace tavix::ui
