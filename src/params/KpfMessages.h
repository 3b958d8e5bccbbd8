#pragma once
#include <string>

#include "ParamSet.h"

namespace korvane {

// The numbered message shown for a failed parameter-set or parameter-file operation.
struct KpfMessage {
  int number = 0;    // 0: nothing is shown (NO_SHEET_FOR_DRIVE runs the missing-data-sheet flow)
  std::string text;  // the message text, with the drive description for MSG_NO_SHEET_FOR_FILE
};

KpfMessage KpfErrorMessage(const CKPFException& e);

// Where a failed parameter-file operation failed and why, to follow its message: the
// path in quotes, the line when the reader knows it, and the reason when there is one:
// "'/x/a.kpf', line 12: the value of AccelTime has 154 characters; ...".
std::string KpfFailurePlace(const CKPFException& e, const std::string& path);

// "<type name> <model size> SW<version>" as MSG_NO_SHEET_FOR_FILE appends it.
std::string KpfDriveDescription(const CKPFException& e);

}  // namespace korvane
