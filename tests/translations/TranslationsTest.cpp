// The compiled German and Spanish catalogs against the program's numbered-text table:
// every number must be found the way the Qt layer looks it up, and a translation must
// keep everything the program substitutes or parses in the English text.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QTranslator>
#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "MessageIds.h"
#include "NumericLocale.h"
#include "Strings.h"

namespace korvane {
namespace {

const char* const kContext = "KorvaneStrings";

std::string BuildDir() {
  if (const char* dir = std::getenv("KORVANE_BUILD_DIR"); dir && *dir) return dir;
  return KORVANE_DEFAULT_BUILD_DIR;
}

// What the program relies on in a numbered text, apart from the wording.
struct TextShape {
  std::vector<std::string> conversions;  // printf conversions, in order
  std::map<std::string, int> markers;    // replaced words: X, TABNAME, LANGNAME, ...
  int lineBreaks = 0;
  int tabs = 0;
  std::string accelerator;  // menu text after the tab, e.g. "Ctrl+N"
  int listSeparators = 0;   // "||" between the entries of a list text
  int mnemonics = 0;        // "&" before a menu or button letter
  std::string leading;      // blanks and line breaks at the start
  std::string trailing;     // ... and at the end
};

bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

int CountWord(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + 1)) {
    const bool startOk = pos == 0 || !IsWordChar(text[pos - 1]);
    const bool endOk = pos + word.size() >= text.size() || !IsWordChar(text[pos + word.size()]);
    if (startOk && endOk) ++n;
  }
  return n;
}

TextShape ShapeOf(const std::string& text) {
  static const std::regex conversion(R"(%[-+ #0]*(\d+|\*)?(\.(\d+|\*))?(hh|h|ll|l|L|z|j|t)?[diouxXeEfFgGaAcsp%])");
  TextShape s;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), conversion); it != std::sregex_iterator(); ++it)
    s.conversions.push_back(it->str());
  for (const char* word : {"X", "TABNAME", "LANGNAME", "PARAMNAME", "ENUMNUM"}) {
    const int n = CountWord(text, word);
    if (n) s.markers[word] = n;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') ++s.lineBreaks;
    if (c == '\t') ++s.tabs;
    if (c == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        ++i;  // "&&" is a literal ampersand
      } else {
        ++s.mnemonics;
      }
    }
    if (c == '|' && i + 1 < text.size() && text[i + 1] == '|') {
      ++s.listSeparators;
      ++i;
    }
  }
  if (const auto tab = text.find('\t'); tab != std::string::npos) s.accelerator = text.substr(tab + 1);
  const auto first = text.find_first_not_of(" \n");
  s.leading = text.substr(0, first == std::string::npos ? text.size() : first);
  if (first != std::string::npos) s.trailing = text.substr(text.find_last_not_of(" \n") + 1);
  return s;
}

// Empty when the translation keeps the shape of the English text; otherwise what differs.
std::string ShapeDifference(const std::string& english, const std::string& translated) {
  const TextShape e = ShapeOf(english);
  const TextShape t = ShapeOf(translated);
  std::string diff;
  auto note = [&diff](const std::string& what) { diff += (diff.empty() ? "" : ", ") + what; };
  if (e.conversions != t.conversions) note("printf conversions");
  if (e.markers != t.markers) note("replacement markers");
  if (e.lineBreaks != t.lineBreaks)
    note("line breaks " + std::to_string(t.lineBreaks) + " instead of " + std::to_string(e.lineBreaks));
  if (e.tabs != t.tabs || e.accelerator != t.accelerator) note("tab / shortcut");
  if (e.listSeparators != t.listSeparators) note("\"||\" list separators");
  if (e.mnemonics != t.mnemonics) note("'&' mnemonics");
  if (e.leading != t.leading || e.trailing != t.trailing) note("leading or trailing blanks");
  return diff;
}

