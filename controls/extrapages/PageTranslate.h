#pragma once
// Translates a page's caption and its direct child windows through the control's language
// lookup. The English source of each text is the page's template (by control id), else the
// text the window had the first time it was translated, so a later language change
// translates from English again. Edits, IP address fields, lists and combo boxes carry
// device values and are never translated, nor are windows marked not to be.
#include <QWidget>

#include "controls/extrapages/model/CPageLang.h"
#include "ui/kit/DialogTemplate.h"

namespace tavix::extrapages {

void TranslatePageWindow(QWidget* window, const CPageLang& lang, const ui::DialogTemplate* source = nullptr);

}  // namespace tavix::extrapages
