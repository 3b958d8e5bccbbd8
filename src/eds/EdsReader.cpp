/*
 * Reads a data sheet's text into a CEdsFile, or just its first two sections into a CEdsHeader.
 * CEdsReader clears its lists, opens the input and hands it to a Parser, which pulls tokens from
 * the tokenizer with up to two tokens of lookahead. The sections come in a fixed order because
 * later ones lean on state left by earlier ones: the header's languages and model sizes check the
 * tables, and the parameter maps check names in the system and group sections. The first failure
 * stops the parse, and callers on the way out add their own lines, so the diagnostics run from the
 * innermost cause outward.
 */
#include "EdsReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>

#include <sys/stat.h>

#include "DriveIdentity.h"
#include "EdsTokenizer.h"
#include "FileAccess.h"
#include "NumericLocale.h"
#include "ReadNumber.h"

namespace korvane {

namespace {

// Names, table keys and list members accept either kind, so a model size or a language may be a
// text that the tokenizer classed as a number.
bool IsBracketed(EEdsToken t) { return t == TOK_FLOAT_NUM || t == TOK_STRING_VALUE; }

// atoi-style: optional sign, digits up to the first other character; saturates at the
// 32-bit limits instead of overflowing.
int32_t ParseInteger(std::string_view text) {
  // A text that does not begin with a number gives 0, and "12.7" gives 12.
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // 64 bits leave room for one more digit after the cap in the loop: at most 2147483648 * 10 + 9.
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // The cap is one above the largest int32_t so that "-2147483648" survives the negation; the
    // same digits without a sign are cut to 2147483647 further down.
    if (v > 2147483648LL) v = 2147483648LL;
  }
  if (negative) v = -v;
  if (v > 2147483647LL) v = 2147483647LL;
  return static_cast<int32_t>(v);
}

// -3.0 and 4.0 are whole; 2.5 is not, and neither is NaN, which equals nothing.
bool IsWhole(double v) { return std::floor(v) == v; }

// Sorted list of distinct texts with positions, for the language and model-size lookups
// (linear searches would make large tables quadratic).
class TextIndex {
 public:
  // Duplicates are dropped, so Size counts distinct texts: "en", "de", "en" becomes "de", "en"
  // with size 2. Positions returned by Find hold until the next Build.
  void Build(const std::vector<std::string>& texts) {
    sorted_ = texts;
    std::sort(sorted_.begin(), sorted_.end());
    sorted_.erase(std::unique(sorted_.begin(), sorted_.end()), sorted_.end());
  }
  // Position in the sorted list, or -1.
  int Find(std::string_view text) const {
    // A binary search on views, so a lookup builds no string. lower_bound yields the first entry
    // that is not below `text`, which still has to be tested for equality.
    const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), text,
                                     [](const std::string& a, std::string_view b) { return std::string_view(a) < b; });
    if (it == sorted_.end() || *it != text) return -1;
    return static_cast<int>(it - sorted_.begin());
  }
  size_t Size() const { return sorted_.size(); }
  const std::vector<std::string>& Sorted() const { return sorted_; }

 private:
  std::vector<std::string> sorted_;
};

// A recursive-descent parser for one input. An object serves a single ReadHeader or ReadSheet,
// because the result is moved out of its members and the tokens are used up. A method that returns
// false leaves the token position wherever the failure occurred, so its caller has to stop as
// well.
class Parser {
 public:
  // The callback holds `this`, so a Parser must not be copied or moved. tokens_ is built before
  // messages_ and echo_, which the callback uses, so no token may be read until the constructor is
  // done; Fill fetches them on demand. The three lists belong to the caller and must outlive the
  // parser.
  Parser(CEdsSource& source, std::vector<std::string>& diagnostics, std::vector<std::string>& messages,
         std::vector<std::string>& warnings, bool echo)
      : tokens_(source, [this](const std::string& m) { Message(m); }),
        diagnostics_(diagnostics),
        messages_(messages),
        warnings_(warnings),
        echo_(echo) {}

  EEdsLoadResult ReadHeader(CEdsHeader& header) {
    if (!Header(header_)) return Failed();
    // Moved out on success only, so a failed read leaves the caller's header as it was.
    header = std::move(header_);
    return EDS_LOAD_OK;
  }

  EEdsLoadResult ReadSheet(std::unique_ptr<CEdsFile>& sheet) {
    if (!Header(header_)) return Failed();
    // Must come before the system and group sections, which look up names in maps_.
    if (!ParameterInformation()) return Failed();
    CSystemInfo systemInfo;
    if (!SystemInformation(systemInfo)) return Failed();
    CEdsFile::GroupList groups;
    if (!GroupInformation(groups)) return Failed();
    // A sheet with further tokens after its last group is rejected.
    if (!Expect(TOK_END_OF_FILE)) return Failed();
    // header_ and maps_ are emptied here, so nothing that reads them may follow.
    sheet = std::make_unique<CEdsFile>(std::move(header_), std::move(maps_[DISPLAY_NORMAL]),
                                       std::move(maps_[DISPLAY_SYSTEM]), std::move(maps_[DISPLAY_HIDDEN]),
                                       std::move(systemInfo), std::move(groups));
    return EDS_LOAD_OK;
  }

 private:
  // ---- tokens --------------------------------------------------------------------------

  const CEdsToken& La1() {
    // The reference points into la_. It survives a La2 call, which fills the other slot, and a
    // single Consume, but tokens fetched after that may overwrite it.
    Fill(1);
    return la_[laHead_];
  }
  const CEdsToken& La2() {
    Fill(2);
    return la_[(laHead_ + 1) % 2];
  }
  void Fill(int n) {
    while (laCount_ < n) {
      // la_ is a ring of two slots: with laHead_ 1 and one token held, the next goes to slot (1 +
      // 1) % 2 = 0. n must not exceed 2, or unread tokens would be overwritten.
      la_[(laHead_ + laCount_) % 2] = tokens_.Next();
      ++laCount_;
    }
  }
  void Consume() {
    // Makes sure there is a token to drop, so laCount_ cannot fall below 0.
    Fill(1);
    laHead_ = (laHead_ + 1) % 2;
    --laCount_;
  }

  // Garbage input can produce an invalid token every two bytes; keep the first ones only
  // so that the messages stay small next to the file.
  void Message(const std::string& m) {
    // After 1000 messages one closing line is stored, which makes the size 1001; from then on
    // messages are dropped and not echoed either.
    static constexpr size_t kMaxMessages = 1000;
    if (messages_.size() < kMaxMessages) {
      messages_.push_back(m);
    } else if (messages_.size() == kMaxMessages) {
      messages_.push_back("further messages suppressed\n");
    } else {
      return;
    }
    if (echo_) std::fputs(messages_.back().c_str(), stderr);
  }

  // ---- diagnostics ---------------------------------------------------------------------

