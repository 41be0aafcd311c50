#pragma once
// Bitmap set of the PTZ panel ("PTZ_config.ini"): the expand button shared with the other
// panels of the right bar (placed by "right_config.ini"), the title, six function buttons,
// and three groups of label, drop-down list and two buttons for presets, tours and
// patterns. Button captions are the translated tool tips, in the title bar's caption colour.
#include <string>

#include "ui/CLoadBmp.h"
#include "ui/CSkinCbx.h"
#include "ui/CStaticEx.h"
#include "ui/CxSkinButton.h"

namespace tavix {

class CPTZSkin : public CLoadBmp {
 public:
  CPTZSkin();
  ~CPTZSkin() override;

  void Load() override;
  // Non-zero: Aux, Flip, Light and Wiper follow their skin's _Enable flag, every other PTZ
  // button and the three lists are enabled. Zero: all fifteen are disabled. The expand
  // button and the labels are never touched.
  void EnableControls(int enable);
  // Sets the captions of the tour and pattern run buttons and repaints both (each ends
  // shown). An empty text keeps that button's previous caption.
  void SetRunButtonTexts(std::string tourText, std::string patternText);

  CxSkinButton deploy;
  CStaticEx title;
  CxSkinButton aux;
  CxSkinButton flip;
  CxSkinButton autoPan;
  CxSkinButton autoScan;
  CxSkinButton light;
  CxSkinButton wiper;
  CStaticEx presetLabel;
  CxSkinButton goPreset;
  CxSkinButton setupPreset;
  CSkinCbx presetList;
  CStaticEx autoTourLabel;
  CxSkinButton runAutoTour;
  CxSkinButton setupAutoTour;
  CSkinCbx autoTourList;
  CStaticEx patternLabel;
  CxSkinButton runPattern;
  CxSkinButton setupPattern;
  CSkinCbx patternList;
};

}  // namespace tavix
