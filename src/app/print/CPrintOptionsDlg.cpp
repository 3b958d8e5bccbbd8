/*
 * Shows the print settings in a dialog and writes them back on OK. The constructor builds the
 * widgets and loads them from the PrintSettings it is given; accept checks the margins and then
 * copies the widgets' state into the same object. Nothing is written before that point, so Cancel
 * or a refused margin leaves the settings as they were.
 */
#include "CPrintOptionsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

#include "MessageIds.h"
#include "QtText.h"
#include "Strings.h"

namespace korvane {

// Keeps a reference to the caller's settings, not a copy, so that object must outlive the dialog.
CPrintOptionsDlg::CPrintOptionsDlg(PrintSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings) {
  setObjectName(QStringLiteral("PrintOptionsDlg"));
  setWindowTitle(tr("Page Setup"));
  auto* layout = new QVBoxLayout(this);

  pageHeader_ = new QCheckBox(tr("Page &Header"), this);
  pageHeader_->setObjectName(QStringLiteral("PageHeader"));
  mainHeader_ = new QCheckBox(tr("&Main Header"), this);
  mainHeader_->setObjectName(QStringLiteral("MainHeader"));
  pageFooter_ = new QCheckBox(tr("Page &Footer"), this);
  pageFooter_->setObjectName(QStringLiteral("PageFooter"));
  layout->addWidget(pageHeader_);
  layout->addWidget(mainHeader_);
  layout->addWidget(pageFooter_);

  auto* form = new QFormLayout();
  option_ = new QComboBox(this);
  option_->setObjectName(QStringLiteral("PrintOption"));
  // "Print All Parameters||Print Modified Parameters||..." cut at each "||".
  choices_ = ToQString(LoadString(STR_PRINT_CHOICES)).split(ToQString(LoadString(STR_EMPTY_LIST)));
  // An entry's position in this box is the number kept in the settings' option, so reordering the
  // choices in the string changes what a stored number means.
  option_->addItems(choices_);
  auto* optionLabel = new QLabel(tr("&Print"), this);
  optionLabel->setBuddy(option_);
  form->addRow(optionLabel, option_);
  // Narrows the chosen list to the favourites of the drive type (the Groups menu's Favourites).
  favouritesOnly_ = new QCheckBox(tr("Fa&vourites only"), this);
  favouritesOnly_->setObjectName(QStringLiteral("FavouritesOnly"));
  form->addRow(QString(), favouritesOnly_);
  layout->addLayout(form);

  auto* group = new QGroupBox(tr("Margins (mm)"), this);
  auto* grid = new QFormLayout(group);
  // These arrays, margins_ and the values in accept share one order: left, right, top, bottom. A
  // change in one needs the same change in the others.
  const QString labels[4] = {tr("&Left"), tr("&Right"), tr("&Top"), tr("&Bottom")};
  const char* names[4] = {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"};
  const int values[4] = {settings.leftMargin, settings.rightMargin, settings.topMargin, settings.bottomMargin};
  for (int i = 0; i < 4; ++i) {
    margins_[i] = new QLineEdit(QString::number(values[i]), group);
    margins_[i]->setObjectName(QString::fromLatin1(names[i]));
    margins_[i]->setMaxLength(6);
    auto* label = new QLabel(labels[i], group);
    // The buddy lets the label's Alt key jump to its field.
    label->setBuddy(margins_[i]);
    grid->addRow(label, margins_[i]);
  }
  layout->addWidget(group);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &CPrintOptionsDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &CPrintOptionsDlg::reject);
  layout->addWidget(buttons);

  pageHeader_->setChecked(settings.pageHeader);
  mainHeader_->setChecked(settings.mainHeader);
  pageFooter_->setChecked(settings.pageFooter);
  favouritesOnly_->setChecked(settings.favouritesOnly);
  // An option outside the list, for example 5 with 4 choices, is passed over and the box stays on
  // its first entry.
  if (settings.option >= 0 && settings.option < choices_.size()) option_->setCurrentIndex(settings.option);
}

// Checks the four margins before writing any setting, so a refusal at the last field cannot leave
// the settings half changed.
void CPrintOptionsDlg::accept() {
  int values[4];
  for (int i = 0; i < 4; ++i) {
    bool number = false;
    // "12.5", "12 mm" and an empty field do not parse and get the first message; "-1" and "51"
    // parse but get the second. 0 and 50 pass.
    const int v = margins_[i]->text().trimmed().toInt(&number);
    QString problem;
    if (!number)
      problem = tr("Please enter an integer.");
    else if (v < 0 || v > 50)
      problem = tr("Please enter an integer between 0 and 50.");
    if (!problem.isEmpty()) {
      if (refusal_) {
        refusal_(problem);
      } else {
        QMessageBox::warning(this, windowTitle(), problem);
      }
      // The refused field is selected for retyping. Returning without QDialog::accept keeps the
      // dialog open, and the fields after this one wait for the next OK.
      margins_[i]->setFocus();
      margins_[i]->selectAll();
      return;
    }
    values[i] = v;
  }
  settings_.pageHeader = pageHeader_->isChecked();
  settings_.mainHeader = mainHeader_->isChecked();
  settings_.pageFooter = pageFooter_->isChecked();
  // Stored as the position in choices_, counted from 0, to match what the constructor gives to
  // setCurrentIndex.
  settings_.option = static_cast<int>(choices_.indexOf(option_->currentText()));
  settings_.favouritesOnly = favouritesOnly_->isChecked();
  settings_.leftMargin = values[0];
  settings_.rightMargin = values[1];
  settings_.topMargin = values[2];
  settings_.bottomMargin = values[3];
  // Closes the dialog with the Accepted result that RunPageSetup tests for.
  QDialog::accept();
}

}  // namespace korvane
