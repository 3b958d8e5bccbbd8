/*
 * Lets the user look through, add, check and remove data sheets, and request a report. The tree is
 * a picture of plan_: button handlers pass the request to the plan and rebuild the tree when its
 * content may have changed, and OK has the plan applied before the dialog closes. A selected
 * version is identified by the type number on its parent item and the version read back from its
 * own text. RunEdsMaintenance wraps this with a check of the sheets beforehand and a rescan of the
 * library after OK.
 */
#include "CEdsMaintDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "CAboutDlg.h"
#include "CHyperLink.h"
#include "CQtSettings.h"
#include "DataSheetCheck.h"
#include "EdsFile.h"
#include "EdsLibrary.h"
#include "InstallFiles.h"
#include "MessageIds.h"
#include "MissingSheet.h"
#include "NumericLocale.h"
#include "QtText.h"
#include "Radix.h"
#include "SettingsStore.h"
#include "Strings.h"
#include "UserPrompts.h"

namespace korvane {

namespace {

// Item data slot holding the drive type number. Only top-level items carry it; version items are
// resolved through their parent.
constexpr int kDriveTypeRole = Qt::UserRole;

// Shared by all instances of the dialog and kept until replaced. While one is empty, the real file
// dialog is used in its place.
CEdsMaintDlg::FilesChooser g_filesChooser;
CEdsMaintDlg::ReportChooser g_reportChooser;

// "sheets/new/a.kpe" gives "sheets/new"; a name without a slash gives an empty string. Only
// forward slashes count, which is the form Qt's file dialogs return.
QString DirectoryOf(const QString& path) {
  const int slash = path.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? QString() : path.left(slash);
}

// The number is formatted to one decimal first, so 3 becomes "3.0", and the text then goes through
// DotToRadix.
QString Tenth(double value) { return ToQString(DotToRadix(FormatC("%.1f", value))); }

QLabel* Value(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

// Copies everything it shows into widgets and keeps no reference to the sheet, which therefore has
// to live only until the constructor returns.
CEdsPropertiesDlg::CEdsPropertiesDlg(const CEdsFile& sheet, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("EdsPropertiesDlg"));
  setWindowTitle(tr("EDS Properties"));

  driveType_ = Value(ToQString(sheet.GetDriveTypeName()), this);
  softwareVersion_ = Value(Tenth(sheet.GetSoftwareVersion()), this);
  edsVersion_ = Value(Tenth(sheet.GetEdsVersion()), this);
  auto* form = new QFormLayout;
  form->addRow(tr("Drive Type:"), driveType_);
  form->addRow(tr("Software Version:"), softwareVersion_);
  form->addRow(tr("EDS Version:"), edsVersion_);
  form->addRow(tr("Creation Date:"), Value(ToQString(sheet.GetCreationDate()), this));
  form->addRow(tr("Parameter Count:"),
               Value(QString::number(static_cast<qulonglong>(sheet.GetNormalParams().size())), this));

  models_ = new QListWidget(this);
  models_->setObjectName(QStringLiteral("Models"));
  for (const CModelInfo& model : sheet.GetModels()) models_->addItem(ToQString(DotToRadix(model.size)));
  languages_ = new QListWidget(this);
  languages_->setObjectName(QStringLiteral("Languages"));
  for (const std::string& language : sheet.GetSupportedLanguages()) languages_->addItem(ToQString(language));
  auto* lists = new QHBoxLayout;
  // Both lists get the same titled frame, and the boxes end up side by side in this order.
  for (auto [title, list] : {std::pair{tr("Models"), models_}, std::pair{tr("Languages"), languages_}}) {
    auto* box = new QGroupBox(title, this);
    auto* inner = new QVBoxLayout(box);
    list->setMinimumHeight(90);
    inner->addWidget(list);
    lists->addWidget(box);
  }

  // With spec number 1.0, 12 hidden and 3 system parameters the text is "ES - 1.0 HP - 12 SP - 3"
  // before DotToRadix. The casts to int match the %d in the format.
  status_ =
      new QLabel(ToQString(DotToRadix("ES - " + FormatC("%.1f", sheet.GetSpecNumber()) +
                                      FormatC(" HP - %d SP - %d", static_cast<int>(sheet.GetHiddenParams().size()),
                                              static_cast<int>(sheet.GetSystemParams().size())))),
                 this);
  status_->setObjectName(QStringLiteral("StatusLine"));
  status_->setFrameShape(QFrame::StyledPanel);
  status_->setFrameShadow(QFrame::Sunken);

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(lists);
  layout->addWidget(buttons);
  layout->addWidget(status_);
  setMinimumWidth(360);
}

// Call this before the handlers run. Passing empty functions brings the real file dialogs back.
void CEdsMaintDlg::SetFileChoosers(FilesChooser files, ReportChooser report) {
  g_filesChooser = std::move(files);
  g_reportChooser = std::move(report);
}

// The library pointer is dereferenced right here and must not be null, whereas settings may be
// null and is tested at each use. The services are copied, but the objects they point to are not,
// so those must outlive the dialog.
CEdsMaintDlg::CEdsMaintDlg(const Services& services, QWidget* parent)
    : QDialog(parent), services_(services), plan_(*services.library, services.edsDir, services.messages) {
  setObjectName(QStringLiteral("EdsMaintDlg"));
  setWindowTitle(tr("Electronic data sheet maintenance"));

  auto* intro = new QLabel(tr("For a complete update, please download and install the latest Korvane electronic "
                              "data sheet files distribution:"),
                           this);
  intro->setWordWrap(true);
  link_ = new CHyperLink(services.linkText, this);
  link_->setObjectName(QStringLiteral("DownloadLink"));
  link_->SetAddress(services.linkAddress);
  lastUpdate_ = new QLabel(services.lastUpdate, this);
  lastUpdate_->setObjectName(QStringLiteral("LastUpdate"));
  auto* updateRow = new QHBoxLayout;
  updateRow->addWidget(new QLabel(ToQString(LoadString(STR_LAST_KPE_UPDATE)), this));
  updateRow->addWidget(lastUpdate_, 1);

  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("DriveTree"));
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setIconSize(QSize(16, 16));
  tree_->setMinimumSize(300, 220);
  properties_ = new QPushButton(tr("&Properties"), this);
  remove_ = new QPushButton(tr("Remove"), this);
  auto* group = new QGroupBox(tr("Supported Drives"), this);
  auto* groupLayout = new QGridLayout(group);
  groupLayout->addWidget(tree_, 0, 0, 3, 1);
  groupLayout->addWidget(properties_, 0, 1);
  groupLayout->addWidget(remove_, 1, 1);
  // The stretch on the empty third row keeps the two buttons at the top beside the tree.
  groupLayout->setRowStretch(2, 1);

