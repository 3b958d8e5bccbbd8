#include "KpfMessages.h"

#include "NumericLocale.h"
#include "Radix.h"
#include "Strings.h"

namespace korvane {

std::string KpfDriveDescription(const CKPFException& e) {
  return e.text1 + " " + e.text2 + " " + LoadString(50032) + RadixToDot(FormatDouble("%.1f", e.number));
}

KpfMessage KpfErrorMessage(const CKPFException& e) {
  int number = 0;
  switch (e.code) {
    case 0: number = 50052; break;
    case 2: number = 50007; break;
    case 3: number = e.subCode == 2 ? 50068 : e.subCode == 4 ? 50052 : 50005; break;
    case 4: number = e.subCode == 20 ? 50006 : e.subCode == 0 ? 50001 : e.subCode == 2 ? 50068 : 0; break;
    case 5: number = e.subCode == 1 ? 50066 : (e.subCode == 0 || e.subCode == 2) ? 50067 : 0; break;
    default: break;
  }
  KpfMessage m;
  m.number = number;
  if (number != 0) m.text = LoadString(number);
  if (number == 50006) m.text += KpfDriveDescription(e);
  return m;
}

}  // namespace korvane
