/*
 * Tells the user that no data sheet supports a drive and, on request, lets them pick a substitute
 * to work with. The first dialog keeps a copy of the offer; its advanced button hides it and runs
 * the second dialog, whose list mirrors the offer's choices. The picked index and the closing code
 * travel back through the first dialog, so a caller deals with that one alone. Both dialogs turn
 * dismissal into IDCANCEL, and an index is valid only together with NOEDS_SUBSTITUTE.
 */
#include "CNoEdsDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "CHyperLink.h"
#include "ParamDocInterfaces.h"
#include "QtText.h"
#include "UserPrompts.h"

namespace korvane {

namespace {

// Takes size and picture from the parent's style, so the icon matches the platform's message
// boxes. The label belongs to the parent, which deletes it.
QLabel* ErrorIcon(QWidget* parent) {
  auto* icon = new QLabel(parent);
  const int size = parent->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, parent);
  icon->setPixmap(parent->style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, parent).pixmap(size, size));
  icon->setAlignment(Qt::AlignTop);
  return icon;
}

QLabel* Text(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setWordWrap(true);
  return label;
}

}  // namespace

// Reads the offer only while building. Entries are added in the order of offer.choices, so a row
// in the list is also an index into that vector.
CNoEdsAdvancedDlg::CNoEdsAdvancedDlg(const CNoEdsOffer& offer, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("NoEdsAdvancedDlg"));
  setWindowTitle(tr("No EDS for Drive"));

  list_ = new QComboBox(this);
  list_->setObjectName(QStringLiteral("SubstituteList"));
  for (const CNoEdsChoice& choice : offer.choices) list_->addItem(ToQString(choice.text));
  // With a negative selection the combo box stays on its first entry, which Qt makes current when
  // it is added to an empty list.
  if (offer.selected >= 0) list_->setCurrentIndex(offer.selected);
  listLabel_ = new QLabel(
      offer.listLabel == IDC_USE_SOFTWARE_VERSION ? tr("Use &Software Version") : tr("Use &Model Size"), this);
  listLabel_->setObjectName(QStringLiteral("ListLabel"));
  // The buddy makes the label's & shortcut move the focus to the list.
  listLabel_->setBuddy(list_);

  auto* buttons = new QDialogButtonBox(this);
  ok_ = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
  ok_->setDefault(true);
  ok_->setEnabled(!offer.choices.empty());
  buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(ErrorIcon(this), 0, 0, 2, 1);
  grid->addWidget(Text(tr("Korvane can ignore the fact that it lacks EDS support for the drive you are trying to "
                          "connect to by pretending that the drive is of another kind (specified below)."),
                       this),
                  0, 1);
  grid->addWidget(Text(tr("Please be warned however that you may very well notice incorrect behaviour while "
                          "communicating with the drive, this is due to differences in EDS information for "
                          "parameters on different drives."),
                       this),
                  1, 1);
  auto* row = new QHBoxLayout;
  row->addWidget(listLabel_);
  row->addWidget(list_, 1);
  grid->addLayout(row, 2, 1);
  grid->addWidget(buttons, 3, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  setMinimumWidth(440);
}

// An empty list has the current index -1 and keeps the page open, a second guard besides the
// disabled OK button. Otherwise the index is stored, and chosen_ stays -1 on every other way out.
void CNoEdsAdvancedDlg::accept() {
  if (list_->currentIndex() < 0) return;
  chosen_ = list_->currentIndex();
  done(NOEDS_SUBSTITUTE);
}

// Qt also routes Escape and the window's close button here, so each of them answers IDCANCEL
// instead of QDialog::Rejected.
void CNoEdsAdvancedDlg::reject() { done(IDCANCEL); }

CNoEdsDlg::CNoEdsDlg(const CNoEdsOffer& offer, const QString& linkText, const QString& linkAddress, QWidget* parent)
    : QDialog(parent), offer_(offer) {
  setObjectName(QStringLiteral("NoEdsDlg"));
  // The caption identifies the drive for the maker's support.
  setWindowTitle(ToQString(NoEdsCaption(FromQString(tr("No EDS for Drive")), offer.identity)));

  link_ = new CHyperLink(linkText, this);
  link_->setObjectName(QStringLiteral("DownloadLink"));
  link_->SetAddress(linkAddress);

  auto* buttons = new QDialogButtonBox(this);
  QPushButton* ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
  ok->setDefault(true);
  // A button with ActionRole raises neither accepted nor rejected, so its click is connected
  // separately below.
  advanced_ = buttons->addButton(tr("&Advanced >>"), QDialogButtonBox::ActionRole);
  advanced_->setObjectName(QStringLiteral("AdvancedButton"));
  advanced_->setVisible(offer.advanced);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(advanced_, &QPushButton::clicked, this, &CNoEdsDlg::RunAdvanced);

  auto* grid = new QGridLayout(this);
  grid->addWidget(ErrorIcon(this), 0, 0, 3, 1);
  grid->addWidget(Text(tr("Korvane has failed to find a supporting electronic data sheet for the drive you are "
                          "trying to connect to."),
                       this),
                  0, 1);
  grid->addWidget(
      Text(tr("Please download and install the latest Korvane electronic data sheet files distribution:"), this), 1, 1);
  grid->addWidget(link_, 2, 1);
  grid->addWidget(buttons, 3, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  setMinimumWidth(440);
}

void CNoEdsDlg::reject() { done(IDCANCEL); }

// Calling hide() tells the event loop of this dialog's exec() to end, but exec() can't return
// before this slot does. The nested exec() therefore runs to its end first, and the done() that
// follows sets the result the caller receives.
void CNoEdsDlg::RunAdvanced() {
  // The advanced page takes this dialog's place on the screen.
  advancedPos_ = pos();
  hide();
  // The page gets this dialog's parent, not the dialog itself, which is hidden by now.
  CNoEdsAdvancedDlg advanced(offer_, parentWidget());
  advanced.move(advancedPos_);
  // Cancelling the advanced page cancels the whole question; there is no way back to the first
  // page.
  if (advanced.exec() == NOEDS_SUBSTITUTE) {
    chosen_ = advanced.Chosen();
    done(NOEDS_SUBSTITUTE);
  } else {
    done(IDCANCEL);
  }
}

}  // namespace korvane