  // A check's text, with the line of the token that follows the point of failure.
  void Record(const std::string& text) { diagnostics_.push_back(text + FormatC(" - on or about line %d", La1().line)); }

  // Reports the current token without consuming it. With one expected token, its name completes
  // the diagnostic; with several, the diagnostic ends at "missing" and the list of choices goes to
  // the process messages.
  void SyntaxError(std::initializer_list<EEdsToken> expected) {
    const CEdsToken& t = La1();
    std::string text = FormatC("line %d: syntax error at \"", t.line);
    text += tokens_.Text(t);
    text += "\" missing";
    if (expected.size() == 1) {
      text += ' ';
      text += EdsTokenName(*expected.begin());
    } else {
      std::string set = "expected one of:";
      for (EEdsToken e : expected) {
        set += ' ';
        set += EdsTokenName(e);
      }
      Message(set + "\n");
    }
    text += '\n';
    diagnostics_.push_back(std::move(text));
  }

  // specResult_ is set just for a refused format number, so an old or unknown format can be told
  // apart from a sheet rejected for another reason.
  EEdsLoadResult Failed() const { return specResult_ != EDS_LOAD_OK ? specResult_ : EDS_LOAD_REJECTED; }

  // ---- value kinds ---------------------------------------------------------------------

  bool Expect(EEdsToken t) {
    // On a mismatch the token stays unread, so the line quoted by the callers' records is still
    // the line of that token.
    if (La1().type != t) {
      SyntaxError({t});
      return false;
    }
    Consume();
    return true;
  }

  bool Value(std::string& out) {
    const CEdsToken& t = La1();
    if (!IsBracketed(t.type)) {
      SyntaxError({TOK_FLOAT_NUM, TOK_STRING_VALUE});
      return false;
    }
    // Copied before Consume, since `t` refers to a lookahead slot that will be reused.
    out.assign(tokens_.Content(t));
    Consume();
    return true;
  }

  bool Number(double& out) {
    const CEdsToken& t = La1();
    if (t.type != TOK_FLOAT_NUM) {
      SyntaxError({TOK_FLOAT_NUM});
      return false;
    }
    out = ReadNumber(tokens_.Content(t));
    Consume();
    return true;
  }

  // Takes the same tokens as Number but reads them with ParseInteger, so a fraction is cut off
  // rather than refused. Range checks are up to the caller.
  bool Integer(int32_t& out) {
    const CEdsToken& t = La1();
    if (t.type != TOK_FLOAT_NUM) {
      SyntaxError({TOK_FLOAT_NUM});
      return false;
    }
    out = ParseInteger(tokens_.Content(t));
    Consume();
    return true;
  }

  // The token is consumed even when the number has a fraction, and no reason is recorded for that
  // case; the caller has to do it.
  bool Whole(double& out) { return Number(out) && IsWhole(out); }

  // An integer that names a holding register. A number beyond the register range would
  // otherwise be read as some other register (or saturate to the largest integer) and
  // requests would go to an address the sheet never meant. A number out of range is left
  // unread, so that every text of the failure names the line it is on.
  bool RegisterNumber(int32_t& out) {
    const CEdsToken& t = La1();
    if (t.type != TOK_FLOAT_NUM) return Integer(out);  // reports the syntax error
    out = ParseInteger(tokens_.Content(t));
    if (out < kFirstSheetRegister || out > kLastSheetRegister) {
      Record("Modbus address " + std::string(tokens_.Content(t)) +
             FormatC(" is outside %d..%d", kFirstSheetRegister, kLastSheetRegister));
      return false;
    }
    // Kept now because the warnings that quote it are made after the rest of the parameter has
    // been read.
    addressLine_ = t.line;
    Consume();
    return true;
  }

  // Two parameters on one register: a write of one changes the other. Allowed (the sheet
  // stays usable) but worth a warning; each parameter is named once, with the first one
  // already on a register it uses. A normal and a hidden entry of one name are the same value.
  void NoteRegisters(const CParamInfo& param, const std::string& name) {
    // A type whose register count is 0 still occupies its own address.
    const int count = std::max(1, RegisterCount(param.GetSecondaryType()));
    const int32_t first = param.GetModbusAddress();
    for (int i = 0; i < count; ++i) {
      // emplace does not replace, so the map keeps the first user of a register. A two-register
      // parameter at 100 claims 100 and 101.
      const auto [it, added] = registerUsers_.emplace(first + i, RegisterUser{name, addressLine_});
      if (added || it->second.name == name) continue;
      warnings_.push_back(FormatC("register %d: %s (line %d) and %s (line %d) use the same register", first + i,
                                  it->second.name.c_str(), it->second.line, name.c_str(), addressLine_));
      // Stopping here limits a parameter to one warning but can leave its later registers
      // unclaimed.
      break;
    }
    // Claims the registers skipped by the break: if 100 was taken and 101 is free, 101 is entered
    // here. Entries that exist already are left unchanged.
    for (int i = 0; i < count; ++i) registerUsers_.emplace(first + i, RegisterUser{name, addressLine_});
  }

  // The && stops at a missing keyword, so the value does not add a second syntax error for the
  // same token.
  bool KeyValue(EEdsToken keyword, std::string& out) { return Expect(keyword) && Value(out); }
  bool KeyNumber(EEdsToken keyword, double& out) { return Expect(keyword) && Number(out); }

  // ---- tables --------------------------------------------------------------------------

  // A string table: "[language]" "=" text, while bracketed tokens follow; a text runs on over
  // further bracketed tokens until one is followed by "=", which begins the next entry.
  bool StringTable(CStringTable& table) {
    // Without languages there is nothing to match an entry against, so a string table fails here
    // even if it has no entries.
    if (header_.languages.empty()) {
      Record("Excess entries in string table");
      return false;
    }
    // Reused with their capacity: the table copies the texts into one block of its own.
    std::vector<std::string>& texts = tableTexts_;
    // Texts of the previous table may still be in the slots. They cannot reach the result, because
    // the count at the end passes only when each language got a text from this table.
    texts.resize(languageIndex_.Size());
    std::vector<char>& present = tablePresent_;  // reused: a sheet has tens of thousands of tables
    present.assign(languageIndex_.Size(), 0);
    size_t distinct = 0;
    std::string language;
    while (IsBracketed(La1().type)) {
      if (!Value(language)) {
        Record("Could not get language name for string table entry");
        return false;
      }
      const int i = languageIndex_.Find(language);
      if (i < 0) {
        Record("Language name for string table matches none in supported language table");
        return false;
      }
      // Straight into its place: a later entry replaces an earlier one.
      if (!Expect(TOK_EQUALS) || !Text(texts[static_cast<size_t>(i)])) {
        Record("Could not get the string from a string table entry the language " + language);
        return false;
      }
      // A repeated language counts once, so repeats cannot hide a missing one.
      if (!present[static_cast<size_t>(i)]) {
        present[static_cast<size_t>(i)] = 1;
        ++distinct;
      }
    }
    // Compared with the header's list as written: if that names one language twice, `distinct`
    // cannot reach its size and the table is rejected.
    if (distinct != header_.languages.size()) {
      Record("Incomplete string table");
      return false;
    }
    // The texts must be in the order of sortedLanguages_; both follow the positions of
    // languageIndex_. One shared language list serves the tables of the whole sheet.
    table = CStringTable(sortedLanguages_, texts);
    return true;
  }

