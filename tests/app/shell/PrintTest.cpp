// Printing a parameter list: Page Setup, and a PDF made from the command line, read back with
// the PDF tools.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "CPrintOptionsDlg.h"
#include "Paths.h"
#include "Process.h"
#include "ShellFixture.h"
#include "TempDir.h"

namespace korvane {
namespace {

using testing::MakeParamFile;

// Each row builds its own settings and dialog, so a refused row is compared with the untouched
// defaults (margin 20, option 0, main header on) and not with what an earlier row stored.
TEST(PageSetup, MarginsFromZeroToFiftyAndTheChosenList) {
  struct Case {
    const char* what;
    QString left;
    bool accepted;
  };
  const Case cases[] = {
      {"0 is accepted", "0", true},         {"50 is accepted", "50", true}, {"51 is refused", "51", false},
      {"negative is refused", "-1", false}, {"not a number", "ten", false}, {"empty", "", false},
  };
  for (const Case& c : cases) {
    PrintSettings settings;
    CPrintOptionsDlg dialog(settings);
    std::vector<QString> refusals;
    dialog.SetRefusalHandler([&](const QString& text) { refusals.push_back(text); });
    dialog.findChild<QLineEdit*>("LeftMargin")->setText(c.left);
    // These two controls are changed in refused rows as well. A dialog that stored them before
    // checking the margin would leave option 1 and the header off, and the checks below would
    // fail.
    dialog.findChild<QComboBox*>("PrintOption")->setCurrentIndex(1);
    dialog.findChild<QCheckBox*>("MainHeader")->setChecked(false);
    // The dialog is never shown. result() stays at Rejected unless accept() goes through, so it
    // tells a refusal from an acceptance.
    dialog.accept();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.what;
    EXPECT_EQ(refusals.size(), c.accepted ? 0u : 1u) << c.what;
    if (c.accepted) {
      EXPECT_EQ(settings.leftMargin, c.left.toInt()) << c.what;
      EXPECT_EQ(settings.option, 1) << c.what;
      EXPECT_FALSE(settings.mainHeader) << c.what;
    } else {
      // A refused OK changes nothing.
      EXPECT_EQ(settings.leftMargin, 20) << c.what;
      EXPECT_EQ(settings.option, 0) << c.what;
      EXPECT_TRUE(settings.mainHeader) << c.what;
    }
  }
}

TEST(PageSetup, OpensWithTheEnginesSettings) {
  PrintSettings settings;
  // Option 2 differs from the default 0, so the index checked below can only come from the
  // settings passed in. PageHeader is left alone and must show its default, on.
  settings.option = 2;
  settings.pageFooter = false;
  settings.bottomMargin = 7;
  CPrintOptionsDlg dialog(settings);
  EXPECT_EQ(dialog.findChild<QComboBox*>("PrintOption")->count(), 3);
  EXPECT_EQ(dialog.findChild<QComboBox*>("PrintOption")->currentIndex(), 2);
  EXPECT_FALSE(dialog.findChild<QCheckBox*>("PageFooter")->isChecked());
  EXPECT_TRUE(dialog.findChild<QCheckBox*>("PageHeader")->isChecked());
  EXPECT_EQ(dialog.findChild<QLineEdit*>("BottomMargin")->text(), "7");
}

// Returns standard output only. A failing tool is reported with EXPECT, so the caller goes on with
// whatever text came back.
std::string Tool(const std::string& name, const std::vector<std::string>& args) {
  std::vector<std::string> argv{name};
  argv.insert(argv.end(), args.begin(), args.end());
  const auto r = test::RunCommand(argv, 30000);
  EXPECT_EQ(r.exitCode, 0) << name << " (from poppler-utils) did not run: " << r.output;
  return r.out;
}

TEST(PrintProcess, PdfOfAParameterFile) {
  test::TempDir dir;
  const std::string kpf = MakeParamFile(dir, "pump.kpf", 4, 1, "3.7");
  const std::string pdf = dir.File("pump.pdf");
  const std::string bin = (test::BuildDir() / "bin" / "korvane").string();
  const auto run = test::RunCommand({bin, "--print", kpf, "--pdf", pdf}, 60000);
  ASSERT_EQ(run.exitCode, 0) << run.output;

  const std::string info = Tool("pdfinfo", {pdf});
  const auto pagesAt = info.find("Pages:");
  ASSERT_NE(pagesAt, std::string::npos) << info;
  // "Pages:" is six characters long, so the substring starts right after the colon. stoi skips the
  // blanks and stops at the line end: "Pages:   3" gives 3.
  const int pages = std::stoi(info.substr(pagesAt + 6));
  EXPECT_GT(pages, 1) << "the demo drive's list takes more than one page";
  const std::string text = Tool("pdftotext", {pdf, "-"});
  for (const char* part : {"SW3.7", "Serial Number:", "Parameter Values:", "Acceleration time", "10.0 s"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // Every page has its footer with the page total.
  for (int page = 1; page <= pages; ++page) {
    // This form with double spaces appears only in the failure message; the search below uses
    // single spaces.
    const std::string footer = "Page  " + std::to_string(page) + "  Of  " + std::to_string(pages);
    // The first and last page are both set to this one, so a footer missing here cannot be made up
    // for by another page's.
    const std::string raw =
        Tool("pdftotext", {"-raw", "-f", std::to_string(page), "-l", std::to_string(page), pdf, "-"});
    std::string squeezed;
    for (char c : raw) {
      // Runs of spaces shrink to one, as the gaps in the extracted text may vary: "Page  2  Of  3"
      // becomes "Page 2 Of 3". Line breaks stay, so the footer must be on one line.
      if (c != ' ' || squeezed.empty() || squeezed.back() != ' ') squeezed += c;
    }
    EXPECT_NE(squeezed.find("Page " + std::to_string(page) + " Of " + std::to_string(pages)), std::string::npos)
        << footer << "\n"
        << raw;
  }
}

TEST(PrintProcess, RefusedArgumentsAndUnreadableFiles) {
  test::TempDir dir;
  const std::string bin = (test::BuildDir() / "bin" / "korvane").string();
  // The exit codes differ by cause: 2 for arguments that make no sense together, here --pdf
  // without --print, and 1 for a parameter file that cannot be opened.
  const auto pdfAlone = test::RunCommand({bin, "--pdf", dir.File("x.pdf")}, 30000);
  EXPECT_EQ(pdfAlone.exitCode, 2) << pdfAlone.output;
  const auto missing = test::RunCommand({bin, "--print", dir.File("none.kpf"), "--pdf", dir.File("x.pdf")}, 30000);
  EXPECT_EQ(missing.exitCode, 1) << missing.output;
  EXPECT_NE(missing.err.find("none.kpf"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace korvane
