/*
 * Translates a window's title and then the texts of its direct children, each by the same steps:
 * read the shown text, find its English source, look that up in CPageLang and write the result
 * back only if it differs. Sources that no template gives are kept on the widget itself as a
 * dynamic property, so they live exactly as long as the widget.
 */
#include "controls/extrapages/PageTranslate.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariant>
#include <optional>

#include "ui/kit/CDialogControls.h"

namespace tavix::extrapages {

namespace {

constexpr const char* kEnglishProperty = "tavixEnglish";

bool IsDataWindow(const QWidget* w) {
  if (w->property("tavixNoTranslate").toBool()) return true;
  return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QComboBox*>(w);
}

std::optional<QString> TextOf(const QWidget* w) {
  if (const auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
  if (const auto* group = qobject_cast<const QGroupBox*>(w)) return group->title();
  return std::nullopt;
}

void SetTextOf(QWidget* w, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(w)) label->setText(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(text);
  else if (auto* group = qobject_cast<QGroupBox*>(w)) group->setTitle(text);
}

const ui::ControlSpec* SpecOf(const ui::DialogTemplate* source, int id) {
  // Id 0 counts as no id, so such a control falls back to its remembered text.
  if (!source || id == 0) return nullptr;
  for (const ui::ControlSpec& control : source->controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

// The English text of the window: the template's, else what it showed first.
std::string EnglishOf(QWidget* w, const QString& shown, const ui::ControlSpec* spec) {
  // An empty template caption gives an empty source, which the caller skips: a text filled in at
  // run time then stays as it is.
  if (spec) return spec->caption;
  const QVariant kept = w->property(kEnglishProperty);
  if (kept.isValid()) return kept.toString().toStdString();
  // The first pass takes the shown text for English, so it must come before a translated text is
  // set. A text set later does not replace the kept one: a label first seen as "Save" is
  // translated from "Save" again on the next pass, whatever it shows by then.
  w->setProperty(kEnglishProperty, shown);
  return shown.toStdString();
}

}  // namespace

void TranslatePageWindow(QWidget* window, const CPageLang& lang, const ui::DialogTemplate* source) {
  if (!window) return;
  {
    const std::string english =
        source && !source->caption.empty() ? source->caption : EnglishOf(window, window->windowTitle(), nullptr);
    if (!english.empty()) {
      const QString translated = QString::fromStdString(lang.GetPageLangText(english));
      if (translated != window->windowTitle()) window->setWindowTitle(translated);
    }
  }
  for (QObject* object : window->children()) {
    if (!object->isWidgetType()) continue;
    auto* child = static_cast<QWidget*>(object);
    if (child->isWindow() || IsDataWindow(child)) continue;
    const std::optional<QString> shown = TextOf(child);
    if (!shown) continue;
    const ui::ControlSpec* spec = SpecOf(source, ui::CDialogControls::ControlId(child));
    if (spec && (spec->style & ui::CtrlStyle::NoTranslate)) continue;
    const std::string english = EnglishOf(child, *shown, spec);
    if (english.empty()) continue;
    const QString translated = QString::fromStdString(lang.GetPageLangText(english));
    if (translated != *shown) SetTextOf(child, translated);
  }
}

}  // namespace tavix::extrapages