  // Joins adjacent bracketed tokens: in "[en]=[Motor ][speed][de]=[...]" the text for "en" is
  // "Motor speed". The second lookahead token is what shows that "[de]" opens an entry instead of
  // continuing the text.
  bool Text(std::string& out) {
    if (!IsBracketed(La1().type)) return Value(out);  // reports the syntax error
    out.assign(tokens_.Content(La1()));
    Consume();
    // A bracketed token followed by "=" starts the next entry.
    while (IsBracketed(La1().type) && La2().type != TOK_EQUALS) {
      out += tokens_.Content(La1());
      Consume();
    }
    return true;
  }

  // A value table: "[model size]" "=" number, while bracketed tokens follow. Min, max and
  // default tables take whole numbers only.
  bool ValueTable(CModelValue& value, bool wholeOnly) {
    CModelValue::Table entries;
    // Shares this buffer with StringTable, which works because neither method calls the other.
    std::vector<char>& present = tablePresent_;
    present.assign(sizeIndex_.Size(), 0);
    size_t distinct = 0;
    std::string size;
    while (IsBracketed(La1().type)) {
      if (!Value(size)) {
        Record("Could not get drive size string for value table entry");
        return false;
      }
      const int i = sizeIndex_.Find(size);
      if (i < 0) {
        Record("Drive size string from value table does not correspond to any entry in supported drive table");
        return false;
      }
      double v = 0.0;
      if (!Expect(TOK_EQUALS) || !Number(v)) {
        Record("Could not get value for value table entry");
        return false;
      }
      // Leaves without a record of its own; Default and Limit add their text for the failed table.
      if (wholeOnly && !IsWhole(v)) return false;
      if (!present[static_cast<size_t>(i)]) {  // the first value for a size stays
        present[static_cast<size_t>(i)] = 1;
        ++distinct;
        // The moved-from `size` is filled again by Value on the next round. Entries stay in file
        // order.
        entries.emplace_back(std::move(size), v);
      }
    }
    // Counts distinct sizes, not models: two models that share a size need one entry between them.
    if (distinct != sizeIndex_.Size()) {
      Record("Incomplete value table");
      return false;
    }
    value = CModelValue::FromTable(std::move(entries));
    return true;
  }

  // ---- header: EDS information, drive information, supported models --------------------

  bool Header(CEdsHeader& h) {
    if (!EdsInformation(h) || !DriveInformation(h)) {
      Record("Error getting EDS header");
      return false;
    }
    return true;
  }

  // The wrapper adds the section's name after whatever the body recorded. The other sections with
  // a Body method work the same way.
  bool EdsInformation(CEdsHeader& h) {
    if (!EdsInformationBody(h)) {
      Record("Error getting EDS information");
      return false;
    }
    return true;
  }

  bool EdsInformationBody(CEdsHeader& h) {
    if (!Expect(TOK_EDS_INFO)) return false;
    if (!KeyNumber(TOK_SPEC_NUMBER, h.specNumber)) {
      Record("Could not get eds format specification number");
      return false;
    }
    // Checked before the remaining keys, so a sheet of another format gets its own result code
    // whatever follows. The comparison is exact: 2.1 counts as unknown.
    if (h.specNumber != 2.0) {
      if (h.specNumber == 1.0 || h.specNumber == 1.1) {
        specResult_ = EDS_LOAD_SPEC_OLD;
        Record("Old EDS Spec number");
      } else {
        specResult_ = EDS_LOAD_SPEC_UNKNOWN;
        Record("Unrecognised specification number");
      }
      return false;
    }
    if (!KeyNumber(TOK_EDS_VERSION, h.edsVersion)) {
      Record("Could not get eds version number");
      return false;
    }
    if (!KeyValue(TOK_CREATION_DATE, h.creationDate)) {
      Record("Could not get eds creation date");
      return false;
    }
    if (!KeyValue(TOK_SUPPORTED_PROTOCOL, h.protocol)) {
      Record("Could not get supported protocol");
      return false;
    }
    if (!Expect(TOK_SUPPORTED_LANGUAGES)) return false;
    // An empty list passes here; the first string table of the sheet then fails.
    while (IsBracketed(La1().type)) {
      std::string language;
      if (!Value(language)) {
        Record("Problems getting language name");
        return false;
      }
      h.languages.push_back(std::move(language));
    }
    // StringTable depends on this index. `h` is the parser's own header_, which is how the count
    // there sees the same languages.
    languageIndex_.Build(h.languages);
    sortedLanguages_ = std::make_shared<const CStringTable::LanguageList>(languageIndex_.Sorted());
    return true;
  }

  bool DriveInformation(CEdsHeader& h) {
    if (!DriveInformationBody(h)) {
      Record("Error getting drive information");
      return false;
    }
    return true;
  }

  bool DriveInformationBody(CEdsHeader& h) {
    if (!Expect(TOK_DRIVE_INFO)) return false;
    if (!KeyValue(TOK_DRIVE_TYPE_NAME, h.driveTypeName)) {
      Record("Could not get drive type name");
      return false;
    }
    // Read as 32 bits so that 256 is still seen as 256; narrowed first, it would pass as type 0.
    int32_t number = 0;
    if (!Expect(TOK_DRIVE_TYPE_NUM) || !Integer(number)) {
      Record("Could not get drive type number");
      return false;
    }
    // A drive reports its type in one byte; a larger number would silently name another type.
    if (number < 0 || number > 255) {
      Record("Drive type number " + std::to_string(number) + " is outside 0..255");
      Record("Could not get drive type number");
      return false;
    }
    h.driveTypeNumber = static_cast<uint8_t>(number);
    double version = 0.0;
    if (!KeyNumber(TOK_SW_VERSION, version)) {
      Record("Could not get software version number");
      return false;
    }
    // The library keys its index by this value, so sheets for one version have to end up with the
    // same double.
    h.softwareVersion = RoundToTenth(version);
    if (!SupportedModels(h)) {
      Record("Error getting supported model list");
      return false;
    }
    // ValueTable needs this index, so the models have to be read before the first parameter. Sizes
    // may repeat; Build keeps one of each.
    std::vector<std::string> sizes;
    sizes.reserve(h.models.size());
    for (const CModelInfo& m : h.models) sizes.push_back(m.size);
    sizeIndex_.Build(sizes);
    return true;
  }

