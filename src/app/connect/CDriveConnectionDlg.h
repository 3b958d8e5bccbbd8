#pragma once
#include <QDialog>
#include <functional>
#include <vector>

#include "ConnectionForm.h"

class QComboBox;
class QFormLayout;
class QLineEdit;
class QStackedWidget;

namespace korvane {

class ISettingsStore;

// The system's serial devices (ttyS, ttyUSB, ttyACM, ... with a driver behind them), each with
// the port number that maps to it, and their stable /dev/serial/by-id names.
std::vector<SerialPortOffer> SystemSerialPorts();

// The Drive Connection dialog: the connection type and its page (serial port, Modbus/TCP or
// Meshlane), each with its link's time-out and retries. OK checks the typed values, stores every page in
// "COMMS_SETTINGS" and leaves the session's choice in Choice().
class CDriveConnectionDlg : public QDialog {
  Q_OBJECT
 public:
  CDriveConnectionDlg(ISettingsStore& settings, QWidget* parent = nullptr,
                      std::vector<SerialPortOffer> ports = SystemSerialPorts());
  const DriveConnectionChoice& Choice() const { return choice_; }
  ConnectionForm Form() const;

  // Test seams: why a serial device cannot be opened (empty when it can), and where
  // refusals are shown.
  void SetDeviceCheck(std::function<std::string(const std::string& path)> check) { deviceCheck_ = std::move(check); }
  void SetRefusalHandler(std::function<void(const QString&)> show) { showRefusal_ = std::move(show); }

 public slots:
  void accept() override;

 private:
  void ShowPage(int kind);
  // The Advanced part of a page: its link's time-out and retries.
  void AddAdvanced(QWidget* page, QFormLayout* layout, int kind, const QString& prefix);
  void Refuse(int page, QWidget* field, const QString& text);

  ISettingsStore& settings_;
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
