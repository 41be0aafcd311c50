/*
 * Names the skin's colours in one place, so that painting code such as CVistagridWindow's shares
 * them.
 */
#pragma once
// The skin's palette (docs/skin.md): flat dark graphite with one teal accent.
#include <QColor>

namespace tavix::vistagrid::palette {

inline const QColor kBase(30, 33, 37);
inline const QColor kSurface(38, 42, 47);
inline const QColor kRaised(47, 52, 58);
inline const QColor kRaisedHover(60, 66, 74);
inline const QColor kPressed(27, 30, 34);
inline const QColor kBorder(64, 70, 78);
inline const QColor kBorderSoft(51, 56, 62);
// CVistagridWindow fills its rubber band with these same three numbers written out at alpha 40, so
// change both together.
inline const QColor kAccent(38, 168, 160);
inline const QColor kAccentBright(92, 210, 200);
inline const QColor kText(232, 234, 237);
inline const QColor kTextSoft(184, 190, 197);
inline const QColor kIcon(206, 211, 217);
inline const QColor kVideo(27, 27, 27);

}  // namespace tavix::vistagrid::palette
