/*
 * Fills the PTZ pad's buttons, labels and speed list from the configuration and switches groups of
 * them on and off. Load describes each control as a step that joins the member, its id and its
 * look, hands the list to RunSkinSetSteps, and sets the list font last because that depends on the
 * list's height. EnablePad works through the two button groups, whose pointers lead to members of
 * this object and are good only while it lives.
 */
#include "View/liveview/PtzPadSkin.h"

#include <QFont>

#include "config/CClientConfig.h"
#include "ui/SkinSetStep.h"
#include "ui/base/CInitLanguage.h"

namespace tavix {

namespace {

// Changes its own copy of the step and returns it, so it can wrap a TextStep inside the list in
// Load. The title and the speed label are not wrapped and keep the alignment TextStep gives them.
SkinSetStep Centred(SkinSetStep step) {
  step.align = CStaticEx::kAlignCentre;
  return step;
}

}  // namespace

CPTZ8OriSkin::CPTZ8OriSkin() = default;
CPTZ8OriSkin::~CPTZ8OriSkin() = default;

void CPTZ8OriSkin::Load() {
  const CClientConfig& config = *CClientConfig::Instance();
  const PtzPadLook& look = config.PtzPadLook;
  const std::string& colour = config.TitleBarLook.Btn_TextColor;
  namespace id = ptzpad;
  // The expand button takes its look from the right bar's settings, the other controls from the
  // pad's own; the buttons and the list share the title bar's text colour.
  RunSkinSetSteps(*this, {
      ButtonStep(deploy, id::kDeploy, config.RightBarLook.Deploy, "", colour),
      ButtonStep(lock, id::kLock, look.Lock, "", colour),
      TextStep(title, look.TiltleInfo, Tr(look.TiltleInfo.Text)),
      ButtonStep(up, id::kUp, look.Up, "", colour),
      ButtonStep(leftUp, id::kLeftUp, look.Leftup, "", colour),
      ButtonStep(left, id::kLeft, look.Left, "", colour),
      ButtonStep(leftDown, id::kLeftDown, look.Leftdown, "", colour),
      ButtonStep(down, id::kDown, look.Down, "", colour),
      ButtonStep(rightDown, id::kRightDown, look.Rightdown, "", colour),
      ButtonStep(right, id::kRight, look.Right, "", colour),
      ButtonStep(rightUp, id::kRightUp, look.Rightup, "", colour),
      ButtonStep(sit, id::kSit, look.Sit, "", colour),
      Centred(TextStep(zoomLabel, look.Zoom, Tr(look.Zoom.Text))),
      ButtonStep(addZoom, id::kAddZoom, look.Addzoom, "", colour),
      ButtonStep(reduceZoom, id::kReduceZoom, look.Reducezoom, "", colour),
      Centred(TextStep(focusLabel, look.Focus, Tr(look.Focus.Text))),
      ButtonStep(addFocus, id::kAddFocus, look.Addfocus, "", colour),
      ButtonStep(reduceFocus, id::kReduceFocus, look.Reducefocus, "", colour),
      Centred(TextStep(apertureLabel, look.Aperture, Tr(look.Aperture.Text))),
      ButtonStep(addAperture, id::kAddAperture, look.Addaperture, "", colour),
      ButtonStep(reduceAperture, id::kReduceAperture, look.Reduceaperture, "", colour),
      TextStep(stepLabel, look.Step, Tr(look.Step.Text)),
      ListStep(stepList, id::kStep, look.ComboStep, colour),
  });
  // The list's font: "Arial", its pixel height the list's less 6; a list too low keeps its own.
  const int height = stepList.contentsRect().height() - 6;
  // A list 20 high inside its frame gives a 14 pixel font. At 6 or less the result is not
  // positive, which QFont does not accept as a pixel size.
  if (height > 0) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(height);
    stepList.SetTextFont(font);
  }
}

// Runs anticlockwise from up.
std::array<CxSkinButton*, 8> CPTZ8OriSkin::Directions() {
  return {&up, &leftUp, &left, &leftDown, &down, &rightDown, &right, &rightUp};
}

std::array<CxSkinButton*, 6> CPTZ8OriSkin::Lenses() {
  return {&addZoom, &reduceZoom, &addFocus, &reduceFocus, &addAperture, &reduceAperture};
}

void CPTZ8OriSkin::EnablePad(bool on, bool rectSelect) {
  // While rectangle positioning is on, the directions go off but the lens buttons and the switch
  // follow on alone, so the switch stays usable.
  for (CxSkinButton* b : Directions()) b->setEnabled(on && !rectSelect);
  for (CxSkinButton* b : Lenses()) b->setEnabled(on);
  sit.setEnabled(on);
}

}  // namespace tavix