  addFiles_ = new QPushButton(tr("&Add Files"), this);
  report_ = new QPushButton(tr("Create &Report"), this);
  checkAll_ = new QPushButton(tr("&Check All"), this);
  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* side = new QVBoxLayout;
  side->addWidget(addFiles_);
  side->addWidget(report_);
  side->addWidget(checkAll_);
  side->addStretch(1);

  auto* middle = new QHBoxLayout;
  middle->addWidget(group, 1);
  middle->addLayout(side);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(link_);
  layout->addLayout(updateRow);
  layout->addLayout(middle, 1);
  layout->addWidget(buttons);

  connect(addFiles_, &QPushButton::clicked, this, &CEdsMaintDlg::AddFiles);
  connect(report_, &QPushButton::clicked, this, &CEdsMaintDlg::CreateReport);
  connect(checkAll_, &QPushButton::clicked, this, &CEdsMaintDlg::CheckAll);
  connect(properties_, &QPushButton::clicked, this, &CEdsMaintDlg::ShowProperties);
  connect(remove_, &QPushButton::clicked, this, &CEdsMaintDlg::RemoveSelected);
  // Covers selection by mouse, keyboard and code alike.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
  // Only version items have a parent. A double click on a drive type is left to the tree, which
  // expands or collapses it.
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (item && item->parent()) ShowProperties();
  });

  // The tree is filled from the plan, so the plan has to be opened first.
  plan_.Open();
  RebuildTree();
}

