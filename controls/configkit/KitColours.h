#pragma once
// COLORREF values (0x00BBGGRR) as Qt colours.
#include <QColor>

#include "ui/base/ParseText.h"

namespace tavix::configkit {

inline QColor ToQColor(COLORREF colour) { return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)); }

}  // namespace tavix::configkit