  bool SupportedModels(CEdsHeader& h) {
    if (!Expect(TOK_SUPPORTED_MODELS)) return false;
    // One flag for each one-byte number; the range check below keeps the index inside the array.
    bool used[256] = {};
    // A list without models is accepted, and the default checks then have no size to run on.
    while (La1().type == TOK_MODEL) {
      Consume();
      CModelInfo m;
      int32_t number = 0;
      if (!Integer(number)) {
        Record("Could not get model number");
        return false;
      }
      if (number < 0 || number > 255) {
        Record("Model number " + std::to_string(number) + " is outside 0..255");
        Record("Could not get model number");
        return false;
      }
      m.number = static_cast<uint8_t>(number);
      if (!KeyValue(TOK_SIZE, m.size)) {
        Record("Could not get model size");
        return false;
      }
      if (!KeyValue(TOK_NAME, m.name)) {
        Record("Could not get model name");
        return false;
      }
      // Tested after the size has been read, so that the message can quote it. Only the number has
      // to be unique, not the size or the name.
      if (used[m.number]) {
        Record("Error inserting Model Info Item - duplicate model size number : Model size " + m.size);
        return false;
      }
      used[m.number] = true;
      h.models.push_back(std::move(m));
    }
    return true;
  }

  // ---- parameters ----------------------------------------------------------------------

  bool ParameterInformation() {
    if (!ParameterInformationBody()) {
      Record("Error getting parameter information");
      return false;
    }
    return true;
  }

  bool ParameterInformationBody() {
    if (!Expect(TOK_PARAM_INFO)) return false;
    while (La1().type == TOK_PARAMETER) {
      std::unique_ptr<CParamInfo> param;
      std::string name;
      if (!Parameter(param, name)) {
        Record("Error retrieving Param info item with index " + name);
        return false;
      }
      // The display type is the array index, which is why Parameter must reject DISPLAY_UNKNOWN. A
      // name has to be unique within its map, but may appear again under another display type.
      auto& map = maps_[param->GetDisplayType()];
      if (map.find(name) != map.end()) {
        Record("Error inserting Param Info Item - duplicate system name : " + name);
        return false;
      }
      // Has to precede the emplace, which moves both name and param away. A parameter that was
      // rejected claims no register.
      NoteRegisters(*param, name);
      map.emplace(std::move(name), std::move(param));
    }
    return true;
  }

  // Reads the keys in their one permitted order and picks the record type by the block after the
  // default value. `name` is filled first, so that the caller can quote it when a later key fails.
  bool Parameter(std::unique_ptr<CParamInfo>& param, std::string& name) {
    Consume();  // "Parameter"
    ParamCommon common;
    if (!Value(name)) {
      Record("Could not get param system name");
      return false;
    }
    common.systemName = name;
    std::string keyword;
    if (!KeyValue(TOK_DISPLAY_TYPE, keyword)) {
      Record("Could not get param Korvne display type");
      return false;
    }
    common.displayType = ParseDisplayType(keyword);
    if (common.displayType == DISPLAY_UNKNOWN) {
      Record("Unrecognised Display type");
      return false;
    }
    if (!KeyValue(TOK_PRIMARY_TYPE, keyword)) {
      Record("Could not get param primary type");
      return false;
    }
    // Held until the block further down is known; the two must agree on the kind of parameter.
    const EPrimaryType primary = ParsePrimaryType(keyword);
    if (primary == TYPE_UNKNOWN) {
      Record("Unrecognised Primary type");
      return false;
    }
    if (!Expect(TOK_LONG_NAME) || !StringTable(common.longNames)) {
      Record("Error retrieving Long name array");
      return false;
    }
    if (!Expect(TOK_HELP_TEXT) || !StringTable(common.helpTexts)) {
      Record("Error retrieving Help text array");
      return false;
    }
    if (!Expect(TOK_HELP_TEXT_EXT) || !StringTable(common.extHelpTexts)) {
      Record("Error retrieving extended Help text array");
      return false;
    }
    if (!KeyValue(TOK_SCREEN, common.screen)) {
      Record("Could not get param screen");
      return false;
    }
    if (!KeyValue(TOK_ACCESS, keyword)) {
      Record("Could not get param access");
      return false;
    }
    common.access = ParseAccessType(keyword);
    if (common.access == ACCESS_UNKNOWN) {
      Record("Unrecognised access type");
      return false;
    }
    if (!Expect(TOK_MODBUS_ADDRESS) || !RegisterNumber(common.modbusAddress)) {
      Record("Could not get modbus address");
      Record("Error retrieving param comms address");
      return false;
    }
    if (!Default(common.defaultValue)) {
      Record("Error retrieving param default value entry");
      return false;
    }

    // A copy of the type, since the token itself is consumed while the block is read.
    const EEdsToken block = La1().type;
    if (block == TOK_ENUM_PARAM_INFO) {
      if (primary != TYPE_ENUMERATED) {
        // The block cannot describe this parameter; reject rather than build a record
        // without the details its primary type needs.
        Predicate("  ePrimaryType == TYPE_ENUMERATED");
        Record("Error retrieving enumerated parameter info");
        return false;
      }
      std::vector<CEnumEntry> enumerations;
      if (!EnumeratedDetails(enumerations)) {
        Record("Error retrieving enumerated parameter info");
        return false;
      }
      // Sorted once, so that each size needs just a binary search. An int32_t converts to double
      // exactly, so testing for equality is reliable; a default of 1.5 matches nothing.
      std::vector<double> values;
      values.reserve(enumerations.size());
      for (const CEnumEntry& e : enumerations) values.push_back(static_cast<double>(e.value));
      std::sort(values.begin(), values.end());
      // The first size without a match rejects the parameter. An empty enumeration list matches no
      // default, so it fails here as soon as the sheet has a model.
      for (const std::string& size : SizesToCheck({&common.defaultValue})) {
        const double d = common.defaultValue.GetValue(size);
        if (!std::binary_search(values.begin(), values.end(), d)) {
          Record(
              "Error - default value does not match any of the enumerations for the enumerated parameter on drive "
              "size " +
              size);
          return false;
        }
      }
      // `common` is moved here, so the checks that read its default value must stay ahead of this
      // line.
      param = std::make_unique<CEnumParamInfo>(std::move(common), std::move(enumerations));
      return true;
    }
    if (block == TOK_NUMER_PARAM_INFO) {
      if (primary != TYPE_NUMERICAL) {
        Predicate("  ePrimaryType == TYPE_NUMERICAL");
        Record("Error retrieving numerical parameter info");
        return false;
      }
      CNumerParamInfo::Details details;
      if (!NumericalDetails(details)) {
        Record("Error retrieving numerical parameter info");
        return false;
      }
      // One table among the three values is enough to require a check for each size. With default
      // 60 and maxima of 100 for size "A" and 50 for size "B", "A" passes and "B" causes the
      // rejection.
      for (const std::string& size : SizesToCheck({&common.defaultValue, &details.minimum, &details.maximum})) {
        const double d = common.defaultValue.GetValue(size);
        const double lo = details.minimum.GetValue(size);
        const double hi = details.maximum.GetValue(size);
        // Both limits are themselves allowed values. The negated form also rejects NaN, for which
        // the comparisons are false.
        if (!(lo <= d && d <= hi)) {
          Record("Error - default entry is out of range for model " + size + " -" + " Deault was " +
                 FormatDouble("%.2f", d) + " Min was " + FormatDouble("%.2f", lo) + " Max was " +
                 FormatDouble("%.2f", hi));
          return false;
        }
      }
      param = std::make_unique<CNumerParamInfo>(std::move(common), std::move(details));
      return true;
    }
    SyntaxError({TOK_ENUM_PARAM_INFO, TOK_NUMER_PARAM_INFO});
    return false;
  }

