#pragma once
#include <QDialog>
#include <QStringList>
#include <functional>
#include <string>

#include "EdsMaintenance.h"

class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace korvane {

class CEdsFile;
class CEdsLibrary;
class CHyperLink;
class ISettingsStore;
class IUserPrompts;

// EDS Properties: what one data sheet describes, read-only.
class CEdsPropertiesDlg : public QDialog {
  Q_OBJECT
 public:
  explicit CEdsPropertiesDlg(const CEdsFile& sheet, QWidget* parent = nullptr);

  QLabel* DriveType() const { return driveType_; }
  QLabel* SoftwareVersion() const { return softwareVersion_; }
  QLabel* EdsVersion() const { return edsVersion_; }
  QLabel* StatusLine() const { return status_; }
  QListWidget* Models() const { return models_; }
  QListWidget* Languages() const { return languages_; }

 private:
  QLabel* driveType_ = nullptr;        // 1060
  QLabel* softwareVersion_ = nullptr;  // 1061
  QLabel* edsVersion_ = nullptr;       // 1064
  QLabel* status_ = nullptr;           // 1063
  QListWidget* models_ = nullptr;      // 1031
  QListWidget* languages_ = nullptr;   // 1034
};

// The electronic data sheet maintenance tool: the drives the installed sheets support, with
// Add Files, Remove, Properties, Check All and Create Report. What it changes on the disk is
// done at OK; Cancel leaves the EDS folder as it was.
class CEdsMaintDlg : public QDialog {
  Q_OBJECT
 public:
  struct Services {
    CEdsLibrary* library = nullptr;
    std::string edsDir;  // with a trailing separator
    IUserPrompts* messages = nullptr;
    ISettingsStore* settings = nullptr;
    QString linkText, linkAddress;  // the download link
    QString lastUpdate;             // the last data-sheet update, already formatted
  };
  // The file dialogs, replaceable for tests: the files to add (empty when cancelled) and the
  // report file (empty when cancelled), each starting in `dir`.
  using FilesChooser = std::function<QStringList(QWidget* parent, const QString& dir)>;
  using ReportChooser = std::function<QString(QWidget* parent, const QString& dir)>;
  static void SetFileChoosers(FilesChooser files, ReportChooser report);

  CEdsMaintDlg(const Services& services, QWidget* parent = nullptr);

  CEdsMaintenance& Plan() { return plan_; }
  QTreeWidget* Tree() const { return tree_; }
  QPushButton* PropertiesButton() const { return properties_; }
  QPushButton* RemoveButton() const { return remove_; }
  QPushButton* AddFilesButton() const { return addFiles_; }
  QPushButton* ReportButton() const { return report_; }
  QPushButton* CheckAllButton() const { return checkAll_; }
  CHyperLink* DownloadLink() const { return link_; }
  QLabel* LastUpdate() const { return lastUpdate_; }
  // The version item of a drive type and software version, or null.
  QTreeWidgetItem* VersionItem(uint8_t driveType, double version) const;
  // Opened by Properties; for tests.
  void SetPropertiesHook(std::function<void(CEdsPropertiesDlg&)> hook) { propertiesHook_ = std::move(hook); }

  void accept() override;

 public slots:
  void AddFiles();
  void CreateReport();
  void CheckAll();
  void ShowProperties();
  void RemoveSelected();

 private:
  void RebuildTree();
  void UpdateButtons();
  // Drive type and version of the selected version item; false when none is selected.
  bool SelectedSheet(uint8_t& driveType, double& version) const;

  Services services_;
  CEdsMaintenance plan_;
  QTreeWidget* tree_ = nullptr;        // 1055
  QPushButton* properties_ = nullptr;  // 1056
  QPushButton* remove_ = nullptr;      // 1054
  QPushButton* addFiles_ = nullptr;    // 1057
  QPushButton* report_ = nullptr;      // 1053
  QPushButton* checkAll_ = nullptr;    // 1058
  CHyperLink* link_ = nullptr;         // 1083
  QLabel* lastUpdate_ = nullptr;       // 1102
  std::function<void(CEdsPropertiesDlg&)> propertiesHook_;
};

// What the tool shows and uses in the installed program: the distributor's download link
// (else the maker's web address) and the last data-sheet update.
CEdsMaintDlg::Services InstalledMaintenanceServices(CEdsLibrary& library, const std::string& edsDir,
                                                    IUserPrompts* messages, ISettingsStore* settings);

// The frame's EDS Maintenance command: the start-up check of the data sheets, the tool, and
// after OK a rescan of the EDS folder so that every window offers the new sheets.
// True when the tool ended with OK.
bool RunEdsMaintenance(QWidget* owner, CEdsLibrary& library, const std::string& edsDir, IUserPrompts* messages,
                       ISettingsStore* settings);

}  // namespace korvane
