/*
 * Builds two dialogs for the parameter list: one shows a parameter's data-sheet entry, the other
 * asks for a search text and its options. The first is filled in its constructor and can be read
 * back through FieldText and ListLines. The second copies the view's FindOptions into its boxes
 * when built; FindNext writes them back, runs the search in the view and closes the dialog only on
 * a hit. Both look up widgets by object name, so a name set here must match the name asked for.
 */
#include "CParamDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "CParamView.h"
#include "DisplayFormat.h"
#include "MessageIds.h"
#include "ParamInfo.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "QtText.h"
#include "Strings.h"
#include "UserPrompts.h"

namespace korvane {

namespace {

// A language the table has no text for falls back to English. The second Find is not checked, so a
// table with neither returns whatever text then holds, which starts out empty.
std::string TextIn(const CStringTable& table, const std::string& language) {
  std::string text;
  if (!table.Find(language, text)) table.Find("English", text);
  return text;
}

QString N(int id) { return ToQString(LoadString(id)); }

// The object name is what FieldText later searches for, so two fields of one dialog must not share
// a name. The mouse flag lets the user select and copy the text.
QLabel* Field(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

// ---- Parameter Properties ---------------------------------------------------------------

CParamPropertiesDlg::CParamPropertiesDlg(const CParamSet& set, const CParamInfo& info, const std::string& language,
                                         const QString& currentValue, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("ParamPropertiesDlg"));
  setWindowTitle(tr("Parameter Properties"));
  const std::string& name = info.GetSystemName();
  const bool numerical = info.GetPrimaryType() == TYPE_NUMERICAL;
  // Read-write is the starting value, so an access kind the switch does not list is shown as
  // read-write.
  int accessText = STR_READ_WRITE;
  switch (info.GetAccess()) {
    case READ_ONLY: accessText = STR_READ_ONLY; break;
    case WRITE_ONLY: accessText = STR_WRITE_ONLY; break;
    case ACCESS_CONST: accessText = STR_CONSTANT; break;
    default: break;
  }
  auto* form = new QFormLayout;
  form->addRow(tr("Name:"), Field(ToQString(TextIn(info.GetLongNames(), language)), "Name", this));
  form->addRow(tr("Screen:"), Field(ToQString(info.GetScreen()), "Screen", this));
  form->addRow(tr("Access:"), Field(N(accessText), "Access", this));
  form->addRow(tr("Default Value:"), Field(ToQString(DefaultText(set, name, language)), "Default", this));
  form->addRow(tr("Current Value:"), Field(currentValue, "Current", this));
  // An enumerated parameter has neither unit nor range: the rows go and the rest moves up.
  if (numerical) {
    form->addRow(tr("Unit:"), Field(ToQString(UnitText(info, language)), "Unit", this));
    rangeRow_ = Field(ToQString(RangeText(set, name, language)), "Range", this);
    form->addRow(tr("Range:"), rangeRow_);
  }
  auto* description = new QPlainTextEdit(ToQString(TextIn(info.GetHelpTexts(), language)), this);
  description->setObjectName(QStringLiteral("Description"));
  description->setReadOnly(true);
  description->setMaximumHeight(90);
  form->addRow(tr("Description:"), description);

  auto* listTitle = Field(N(numerical ? STR_SPECIAL_VALUES : STR_ENUMERATIONS), "ListTitle", this);
  list_ = new QListWidget(this);
  list_->setObjectName(QStringLiteral("ValueList"));
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  for (const CEnumEntry& e : info.GetEntries()) {
    const QString entry = ToQString(TextIn(e.texts, language));
    if (numerical) {
      // The value as the parameter shows it, not cut to a whole number.
      const double shown = RawToEngineering(set, &info, e.value);
      // If the scaling turns a raw 15 into 1.5, the line starts with 1.5 in the parameter's
      // display format, followed by " = " and the entry's text.
      list_->addItem(ToQString(FormatDisplay(info.GetDisplayFormat(), shown)) + QStringLiteral(" = ") + entry);
    } else {
      list_->addItem(entry);
    }
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(listTitle);
  layout->addWidget(list_, 1);
  layout->addWidget(buttons);
  resize(420, numerical ? 480 : 440);
}

// Labels are tried first and the plain text box second, because Description is the one field held
// in a QPlainTextEdit. An unknown name gives an empty string.
QString CParamPropertiesDlg::FieldText(const char* name) const {
  const auto* label = findChild<QLabel*>(QLatin1String(name));
  if (label) return label->text();
  const auto* box = findChild<QPlainTextEdit*>(QLatin1String(name));
  return box ? box->toPlainText() : QString();
}

QStringList CParamPropertiesDlg::ListLines() const {
  QStringList lines;
  for (int i = 0; i < list_->count(); ++i) lines << list_->item(i)->text();
  return lines;
}

// rangeRow_ is set just for a numerical parameter, in the same branch that adds the unit row, so
// one pointer answers for both rows.
bool CParamPropertiesDlg::ShowsRangeAndUnit() const { return rangeRow_ != nullptr; }

// ---- Find -----------------------------------------------------------------------------------

CParamFindDlg::CParamFindDlg(CParamView& view, IUserPrompts* messages, QWidget* parent)
    : QDialog(parent), view_(view), messages_(messages) {
  setObjectName(QStringLiteral("ParamFindDlg"));
  setWindowTitle(tr("Find"));
  const FindOptions& o = view_.Find();

  text_ = new QComboBox(this);
  text_->setObjectName(QStringLiteral("FindWhat"));
  text_->setEditable(true);
  text_->setInsertPolicy(QComboBox::NoInsert);
  for (const std::string& h : view_.FindHistory()) text_->addItem(ToQString(h));
  if (text_->count() > 0) text_->setCurrentIndex(0);
  auto* textLabel = new QLabel(tr("Fi&nd what:"), this);
  textLabel->setBuddy(text_);

  // The boxes start with the dialog as parent; adding them to a group's layout moves them under
  // that group box. Option still finds them, since findChild searches the whole tree below the
  // dialog.
  auto check = [this](const QString& text, const char* name, bool on) {
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QLatin1String(name));
    box->setChecked(on);
    return box;
  };
  QCheckBox* whole = check(tr("Match &whole word only"), "WholeWord", o.wholeWord);
  QCheckBox* matchCase = check(tr("Match &case"), "MatchCase", o.matchCase);
  QCheckBox* selectAll = check(tr("Select &all"), "SelectAll", o.selectAll);

  auto* direction = new QGroupBox(tr("Direction"), this);
  // Radio buttons with the same parent exclude each other, so both need the group box as parent.
  // One is checked from the start: Up when o.down is false.
  up_ = new QRadioButton(tr("&Up"), direction);
  up_->setObjectName(QStringLiteral("Up"));
  down_ = new QRadioButton(tr("&Down"), direction);
  down_->setObjectName(QStringLiteral("Down"));
  (o.down ? down_ : up_)->setChecked(true);
  auto* dirLayout = new QHBoxLayout(direction);
  dirLayout->addWidget(up_);
  dirLayout->addWidget(down_);

  auto* searchIn = new QGroupBox(tr("Search in"), this);
  auto* inLayout = new QGridLayout(searchIn);
  inLayout->addWidget(check(tr("&Screens"), "Screens", o.screens), 0, 0);
  inLayout->addWidget(check(tr("D&escriptions"), "Descriptions", o.descriptions), 0, 1);
  inLayout->addWidget(check(tr("&Values"), "Values", o.values), 1, 0);
  inLayout->addWidget(check(tr("Uni&ts"), "Units", o.units), 1, 1);
  inLayout->addWidget(check(tr("&Modified"), "Modified", o.modified), 2, 0);
  inLayout->addWidget(check(tr("&Un-modified"), "Unmodified", o.unmodified), 2, 1);

  auto* findButton = new QPushButton(tr("&Find Next"), this);
  findButton->setObjectName(QStringLiteral("FindNext"));
  findButton->setDefault(true);
  auto* cancel = new QPushButton(tr("Cancel"), this);
  cancel->setObjectName(QStringLiteral("Cancel"));
  connect(findButton, &QPushButton::clicked, this, &CParamFindDlg::FindNext);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(textLabel);
  top->addWidget(text_, 1);
  grid->addLayout(top, 0, 0, 1, 2);
  auto* options = new QVBoxLayout;
  options->addWidget(whole);
  options->addWidget(matchCase);
  options->addWidget(selectAll);
  grid->addLayout(options, 1, 0);
  grid->addWidget(direction, 1, 1);
  grid->addWidget(searchIn, 2, 0, 1, 2);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(findButton);
  buttons->addWidget(cancel);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 2, 3, 1);
}

// Gives null for a name no check box carries. FindNext uses the result unchecked, so renaming a
// box in the constructor means renaming it there as well.
QCheckBox* CParamFindDlg::Option(const char* name) const { return findChild<QCheckBox*>(QLatin1String(name)); }

void CParamFindDlg::FindNext() {
  // This refers to the view's own options, so the choices are kept even when the search finds
  // nothing. Cancel leaves them as they were, since nothing is written before this call.
  FindOptions& o = view_.Find();
  o.wholeWord = Option("WholeWord")->isChecked();
  o.matchCase = Option("MatchCase")->isChecked();
  o.selectAll = Option("SelectAll")->isChecked();
  o.up = up_->isChecked();
  o.down = down_->isChecked();
  o.screens = Option("Screens")->isChecked();
  o.descriptions = Option("Descriptions")->isChecked();
  o.values = Option("Values")->isChecked();
  o.units = Option("Units")->isChecked();
  o.modified = Option("Modified")->isChecked();
  o.unmodified = Option("Unmodified")->isChecked();
  std::string text = FromQString(text_->currentText());
  // Without case matching the text is lowered before SearchList gets it: "Speed" is searched as
  // "speed".
  if (!o.matchCase) text = LowerText(text);
  if (view_.SearchList(text, o.down, o.selectAll) < 0) {
    std::string message = LoadString(MSG_STRING_NOT_FOUND);
    // The last capital X in the message is the place of the search text: a message "X not found"
    // becomes "speed not found". A message without an X is shown unchanged.
    const size_t at = message.rfind('X');
    if (at != std::string::npos) message.replace(at, 1, text);
    ShowMessageText(messages_, MSG_STRING_NOT_FOUND, message, MT_WARNING, std::string());
    text_->setFocus();
    return;
  }
  view_.setFocus();
  accept();
}

}  // namespace korvane