  // Writes to the process messages only; the caller records the diagnostic.
  void Predicate(const char* predicate) {
    Message(FormatC("line %d: semantic error; failed predicate: '%s'\n", La1().line, predicate));
  }

  // The model sizes, in file order, for which the default checks must be made. When no
  // value involved is a table every size gives the same answer, so the first one will do
  // (keeps sheets with many models and many parameters linear).
  const std::vector<std::string>& SizesToCheck(std::initializer_list<const CModelValue*> values) {
    // Filled on first use, when header_.models is complete, and reused afterwards. A sheet without
    // models leaves both lists empty, so no check runs.
    if (modelSizes_.size() != header_.models.size()) {
      modelSizes_.clear();
      for (const CModelInfo& m : header_.models) modelSizes_.push_back(m.size);
      firstSize_.assign(modelSizes_.begin(), modelSizes_.begin() + (modelSizes_.empty() ? 0 : 1));
    }
    for (const CModelValue* v : values)
      if (v->IsTable()) return modelSizes_;
    return firstSize_;
  }

  // "Default=" number, or "DefaultTable:" with a value table.
  bool Default(CModelValue& value) {
    const EEdsToken t = La1().type;
    if (t == TOK_DEFAULT) {
      Consume();
      double v = 0.0;
      if (!Number(v)) {
        Record("Could not get default value");
        return false;
      }
      value = CModelValue::Constant(v);
      return true;
    }
    if (t == TOK_DEFAULT_TABLE) {
      Consume();
      if (!ValueTable(value, true)) {
        Record("Problems getting default table");
        return false;
      }
      return true;
    }
    SyntaxError({TOK_DEFAULT, TOK_DEFAULT_TABLE});
    return false;
  }

  // "EnumParamInfo:" "Enumerations:", then "Enumeration" integer and its string table, repeated.
  bool EnumeratedDetails(std::vector<CEnumEntry>& enumerations) {
    Consume();  // "EnumParamInfo:"
    if (!EnumerationList(enumerations)) {
      Record("Problem getting enumeration list");
      return false;
    }
    return true;
  }

  // The list ends at the first token that is not TOK_ENUM, so a list without entries is accepted
  // at this point. Entries keep the file's order.
  bool EnumerationList(std::vector<CEnumEntry>& enumerations) {
    if (!Expect(TOK_ENUM_LIST)) return false;
    std::set<int32_t> seen;
    while (La1().type == TOK_ENUM) {
      Consume();
      CEnumEntry e;
      if (!Integer(e.value)) {
        Record("Could not get enumeration number");
        return false;
      }
      // Compares the parsed integers, not the texts, so "[3]" and "[03]" are duplicates.
      if (!seen.insert(e.value).second) {
        Record("Duplicate enumeration entry");
        return false;
      }
      if (!StringTable(e.texts)) {
        Record("Failed to get enumeration string list");
        return false;
      }
      enumerations.push_back(std::move(e));
    }
    return true;
  }

  // "NumerParamInfo:": secondary type, minimum and maximum (a number or a value table), display
  // format, unit, scaling, and special values when "SpecialValues:" follows.
  bool NumericalDetails(CNumerParamInfo::Details& d) {
    Consume();  // "NumerParamInfo:"
    std::string keyword;
    if (!KeyValue(TOK_SECONDARY_TYPE, keyword)) {
      Record("Could not get secondary type");
      return false;
    }
    // Must be known before the limits, because Limit checks a single number against the span of
    // this type.
    d.secondaryType = ParseSecondaryType(keyword);
    if (d.secondaryType == DT_UNKNOWN) {
      Record("Unrecognised Secondary type");
      return false;
    }
    if (!Limit(d.minimum, d.secondaryType, TOK_MIN, TOK_MIN_TABLE, "Could not get minimum value",
               "Problems getting minimum value table")) {
      Record("Error retrieving param min value entry");
      return false;
    }
    if (!Limit(d.maximum, d.secondaryType, TOK_MAX, TOK_MAX_TABLE, "Could not get maximum value",
               "Problems getting maximum value table")) {
      Record("Error retrieving param max value entry");
      return false;
    }
    if (!KeyValue(TOK_DISPLAY_FORMAT, d.displayFormat)) {
      Record("Could not get display format");
      return false;
    }
    if (!Expect(TOK_UNIT) || !StringTable(d.units)) {
      Record("Problems getting Unit table");
      return false;
    }
    if (!Scaling(d.scaling)) {
      Record("Problems getting scaling formula");
      return false;
    }
    // The block is optional: any other token ends the details and leaves the special values empty.
    if (La1().type == TOK_SPECIAL_VALUES && !SpecialValues(d.specialValues)) {
      Record("Problems getting special value list");
      return false;
    }
    return true;
  }

  // Serves minimum and maximum alike; the caller supplies the keywords and failure texts in which
  // they differ.
  bool Limit(CModelValue& value, ESecondaryType type, EEdsToken single, EEdsToken table, const char* singleText,
             const char* tableText) {
    const EEdsToken t = La1().type;
    if (t == single) {
      Consume();
      double v = 0.0;
      double lo = 0.0;
      double hi = 0.0;
      // The order matters: SecondaryTypeSpan has to fill lo and hi before they are compared, and
      // its failure rejects the number too. Both ends are included: with a span of 0..255, 255
      // passes and 256 fails.
      if (!Number(v) || !SecondaryTypeSpan(type, lo, hi) || v < lo || v > hi) {
        Record(singleText);
        return false;
      }
      value = CModelValue::Constant(v);
      return true;
    }
    if (t == table) {
      Consume();
      if (!ValueTable(value, true)) {
        Record(tableText);
        return false;
      }
      return true;
    }
    SyntaxError({single, table});
    return false;
  }