// Deletes all items and creates new ones, so item pointers obtained earlier are invalid
// afterwards. The selection and the expanded state are lost too.
void CEdsMaintDlg::RebuildTree() {
  tree_->clear();
  for (const CEdsMaintenance::TreeType& type : plan_.Tree()) {
    // Constructing an item with a parent also inserts it there and hands over ownership.
    auto* root = new QTreeWidgetItem(tree_);
    root->setText(0, ToQString(type.name));
    root->setIcon(0, QIcon(QStringLiteral(":/icons/chooser-drive-type.svg")));
    // SelectedSheet and VersionItem read this number back; the displayed name is not used for
    // identification.
    root->setData(0, kDriveTypeRole, static_cast<int>(type.number));
    for (double version : type.versions) {
      auto* item = new QTreeWidgetItem(root);
      item->setText(0, ToQString(SoftwareVersionItemText(version)));
      item->setIcon(0, QIcon(QStringLiteral(":/icons/chooser-version.svg")));
    }
  }
  // Starts with nothing selected. The buttons are updated explicitly because currentItemChanged is
  // not emitted when the current item was already null.
  tree_->setCurrentItem(nullptr);
  UpdateButtons();
}

// Properties and Remove apply to a single version, so they are off for a drive type and when
// nothing is selected.
void CEdsMaintDlg::UpdateButtons() {
  const QTreeWidgetItem* item = tree_->currentItem();
  const bool version = item && item->parent();
  properties_->setEnabled(version);
  remove_->setEnabled(version);
}

// Returns false and leaves both arguments untouched unless a version item is current.
bool CEdsMaintDlg::SelectedSheet(uint8_t& driveType, double& version) const {
  const QTreeWidgetItem* item = tree_->currentItem();
  if (!item || !item->parent()) return false;
  driveType = static_cast<uint8_t>(item->parent()->data(0, kDriveTypeRole).toInt());
  // The version is stored nowhere but in the item's text, so this reader must stay the counterpart
  // of SoftwareVersionItemText, which RebuildTree uses to write it. Changing one format alone
  // would make the handlers ask the plan for the wrong version.
  version = ReadSoftwareVersionItem(FromQString(item->text(0)));
  return true;
}

// Finds the item of a sheet, or returns nullptr if the tree doesn't show it. The tree owns the
// item, and the pointer holds until the next RebuildTree.
QTreeWidgetItem* CEdsMaintDlg::VersionItem(uint8_t driveType, double version) const {
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* root = tree_->topLevelItem(i);
    if (root->data(0, kDriveTypeRole).toInt() != driveType) continue;
    // Versions are compared as exact doubles, so the argument must equal what
    // ReadSoftwareVersionItem makes of the item's text; a value with more decimals than the text
    // shows would not match.
    for (int c = 0; c < root->childCount(); ++c)
      if (ReadSoftwareVersionItem(FromQString(root->child(c)->text(0))) == version) return root->child(c);
  }
  return nullptr;
}

// Passes the chosen files to the plan in one call and then shows the plan's new state. The folder
// is remembered for next time.
void CEdsMaintDlg::AddFiles() {
  std::string dir = services_.settings ? services_.settings->GetString("UserSettings", "NewKPFDir", "NO_INIT_DIR")
                                       : std::string("NO_INIT_DIR");
  // The marker stands for a folder that was never stored, or for missing settings, and becomes the
  // current directory.
  if (dir == "NO_INIT_DIR") dir = ".";
  QStringList chosen;
  if (g_filesChooser) {
    chosen = g_filesChooser(this, ToQString(dir));
  } else {
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setDirectory(ToQString(dir));
    dialog.setDefaultSuffix(QStringLiteral("kpe"));
    dialog.setNameFilter(ToQString(LoadString(STR_EDS_FILTER)) + QStringLiteral(" (*.kpe)"));
    if (dialog.exec() == QDialog::Accepted) chosen = dialog.selectedFiles();
  }
  // Cancelling leaves the plan, the stored folder and the tree as they were.
  if (chosen.isEmpty()) return;
  std::vector<std::string> files;
  for (const QString& file : chosen) files.push_back(FromQString(file));
  plan_.AddFiles(files);
  // The folder of the last file is stored: "/sheets/new/b.kpe" leaves "/sheets/new".
  if (services_.settings)
    services_.settings->SetString("UserSettings", "NewKPFDir", FromQString(DirectoryOf(chosen.back())));
  RebuildTree();
}

