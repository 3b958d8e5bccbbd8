/*
 * Asks whether to convert the open parameter file or create a new one, and reports the choice as
 * the dialog's result code. Each choice is a radio button without text beside a wrapping label,
 * and an event filter on the labels makes a click on the text select the button. Both accept() and
 * reject() end the dialog through done() with a DIFFERENT_ value, so the caller needs only what
 * exec() returns.
 */
#include "CDifferentDriveDlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ParamDocInterfaces.h"

namespace korvane {

namespace {

// The texts name the subject with a capital X in every language; where a translation
// begins with it, the sentence still begins with a capital.
QString WithSubject(QString text, const QString& subject) {
  // Replaces each capital X, so a text or translation must not contain one for any other purpose.
  // With the subject "model", "Different X" becomes "Different model" and "X differs" becomes
  // "Model differs".
  text.replace(QLatin1Char('X'), subject);
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

}  // namespace

CDifferentDriveDlg::CDifferentDriveDlg(const QString& subject, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DifferentDriveDlg"));
  setWindowTitle(WithSubject(tr("Different X"), subject));

  question_ = new QLabel(WithSubject(tr("The X of the connected drive and the X of the drive for which the currently "
                                        "open parameter file was created are different. Korvane can do one of the "
                                        "following:"),
                                     subject),
                         this);
  question_->setObjectName(QStringLiteral("Question"));
  question_->setWordWrap(true);

  // The radio buttons carry no text because QRadioButton does not wrap long lines; the labels
  // beside them do.
  convert_ = new QRadioButton(this);
  convert_->setObjectName(QStringLiteral("ConvertRadio"));
  newFile_ = new QRadioButton(this);
  newFile_->setObjectName(QStringLiteral("NewFileRadio"));
  convertText_ = new QLabel(WithSubject(tr("Convert the currently open parameter file so that is compatible with the "
                                           "connected drive."),
                                        subject),
                            this);
  newFileText_ = new QLabel(WithSubject(tr("Create a new file to support the connected drive."), subject), this);
  for (QLabel* label : {convertText_, newFileText_}) {
    label->setWordWrap(true);
    label->installEventFilter(this);
  }
  // Without a text of its own a radio button would have no name for a screen reader.
  convert_->setAccessibleName(convertText_->text());
  newFile_->setAccessibleName(newFileText_->text());
  // Radio buttons with the same parent exclude each other, so from here on exactly one of the two
  // is checked and accept() needs to test only one.
  newFile_->setChecked(true);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(tr("OK"));
  buttons->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* choices = new QGridLayout;
  choices->setColumnStretch(1, 1);
  choices->addWidget(convert_, 0, 0, Qt::AlignTop);
  choices->addWidget(convertText_, 0, 1, Qt::AlignTop);
  choices->addWidget(newFile_, 1, 0, Qt::AlignTop);
  choices->addWidget(newFileText_, 1, 1, Qt::AlignTop);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(question_);
  layout->addLayout(choices);
  layout->addWidget(buttons);
  setMinimumWidth(420);
}

// The result is not QDialog::Accepted but one of the DIFFERENT_ values, and callers have to
// compare with those.
void CDifferentDriveDlg::accept() { done(convert_->isChecked() ? DIFFERENT_CONVERT : DIFFERENT_NEW_FILE); }

// Escape and closing the window end up here as well as Cancel.
void CDifferentDriveDlg::reject() { done(DIFFERENT_CANCEL); }

bool CDifferentDriveDlg::eventFilter(QObject* watched, QEvent* event) {
  // A click on a choice's text picks that choice, as on the button itself.
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == convertText_) convert_->setChecked(true);
    if (watched == newFileText_) newFile_->setChecked(true);
  }
  // The event is passed on even after a choice was made, so the label still handles it as usual.
  return QDialog::eventFilter(watched, event);
}

}  // namespace korvane
