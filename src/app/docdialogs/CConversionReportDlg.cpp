/*
 * Shows what a conversion did with each parameter as a sortable list and saves that list to a text
 * or CSV file. The entries pass through three layers: a table model with its own copy of the
 * record and a list of row numbers, a sort proxy above it, and the tree view. The check box
 * rebuilds the model's row list and a click on a column title reorders the proxy. Saving reads the
 * proxy too, so the file holds the rows the user sees, in the same order. The action and detail
 * words come from static functions of the dialog, which the model calls for each cell.
 */
#include "CConversionReportDlg.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "QtText.h"
#include "ReportTable.h"

namespace korvane {

namespace {

// Column order of the list, shared by the model, the width calculation and the saved rows.
// COL_COUNT must stay last, since it serves as the number of columns.
enum EColumn { COL_NAME, COL_LONG_NAME, COL_ACTION, COL_DETAIL, COL_FROM, COL_TO, COL_COUNT };

// A parameter missing on one side has no value there, which gives an empty cell.
QString SideText(const std::optional<CConversionEntry::Side>& side) {
  return side ? ToQString(TextWithUnit(*side)) : QString();
}

}  // namespace

// The record's entries as rows; the texts are made when asked for. The model keeps its own
// copy: the view may still ask for rows while the dialog is being destroyed.
class CConversionReportModel : public QAbstractTableModel {
 public:
  // The model starts without rows; SetChangedOnly() has to be called once to fill it.
  CConversionReportModel(const CConversionRecord& record, QObject* parent)
      : QAbstractTableModel(parent), record_(record) {}

  // The tree view also asks for the children of a row. Answering 0 for a valid parent keeps the
  // list flat.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
  }
  // "Changed only" leaves out the plain carries.
  void SetChangedOnly(bool on) {
    // The number of rows can change completely, so the whole model is reset. The proxy and the
    // view then drop their old indexes, which would otherwise point at wrong or vanished rows.
    beginResetModel();
    rows_.clear();
    // With entries plain, clamped, plain, dropped and the filter on, rows_ becomes {1, 3}, so row
    // 1 of the list shows entry 3. With it off, rows_ is {0, 1, 2, 3}.
    for (size_t i = 0; i < record_.entries.size(); ++i)
      if (!on || !record_.entries[i].IsPlainCarry()) rows_.push_back(i);
    endResetModel();
  }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : COL_COUNT; }

  // The tool tip repeats the cell's text, so that a text cut off by a narrow column can still be
  // read.
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return QVariant();
    const CConversionEntry& e = Entry(index.row());
    switch (index.column()) {
      case COL_NAME: return ToQString(e.name);
      case COL_LONG_NAME: return ToQString(e.longName);
      case COL_ACTION: return CConversionReportDlg::ActionText(e.action);
      case COL_DETAIL: return CConversionReportDlg::DetailText(e);
      case COL_FROM: return SideText(e.source);
      case COL_TO: return SideText(e.destination);
      default: return QVariant();
    }
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    switch (section) {
      case COL_NAME: return CConversionReportDlg::tr("Parameter");
      case COL_LONG_NAME: return CConversionReportDlg::tr("Name");
      case COL_ACTION: return CConversionReportDlg::tr("Action");
      case COL_DETAIL: return CConversionReportDlg::tr("Detail");
      case COL_FROM: return CConversionReportDlg::tr("Before");
      case COL_TO: return CConversionReportDlg::tr("After");
      default: return QVariant();
    }
  }

  // The row is one of this model, not of the sort proxy, and must lie between 0 and rows_.size() -
  // 1.
  const CConversionEntry& Entry(int row) const { return record_.entries[rows_[static_cast<size_t>(row)]]; }

 private:
  const CConversionRecord record_;
  // Indexes into record_.entries, in the record's order; sorting happens in the proxy and does not
  // touch them.
  std::vector<size_t> rows_;
};

QString CConversionReportDlg::ActionText(EConvertAction action) {
  switch (action) {
    case EConvertAction::CARRIED: return tr("carried");
    case EConvertAction::CARRIED_RAW: return tr("carried raw");
    case EConvertAction::CLAMPED: return tr("clamped");
    case EConvertAction::SPECIAL: return tr("special value");
    case EConvertAction::ENUMERATION: return tr("enumeration");
    case EConvertAction::DEFAULT: return tr("default");
    case EConvertAction::DROPPED: return tr("dropped");
  }
  // Reached only for a value outside the enumeration's listed ones; the switch has no default, so
  // compilers can warn when an action is added without a text.
  return QString();
}

