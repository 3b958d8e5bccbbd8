#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

#include "CDriveConnectionDlg.h"
#include "DrivePrompts.h"

namespace korvane {

class CEdsLibrary;
class ISettingsStore;

// The drive session's questions in the desktop program: the Drive Connection dialog and the
// Checking Connection wait.
class CQtDrivePrompts : public IDrivePrompts {
 public:
  CQtDrivePrompts(ISettingsStore& settings, QWidget* owner = nullptr) : settings_(settings), owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }
  // Where the serial ports offered come from (the system's, unless a test says otherwise).
  void SetPortSource(std::function<std::vector<SerialPortOffer>()> source) { ports_ = std::move(source); }
  // The data sheets Find Drives matches found drives against (none: no Find Drives).
  void SetLibrary(const CEdsLibrary* library) { library_ = library; }
  // The next Drive Connection dialog starts with Find Drives: a drive chosen there connects
  // without the dialog being shown (unless its values are refused), cancelling ends it.
  void SetFindFirst(bool on) { findFirst_ = on; }

  bool RunConnectionDialog(DriveConnectionChoice& choice) override;
  void SetWaitCursor(bool on) override;
  int ShowCheckingConnection(const std::function<int()>& poll) override;

 private:
  ISettingsStore& settings_;
  QPointer<QWidget> owner_;
  std::function<std::vector<SerialPortOffer>()> ports_ = SystemSerialPorts;
  const CEdsLibrary* library_ = nullptr;
  bool findFirst_ = false;
};

}  // namespace korvane
