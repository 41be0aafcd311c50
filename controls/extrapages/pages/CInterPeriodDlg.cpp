/*
 * Configures the shared period dialog for event link schedules by filling an options object with
 * callbacks. The show callback turns a stored section into the begin, end and enable box of a row,
 * and the store callback takes a row back into the section. Both go through a local TimeSection
 * copied bytewise from the shared type.
 */
#include "controls/extrapages/pages/CInterPeriodDlg.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "controls/extrapages/CExtrapagesCtrl.h"
#include "controls/extrapages/PageTranslate.h"
#include "controls/extrapages/model/LinkageRows.h"

namespace tavix::extrapages {

namespace {

namespace el = devproto::eventlink;
namespace period = configkit::period;
// The memcpy calls between the two types copy one whole section, so a size difference would cut
// data off or run past the end.
static_assert(sizeof(el::TimeSection) == sizeof(period::Section));

el::TimeSection FromShared(const period::Section& s) {
  el::TimeSection t;
  std::memcpy(&t, &s, sizeof t);
  return t;
}

}  // namespace

configkit::PeriodOptions PeriodOptions(CExtrapagesCtrl* control) {
  configkit::PeriodOptions o;
  o.layout = configkit::PeriodOptions::Layout::EnableBox;
  // The callbacks keep the raw control pointer, so the control must outlive the dialog that uses
  // them.
  o.translate = [control](const char* english) { return control ? control->Translate(english) : std::string(english); };
  if (control) {
    o.translateWindow = [control](QWidget* window, const ui::DialogTemplate& source) {
      TranslatePageWindow(window, control->Lang(), &source);
    };
  }
  o.objectName = "CInterPeriodDlg";
  o.lastDay = 6;
  o.unsetDayEditsFirst = false;
  o.skipSpontaneousShow = true;
  o.show = [](const period::Section& shared, int) {
    const el::TimeSection s = FromShared(shared);
    period::Row row;
    row.begin = linkrows::ShownSeconds(s.beginHour, s.beginMinute, s.beginSecond);
    row.end = linkrows::ShownSeconds(s.endHour, s.endMinute, s.endSecond);
    // Just the value 1 ticks the box; any other stored number shows as off.
    row.boxes.regular = s.enable == 1;
    return row;
  };
  o.store = [](period::Section& shared, const period::Row& row, int) {
    // Starting from the stored bytes keeps whatever StoreSection does not set.
    el::TimeSection s = FromShared(shared);
    linkrows::StoreSection(s, row.begin, row.end, row.boxes.regular);
    std::memcpy(&shared, &s, sizeof s);
  };
  // The translator is copied into the callback because o is local to this function. Untranslated,
  // k = 2 gives "Period 2 TimeSetting Error!"; snprintf cuts longer text at 159 bytes.
  o.periodError = [translate = o.translate](int k) {
    char text[160];
    std::snprintf(text, sizeof text, "%s %d %s", translate("Period").c_str(), k,
                  translate("TimeSetting Error!").c_str());
    return std::string(text);
  };
  return o;
}

}  // namespace tavix::extrapages
