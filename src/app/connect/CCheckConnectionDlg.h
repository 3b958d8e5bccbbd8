#pragma once
#include <QDialog>
#include <functional>

class QTimer;

namespace korvane {

// "Checking Connection...": polls the identification every 100 ms until it ends, with a busy
// indicator and Cancel. The window stays responsive: every wait goes through the event loop.
class CCheckConnectionDlg : public QDialog {
  Q_OBJECT
 public:
  CCheckConnectionDlg(std::function<int()> poll, QWidget* parent = nullptr);
  // The identification's result, or kCheckCancelled when the user cancelled.
  int Run();

 public slots:
  void reject() override;

 private:
  void Tick();

  std::function<int()> poll_;
  QTimer* timer_ = nullptr;
  int result_;
};

}  // namespace korvane
