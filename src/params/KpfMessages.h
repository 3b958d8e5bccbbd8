#pragma once
#include <string>

#include "ParamSet.h"

namespace korvane {

// The numbered message shown for a failed parameter-set or parameter-file operation.
struct KpfMessage {
  int number = 0;    // 0: nothing is shown (code 1 runs the missing-data-sheet flow)
  std::string text;  // the message text, with the drive description for MSG_NO_SHEET_FOR_FILE
};

KpfMessage KpfErrorMessage(const CKPFException& e);

// "<type name> <model size> SW<version>" as MSG_NO_SHEET_FOR_FILE appends it.
std::string KpfDriveDescription(const CKPFException& e);

}  // namespace korvane
