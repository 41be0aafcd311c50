/*
 * Dresses the PTZ panel's controls from the client configuration and later switches them on and
 * off. Load hands one step per control to RunSkinSetSteps, then applies the skin's enable flags
 * and gives the three lists a common font. EnableControls and SetRunButtonTexts work on the same
 * member controls afterwards. The skin's flags are read from the configuration at each call, so no
 * enable state is stored here.
 */
#include "ui/CPTZSkin.h"

#include <QFont>

#include <vector>

#include "config/CClientConfig.h"
#include "ui/ControlIds.h"
#include "ui/SkinSetStep.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

namespace {

// A PTZ button: its translated tool tip is also its caption.
SkinSetStep PtzButton(CxSkinButton& button, int id, const SkinButtonKeys& keys, const std::string& colour) {
  // The skin's TipText serves as the translation key, and its translation is passed as the
  // button's text.
  return ButtonStep(button, id, keys, Tr(keys.TipText), colour);
}

}  // namespace

CPTZSkin::CPTZSkin() = default;
CPTZSkin::~CPTZSkin() = default;

void CPTZSkin::Load() {
  const CClientConfig& config = *CClientConfig::Instance();
  const PtzPanelLook& look = config.PtzPanelLook;
  const std::string& colour = config.TitleBarLook.Btn_TextColor;
  namespace id = ids::ptz;
  // The expand button takes its record from the right bar's look, while the other steps use the
  // PTZ look. It gets an empty text because it has no caption.
  RunSkinSetSteps(*this, {
      ButtonStep(deploy, id::kDeploy, config.RightBarLook.Deploy, "", colour),
      TextStep(title, look.TiltleInfo, Tr(look.TiltleInfo.Text)),
      PtzButton(aux, id::kAux, look.Aux, colour),
      PtzButton(flip, id::kFlip, look.Flip, colour),
      PtzButton(autoPan, id::kAutoPan, look.AutoPan, colour),
      PtzButton(autoScan, id::kAutoScan, look.AutoScan, colour),
      PtzButton(light, id::kLight, look.Light, colour),
      PtzButton(wiper, id::kWiper, look.Wiper, colour),
      TextStep(presetLabel, look.Preset, Tr(look.Preset.Text)),
      ListStep(presetList, id::kPresetList, look.ComboPreset, colour),
      PtzButton(goPreset, id::kGoPreset, look.GoPreset, colour),
      PtzButton(setupPreset, id::kSetupPreset, look.SetupPreset, colour),
      TextStep(autoTourLabel, look.AutoTour, Tr(look.AutoTour.Text)),
      ListStep(autoTourList, id::kAutoTourList, look.ComboAutoTour, colour),
      PtzButton(runAutoTour, id::kRunAutoTour, look.RunAutoTour, colour),
      PtzButton(setupAutoTour, id::kSetupAutoTour, look.SetupAutoTour, colour),
      TextStep(patternLabel, look.Pattern, Tr(look.Pattern.Text)),
      ListStep(patternList, id::kPatternList, look.ComboPattern, colour),
      PtzButton(runPattern, id::kRunPattern, look.RunPattern, colour),
      PtzButton(setupPattern, id::kSetupPattern, look.SetupPattern, colour),
  });
  // Only these four buttons have a flag that counts here, and only the value 1 enables: 0 or 2
  // both disable.
  aux.setEnabled(look.Aux.Enable == 1);
  flip.setEnabled(look.Flip.Enable == 1);
  light.setEnabled(look.Light.Enable == 1);
  wiper.setEnabled(look.Wiper.Enable == 1);

  // One font for the three lists, its pixel height the Preset list's less 6; a list too
  // low for a font keeps its own.
  const int height = presetList.contentsRect().height() - 6;
  // The height is read after the steps have run. A list 26 pixels high inside its frame gives a 20
  // pixel font; one of 6 or less would give a pixel size of zero or below, which QFont does not
  // accept.
  if (height > 0) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(height);
    for (CSkinCbx* list : {&presetList, &patternList, &autoTourList}) list->SetTextFont(font);
  }
}

void CPTZSkin::EnableControls(int enable) {
  const PtzPanelLook& look = CClientConfig::Instance()->PtzPanelLook;
  // The fifteen controls; a flag pointer means "only when the skin enables it".
  const struct {
    QWidget* control;
    const int* skinEnable;
  } controls[] = {
      {&aux, &look.Aux.Enable},     {&flip, &look.Flip.Enable},       {&autoPan, nullptr},
      {&autoScan, nullptr},         {&light, &look.Light.Enable},     {&wiper, &look.Wiper.Enable},
      {&goPreset, nullptr},         {&setupPreset, nullptr},          {&presetList, nullptr},
      {&runAutoTour, nullptr},      {&setupAutoTour, nullptr},        {&autoTourList, nullptr},
      {&runPattern, nullptr},       {&setupPattern, nullptr},         {&patternList, nullptr},
  };
  // Both conditions must hold. With enable 1 and a Light flag of 0, the light button stays
  // disabled while autoPan, which has no flag pointer, is enabled; with enable 0 the flags no
  // longer matter.
  for (const auto& c : controls) c.control->setEnabled(enable != 0 && (!c.skinEnable || *c.skinEnable == 1));
}

void CPTZSkin::SetRunButtonTexts(std::string tourText, std::string patternText) {
  // The pairs hold pointers to the buttons and to the by-value parameters, so copying a pair into
  // the loop variables copies no button or string.
  for (auto [button, text] : {std::pair{&runAutoTour, &tourText}, std::pair{&runPattern, &patternText}}) {
    if (!text->empty()) button->SetButtonText(*text);
    button->hide();
    button->show();
  }
}

}  // namespace tavix
