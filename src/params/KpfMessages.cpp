/*
 * Turns a failed parameter-file operation into the texts that describe it. KpfErrorMessage maps
 * the exception's code and sub-code to a message number and loads its text, while KpfFailurePlace
 * separately builds the path, line and reason that can follow it.
 */
#include "KpfMessages.h"

#include "KpfReader.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "Radix.h"
#include "Strings.h"

namespace korvane {

// Needs an exception that carries the drive's name, size and version, as NoSheetFor builds it.
std::string KpfDriveDescription(const CKPFException& e) {
  return e.text1 + " " + e.text2 + " " + LoadString(STR_SW) + RadixToDot(FormatDouble("%.1f", e.number));
}

std::string KpfFailurePlace(const CKPFException& e, const std::string& path) {
  std::string place = "'" + path + "'";
  if (e.line > 0) place += ", " + ReplaceFirst(LoadString(STR_FILE_LINE), "%d", std::to_string(e.line));
  if (!e.detail.empty()) place += ": " + e.detail;
  return place;
}

KpfMessage KpfErrorMessage(const CKPFException& e) {
  int number = 0;
  // subCode is read against a different enumeration for each code: parse, sheet or write results.
  // A combination without a message leaves number at 0 and the text empty.
  switch (e.code) {
    case EKpfFailure::SHEET_FORMAT: number = MSG_UNSUPPORTED_FILE; break;
    case EKpfFailure::VALUES_MISMATCH: number = MSG_FILE_CORRUPT; break;
    case EKpfFailure::NOT_READ:
      number = e.subCode == KPF_PARSE_FILE_ERROR    ? MSG_PARSE_FILE_ERROR
               : e.subCode == KPF_PARSE_UNSUPPORTED ? MSG_UNSUPPORTED_FILE
                                                    : MSG_NOT_A_PARAM_FILE;
      break;
    case EKpfFailure::SHEET_NOT_LOADED:
      number = e.subCode == EDS_LOAD_NO_SHEET     ? MSG_NO_SHEET_FOR_FILE
               : e.subCode == EDS_LOAD_REJECTED   ? MSG_CORRUPT_SHEET
               : e.subCode == EDS_LOAD_FILE_ERROR ? MSG_PARSE_FILE_ERROR
                                                  : 0;
      break;
    case EKpfFailure::SAVE_FAILED:
      number = e.subCode == KPF_WRITE_OPEN_FAILED                                   ? MSG_OPEN_FOR_WRITING
               : (e.subCode == KPF_WRITE_NO_SHEET || e.subCode == KPF_WRITE_FAILED) ? MSG_SAVE_FAILED
                                                                                    : 0;
      break;
    case EKpfFailure::NO_SHEET_FOR_DRIVE: break;
  }
  KpfMessage m;
  m.number = number;
  if (number != 0) m.text = LoadString(number);
  if (number == MSG_NO_SHEET_FOR_FILE) m.text += KpfDriveDescription(e);
  return m;
}

}  // namespace korvane
