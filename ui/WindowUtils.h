#pragma once
// Screens, window placement, messages and the common message box.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <string>

class QWidget;

namespace tavix {

// The full area, respectively the work area (without panels), of the screen nearest to
// the window (the primary screen for a null window). 0; or -1 and an empty rectangle
// (0, 0, 0, 0) when there is no screen.
int GetMonitorArea(QWidget* window, QRect& area);
int GetMonitorWorkArea(QWidget* window, QRect& area);

// The top-left corner that centres a window of the size in the area:
// left + (area width - window width) / 2, likewise top, truncating towards zero.
QPoint CenteredTopLeft(QRect workArea, QSize windowSize);

// Keeps the window's size and centres it in the work area of the reference window's screen
// (the window's own screen without a reference). 0; -1 for a null window or no screen.
int CenterWindowOnMonitor(QWidget* reference, QWidget* window);

// Keeps the top-level window's size and centres it on the owner's window (the top-level
// window the owner lies in), kept inside the work area of the owner's screen. 0; -1 for a
// null window or owner, or no screen.
int CenterWindowOnOwner(QWidget* owner, QWidget* window);

// Cuts the window to a rounded rectangle of its own size (corners of radius r); nothing
// when the mask would not change.
void ApplyRoundedMask(QWidget* window, double radius);

// True for a point (client co-ordinates) in a pop-up window's title strip: the top 30
// pixels, left of the rightmost 55 (its title buttons), where a double click maximises.
bool InTitleStrip(QPoint point, int windowWidth);

// Moves the dialog's control by dx, dy. -1 when there is no such control, else 0.
int OffsetDlgItem(QWidget* dialog, int id, int dx, int dy);

// When the point (client co-ordinates) lies outside the window's outer rectangle shrunk by
// the margins (x < left, x > W - right, y < top or y > H - bottom), posts the message to
// the window with lParam = the point in screen co-ordinates, x in the low and y in the
// high 16 bits. True when it posted.
bool PostMessageIfOutside(QWidget* window, QPoint clientPoint, int top, int left, int bottom, int right,
                          uint32_t message, intptr_t wParam);

// The packed point of a mouse message: x in the low 16 bits, y in the high 16 bits.
intptr_t MakePointParam(QPoint point);

// A message box through the modal seam; returns the button chosen.
int ShowMessageBox(QWidget* owner, const std::string& text, uint32_t type, const std::string& caption);

}  // namespace tavix
