#pragma once
#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "DriveScan.h"
#include "FindDrives.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace korvane {

class CEdsLibrary;
class CFoundDrivesModel;

// Find Drives: where to look (link kind, serial port with baud rates, parities and addresses,
// Modbus/TCP hosts and units, Meshlane endpoints), a search that runs from the event loop with
// its progress, and the drives as they answer. OK or a double click on an identified drive
// ends the dialog with that drive in Chosen(); Cancel or closing stops the search.
class CFindDrivesDlg : public QDialog {
  Q_OBJECT
 public:
  CFindDrivesDlg(const FindDrivesForm& defaults, const CEdsLibrary& library, QWidget* parent = nullptr);
  ~CFindDrivesDlg() override;

  FindDrivesForm Form() const;
  bool IsSearching() const { return scan_ != nullptr; }
  // The drive chosen with OK or a double click.
  const std::optional<ScanHit>& Chosen() const { return chosen_; }
  const std::vector<ScanHit>& Found() const;

  // Test seam: where refusals of the typed values are shown.
  void SetRefusalHandler(std::function<void(const QString&)> show) { showRefusal_ = std::move(show); }

 public slots:
  // Starts a search with the typed values (a search under way is stopped first).
  void StartSearch();
  // Stops the search; what was found stays listed.
  void StopSearch();
  void accept() override;
  void reject() override;

 private:
  void ShowPage(int kind);
  void Step();
  void SearchEnded(bool stopped);
  void UpdateButtons();
  void Choose(int row);

  const CEdsLibrary& library_;
  std::function<void(const QString&)> showRefusal_;

  // Where to look: the link kind and each kind's page.
  QComboBox* kind_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QLineEdit* port_ = nullptr;
  QLineEdit* baudRates_ = nullptr;
  QCheckBox* parity_[3] = {};
  QLineEdit* addresses_ = nullptr;
  QLineEdit* hosts_ = nullptr;
  QLineEdit* units_ = nullptr;
  QLineEdit* endpoints_ = nullptr;
  // The search under way, the timer that steps it, and how far it is.
  std::unique_ptr<CDriveScan> scan_;
  QTimer stepTimer_;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  QProgressBar* progress_ = nullptr;
  // What it found and the drive chosen, the list that shows them and how the search ended.
  CFoundDrivesModel* model_ = nullptr;
  std::optional<ScanHit> chosen_;
  QTableView* list_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* ok_ = nullptr;
};

}  // namespace korvane
