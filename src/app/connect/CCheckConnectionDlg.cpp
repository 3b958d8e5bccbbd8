/*
 * Runs a modal wait window that calls the poll function it was given on a timer, until an answer
 * other than kIdentifyRunning comes back. Run starts the timer and blocks in exec; Tick or reject
 * ends that loop, and each stops the timer and leaves in result_ what Run returns.
 */
#include "CCheckConnectionDlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "CheckConnection.h"
#include "DrivePrompts.h"

namespace korvane {

CCheckConnectionDlg::CCheckConnectionDlg(std::function<int()> poll, QWidget* parent)
    : QDialog(parent), poll_(std::move(poll)), result_(kCheckCancelled) {
  setObjectName(QStringLiteral("CheckConnectionDlg"));
  setWindowTitle(tr("Checking Connection..."));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(tr("Waiting for the drive to answer..."), this);
  layout->addWidget(text);
  auto* busy = new QProgressBar(this);
  busy->setObjectName(QStringLiteral("Busy"));
  busy->setRange(0, 0);  // moving without an end: the wait has no known length
  busy->setTextVisible(false);
  busy->setMinimumWidth(260);
  layout->addWidget(busy);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
  connect(buttons, &QDialogButtonBox::rejected, this, &CCheckConnectionDlg::reject);
  layout->addWidget(buttons);
  timer_ = new QTimer(this);
  timer_->setInterval(kIdentifyPollMs);
  connect(timer_, &QTimer::timeout, this, &CCheckConnectionDlg::Tick);
}

void CCheckConnectionDlg::Tick() {
  const int r = poll_ ? poll_() : 0;
  if (r == kIdentifyRunning) return;
  // Stopped before done, so no further poll runs once an answer is in hand.
  timer_->stop();
  result_ = r;
  done(QDialog::Accepted);
}

// QDialog also sends Esc and closing the window here, so these count as cancelling too.
void CCheckConnectionDlg::reject() {
  timer_->stop();
  result_ = kCheckCancelled;
  QDialog::reject();
}

int CCheckConnectionDlg::Run() {
  result_ = kCheckCancelled;
  timer_->start();
  exec();
  return result_;
}

}  // namespace korvane