// Writes no report itself. The path is handed to the plan, the folder is stored for next time, and
// a message informs the user.
void CEdsMaintDlg::CreateReport() {
  const std::string dir =
      services_.settings ? services_.settings->GetString("UserSettings", "KPFReportDir", ".") : std::string(".");
  QString path;
  if (g_reportChooser) {
    path = g_reportChooser(this, ToQString(dir));
  } else {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDirectory(ToQString(dir));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilter(ToQString(LoadString(STR_TEXT_FILES)) + QStringLiteral(" (*.txt)"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().first();
  }
  if (path.isEmpty()) return;
  plan_.SetReportPath(FromQString(path));
  if (services_.settings) services_.settings->SetString("UserSettings", "KPFReportDir", FromQString(DirectoryOf(path)));
  ShowMessage(services_.messages, MSG_REPORT_ON_EXIT, MT_INFORMATION, 0, MB_OK);
}

void CEdsMaintDlg::CheckAll() {
  plan_.CheckAll();
  // The check can change what the plan holds, so the tree is rebuilt whatever the outcome.
  RebuildTree();
}

// The plan supplies the sheet to the callback, and the properties dialog runs entirely inside it,
// so the sheet reference is not used after the callback returns.
void CEdsMaintDlg::ShowProperties() {
  uint8_t type = 0;
  double version = 0.0;
  if (!SelectedSheet(type, version)) return;
  const CEdsMaintenance::EProperties result = plan_.Properties(type, version, [this](const CEdsFile& sheet) {
    CEdsPropertiesDlg dialog(sheet, this);
    // The hook has to come before exec(), which blocks until the dialog is closed.
    if (propertiesHook_) propertiesHook_(dialog);
    dialog.exec();
  });
  // Only this result means that an entry has gone. Otherwise the tree is left alone, which keeps
  // the user's selection.
  if (result == CEdsMaintenance::EProperties::CORRUPT_REMOVED) RebuildTree();
}

void CEdsMaintDlg::RemoveSelected() {
  uint8_t type = 0;
  double version = 0.0;
  if (!SelectedSheet(type, version)) return;
  // Any other answer means the entry is still there, so tree and selection stay.
  if (plan_.Remove(type, version) == CEdsMaintenance::ERemove::REMOVED) RebuildTree();
}

// The plan is applied while the dialog is still open, so an accepted result tells
// RunEdsMaintenance that the changes were made and a rescan is due.
void CEdsMaintDlg::accept() {
  // A folder that cannot be changed keeps the dialog open with nothing done.
  if (!plan_.Apply().done) return;
  QDialog::accept();
}

// Stores the address of the library and the given pointers without taking ownership; the caller
// keeps them alive as long as the result is in use.
CEdsMaintDlg::Services InstalledMaintenanceServices(CEdsLibrary& library, const std::string& edsDir,
                                                    IUserPrompts* messages, ISettingsStore* settings) {
  CEdsMaintDlg::Services services;
  services.library = &library;
  services.edsDir = edsDir;
  services.messages = messages;
  services.settings = settings;
  const DownloadLink link = NoEdsDownloadLink(ReadDistributorStrings(), kMakerWebAddress);
  services.linkText = ToQString(link.text);
  services.linkAddress = ToQString(link.address);
  services.lastUpdate = ToQString(GetLastDataSheetUpdateText());
  return services;
}

// The order matters: the sheets are checked before the dialog's plan is opened, and the library is
// scanned again only after OK has applied the changes. Returns true exactly when that rescan took
// place; Cancel returns false without one.
bool RunEdsMaintenance(QWidget* owner, CEdsLibrary& library, const std::string& edsDir, IUserPrompts* messages,
                       ISettingsStore* settings) {
  CheckDataSheets(library, edsDir, messages, [] { QApplication::beep(); });
  CEdsMaintDlg dialog(InstalledMaintenanceServices(library, edsDir, messages, settings), owner);
  if (dialog.exec() != QDialog::Accepted) return false;
  // Qt keeps override cursors on a stack, so this call needs its matching restore after the scan,
  // or the wait cursor would remain.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  library.Scan(edsDir);
  QApplication::restoreOverrideCursor();
  return true;
}

}  // namespace korvane