  // "Scaling=[((RawValue+" offset ")*" base "*" multiplier ")/" divider "]"; each operand is "P"
  // with a parameter's system name (a link) or a constant number.
  bool Scaling(CScalingFormula& f) {
    // With offset 0, base 1, multiplier 1 and divider 10, a raw 500 becomes ((500+0)*1*1)/10 = 50.
    // The pieces between the operands are tokens of their own, so the shape of the formula is
    // fixed and just the four operands vary.
    if (!Expect(TOK_SCALING1) || !Operand(f.offset)) {
      Record("Couldn't get Scaling Offset");
      return false;
    }
    if (!Expect(TOK_SCALING2) || !Operand(f.base)) {
      Record("Couldn't get Scaling Base");
      return false;
    }
    if (!Expect(TOK_SCALING3) || !Operand(f.multiplier)) {
      Record("Couldn't get Scaling Multiplier");
      return false;
    }
    if (!Expect(TOK_SCALING4) || !Operand(f.divider)) {
      Record("Couldn't get Scaling Divider");
      return false;
    }
    return Expect(TOK_SCALING5);
  }

  bool Operand(CScalingOperand& op) {
    // The link is stored by name without a lookup here, so it may refer to a parameter further
    // down the sheet.
    if (La1().type == TOK_PARAM_IDX) {
      Consume();
      std::string link;
      if (!Value(link)) {
        Record("Could not get scaling link index");
        return false;
      }
      op = CScalingOperand::Link(std::move(link));
      return true;
    }
    double v = 0.0;
    if (!Number(v)) {
      Record("Could not get scaling constant");
      return false;
    }
    op = CScalingOperand::Constant(v);
    return true;
  }

  // "SpecialValues:", then "SpecialValue" integer and its string table, repeated.
  bool SpecialValues(std::vector<CEnumEntry>& values) {
    Consume();  // "SpecialValues:"
    // As with enumerations, values are compared after parsing, and the list keeps the file's
    // order.
    std::set<int32_t> seen;
    while (La1().type == TOK_SPECIAL_VALUE) {
      Consume();
      CEnumEntry e;
      if (!Integer(e.value)) {
        Record("Could not get speical value");
        return false;
      }
      if (!seen.insert(e.value).second) {
        Record("Duplicate special value entry");
        return false;
      }
      if (!StringTable(e.texts)) {
        Record("Failed to get special value string list");
        return false;
      }
      values.push_back(std::move(e));
    }
    return true;
  }

  // ---- system information: role parameters, scaled maxima, status groups ---------------

  bool SystemInformation(CSystemInfo& info) {
    if (!SystemInformationBody(info)) {
      Record("Error getting system information");
      return false;
    }
    return true;
  }

  // Stores the parameter name for one role. kNoIdx is accepted without a lookup; another name must
  // be in one of the three parameter maps, which are complete by now. `readName` replaces the
  // usual role name only in the message for a missing key or value.
  bool Role(EEdsToken keyword, CSystemInfo::RoleArray& roles, int role, const char* readName = nullptr) {
    std::string name;
    const char* lookupName = SysParamRoleName(role);
    if (!KeyValue(keyword, name)) {
      Record(std::string("Could not get the parameter index for ") + (readName ? readName : lookupName));
      return false;
    }
    if (name != kNoIdx && !ParamExists(name)) {
      Record(std::string(lookupName) + " index is in no parameter set");
      return false;
    }
    roles[static_cast<size_t>(role)] = std::move(name);
    return true;
  }

  // The display type does not matter here: a role may point to a normal, system or hidden
  // parameter.
  bool ParamExists(const std::string& name) const {
    for (const auto& map : maps_)
      if (map.find(name) != map.end()) return true;
    return false;
  }

  // Keywords such as TOK_SYS_KEYBOARD occur under mode, speed and torque, so an entry gets its
  // meaning from its position and the calls must follow the sheet's order. The parts are gathered
  // in locals and reach `info` in the last step, so a failure leaves `info` untouched.
  bool SystemInformationBody(CSystemInfo& info) {
    CSystemInfo::RoleArray roles;
    roles.fill(kNoIdx);
    CSystemInfo::AbsMaxArray absMax;
    CSystemInfo::DirectionArray directions;
    directions.fill(kNoEnum);
    CSystemInfo::StatusGroupArray status;

    if (!Expect(TOK_SYSTEM_INFO)) return false;
    if (!Role(TOK_SYS_START, roles, SYS_START) || !Role(TOK_SYS_STOP, roles, SYS_STOP) ||
        !Role(TOK_SYS_RESET, roles, SYS_RESET))
      return false;
    if (!Expect(TOK_SYS_MODE)) return false;
    if (!Role(TOK_SYS_KEYBOARD, roles, SYS_KEYBOARD_MODE) || !Role(TOK_SYS_REFERENCE, roles, SYS_REFERENCE_MODE))
      return false;
    if (!Expect(TOK_SYS_SPEED)) return false;
    if (!Role(TOK_SYS_MOTOR, roles, SYS_MOTOR_SPEED) || !Role(TOK_SYS_KEYBOARD, roles, SYS_KEYBOARD_SPEED) ||
        !Role(TOK_SYS_REFERENCE, roles, SYS_REFERENCE_SPEED) || !Role(TOK_SYS_MIN_LIMIT, roles, SYS_MIN_SPEED_LIMIT) ||
        !Role(TOK_SYS_MAX_LIMIT, roles, SYS_MAX_SPEED_LIMIT))
      return false;
    std::string keyword;
    if (!KeyValue(TOK_SYS_LIMIT_TYPE, keyword)) {
      Record("Could not get limit type");
      return false;
    }
    const ELimitType limitType = ParseLimitType(keyword);
    if (limitType == LIMIT_UNKNOWN) {
      Record("Unrecognised limit type");
      return false;
    }
    if (!Role(TOK_SYS_DIRECTION_LIMIT, roles, SYS_DIRECTION_LIMIT, "direction limit")) return false;
    if (!DirectionEnums(directions)) {
      Record("Could not direction limit enumeration array");
      return false;
    }
    if (!Expect(TOK_SYS_TORQUE)) return false;
    if (!Role(TOK_SYS_MOTOR, roles, SYS_MOTOR_TORQUE) || !Role(TOK_SYS_KEYBOARD, roles, SYS_KEYBOARD_TORQUE) ||
        !Role(TOK_SYS_REFERENCE, roles, SYS_REFERENCE_TORQUE) ||
        !Role(TOK_SYS_MIN_LIMIT, roles, SYS_MIN_TORQUE_LIMIT) || !Role(TOK_SYS_MAX_LIMIT, roles, SYS_MAX_TORQUE_LIMIT))
      return false;

    struct Display {
      EEdsToken keyword;
      int role;
      const char* name;
    };
    // Row i also selects slot i of absMax, so the rows have to keep both the order of the sheet
    // and the order of the slots.
    static const Display kDisplays[ABS_SCALED_MAX_COUNT] = {
        {TOK_SYS_MOTOR_CURRENT, SYS_MOTOR_CURRENT, "Motor Current"},
        {TOK_SYS_OUTPUT_VOLTAGE, SYS_OUTPUT_VOLTAGE, "Output voltage"},
        {TOK_SYS_BUS_VOLTAGE, SYS_BUS_VOLTAGE, "Bus Voltage"},
        {TOK_SYS_MOTOR_TEMPERATURE, SYS_MOTOR_TEMPERATURE, "Motor Temperature"},
        {TOK_SYS_INVERTER_TEMPERATURE, SYS_INVERTER_TEMPERATURE, "Inverter Temperature"},
    };
    for (int i = 0; i < ABS_SCALED_MAX_COUNT; ++i) {
      const Display& d = kDisplays[i];
      if (!Role(d.keyword, roles, d.role)) return false;
      if (!ScaledMaximum(absMax[static_cast<size_t>(i)])) {
        Record(std::string("Could not get absolute scaled max value entry for ") + d.name);
        return false;
      }
    }
    if (!Role(TOK_SYS_DRIVE_STATUS, roles, SYS_DRIVE_STATUS)) return false;
    if (!StatusGroups(status)) {
      Record("Could not drive status enumeration lists");
      return false;
    }
    // Runs after the whole section has been read, so the line in the record is that of the token
    // after the status groups, not of the entry itself.
    for (const std::string& text : directions) {
      if (text == kNoEnum) continue;
      // As many characters as the value has decimal digits: rejects "01", "1.0", "0", "-1".
      const double v = ReadNumber(text);
      // "12" gives floor(1.08) + 1 = 2, its own length, and passes; "01" gives 1 against a length
      // of 2. The test v >= 1.0 comes first because log10 has no finite result for 0 or below.
      const bool ok = v >= 1.0 && static_cast<double>(text.size()) == std::floor(std::log10(v)) + 1.0;
      if (!ok) {
        Record("Illegal entries made for Direction limit enumerations");
        return false;
      }
    }
    info = CSystemInfo(std::move(roles), std::move(absMax), std::move(directions), std::move(status), limitType);
    return true;
  }

