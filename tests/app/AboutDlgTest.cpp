/*
 * Builds the About box over a temporary installation tree and checks the facts it lists, the
 * distributor branding, the German texts and the modal call. The fixture points the program path
 * at a dummy binary, and the box finds its catalogs and Config files from there. Branding is read
 * at the first show, so a test writes its files before calling show(). Widgets are looked up by
 * object name, so those names are part of what the tests depend on.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>

#include "CAboutDlg.h"
#include "CHyperLink.h"
#include "InstallPaths.h"
#include "Paths.h"
#include "ProgramVersion.h"
#include "TempDir.h"
#include "Translations.h"
#include "WidgetWatch.h"

using namespace korvane;
using korvane::test::TempDir;
using korvane::test::WidgetWatch;
using korvane::test::WriteFile;

namespace {

// Five quoted lines, each ended by CR LF. The first three are the distributor's name, the link
// text and the link address, as DistributorBranding checks them.
const char kStrings[] =
    "\"ACME Drives Ltd\"\r\n\"ACME on the Web\"\r\n\"https://acme.example/\"\r\n"
    "\"EDS support\"\r\n\"https://acme.example/eds\"\r\n";

// An installation tree in a temporary directory: bin/korvane, the Spanish catalog only,
// and a Config folder for the distributor files.
class AboutDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"/bin", "/translations", "/Config"}) mkdir((root_.Path() + d).c_str(), 0755);
    // The contents are filler, as the files only have to exist. The German catalog is left out on
    // purpose: FactsAndComponents expects one catalog that is there and one that is not.
    WriteFile(root_.File("bin/korvane"), "program");
    WriteFile(root_.File("translations/korvane_es.qm"), "catalog");
    SetProgramFilePath(root_.File("bin/korvane"));
  }
  // The path is set through a free function and would outlast the fixture and its tree, so it is
  // cleared for the next test.
  void TearDown() override { SetProgramFilePath(std::string()); }

  // A failed ASSERT_TRUE returns from this helper only; the calling test goes on without the logo.
  void WriteLogo(QColor colour) {
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(colour);
    ASSERT_TRUE(logo.save(QString::fromStdString(root_.File("Config/DSTR_LOGO.bmp")), "BMP"));
  }
  void WriteStrings(const std::string& text) { WriteFile(root_.File("Config/DSTR_STRINGS.txt"), text); }

  template <typename T>
  static T* Child(QWidget& w, const char* name) {
    T* child = w.findChild<T*>(QString::fromLatin1(name));
    // The check names the missing widget in the log but does not end the test, and the caller then
    // gets a null pointer.
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

  TempDir root_;
};

TEST_F(AboutDlgTest, FactsAndComponents) {
  CAboutDlg dlg;
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("About Korvane"));
  EXPECT_EQ(Child<QLabel>(dlg, "versionValue")->text(), QString::fromStdString(GetProgramVersion()));
  // The pattern wants exactly one blank before the day. A one-digit day padded with a second
  // blank, as __DATE__ writes it, would not match.
  EXPECT_TRUE(
      Child<QLabel>(dlg, "compiledValue")->text().contains(QRegularExpression("^[A-Z][a-z]{2} [1-9][0-9]? [0-9]{4}$")))
      << Child<QLabel>(dlg, "compiledValue")->text().toStdString();
  EXPECT_TRUE(Child<QLabel>(dlg, "diskSpaceValue")->text().contains(QRegularExpression("^[0-9]+ KB$")));
  EXPECT_TRUE(Child<QLabel>(dlg, "memoryValue")->text().contains(QRegularExpression("^[0-9]+ KB Free$")));

  auto* components = Child<QPlainTextEdit>(dlg, "componentsEdit");
  EXPECT_TRUE(components->isReadOnly());
  const QStringList lines = components->toPlainText().split('\n');
  // Stops the test here when lines are missing, because the checks below index up to lines[4].
  ASSERT_GE(lines.size(), 5);
  const QString root = QString::fromStdString(root_.Path());
  EXPECT_TRUE(lines[0].startsWith("Application: korvane - Version " + QString::fromStdString(GetProgramVersion())));
  EXPECT_TRUE(lines[0].endsWith(" = " + root + "/bin/korvane")) << lines[0].toStdString();
  EXPECT_TRUE(lines[1].startsWith("Language DLL: korvane_es.qm - Created ")) << lines[1].toStdString();
  // A catalog that is not installed is still listed, with 0 for both version and creation and with
  // the path where it was expected.
  EXPECT_EQ(lines[2], "Language DLL: korvane_de.qm - Version 0 - Created 0 = " + root + "/translations/korvane_de.qm");
  EXPECT_EQ(lines[3], QStringLiteral("EDS Parser Version = 2.0, KPF Parser Version = 1.0"));
  EXPECT_TRUE(lines[4].startsWith(QStringLiteral("Last KPE update : ")));
}

TEST_F(AboutDlgTest, WithoutCompleteBrandingTheMakerStays) {
  struct Case {
    const char* name;
    bool logo;
    std::string strings;  // empty: no strings file
  };
  // Branding needs both files, and the strings must be complete. The last row has a good logo but
  // three lines instead of five and no line end after the third, so the maker's texts stay.
  const Case cases[] = {
      {"no distributor files", false, ""},
      {"strings but no logo", false, kStrings},
      {"logo but no strings", true, ""},
      {"logo and malformed strings", true, "\"ACME Drives Ltd\"\r\n\"ACME on the Web\"\r\n\"https://acme.example/\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows share one tree, so the files of the row before must go first. In the first row
    // there is nothing to remove and the call just fails.
    std::remove(root_.File("Config/DSTR_LOGO.bmp").c_str());
    std::remove(root_.File("Config/DSTR_STRINGS.txt").c_str());
    if (c.logo) WriteLogo(Qt::red);
    if (!c.strings.empty()) WriteStrings(c.strings);

    CAboutDlg dlg;
    // Taken before show(), while branding has not run yet, so this is the maker's own line to
    // compare with.
    const QString defaultLine = Child<QLabel>(dlg, "distributorLabel")->text();
    dlg.show();
    // The flag says that branding was tried, not that it found anything: it is true here although
    // no logo was taken.
    EXPECT_TRUE(dlg.BrandingDone());
    EXPECT_FALSE(dlg.HasDistributorLogo());
    EXPECT_EQ(Child<QLabel>(dlg, "distributorLabel")->text(), defaultLine);
    auto* link = Child<CHyperLink>(dlg, "distributorLink");
    EXPECT_EQ(link->Address(), QString::fromLatin1(kMakerWebAddress));
    EXPECT_EQ(link->text(), QString::fromLatin1(kMakerWebAddress));
    EXPECT_EQ(Child<CHyperLink>(dlg, "makerLink")->Address(), QString::fromLatin1(kMakerWebAddress));
  }
}

TEST_F(AboutDlgTest, DistributorBranding) {
  WriteLogo(Qt::red);
  WriteStrings(kStrings);
  CAboutDlg dlg;
  EXPECT_FALSE(dlg.BrandingDone()) << "branding waits for the first show";
  dlg.show();
  EXPECT_TRUE(dlg.HasDistributorLogo());
  EXPECT_EQ(Child<QLabel>(dlg, "distributorLabel")->text(), QStringLiteral("Distributed by ACME Drives Ltd"));
  auto* link = Child<CHyperLink>(dlg, "distributorLink");
  EXPECT_EQ(link->text(), QStringLiteral("ACME on the Web"));
  EXPECT_EQ(link->Address(), QStringLiteral("https://acme.example/"));

  // The logo is drawn into the logo place, centred and scaled to fit.
  const QImage shown = Child<QLabel>(dlg, "logoLabel")->pixmap().toImage();
  ASSERT_FALSE(shown.isNull());
  // Scaling to fit may leave margins beside or above a 40 by 20 logo, but a centred logo covers
  // the middle pixel. As the logo has one colour, scaling cannot change that pixel's colour
  // either.
  const QPoint centre(shown.width() / 2, shown.height() / 2);
  EXPECT_EQ(shown.pixelColor(centre), QColor(Qt::red));

  // Done once: files changed afterwards do not change an open box.
  WriteStrings("\"Other\"\r\n\"Other link\"\r\n\"https://other.example/\"\r\n\"a\"\r\n\"b\"\r\n");
  dlg.hide();
  dlg.show();
  EXPECT_EQ(link->Address(), QStringLiteral("https://acme.example/"));
}

// The address is stored just as the strings file gives it. The refusal comes in Open(), before the
// opener is called.
TEST_F(AboutDlgTest, DistributorAddressOfAnotherSchemeIsNotOpened) {
  WriteLogo(Qt::blue);
  WriteStrings("\"Bad\"\r\n\"Click me\"\r\n\"file:///etc/passwd\"\r\n\"a\"\r\n\"b\"\r\n");
  CAboutDlg dlg;
  dlg.show();
  auto* link = Child<CHyperLink>(dlg, "distributorLink");
  int opened = 0;
  // Counts the call and then returns true, so a false from Open() cannot have come from the
  // opener.
  link->SetUrlOpener([&](const QUrl&) { return ++opened, true; });
  EXPECT_EQ(link->Address(), QStringLiteral("file:///etc/passwd"));
  EXPECT_FALSE(link->Open());
  EXPECT_EQ(opened, 0);
}

// The window texts reach the catalogs under the names the code looks them up by.
TEST_F(AboutDlgTest, GermanTexts) {
  // The fixture's own tree has no real catalogs, so this test loads the ones made by the build.
  const QString catalogs = QString::fromStdString((korvane::test::BuildDir() / "translations").string());
  ASSERT_TRUE(LoadLanguageCatalog(QStringLiteral("de"), catalogs));
  QString title, caption, component, link, replaceText;
  {
    CAboutDlg dlg;
    title = dlg.windowTitle();
    caption = Child<QLabel>(dlg, "memoryCaption")->text();
    component = Child<QPlainTextEdit>(dlg, "componentsEdit")->toPlainText().section('\n', 0, 0);
  }
  CHLinkSheet sheet(QStringLiteral("Link"), QStringLiteral("https://korvane.example/"));
  const QString tab = sheet.findChild<QTabWidget*>()->tabText(0);
  // English is restored before the checks because the catalog is shared by the whole process. The
  // texts of the closed box were copied out above; the sheet is still open and must keep its
  // German title, as the last check shows.
  LoadLanguageCatalog(QStringLiteral("en"), catalogs);
  EXPECT_EQ(title, QStringLiteral("Über Korvane"));
  EXPECT_EQ(caption, QStringLiteral("Verfügbarer Arbeitsspeicher:"));
  EXPECT_TRUE(component.startsWith(QStringLiteral("Anwendung: korvane"))) << component.toStdString();
  EXPECT_EQ(tab, QStringLiteral("Allgemein"));
  EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Eigenschaften"));
}

TEST_F(AboutDlgTest, ShowAboutBoxIsModal) {
  QString title;
  // Has to exist before ShowAboutBox(), which does not return while the box is open. The watch's
  // timer fires inside the box's event loop, and accept() ends that loop.
  WidgetWatch watch(WidgetWatch::MODAL, [&](QWidget* w) {
    title = w->windowTitle();
    if (auto* dlg = qobject_cast<CAboutDlg*>(w)) dlg->accept();
  });
  ShowAboutBox(nullptr);
  EXPECT_TRUE(watch.Seen());
  EXPECT_EQ(title, QStringLiteral("About Korvane"));
}

}  // namespace