// The action decides which other field of the entry is read: rounded for CARRIED, bound for
// CLAMPED, the raw values for SPECIAL, mapping for ENUMERATION and reason for DEFAULT.
QString CConversionReportDlg::DetailText(const CConversionEntry& e) {
  switch (e.action) {
    case EConvertAction::CARRIED: return e.rounded ? tr("rounded") : QString();
    case EConvertAction::CARRIED_RAW: return tr("register value, the scaling and unit differ");
    case EConvertAction::CLAMPED: return e.bound == EClampBound::MAXIMUM ? tr("to the maximum") : tr("to the minimum");
    case EConvertAction::SPECIAL:
      // Both raw numbers are needed for the arrow text: 5 in the source and 7 in the destination
      // give "5 → 7". If either is absent the detail stays empty.
      if (e.source && e.source->raw && e.destination && e.destination->raw)
        return QStringLiteral("%1 \u2192 %2").arg(*e.source->raw).arg(*e.destination->raw);
      return QString();
    case EConvertAction::ENUMERATION:
      return e.mapping == EEnumMapping::BY_TEXT ? tr("same text, another number") : tr("same number, text unknown");
    case EConvertAction::DEFAULT:
      switch (e.reason) {
        case EDefaultReason::NOT_IN_SOURCE: return tr("not in the source");
        case EDefaultReason::CONST_OR_WRITE_ONLY: return tr("constant or write-only");
        case EDefaultReason::SOURCE_SYSTEM: return tr("a system parameter of the source");
        case EDefaultReason::HIDDEN_OR_SYSTEM: return tr("hidden or system: not taken from a file");
        case EDefaultReason::NO_ENUMERATION: return tr("neither the text nor the number exists");
        case EDefaultReason::NONE: break;
      }
      return QString();
    case EConvertAction::DROPPED: return tr("unknown to the destination");
  }
  return QString();
}

// The passed dontShowAgain sets both the box and the stored answer, so DontShowAgain() returns the
// passed value unless the dialog is accepted.
CConversionReportDlg::CConversionReportDlg(const CConversionRecord& record, bool dontShowAgain, QWidget* parent,
                                           EUse use)
    : QDialog(parent), dontShowAgain_(dontShowAgain), use_(use) {
  setObjectName(QStringLiteral("ConversionReportDlg"));
  setWindowTitle(tr("Conversion Report"));

  auto* intro = new QLabel(tr("What the conversion did with each parameter of the two data sheets:"), this);
  intro->setWordWrap(true);
  QStringList counts;
  // The counts cover the whole record, so the summary stays the same when the list is filtered.
  // The loop index serves both as array position and as action, which requires the EConvertAction
  // values to run from 0 without gaps.
  const auto n = record.CountActions();
  for (int i = 0; i < kConvertActionCount; ++i)
    counts << QStringLiteral("%1: %2").arg(ActionText(static_cast<EConvertAction>(i))).arg(n[i]);
  summary_ = new QLabel(counts.join(QStringLiteral(", ")), this);
  summary_->setObjectName(QStringLiteral("Summary"));
  summary_->setWordWrap(true);

  model_ = new CConversionReportModel(record, this);
  // Fills the model for the first time and has to agree with the initial state of the "Changed
  // only" box below.
  model_->SetChangedOnly(true);
  filter_ = new QSortFilterProxyModel(this);
  filter_->setSourceModel(model_);
  filter_->setSortCaseSensitivity(Qt::CaseInsensitive);
  view_ = new QTreeView(this);
  view_->setObjectName(QStringLiteral("Entries"));
  view_->setRootIsDecorated(false);
  view_->setAlternatingRowColors(true);
  view_->setSortingEnabled(true);
  view_->setModel(filter_);
  view_->sortByColumn(-1, Qt::AscendingOrder);  // the conversion's own order until a title is clicked
  view_->header()->setStretchLastSection(true);

  changedOnly_ = new QCheckBox(tr("Changed only"), this);
  changedOnly_->setObjectName(QStringLiteral("ChangedOnly"));
  // Checked before the signal is connected, so this does not rebuild the rows a second time.
  changedOnly_->setChecked(true);
  connect(changedOnly_, &QCheckBox::toggled, this, [this](bool on) { model_->SetChangedOnly(on); });

  dontShowBox_ = new QCheckBox(tr("Don't show this report after a conversion"), this);
  dontShowBox_->setObjectName(QStringLiteral("DontShowAgain"));
  dontShowBox_->setChecked(dontShowAgain);

  auto* buttons = new QDialogButtonBox(this);
  QLabel* writeQuestion = nullptr;
  if (use_ == EUse::BEFORE_WRITE) {
    // The question comes with the report, so that the user sees what would be written.
    writeQuestion =
        new QLabel(tr("Nothing has been written to the drive yet. Write the converted values to the drive?"), this);
    writeQuestion->setObjectName(QStringLiteral("WriteQuestion"));
    writeQuestion->setWordWrap(true);
    dontShowBox_->hide();
    accept_ = buttons->addButton(tr("&Write to Drive"), QDialogButtonBox::AcceptRole);
    QPushButton* keep = buttons->addButton(tr("&Don't Write"), QDialogButtonBox::RejectRole);
    keep->setObjectName(QStringLiteral("DontWrite"));
    // Enter alone does not write to a drive.
    keep->setDefault(true);
  } else {
    accept_ = buttons->addButton(QDialogButtonBox::Ok);
    accept_->setText(tr("OK"));
  }
  accept_->setObjectName(QStringLiteral("Accept"));
  // A button with the action role triggers neither accepted nor rejected, so the dialog stays open
  // after saving.
  save_ = buttons->addButton(tr("&Save..."), QDialogButtonBox::ActionRole);
  save_->setObjectName(QStringLiteral("Save"));
  connect(save_, &QPushButton::clicked, this, &CConversionReportDlg::OnSave);
  // accept() is virtual, so this reaches the override that takes over the check box.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(intro);
  layout->addWidget(summary_);
  layout->addWidget(changedOnly_);
  layout->addWidget(view_, 1);
  layout->addWidget(dontShowBox_);
  if (writeQuestion) layout->addWidget(writeQuestion);
  layout->addWidget(buttons);
  // Wide enough to show every column at once (long texts in some languages), as far as the
  // screen allows; a narrower screen scrolls the list.
  view_->header()->setStretchLastSection(false);
  // The last section must not stretch while the widths are added up, or its width would be the
  // leftover space instead of what its texts need.
  int columns = 0;
  for (int c = 0; c < COL_COUNT; ++c) {
    view_->resizeColumnToContents(c);
    columns += view_->columnWidth(c);
  }
  view_->header()->setStretchLastSection(true);
  const QMargins margins = layout->contentsMargins();
  // Room for the columns, both frame edges, a vertical scroll bar and the layout's margins.
  const int wanted = columns + 2 * view_->frameWidth() + view_->verticalScrollBar()->sizeHint().width() +
                     margins.left() + margins.right();
  // At most nine tenths of the screen's usable width, or 900 if no screen is known.
  const int screenWidth = screen() ? screen()->availableGeometry().width() * 9 / 10 : 900;
  // On a screen 1920 wide the limit is 1728: a wanted width of 1100 is kept and 2000 becomes 1728.
  // A screen 800 wide gives 720, which std::max raises to 900, because std::clamp requires an
  // upper bound not below the lower one.
  resize(std::clamp(wanted, 900, std::max(900, screenWidth)), 480);
}

