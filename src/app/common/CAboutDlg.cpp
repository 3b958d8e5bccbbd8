/*
 * Fills the About box in two stages. The constructor sets up the form with the program's icon, the
 * maker's address and the version, disk, memory and component texts. The first show then tries to
 * put the distributor's label, link and logo in place of the maker's, which needs both the bitmap
 * and the strings from the Config folder. If either is missing, the constructor's texts and icon
 * stay.
 */
#include "CAboutDlg.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "AboutInfo.h"
#include "AppResources.h"
#include "CQtSettings.h"
#include "InstallFiles.h"
#include "InstallPaths.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "ProgramVersion.h"
#include "QtText.h"
#include "Strings.h"
#include "ui_CAboutDlg.h"

namespace korvane {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::CAboutDlg>()) {
  // Must come before the icon below is read, since ":/icons" paths resolve only once the resources
  // are registered.
  InitAppResources();
  ui_->setupUi(this);
  const QIcon icon(QStringLiteral(":/icons/korvane.svg"));
  ui_->appIcon->setPixmap(icon.pixmap(48, 48));
  ui_->logoLabel->setPixmap(icon.pixmap(32, 32));
  ui_->makerLink->SetAddress(QString::fromLatin1(kMakerWebAddress));
  ui_->makerLink->setText(QString::fromLatin1(kMakerWebAddress));
  // Only the text is set here; the address follows in ApplyBranding, whichever way that ends.
  ui_->distributorLink->setText(QString::fromLatin1(kMakerWebAddress));
  FillTexts();
}

CAboutDlg::~CAboutDlg() = default;

void CAboutDlg::FillTexts() {
  ui_->versionValue->setText(ToQString(GetProgramVersion()));
  // The date this file was compiled stands for the release's build date.
  ui_->compiledValue->setText(ToQString(BuildDateText(__DATE__)));
  ui_->diskSpaceValue->setText(ToQString(FreeDiskSpaceText(GetInstallRoot())));
  ui_->memoryValue->setText(ToQString(AvailableMemoryText()));

  AboutComponentsInput in;
  in.programPath = GetProgramFilePath();
  in.programVersion = GetProgramVersion();
  in.catalogDir = GetResDllDir();
  in.lastUpdateText = GetLastDataSheetUpdateText();
  in.locale = GetNumericLocale();
  ui_->componentsEdit->setPlainText(ToQString(BuildComponentList(in)));
}

void CAboutDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A dialog gets a show event each time it is shown again, so the flag keeps the branding files
  // from being read more than once.
  if (brandingDone_) return;
  ApplyBranding();
  brandingDone_ = true;
}

void CAboutDlg::ApplyBranding() {
  const QString config = ToQString(GetConfigDir());
  DistributorStrings strings;
  if (logo_.Load(config + QStringLiteral("/DSTR_LOGO.bmp"))) strings = ReadDistributorStrings();
  if (logo_.IsLoaded() && strings.ok) {
    ui_->distributorLabel->setText(ToQString(LoadString(STR_DISTRIBUTED_BY) + " " + strings.entries[0]));
    ui_->distributorLink->setText(ToQString(strings.entries[1]));
    ui_->distributorLink->SetAddress(ToQString(strings.entries[2]));
    ShowLogo();
    return;
  }
  // Without a complete branding the maker's own texts stay.
  logo_.Clear();
  ui_->distributorLink->SetAddress(QString::fromLatin1(kMakerWebAddress));
}

void CAboutDlg::ShowLogo() {
  const QSize place = ui_->logoLabel->maximumSize();
  const qreal dpr = devicePixelRatio();
  // The pixmap is sized in device pixels but painted in logical ones: a 120x40 place at ratio 2
  // gives 240x80 pixels, while the target below still counts in 120x40.
  QPixmap pixmap(place * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  // Scaled to fit the logo place, keeping the logo's proportions.
  const QSize fitted = logo_.GetSize().scaled(place, Qt::KeepAspectRatio);
  // Centres the logo in the place. A 200x100 logo in a 120x40 place is fitted to 80x40 and starts
  // at (20, 0).
  const QRect target(QPoint((place.width() - fitted.width()) / 2, (place.height() - fitted.height()) / 2), fitted);
  QPainter painter(&pixmap);
  logo_.Draw(painter, target);
  // The painter has to let go of the pixmap before the label takes its copy.
  painter.end();
  ui_->logoLabel->setPixmap(pixmap);
}

void ShowAboutBox(QWidget* parent) {
  CAboutDlg dlg(parent);
  dlg.exec();
}

}  // namespace korvane
