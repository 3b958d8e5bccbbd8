/*
 * Lets the user edit the descriptive texts of a drive and its motor, with the drive type, model
 * size and software version shown read-only. The constructor fills the widgets from a form and
 * keeps a copy of it; Form() lays the edited texts over that copy and returns the result. The
 * drive name and serial number are checked during typing, and a refused change is undone and
 * reported through the callback. A map from control numbers to widgets lets the form name the
 * field that gets the focus.
 */
#include "CDriveInfoDlg.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "QtText.h"

namespace korvane {

namespace {

// The buddy gets the focus when the caption's & shortcut is pressed, so the edit must exist before
// its caption.
QLabel* Caption(const QString& text, QWidget* buddy, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setBuddy(buddy);
  return label;
}

// MultiLineText() compares against this same conversion to detect an untouched text, so both uses
// must stay alike.
QString FromLines(const std::string& text) {
  // The edit works with bare line feeds.
  return ToQString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

// The refuse callback may be empty; a text that is too long is then undone without a message.
CDriveInfoDlg::CDriveInfoDlg(const CDriveInfoForm& form, TextLimitRefusal refuse, QWidget* parent)
    : QDialog(parent), form_(form), refuse_(std::move(refuse)) {
  setObjectName(QStringLiteral("DriveInfoDlg"));
  setWindowTitle(tr("Drive Information"));

  auto line = [this](const char* name, const std::string& text, bool readOnly) {
    auto* edit = new QLineEdit(ToQString(text), this);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(readOnly);
    // Read-only fields are left out of both Tab and click focus.
    if (readOnly) edit->setFocusPolicy(Qt::NoFocus);
    // Shows the beginning of a text that is longer than its field.
    edit->setCursorPosition(0);
    return edit;
  };
  driveType_ = line("DriveType", form.driveType, true);
  modelSize_ = line("ModelSize", form.modelSize, true);
  softwareVersion_ = line("SoftwareVersion", form.softwareVersion, true);
  driveName_ = line("DriveName", form.driveName, false);
  serialNumber_ = line("SerialNumber", form.serialNumber, false);
  manufacturer_ = line("MotorManufacturer", form.motorManufacturer, false);
  motorModel_ = line("MotorModel", form.motorModel, false);

  location_ = new QPlainTextEdit(FromLines(form.location), this);
  location_->setObjectName(QStringLiteral("Location"));
  comments_ = new QPlainTextEdit(FromLines(form.comments), this);
  comments_->setObjectName(QStringLiteral("Comments"));
  for (QPlainTextEdit* edit : {location_, comments_}) {
    // Tab moves to the next field instead of inserting a tab character, which the tab order set
    // below depends on.
    edit->setTabChangesFocus(true);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  }

  wiring_ = new QComboBox(this);
  wiring_->setObjectName(QStringLiteral("MotorWiring"));
  // Editable, so that a wiring outside the offered ones can be shown and typed; NoInsert keeps
  // typed texts out of the list.
  wiring_->setEditable(true);
  wiring_->setInsertPolicy(QComboBox::NoInsert);
  // The offered wirings are stored in files as they read; they stay the same in every language.
  for (const char* choice : kMotorWiringChoices) wiring_->addItem(QString::fromLatin1(choice));
  // Has to follow the addItem() calls, since the first item added to an empty box becomes current
  // and would replace this text.
  wiring_->setEditText(ToQString(form.motorWiring));

  versionLine_ = new QLabel(ToQString(form.versionLine), this);
  versionLine_->setObjectName(QStringLiteral("VersionLine"));

  // Control numbers as form.focusControl and the refuse callback use them.
  controls_ = {{IDC_DRIVE_NAME, driveName_},
               {IDC_SERIAL_NUMBER, serialNumber_},
               {IDC_LOCATION, location_},
               {IDC_MOTOR_MANUFACTURER, manufacturer_},
               {IDC_MOTOR_MODEL, motorModel_},
               {IDC_MOTOR_WIRING, wiring_},
               {IDC_COMMENTS, comments_},
               {1000, driveType_},
               {1001, modelSize_},
               {1002, softwareVersion_},
               {1025, versionLine_}};
  LimitTyping(driveName_, IDC_DRIVE_NAME);
  LimitTyping(serialNumber_, IDC_SERIAL_NUMBER);

  auto* buttons = new QDialogButtonBox(Qt::Vertical, this);
  QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  // Three columns: drive, serial number, location; the motor group and the comments below
  // the first two, the buttons below the location.
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(tr("Drive Type"), this), 0, 0);
  grid->addWidget(new QLabel(tr("Model Size"), this), 0, 1);
  grid->addWidget(new QLabel(tr("Software Version"), this), 0, 2);
  grid->addWidget(driveType_, 1, 0);
  grid->addWidget(modelSize_, 1, 1);
  grid->addWidget(softwareVersion_, 1, 2);
  grid->addWidget(Caption(tr("Drive &Name"), driveName_, this), 2, 0);
  grid->addWidget(Caption(tr("&Serial Number"), serialNumber_, this), 2, 1);
  grid->addWidget(Caption(tr("&Location"), location_, this), 2, 2);
  grid->addWidget(driveName_, 3, 0);
  grid->addWidget(serialNumber_, 3, 1);
  // Spans rows 3 and 4, so the location reaches down beside the motor group.
  grid->addWidget(location_, 3, 2, 2, 1);

  auto* motor = new QGroupBox(tr("Motor"), this);
  auto* motorGrid = new QGridLayout(motor);
  motorGrid->addWidget(Caption(tr("M&anufacturer"), manufacturer_, motor), 0, 0);
  motorGrid->addWidget(manufacturer_, 0, 1);
  motorGrid->addWidget(Caption(tr("M&odel"), motorModel_, motor), 1, 0);
  motorGrid->addWidget(motorModel_, 1, 1);
  motorGrid->addWidget(Caption(tr("&Wiring"), wiring_, motor), 2, 0);
  motorGrid->addWidget(wiring_, 2, 1);
  motorGrid->setColumnStretch(1, 1);
  grid->addWidget(motor, 4, 0, 1, 2);
  grid->addWidget(Caption(tr("&Comments"), comments_, this), 5, 0, 1, 2);
  grid->addWidget(comments_, 6, 0, 1, 2);
  grid->addWidget(buttons, 6, 2, Qt::AlignBottom);
  grid->addWidget(versionLine_, 7, 0, 1, 3);
  for (int c = 0; c < 3; ++c) grid->setColumnStretch(c, 1);
  grid->setRowStretch(6, 1);  // the comments take the height the location needs
  grid->setColumnMinimumWidth(2, 160);

  // Tab order as the controls are listed: the free texts, then the buttons.
  QWidget* order[] = {driveName_,
                      serialNumber_,
                      location_,
                      manufacturer_,
                      motorModel_,
                      wiring_,
                      comments_,
                      ok,
                      buttons->buttons().back()};
  // Each call links one pair of neighbours, so the nine widgets need eight calls and the loop
  // stops one short of the end.
  for (size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

  // A focusControl of 0 or an unknown number leads to the drive name.
  QWidget* first = form.focusControl != 0 ? Control(form.focusControl) : nullptr;
  (first ? first : driveName_)->setFocus(Qt::OtherFocusReason);
  // Only a line edit that was asked for gets its text selected; for the fallback first is null and
  // the cast gives null.
  if (auto* edit = qobject_cast<QLineEdit*>(first)) edit->selectAll();
}

QWidget* CDriveInfoDlg::Control(int id) const {
  const auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

// Watches textEdited, which reports changes by the user but not those by setText(). Putting the
// old text back therefore does not call the handler again.
void CDriveInfoDlg::LimitTyping(QLineEdit* edit, int id) {
  // The starting text counts as accepted even if it is over the limit.
  lastAccepted_[edit] = edit->text();
  connect(edit, &QLineEdit::textEdited, this, [this, edit, id](const QString& text) {
    const QString before = lastAccepted_[edit];
    // Shortening a text that came too long from a file stays possible.
    if (DriveInfoTextLength(FromQString(text)) > static_cast<size_t>(kDriveInfoTextLimit) &&
        text.size() > before.size()) {
      // Moves the cursor back by the growth: with 20 characters before and 3 pasted at position 5,
      // it stands at 8 and returns to 5.
      const int cursor = edit->cursorPosition() - static_cast<int>(text.size() - before.size());
      edit->setText(before);
      edit->setCursorPosition(std::max(0, cursor));
      // Called after the old text is back, so the field is already in order while a message is
      // shown.
      if (refuse_) refuse_(id, kDriveInfoTextLimit);
      return;
    }
    lastAccepted_[edit] = text;
  });
}

std::string CDriveInfoDlg::MultiLineText(const QPlainTextEdit* edit, const std::string& original) {
  const QString text = edit->toPlainText();
  // An untouched text keeps its own line ends; edited ones get the edit control's CR LF.
  if (text == FromLines(original)) return original;
  // An edited "a\nb" is returned as "a\r\nb". The replacement works in place, hence the copy of
  // the constant text.
  return FromQString(QString(text).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

CDriveInfoForm CDriveInfoDlg::Form() const {
  // Starting from the kept form carries over the fields that cannot be edited, such as the drive
  // type and the version line.
  CDriveInfoForm form = form_;
  form.driveName = FromQString(driveName_->text());
  form.serialNumber = FromQString(serialNumber_->text());
  form.location = MultiLineText(location_, form_.location);
  form.motorManufacturer = FromQString(manufacturer_->text());
  form.motorModel = FromQString(motorModel_->text());
  form.motorWiring = FromQString(wiring_->currentText());
  form.comments = MultiLineText(comments_, form_.comments);
  // The focus request applied to this showing only; a dialog opened with the returned form starts
  // at the drive name.
  form.focusControl = 0;
  return form;
}

}  // namespace korvane
