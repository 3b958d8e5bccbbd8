// Feeds arbitrary bytes to the data sheet reader. The first byte picks the mode:
//   0 whole sheet, 1 header only, 2 tokens of the same bytes read whole and read from a
//   file in small pieces must agree. The rest of the input is the file's contents.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "EdsReader.h"
#include "EdsTokenizer.h"

using namespace korvane;

namespace {

// Touch what a loaded sheet offers, so that broken records show up under the sanitizers.
void Walk(const CEdsFile& sheet) {
  std::string text;
  for (EDisplayType map : {DISPLAY_NORMAL, DISPLAY_SYSTEM, DISPLAY_HIDDEN}) {
    for (const auto& [name, info] : sheet.GetParams(map)) {
      if (sheet.FindParam(name) == nullptr) std::abort();
      for (const std::string& language : sheet.GetSupportedLanguages()) {
        if (!info->GetLongName(language, text)) std::abort();
        info->GetUnit(language, text);
        for (const CEnumEntry& e : info->GetEntries())
          if (!e.texts.Find(language, text)) std::abort();
      }
      for (const CModelInfo& m : sheet.GetModels()) {
        info->GetDefault(m.size);
        if (const CNumerParamInfo* n = info->AsNumer()) {
          if (!(n->GetMin(m.size) <= n->GetDefault(m.size) && n->GetDefault(m.size) <= n->GetMax(m.size))) std::abort();
        }
      }
    }
  }
  for (int role = 0; role < SYS_ROLE_COUNT; ++role) {
    const std::string& name = sheet.GetRoleParam(role);
    if (name != kNoIdx && !sheet.IsParam(name)) std::abort();
  }
  for (const auto& [index, group] : sheet.GetGroups())
    for (const std::string& member : group.members)
      if (sheet.FindParam(DISPLAY_NORMAL, member) == nullptr) std::abort();
}

std::vector<std::string> Tokens(CEdsSource& source) {
  std::vector<std::string> out;
  CEdsTokenizer tok(source, [&](const std::string& m) { out.push_back("!" + m); });
  for (;;) {
    const CEdsToken t = tok.Next();
    out.push_back(std::to_string(t.type) + "@" + std::to_string(t.line) + ":" + std::string(tok.Text(t)));
    if (t.type == TOK_END_OF_FILE) return out;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int mode = data[0] % 3;
  const std::string_view contents(reinterpret_cast<const char*>(data + 1), size - 1);
  CEdsReader reader;
  if (mode == 0) {
    std::unique_ptr<CEdsFile> sheet;
    const EEdsLoadResult r = reader.ReadSheetText(contents, sheet);
    if ((r == EDS_LOAD_OK) != (sheet != nullptr)) std::abort();
    if (r != EDS_LOAD_OK && reader.Diagnostics().empty()) std::abort();
    if (sheet) Walk(*sheet);
  } else if (mode == 1) {
    CEdsHeader header;
    const EEdsLoadResult r = reader.ReadHeaderText(contents, header);
    if (r != EDS_LOAD_OK && reader.Diagnostics().empty()) std::abort();
  } else {
    CEdsSource whole(contents);
    const std::vector<std::string> expected = Tokens(whole);
    if (contents.empty()) return 0;  // fmemopen needs a non-empty buffer
    std::string copy(contents);
    std::FILE* f = fmemopen(copy.data(), copy.size(), "rb");
    if (!f) return 0;
    CEdsSource pieces(f, false);
    const std::vector<std::string> got = Tokens(pieces);
    std::fclose(f);
    if (got != expected) std::abort();
  }
  return 0;
}