  // Slot 0 is forward and reverse, slot 1 forward only, slot 2 reverse only. The texts are stored
  // as they stand, and SystemInformationBody checks them later.
  bool DirectionEnums(CSystemInfo::DirectionArray& d) {
    if (!KeyValue(TOK_SYS_FORWARD_AND_REVERSE, d[0])) {
      Record("Could not get enumeration for Forward And Reverse direction limit");
      return false;
    }
    if (!KeyValue(TOK_SYS_FORWARD_ONLY, d[1])) {
      Record("Could not get enumeration for Forward Only direction limit");
      return false;
    }
    if (!KeyValue(TOK_SYS_REVERSE_ONLY, d[2])) {
      Record("Could not get enumeration for Reverse Only direction limit");
      return false;
    }
    return true;
  }

  // "AbsoluteScaledMax=" number, or "AbsoluteScaledMaxTable:" with a value table (any numbers).
  bool ScaledMaximum(CModelValue& value) {
    const EEdsToken t = La1().type;
    if (t == TOK_SYS_ABS_MAX) {
      Consume();
      double v = 0.0;
      if (!Number(v)) {
        Record("Could not get absolute scaled max value");
        return false;
      }
      value = CModelValue::Constant(v);
      return true;
    }
    if (t == TOK_SYS_ABS_MAX_TABLE) {
      Consume();
      // These maxima may have fractions, hence `false`; tables for limits and defaults may not.
      if (!ValueTable(value, false)) {
        Record("Problems getting absolute scaled max table");
        return false;
      }
      return true;
    }
    SyntaxError({TOK_SYS_ABS_MAX, TOK_SYS_ABS_MAX_TABLE});
    return false;
  }

  // The parameter values of the Off, Running, Limiting and Fault status groups, a number list each.
  bool StatusGroups(CSystemInfo::StatusGroupArray& groups) {
    // Both arrays are indexed by the group number, so a new group needs its keyword and its text
    // at the same position, in the order the sheet lists the groups.
    static const EEdsToken kKeywords[STATUS_GROUP_COUNT] = {TOK_SYS_STATUS_OFF, TOK_SYS_STATUS_RUNNING,
                                                            TOK_SYS_STATUS_LIMITING, TOK_SYS_STATUS_FAULT};
    static const char* const kTexts[STATUS_GROUP_COUNT] = {"Could not get enumeration list for Off status group",
                                                           "Could not get enumeration list for Running status group",
                                                           "Could not get enumeration list for Limitimg status group",
                                                           "Could not get enumeration list for Fault status group"};
    for (int g = 0; g < STATUS_GROUP_COUNT; ++g) {
      if (!Expect(kKeywords[g]) || !NumberList(groups[static_cast<size_t>(g)])) {
        Record(kTexts[g]);
        return false;
      }
    }
    return true;
  }

  // "(" whole numbers ")": commas optional, one after the last item accepted.
  bool NumberList(std::vector<double>& out) {
    if (!Expect(TOK_OPEN_ROUND)) return false;
    std::set<double> seen;
    // "([1][2],[3],)" gives 1, 2, 3, and "()" gives an empty list. A token that is not a number
    // ends the loop and then fails the test for the closing bracket.
    while (La1().type == TOK_FLOAT_NUM) {
      // Looked at before Whole consumes the number, because afterwards the comma would be the
      // first lookahead token. It only selects the wording of a failure.
      const bool beforeComma = La2().type == TOK_COMMA;
      double v = 0.0;
      if (!Whole(v)) {
        Record(beforeComma ? "Could not get enumeration" : "Could not get last enumeration");
        return false;
      }
      if (!seen.insert(v).second) {
        Record("Duplicate enumeration entry");
        return false;
      }
      out.push_back(v);
      if (La1().type == TOK_COMMA) Consume();
    }
    return Expect(TOK_CLOSE_ROUND);
  }

  // ---- groups: index, name table and member list of each group -------------------------

  bool GroupInformation(CEdsFile::GroupList& groups) {
    if (!GroupInformationBody(groups)) {
      Record("Error getting group information");
      return false;
    }
    return true;
  }

  bool GroupInformationBody(CEdsFile::GroupList& groups) {
    if (!Expect(TOK_GROUP_INFO)) return false;
    // Holds the indexes seen so far, so that duplicates are found without searching the growing
    // group list.
    std::set<std::string, std::less<>> indexes;
    while (La1().type == TOK_GROUP) {
      Consume();
      CGroupInfo g;
      if (!Value(g.index)) {
        Record("Could not get group index for group entry");
        return false;
      }
      if (indexes.count(g.index) != 0) {
        Record("Duplicate group index");
        return false;
      }
      if (!Expect(TOK_GROUP_NAME) || !StringTable(g.names)) {
        Record("Error retrieving Group name array");
        return false;
      }
      if (!MemberList(g.members)) {
        Record("Problems getting parameter index list for group entry");
        return false;
      }
      indexes.insert(g.index);
      // The key needs a copy of its own, since g, and g.index with it, is moved into the list.
      std::string key = g.index;
      groups.emplace_back(std::move(key), std::move(g));
    }
    return true;
  }