TEST(TranslationShape, DetectsWhatATranslatorMightBreak) {
  struct Case {
    const char* english;
    const char* translated;
    bool consistent;
  };
  const Case cases[] = {
      {"A file error has ocurred.\nThe file X\ncannot be removed.", "Fehler.\nDie Datei X\nbleibt.", true},
      {"A file error has ocurred.\nThe file X\ncannot be removed.", "Fehler.\nDie Datei\nbleibt.", false},
      {"A file error has ocurred.\nThe file X\ncannot be removed.", "Fehler. Die Datei X bleibt.", false},
      {"The file X\ncan no longer be found.", "Xylophon X\nfehlt.", true},  // X inside a word is no marker
      {"Version %.1f of %s", "Version %.1f von %s", true},
      {"Version %.1f of %s", "Version %.2f von %s", false},
      {"Version %.1f of %s", "%s: Version %.1f", false},
      {"Parameter = PARAMNAME\nEnumeration number =  ENUMNUM", "Parámetro = PARAMNAME\nNúmero =  ENUMNUM", true},
      {"Parameter = PARAMNAME\nEnumeration number =  ENUMNUM", "Parámetro = NOMBRE\nNúmero =  ENUMNUM", false},
      {"St&art\tF9", "&Start\tF9", true},
      {"St&art\tF9", "Start\tF9", false},
      {"&New...\tCtrl+N", "&Neu...\tStrg+N", false},
      {"None||Odd||Even", "Keine||Ungerade||Gerade", true},
      {"None||Odd||Even", "Keine|Ungerade||Gerade", false},
      {"Range = ", "Bereich = ", true},
      {"Range = ", "Bereich =", false},
      {"\nUntitled\nParameter File", "Unbenannt\n\nParameterdatei", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShapeDifference(c.english, c.translated).empty(), c.consistent)
        << '"' << c.english << "\" -> \"" << c.translated << '"';
  }
}

struct CatalogCase {
  const char* language;
  const char* englishName;  // string 50079 in that language
  ENumericLocale locale;    // what that name selects
};

void PrintTo(const CatalogCase& c, std::ostream* os) { *os << c.language; }

class Catalog : public ::testing::TestWithParam<CatalogCase> {
 protected:
  void SetUp() override {
    translator_ = std::make_unique<QTranslator>();
    const QString dir = QString::fromStdString(BuildDir() + "/translations");
    ASSERT_TRUE(translator_->load(QStringLiteral("korvane_") + QLatin1String(GetParam().language), dir))
        << "cannot load korvane_" << GetParam().language << ".qm from " << dir.toStdString();
  }
  void TearDown() override {
    SetTranslationHook(nullptr);
    SetNumericLocaleTo(ENumericLocale::ENGLISH);
  }

  // The lookup the Qt layer makes: context, English text, the number as disambiguation.
  std::string Translate(int id, const char* english) const {
    return translator_->translate(kContext, english, QByteArray::number(id).constData()).toStdString();
  }

  std::unique_ptr<QTranslator> translator_;
};

TEST_P(Catalog, EveryNumberedTextIsTranslated) {
  std::vector<int> missing;
  for (const NumberedString& s : AllNumberedStrings())
    if (Translate(s.id, s.text).empty()) missing.push_back(s.id);
  std::string list;
  for (int id : missing) list += " " + std::to_string(id);
  EXPECT_TRUE(missing.empty()) << missing.size() << " numbers without translation:" << list;
}

TEST_P(Catalog, TranslationsKeepWhatTheProgramSubstitutes) {
  std::string problems;
  for (const NumberedString& s : AllNumberedStrings()) {
    const std::string t = Translate(s.id, s.text);
    if (t.empty()) continue;  // reported by EveryNumberedTextIsTranslated
    const std::string diff = ShapeDifference(s.text, t);
    if (!diff.empty()) problems += "\n  " + std::to_string(s.id) + ": " + diff;
  }
  EXPECT_TRUE(problems.empty()) << problems;
}

TEST_P(Catalog, LanguageNameAndDecimalSeparator) {
  EXPECT_EQ(Translate(STR_LANGUAGE_NAME, EnglishString(STR_LANGUAGE_NAME)), GetParam().englishName);
  EXPECT_EQ(Translate(STR_RADIX_POINT, EnglishString(STR_RADIX_POINT)), ",");
}

// Through the numbered-string hook the catalog's name for English selects the numeric
// locale, and the decimal separator becomes the comma.
TEST_P(Catalog, HookedCatalogSwitchesNumericLocale) {
  SetTranslationHook([this](int id, const char* english) { return Translate(id, english); });
  SetNumericLocaleTo(ENumericLocale::ENGLISH);
  SetNumericLocale(false);
  EXPECT_EQ(static_cast<int>(GetNumericLocale()), static_cast<int>(GetParam().locale));
  EXPECT_EQ(LoadString(STR_RADIX_POINT), ",");
  EXPECT_EQ(FormatDouble("%.1f", 2.5), "2,5");

  SetTranslationHook(nullptr);
  SetNumericLocale(false);
  EXPECT_EQ(static_cast<int>(GetNumericLocale()), static_cast<int>(ENumericLocale::ENGLISH));
}

INSTANTIATE_TEST_SUITE_P(Languages, Catalog,
                         ::testing::Values(CatalogCase{"de", "Englisch", ENumericLocale::GERMAN},
                                           CatalogCase{"es", "Ingl\xC3\xA9s", ENumericLocale::SPANISH}),
                         [](const ::testing::TestParamInfo<CatalogCase>& info) {
                           return std::string(info.param.language);
                         });

}  // namespace
}  // namespace korvane
