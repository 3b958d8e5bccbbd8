#pragma once
#include <QDialog>
#include <functional>
#include <vector>

#include "ConnectionForm.h"

class QComboBox;
class QFormLayout;
class QLineEdit;
class QPushButton;
class QStackedWidget;

namespace korvane {

class CEdsLibrary;
class ISettingsStore;

// The system's serial devices (ttyS, ttyUSB, ttyACM, ... with a driver behind them), each with
// the port number that maps to it, and their stable /dev/serial/by-id names.
std::vector<SerialPortOffer> SystemSerialPorts();

// The Drive Connection dialog: the connection type and its page (serial port, Modbus/TCP or
// Meshlane), each with its link's time-out and retries. OK checks the typed values, stores every page in
// "COMMS_SETTINGS" and leaves the session's choice in Choice(). With a data-sheet library, Find
// Drives searches the link for drives; choosing one fills its page and does what OK does.
class CDriveConnectionDlg : public QDialog {
  Q_OBJECT
 public:
  CDriveConnectionDlg(ISettingsStore& settings, QWidget* parent = nullptr,
                      std::vector<SerialPortOffer> ports = SystemSerialPorts());
  const DriveConnectionChoice& Choice() const { return choice_; }
  ConnectionForm Form() const;
  // Shows `form` in the fields (every page, the connection type and the Advanced parts).
  void ShowForm(const ConnectionForm& form);

  // The library Find Drives matches the drives it finds against; without one the dialog has
  // no Find Drives button.
  void SetLibrary(const CEdsLibrary* library);

  // Test seams: why a serial device cannot be opened (empty when it can), and where
  // refusals are shown.
  void SetDeviceCheck(std::function<std::string(const std::string& path)> check) { deviceCheck_ = std::move(check); }
  void SetRefusalHandler(std::function<void(const QString&)> show) { showRefusal_ = std::move(show); }

 public slots:
  void accept() override;
  // Runs Find Drives from the values shown. True when a drive was chosen there: its values
  // are in the fields and the dialog is accepted as with OK, unless OK's checks refuse them.
  bool FindDrives();

 private:
  void ShowPage(int kind);
  // The Advanced part of a page: its link's time-out and retries.
  void AddAdvanced(QWidget* page, QFormLayout* layout, int kind, const QString& prefix);
  void Refuse(int page, QWidget* field, const QString& text);

  ISettingsStore& settings_;
  const CEdsLibrary* library_ = nullptr;
  QPushButton* find_ = nullptr;
  ConnectionForm form_;
  DriveConnectionChoice choice_;
  std::function<std::string(const std::string&)> deviceCheck_;
  std::function<void(const QString&)> showRefusal_;
  QComboBox* kind_ = nullptr;
  QStackedWidget* pages_ = nullptr;
  QComboBox* port_ = nullptr;
  QComboBox* baud_ = nullptr;
  QLineEdit* serialAddress_ = nullptr;
  QComboBox* parity_ = nullptr;
  QComboBox* tcpAddress_ = nullptr;
  QLineEdit* tcpDriveAddress_ = nullptr;
  QLineEdit* tcpPort_ = nullptr;
  QComboBox* meshAddress_ = nullptr;
  QLineEdit* meshPort_ = nullptr;
  // The Advanced part of each page: time-out and retries, indexed by connection type.
  QLineEdit* timeout_[3] = {};
  QLineEdit* retries_[3] = {};
};

}  // namespace korvane
