#include "KpfMessages.h"

#include "MessageIds.h"
#include "NumericLocale.h"
#include "Radix.h"
#include "Strings.h"

namespace korvane {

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
  switch (e.code) {
    case 0: number = MSG_UNSUPPORTED_FILE; break;
    case 2: number = MSG_FILE_CORRUPT; break;
    case 3:
      number = e.subCode == 2 ? MSG_PARSE_FILE_ERROR : e.subCode == 4 ? MSG_UNSUPPORTED_FILE : MSG_NOT_A_PARAM_FILE;
      break;
    case 4:
      number = e.subCode == 20  ? MSG_NO_SHEET_FOR_FILE
               : e.subCode == 0 ? MSG_CORRUPT_SHEET
               : e.subCode == 2 ? MSG_PARSE_FILE_ERROR
                                : 0;
      break;
    case 5:
      number = e.subCode == 1 ? MSG_OPEN_FOR_WRITING : (e.subCode == 0 || e.subCode == 2) ? MSG_SAVE_FAILED : 0;
      break;
    default: break;
  }
  KpfMessage m;
  m.number = number;
  if (number != 0) m.text = LoadString(number);
  if (number == MSG_NO_SHEET_FOR_FILE) m.text += KpfDriveDescription(e);
  return m;
}

}  // namespace korvane
