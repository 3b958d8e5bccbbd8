#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "EdsFile.h"
#include "EdsHeader.h"
#include "EdsTypes.h"

namespace korvane {

// Reads one data sheet. A sheet is all or nothing: the first failing check ends the
// reading and nothing of the file is handed out.
//
// Diagnostics() lists the texts recorded by the last reading, innermost first (for the
// command-line check; the program shows none of them). ProcessMessages() holds what
// goes to the process's diagnostic output: invalid tokens, failed type predicates and
// the token sets of syntax errors. With echo on they are also written to stderr.
class CEdsReader {
 public:
  // Whole sheet. EDS_LOAD_OK: `sheet` holds it. EDS_LOAD_FILE_ERROR: empty path or the
  // file cannot be opened. Otherwise 0, 3 or 4 and `sheet` is empty.
  EEdsLoadResult ReadSheet(const std::string& path, std::unique_ptr<CEdsFile>& sheet);
  // Header only (EDS and drive information). Reads the file in small pieces and stops
  // as soon as the header is complete.
  EEdsLoadResult ReadHeader(const std::string& path, CEdsHeader& header);

  // The same from file contents already in memory (bytes exactly as in the file).
  EEdsLoadResult ReadSheetText(std::string_view contents, std::unique_ptr<CEdsFile>& sheet);
  EEdsLoadResult ReadHeaderText(std::string_view contents, CEdsHeader& header);

  const std::vector<std::string>& Diagnostics() const { return diagnostics_; }
  const std::vector<std::string>& ProcessMessages() const { return processMessages_; }
  // Things a usable sheet does that are probably mistakes (parameters sharing a register),
  // each naming the lines involved. Only meaningful after a sheet was read whole.
  const std::vector<std::string>& Warnings() const { return warnings_; }
  void SetEchoProcessMessages(bool echo) { echo_ = echo; }

 private:
  std::vector<std::string> diagnostics_;
  std::vector<std::string> processMessages_;
  std::vector<std::string> warnings_;
  bool echo_ = false;
};

// One-shot helpers; `diagnostics` (optional) receives the recorded texts.
EEdsLoadResult ReadEdsSheet(const std::string& path, std::unique_ptr<CEdsFile>& sheet,
                            std::vector<std::string>* diagnostics = nullptr);
EEdsLoadResult ReadEdsHeader(const std::string& path, CEdsHeader& header,
                             std::vector<std::string>* diagnostics = nullptr);

}  // namespace korvane
