#pragma once
#include <QDialog>
#include <QString>
#include <memory>

#include "CDib.h"

namespace Ui {
class CAboutDlg;
}

namespace korvane {

// The maker's web site, shown in the About box and used when no distributor link is set.
inline constexpr char kMakerWebAddress[] = "https://korvane.example/";

// The About box: program version and build date, free memory and disk space, the installed
// components, and the maker's and the distributor's names and links. A distributor who
// ships "DSTR_LOGO.bmp" and a valid "DSTR_STRINGS.txt" in the Config folder gets the logo,
// the "Distributed by" line and the distributor link.
class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CAboutDlg(QWidget* parent = nullptr);
  ~CAboutDlg() override;

  bool BrandingDone() const { return brandingDone_; }
  bool HasDistributorLogo() const { return logo_.IsLoaded(); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillTexts();
  void ApplyBranding();
  void ShowLogo();

  std::unique_ptr<Ui::CAboutDlg> ui_;
  CDib logo_;
  bool brandingDone_ = false;
};

// Shows the About box modally.
void ShowAboutBox(QWidget* parent);

}  // namespace korvane
