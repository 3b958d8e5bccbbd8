/*
 * Builds two modal dialogs about the display language. The first offers one button per language
 * and reports the pressed one as a number; the second offers a list and a check box whose states
 * the caller reads back after the dialog closes. The list works by position: two outside functions
 * translate between a language name and its place in the list, so both dialogs depend on the order
 * in which their entries are added.
 */
#include "LanguageDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "LanguageChoice.h"
#include "MessageIds.h"
#include "QtText.h"
#include "Strings.h"

namespace korvane {

CLanguageSelectDlg::CLanguageSelectDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("LanguageSelectDlg"));
  // Shown before any language is chosen, so its texts are the same in every catalog: the
  // language names are each in their own language.
  setWindowTitle(tr("Language Select"));
  auto* layout = new QVBoxLayout(this);
  auto* text = new QLabel(tr("Please choose a language from the options below"), this);
  auto* note = new QLabel(tr("All Korvane platform strings will be displayed in the choosen language"), this);
  note->setWordWrap(true);
  layout->addWidget(text);
  layout->addWidget(note);
  auto* buttons = new QHBoxLayout;
  // The position in this array is the dialog's result: the third button, i = 2, makes Run answer
  // 2.
  const QString names[] = {QStringLiteral("English"), QStringLiteral("Deutsch"), QStringLiteral("Espa\u00f1ol")};
  for (int i = 0; i < 3; ++i) {
    auto* b = new QPushButton(names[i], this);
    b->setObjectName(QStringLiteral("language%1").arg(i));
    // Enter without a choice takes English, the same answer as closing the dialog.
    if (i == 0) b->setDefault(true);
    connect(b, &QPushButton::clicked, this, [this, i] {
      // Stored before done(), because done() ends exec() and Run reads choice_ right after that.
      choice_ = i;
      done(QDialog::Accepted);
    });
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
}

void CLanguageSelectDlg::reject() {
  // Esc comes through here too. The reset matters when the dialog is run again: an earlier choice
  // of 2 must not survive a later cancel.
  choice_ = 0;
  QDialog::reject();
}

int CLanguageSelectDlg::Run() {
  // The return value is not needed, since reject() has already turned a cancel into choice 0.
  exec();
  return choice_;
}

CUserOptionsDlg::CUserOptionsDlg(const std::string& displayLanguage, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("UserOptionsDlg"));
  setWindowTitle(tr("User Options"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(tr("Language Override"), this);
  list_ = new QComboBox(this);
  list_->setObjectName(QStringLiteral("LanguageOverride"));
  // The order must agree with OptionIndexForLanguage and LanguageForOptionIndex. It differs from
  // the buttons of CLanguageSelectDlg: index 1 is Spanish here but Deutsch there, so the two
  // numbers cannot be exchanged.
  for (int id : {STR_LANGUAGE_NAME, STR_SPANISH, STR_GERMAN}) list_->addItem(ToQString(LoadString(id)));
  list_->setCurrentIndex(OptionIndexForLanguage(displayLanguage));
  label->setBuddy(list_);
  auto* note = new QLabel(tr("(Korvane will display all text in the override language until the operating system "
                             "settings are changed to use a different language.)"),
                          this);
  note->setWordWrap(true);
  layout->addWidget(label);
  layout->addWidget(list_);
  layout->addWidget(note);
  blockReads_ = new QCheckBox(tr("Block reads"), this);
  blockReads_->setObjectName(QStringLiteral("BlockReads"));
  layout->addWidget(blockReads_);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Replaces Qt's own captions, so that the button texts come from this program's translations
  // like the rest of the dialog.
  box->button(QDialogButtonBox::Ok)->setText(tr("OK"));
  box->button(QDialogButtonBox::Cancel)->setText(tr("Cancel"));
  connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(box);
  setMinimumWidth(360);
}

std::string CUserOptionsDlg::SelectedLanguage() const { return LanguageForOptionIndex(list_->currentIndex()); }

void CUserOptionsDlg::SetBlockReads(bool on) { blockReads_->setChecked(on); }

bool CUserOptionsDlg::BlockReads() const { return blockReads_->isChecked(); }

}  // namespace korvane
