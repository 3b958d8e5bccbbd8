/*
 * Builds a modal question with a check box from numbered texts and keeps the tick for the caller
 * to read after closing.
 */
#include "CDontShowAgainDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "QtText.h"
#include "UserPrompts.h"

namespace korvane {

CDontShowAgainDlg::CDontShowAgainDlg(int messageNumber, int checkTextNumber, int titleNumber, QWidget* parent)
    : QDialog(parent) {
  const DontShowAgainTexts texts = ComposeDontShowAgain(messageNumber, checkTextNumber, titleNumber);
  setWindowTitle(ToQString(texts.title));
  message_ = new QLabel(ToQString(texts.message), this);
  message_->setWordWrap(true);
  checkBox_ = new QCheckBox(ToQString(texts.checkBox), this);
  checkBox_->setChecked(false);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // accept is virtual, so this connection reaches the override below.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(message_);
  layout->addWidget(checkBox_);
  layout->addWidget(buttons);
}

void CDontShowAgainDlg::accept() {
  // The tick is copied before the base class closes the dialog. Cancel goes through reject and
  // never gets here, so a ticked box then still reads as false.
  checked_ = checkBox_->isChecked();
  QDialog::accept();
}

}  // namespace korvane