CConversionReportDlg::~CConversionReportDlg() = default;

void CConversionReportDlg::accept() {
  // Before a write the box is hidden, so its state is not taken as the user's answer.
  if (use_ == EUse::AFTER_CONVERSION) dontShowAgain_ = dontShowBox_->isChecked();
  QDialog::accept();
}

// Row 0 holds the column titles and is present even when no entry is listed. Reading through the
// proxy gives the sorted and filtered rows.
std::vector<std::vector<std::string>> CConversionReportDlg::ListedRows() const {
  std::vector<std::vector<std::string>> rows(1);
  for (int c = 0; c < COL_COUNT; ++c)
    rows[0].push_back(FromQString(filter_->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()));
  for (int r = 0; r < filter_->rowCount(); ++r) {
    std::vector<std::string> row;
    for (int c = 0; c < COL_COUNT; ++c) row.push_back(FromQString(filter_->index(r, c).data().toString()));
    rows.push_back(std::move(row));
  }
  return rows;
}

bool CConversionReportDlg::SaveTo(const QString& path) {
  const bool csv = path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
  // Only the text form starts with the title and the summary; a CSV file contains nothing but the
  // table.
  const std::string text =
      csv ? TableAsCsv(ListedRows())
          : FromQString(windowTitle()) + "\n" + FromQString(summary_->text()) + "\n\n" + TableAsText(ListedRows());
  // QSaveFile writes to a temporary file and replaces the target only in commit(). A failed save
  // therefore leaves an existing file as it was, and a write error makes commit() return false, so
  // the result of write() needs no check of its own.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(text.data(), static_cast<qint64>(text.size()));
  return file.commit();
}

void CConversionReportDlg::OnSave() {
  const QString text = tr("Text files (*.txt)");
  const QString csv = tr("CSV files (*.csv)");
  QString chosen = text;
  QString path = QFileDialog::getSaveFileName(this, tr("Save Conversion Report"), QString(),
                                              text + QStringLiteral(";;") + csv, &chosen);
  if (path.isEmpty()) return;
  // A name without a known ending gets that of the chosen filter: "report" with the CSV filter
  // becomes "report.csv". A typed ending wins over the filter, because SaveTo() looks only at the
  // name.
  if (!path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) &&
      !path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
    path += chosen == csv ? QStringLiteral(".csv") : QStringLiteral(".txt");
  if (!SaveTo(path)) QMessageBox::warning(this, windowTitle(), tr("The report could not be written to %1.").arg(path));
}

}  // namespace korvane
