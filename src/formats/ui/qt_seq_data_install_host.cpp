/*
 * Offers the default genetic code tables by name in a modal list and keeps the chosen index in
 * FSelectedCodeTable, which also preselects the row next time.
 */
#include "formats/ui/qt_seq_data_install_host.h"

#include <QApplication>
#include <QInputDialog>
#include <QStringList>

#include "common/genetic_codes.h"
#include "common/version.h"
#include "platform/qt/qt_text.h"

namespace zova {

bool TQtSeqDataInstallHost::ShowGeneticCodeDialog() {
  QStringList names;
  const int32_t count = GetNoOfDefaultCodeTables();
  for (int32_t i = 0; i < count; ++i) names << ToQString(GetDefaultCodeTableName(i));
  if (names.isEmpty()) return false;
  // An index outside the table list preselects the first table.
  const int current = FSelectedCodeTable >= 0 && FSelectedCodeTable < count ? FSelectedCodeTable : 0;
  bool ok = false;
  const QString chosen = QInputDialog::getItem(QApplication::activeWindow(),
                                               ToQString(VER_ZOVA_WIN_CAPTION_PREFIX() + ": Select Genetic Code"),
                                               QStringLiteral("Genetic code table:"), names, current, false, &ok);
  if (!ok) return false;
  // getItem returns the chosen text, not its position, so the index is looked up by name and
  // relies on distinct table names.
  const int index = static_cast<int>(names.indexOf(chosen));
  if (index < 0) return false;
  FSelectedCodeTable = index;
  return true;
}

}  // namespace zova
