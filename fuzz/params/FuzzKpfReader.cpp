// The parameter-file reader on arbitrary bytes, against a fixed set of data sheets.
// Besides not crashing: every load gives its use of the sheet back, and a file that
// loads is written again and reads back, with the same values wherever the file's
// precision can hold them (parameters without scaling links).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "EdsLibrary.h"
#include "KpfWriter.h"
#include "ParamSet.h"

using namespace korvane;

namespace {

CEdsLibrary& Library() {
  static CEdsLibrary* library = [] {
    auto* l = new CEdsLibrary();
    if (!l->Scan(KPF_FUZZ_SHEET_DIR)) __builtin_trap();
    return l;
  }();
  return *library;
}

bool NoSheetInUse(const CEdsLibrary& library) {
  for (const auto& [type, entry] : library.GetIndex())
    for (const auto& [version, v] : entry.versions)
      if (library.GetUseCount(v.summary.path) != 0) return false;
  return true;
}

// Values whose fixed-point text needs more significant digits than a double holds do
// not read back exactly (the decimal reader sums digits in a double), and beyond 1e97
// the text exceeds the 98 characters a value may have.
bool Writable(const CParamMap& values) {
  for (const auto& [name, value] : values)
    if (!(std::fabs(value) < 1e9)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CEdsLibrary& library = Library();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  {
    CParamSet set(&library);
    bool loaded = false;
    try {
      set.LoadFromText(text);
      loaded = true;
    } catch (const CKPFException&) {
    } catch (const CEDSVersionException&) {
    }
    if (loaded && Writable(set.GetValues())) {
      const std::string written = BuildKpfText(set, "");
      CParamSet again(&library);
      try {
        again.LoadFromText(written);
      } catch (...) {
        __builtin_trap();
      }
      for (const std::string& name : StoredParamNames(*set.GetEdsFile())) {
        const CNumerParamInfo* numer = set.FindParamInfo(name)->AsNumer();
        bool linked = false;
        for (int i = 0; numer && i < 4; ++i) linked |= numer->GetScaling().Operand(i).isLink != 0;
        if (!linked && again.GetValue(name) != set.GetValue(name)) __builtin_trap();
      }
    }
  }
  if (!NoSheetInUse(library)) __builtin_trap();
  library.UnloadUnusedSheets();
  return 0;
}