  // Members must be normal parameters; system and hidden ones are refused. `seen` lives for one
  // call, so a parameter may belong to several groups but only once to each.
  bool MemberList(std::vector<std::string>& members) {
    if (!Expect(TOK_MEMBERS) || !Expect(TOK_OPEN_ROUND)) return false;
    const auto& normal = maps_[DISPLAY_NORMAL];
    std::set<std::string, std::less<>> seen;
    while (IsBracketed(La1().type)) {
      // As in NumberList, this has to be read before the member's token is consumed.
      const bool beforeComma = La2().type == TOK_COMMA;
      std::string name;
      if (!Value(name)) {
        Record(beforeComma ? "Could not get parameter index" : "Could not get last parameter index");
        return false;
      }
      if (normal.find(name) == normal.end()) {
        Record("Group member index is not in normal parameter set");
        return false;
      }
      if (!seen.insert(name).second) {
        Record("Duplicate parameter index");
        return false;
      }
      members.push_back(std::move(name));
      if (La1().type == TOK_COMMA) Consume();
    }
    return Expect(TOK_CLOSE_ROUND);
  }

  // ---- state ---------------------------------------------------------------------------

  CEdsTokenizer tokens_;
  // Ring buffer of the lookahead: laHead_ is the slot of the next unread token, laCount_ the
  // number of tokens held, 0 to 2.
  CEdsToken la_[2];
  int laHead_ = 0;
  int laCount_ = 0;
  std::vector<std::string>& diagnostics_;
  std::vector<std::string>& messages_;
  std::vector<std::string>& warnings_;
  bool echo_ = false;
  // Stays EDS_LOAD_OK unless the format number was refused; Failed turns it into the result.
  EEdsLoadResult specResult_ = EDS_LOAD_OK;
  // The first parameter on each register, and the line of the address being read.
  struct RegisterUser {
    std::string name;
    int line = 0;
  };
  std::map<int32_t, RegisterUser> registerUsers_;
  int addressLine_ = 0;

  // Filled by the first two sections, consulted by the table readers and default checks, then
  // moved into the result.
  CEdsHeader header_;
  TextIndex languageIndex_;
  std::shared_ptr<const CStringTable::LanguageList> sortedLanguages_;
  // Scratch space for one table at a time; the content means nothing between tables.
  std::vector<char> tablePresent_;
  std::vector<std::string> tableTexts_;
  TextIndex sizeIndex_;
  std::vector<std::string> modelSizes_;
  std::vector<std::string> firstSize_;
  // Indexed by display type, so the values of DISPLAY_NORMAL, DISPLAY_SYSTEM and DISPLAY_HIDDEN
  // have to stay within 0..2.
  CEdsFile::ParamMap maps_[3];
};

// unique_ptr does not call its deleter for a null pointer, so fclose is not given one.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Null stands for any reason the file cannot be used; the callers turn it into
// EDS_LOAD_FILE_ERROR.
FilePtr OpenSheet(const std::string& path) {
  if (path.empty()) return nullptr;
  // Only a regular file of a sane size is a sheet: a device or a pipe never ends, and a
  // huge file would be read into memory whole.
  if (!CheckInputFile(path).Ok()) return nullptr;
  FilePtr file(std::fopen(path.c_str(), "rb"));
  // The path may name another file by the time fopen runs, so the check is repeated on the open
  // handle; reset closes the file again.
  if (file && !CheckOpenInputFile(fileno(file.get())).Ok()) file.reset();
  return file;
}

}  // namespace

// The lists are cleared first, so that they describe this read alone. After a failure `sheet` is
// null, whatever it held before.
EEdsLoadResult CEdsReader::ReadSheetText(std::string_view contents, std::unique_ptr<CEdsFile>& sheet) {
  diagnostics_.clear();
  processMessages_.clear();
  warnings_.clear();
  sheet.reset();
  CEdsSource source(contents);
  Parser parser(source, diagnostics_, processMessages_, warnings_, echo_);
  return parser.ReadSheet(sheet);
}

// Unlike a sheet, `header` is not reset at the start: on a failure it keeps its old content.
EEdsLoadResult CEdsReader::ReadHeaderText(std::string_view contents, CEdsHeader& header) {
  diagnostics_.clear();
  processMessages_.clear();
  warnings_.clear();
  CEdsSource source(contents);
  Parser parser(source, diagnostics_, processMessages_, warnings_, echo_);
  return parser.ReadHeader(header);
}

EEdsLoadResult CEdsReader::ReadSheet(const std::string& path, std::unique_ptr<CEdsFile>& sheet) {
  diagnostics_.clear();
  processMessages_.clear();
  warnings_.clear();
  sheet.reset();
  FilePtr file = OpenSheet(path);
  // The lists are empty in this case, so the result code is the only sign of what went wrong.
  if (!file) return EDS_LOAD_FILE_ERROR;
  CEdsSource source(file.get(), true);
  // Closed before parsing begins, so the source built with `true` must already hold the text it
  // needs. ReadHeader passes `false` and keeps the file open until the parse is over.
  file.reset();
  Parser parser(source, diagnostics_, processMessages_, warnings_, echo_);
  return parser.ReadSheet(sheet);
}

EEdsLoadResult CEdsReader::ReadHeader(const std::string& path, CEdsHeader& header) {
  diagnostics_.clear();
  processMessages_.clear();
  warnings_.clear();
  FilePtr file = OpenSheet(path);
  if (!file) return EDS_LOAD_FILE_ERROR;
  // `file` is declared before source and parser and is therefore destroyed after them, which keeps
  // it open for as long as they may read from it.
  CEdsSource source(file.get(), false);
  Parser parser(source, diagnostics_, processMessages_, warnings_, echo_);
  return parser.ReadHeader(header);
}

// Runs one read on a reader of its own. If a list is given, the diagnostics are copied out after
// success and failure alike; process messages and warnings are lost with the reader.
EEdsLoadResult ReadEdsSheet(const std::string& path, std::unique_ptr<CEdsFile>& sheet,
                            std::vector<std::string>* diagnostics) {
  CEdsReader reader;
  const EEdsLoadResult r = reader.ReadSheet(path, sheet);
  if (diagnostics) *diagnostics = reader.Diagnostics();
  return r;
}

// Works like ReadEdsSheet, except that a failure leaves `header` unchanged instead of clearing the
// result.
EEdsLoadResult ReadEdsHeader(const std::string& path, CEdsHeader& header, std::vector<std::string>* diagnostics) {
  CEdsReader reader;
  const EEdsLoadResult r = reader.ReadHeader(path, header);
  if (diagnostics) *diagnostics = reader.Diagnostics();
  return r;
}

}  // namespace korvane
