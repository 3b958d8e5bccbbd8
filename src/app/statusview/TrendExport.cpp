/*
 * Builds the trend CSV in memory, then overwrites the target file with it.
 */
#include "TrendExport.h"

#include <QFile>
#include <fstream>

#include "TrendStore.h"

namespace korvane {

bool WriteTrendCsv(const QString& path, const CTrendStore& store, const CParamSet& set,
                   const std::vector<StatusColumn>& columns, const std::string& language) {
  const std::string csv = store.Csv(set, columns, language);
  std::ofstream out(QFile::encodeName(path).toStdString(), std::ios::out | std::ios::trunc | std::ios::binary);
  if (out) out << csv;
  // Closing here flushes the buffer, so a late write error still turns the result false.
  if (out) out.close();
  return static_cast<bool>(out);
}

}  // namespace korvane
