/*
 * Sets up skinned controls in two phases. The Step functions only copy skin values and a control's
 * address into a SkinSetStep; RunSkinSetSteps later picks a Run helper by kind, and that helper
 * changes the control. A helper uses the one pointer that belongs to its kind without a null test,
 * so kind and pointer must be set together. Steps hold plain pointers, so the controls must still
 * exist when the table runs, and the set needs its dialog by then.
 */
#include "ui/SkinSetStep.h"

#include "config/CClientConfig.h"
#include "ui/CLoadBmp.h"
#include "ui/CSkinCbx.h"
#include "ui/CSkinSlider.h"
#include "ui/CStaticEx.h"
#include "ui/CSupperEdit.h"
#include "ui/CxSkinButton.h"
#include "ui/base/CInitLanguage.h"
#include "ui/kit/CDialogControls.h"

namespace tavix {

namespace {

void RunButton(CLoadBmp& set, const SkinSetStep& s) {
  set.InitSkinButton(s.visible, s.position, Tr(s.tip), s.button, s.id);
  // An empty string is still set as the caption; only a missing one leaves the button's text
  // alone.
  if (s.caption) s.button->SetButtonText(*s.caption);
  s.button->SetTextColor(ParseColor(s.colour));
  s.button->SetButtonCursor(kSkinCursorId);
}

void RunText(CLoadBmp& set, const SkinSetStep& s) {
  set.InitStaticText(s.visible, s.position, s.backColour, s.colour, s.text);
  if (s.caption) s.text->SetText(*s.caption);
  if (s.align) s.text->SetAlign(*s.align);
}

void RunList(CLoadBmp& set, const SkinSetStep& s) {
  set.InitSkinComboBox(s.visible, s.position, s.list, s.id, true);
  s.list->SetTextColor(ParseColor(s.colour));
}

void RunSlider(CLoadBmp& set, const SkinSetStep& s) {
  // InitSkinSlider takes the thumbs as normal, hover, disabled, pressed.
  set.InitSkinSlider(s.visible, s.position, s.thumbs[0], s.thumbs[1], s.thumbs[3], s.thumbs[2], s.slider, s.id,
                     Tr("System Prompt"), Tr("Load background image [FilePath] failed!"));
  s.slider->SetRange(0, s.maximum, false);
  s.slider->SetSliderCursor(kSkinCursorId);
}

void RunBox(CLoadBmp& set, const SkinSetStep& s) {
  CSupperEdit& box = *s.box;
  box.setParent(set.Dialog());
  ui::CDialogControls::TagControl(&box, s.id);
  box.setGeometry(CLoadBmp::ToQRect(CLoadBmp::ParseRectText(s.position)));
  box.setReadOnly(s.readOnly);
  // A false flag leaves the echo mode as it is, so running a step again does not undo Password.
  if (s.password) box.setEchoMode(QLineEdit::Password);
  // Qt hides a widget when setParent is called, so the box has to be shown explicitly. The step's
  // visible flag is not consulted here.
  box.show();
  box.UpdateFilter();
  box.SetAllowChars(kPasswordChars);
  box.SetAllowPaste(false);
}

}  // namespace

SkinSetStep ButtonStep(CxSkinButton& button, int id, const SkinButtonKeys& keys, std::string caption,
                       const std::string& colour) {
  SkinSetStep s;
  s.kind = SkinSetStep::Kind::Button;
  s.button = &button;
  s.id = id;
  s.visible = keys.IsVisible != 0;
  s.position = keys.Position;
  s.tip = keys.TipText;
  // The parameter is a plain string, so a button step has a caption even when the text is empty.
  s.caption = std::move(caption);
  s.colour = colour;
  return s;
}

SkinSetStep TextStep(CStaticEx& text, const SkinStaticKeys& keys, std::optional<std::string> content) {
  SkinSetStep s;
  s.kind = SkinSetStep::Kind::Text;
  s.text = &text;
  // Kept in the step only; RunText does not pass the id on.
  s.id = CStaticEx::kStaticId;
  s.visible = keys.Isvisible != 0;
  s.position = keys.Position;
  s.caption = std::move(content);
  s.colour = keys.TextColor;
  s.backColour = keys.BackColor;
  return s;
}

// The list's values come in a SkinSliderKeys record, of which only IsVisible and Position are
// read.
SkinSetStep ListStep(CSkinCbx& list, int id, const SkinSliderKeys& keys, const std::string& colour) {
  SkinSetStep s;
  s.kind = SkinSetStep::Kind::List;
  s.list = &list;
  s.id = id;
  s.visible = keys.IsVisible != 0;
  s.position = keys.Position;
  s.colour = colour;
  return s;
}

// Visibility and position arrive as separate values, so the caller picks them from its own skin
// record; any nonzero visible shows the slider.
SkinSetStep SliderStep(CSkinSlider& slider, int id, int visible, const std::string& position,
                       const SliderThumbs& thumbs, int maximum) {
  SkinSetStep s;
  s.kind = SkinSetStep::Kind::Slider;
  s.slider = &slider;
  s.id = id;
  s.visible = visible != 0;
  s.position = position;
  s.thumbs = thumbs;
  s.maximum = maximum;
  return s;
}

SkinSetStep BoxStep(CSupperEdit& box, int id, const std::string& position, bool readOnly, bool password) {
  SkinSetStep s;
  s.kind = SkinSetStep::Kind::Box;
  s.box = &box;
  s.id = id;
  s.visible = true;
  s.position = position;
  s.readOnly = readOnly;
  s.password = password;
  return s;
}

void RunSkinSetSteps(CLoadBmp& set, const std::vector<SkinSetStep>& steps) {
  for (const SkinSetStep& s : steps) {
    // There is no default case: a new Kind needs its own case here, or its steps are passed over
    // silently.
    switch (s.kind) {
      case SkinSetStep::Kind::Button: RunButton(set, s); break;
      case SkinSetStep::Kind::Text: RunText(set, s); break;
      case SkinSetStep::Kind::List: RunList(set, s); break;
      case SkinSetStep::Kind::Slider: RunSlider(set, s); break;
      case SkinSetStep::Kind::Box: RunBox(set, s); break;
    }
  }
}

// The index order matters: RunSlider takes 2 as pressed and 3 as disabled and swaps the two for
// InitSkinSlider. The names are copied, so a table keeps its values if the configuration changes
// later.
SliderThumbs ColourPanelThumbs() {
  const ColorPanelLook& look = CClientConfig::Instance()->ColorPanelLook;
  return {look.SliderBackImage_Up, look.SliderBackImage_Over, look.SliderBackImage_Down,
          look.SliderBackImage_Disable};
}

}  // namespace tavix
