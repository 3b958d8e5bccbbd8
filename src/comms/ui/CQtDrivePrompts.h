#pragma once
#include <QPointer>
#include <QWidget>

#include "DrivePrompts.h"

namespace korvane {

class ISettingsStore;

// The drive session's questions in the desktop program: the Drive Connection dialog and the
// Checking Connection wait.
class CQtDrivePrompts : public IDrivePrompts {
 public:
  CQtDrivePrompts(ISettingsStore& settings, QWidget* owner = nullptr) : settings_(settings), owner_(owner) {}
  void SetOwner(QWidget* owner) { owner_ = owner; }

  bool RunConnectionDialog(DriveConnectionChoice& choice) override;
  void SetWaitCursor(bool on) override;
  int ShowCheckingConnection(const std::function<int()>& poll) override;

 private:
  ISettingsStore& settings_;
  QPointer<QWidget> owner_;
};

// Waits `ms` through the event loop: the window keeps painting and answering meanwhile.
void WaitInEventLoop(int ms);

}  // namespace korvane
