#pragma once
// The record list pages' test helpers: the shared doubles of their surroundings, where the
// screenshots go and which cells their columns cut.
#include <QCoreApplication>
#include <QFontMetrics>
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

#include "View/records/RecordPages.h"
#include "ui/kit/ReportListView.h"

#include "tests/support/Artefacts.h"
#include "tests/support/RecordPagesDoubles.h"

namespace tavix::test {

// Where the pages' screenshots go.
inline std::filesystem::path RecordArtefacts() { return ArtefactFolder("records"); }

// The texts of shown columns (after the check-box column) that their column cuts.
inline std::vector<std::string> ClippedCells(ui::ReportListView* list) {
  std::vector<std::string> clipped;
  const QFontMetrics metrics(list->font());
  for (int c = 1; c < list->GetColumnCount(); ++c) {
    if (list->isColumnHidden(c)) continue;
    for (int r = 0; r < list->GetItemCount(); ++r) {
      const std::string text = list->GetItemText(r, c);
      if (metrics.horizontalAdvance(QString::fromStdString(text)) > list->columnWidth(c)) clipped.push_back(text);
    }
  }
  return clipped;
}

}  // namespace tavix::test
