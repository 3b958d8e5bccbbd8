#pragma once
#include <string>

#include "ParamSet.h"

namespace korvane {

// The numbered message shown for a failed parameter-set or parameter-file operation.
struct KpfMessage {
  int number = 0;    // 0: nothing is shown (code 1 runs the missing-data-sheet flow)
  std::string text;  // the message text, with the drive description for 50006
};

KpfMessage KpfErrorMessage(const CKPFException& e);

// "<type name> <model size> SW<version>" as 50006 appends it.
std::string KpfDriveDescription(const CKPFException& e);

}  // namespace korvane
