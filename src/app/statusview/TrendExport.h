#pragma once
#include <QString>
#include <string>
#include <vector>

#include "StatusModel.h"

namespace korvane {

class CParamSet;
class CTrendStore;

// Writes the trend record as CSV (a column per live value, titled in the language) to the
// file, replacing what it held. False when the file cannot be written.
bool WriteTrendCsv(const QString& path, const CTrendStore& store, const CParamSet& set,
                   const std::vector<StatusColumn>& columns, const std::string& language);

}  // namespace korvane
