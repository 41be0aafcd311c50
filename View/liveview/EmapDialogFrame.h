#pragma once
// What the three e-map dialogs share about their frame: the hosted control placed at
// x 16, y 40 with the width less 32 and the height less 60, growing with the dialog; the
// title buttons kept at the top-right corner; rounded corners of 35 x 35; the title strip
// whose double click maximises or restores.
#include <QPoint>
#include <initializer_list>

#include "ui/CWndResizeInfo.h"

class QWidget;

namespace tavix {

// Centres the dialog on its screen, places the control and records the control and the
// title buttons (ids) in the layout list for the dialog's present size.
void SetUpEmapFrame(QWidget* dialog, QWidget* control, std::initializer_list<int> titleButtons,
                    CWndResizeInfo& layout);
// Moves the recorded windows for the dialog's size and rounds its corners.
void ApplyEmapFrame(QWidget* dialog, const CWndResizeInfo& layout);
// True for a point of the title strip that maximises or restores on a double click.
bool InEmapTitleStrip(QPoint point, int dialogWidth);

}  // namespace tavix
