/*
 * Shows the write history file in a window of its own, with filters by drive and parameter, a
 * status line and CSV export. Reload reads the file into the model, which keeps all rows and a
 * filtered copy for the table. A change on the disk starts a short timer that leads back to
 * Reload, while typing in a filter goes through ApplyFilter and does not read the file again.
 * After either, the gap spans and the status must be set anew, because both depend on the rows
 * shown.
 */
#include "CWriteHistoryWnd.h"

#include <QBrush>
#include <QColor>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "FileAccess.h"
#include "NumericLocale.h"
#include "QtText.h"
#include "ReportTable.h"
#include "SavePath.h"

namespace korvane {

namespace {

enum EColumn { COL_TIME, COL_PARAM, COL_BEFORE, COL_WRITTEN, COL_STORE, COL_DRIVE, COL_LINK, COL_FILE };
// A gap's text stands after its time and runs across the rest of the row.
constexpr int kGapColumn = COL_PARAM;
// The enum order is the order of the columns on screen. A new column must also be counted in
// kHistoryColumns, or this fails to build.
static_assert(COL_FILE + 1 == kHistoryColumns);

// A gap row stands out: writes happened there that the list cannot show.
const QColor kGapColour(255, 236, 179);

HistoryFilter FilterOf(const QLineEdit* drive, const QLineEdit* param) {
  HistoryFilter filter;
  filter.drive = FromQString(drive->text().trimmed());
  filter.param = FromQString(param->text().trimmed());
  return filter;
}

}  // namespace

void CWriteHistoryModel::SetRows(std::vector<HistoryRow> rows, const HistoryFilter& filter) {
  // The table is served from shown_, not all_, so all_ can be swapped before the reset that
  // SetFilter announces.
  all_ = std::move(rows);
  SetFilter(filter);
}

void CWriteHistoryModel::SetFilter(const HistoryFilter& filter) {
  beginResetModel();
  shown_.clear();
  // Rows are walked from the back, so the last row read stands on top. all_ stays complete, which
  // lets a loosened filter bring rows back without the file.
  for (auto it = all_.rbegin(); it != all_.rend(); ++it)
    if (HistoryRowMatches(*it, filter)) shown_.push_back(*it);
  endResetModel();
}

int CWriteHistoryModel::GapCount() const {
  return static_cast<int>(std::count_if(shown_.begin(), shown_.end(),
                                        [](const HistoryRow& r) { return r.kind == HistoryRow::EKind::GAP; }));
}

int CWriteHistoryModel::rowCount(const QModelIndex& parent) const {
  // Cells of a table have no children, so a valid parent gets 0 rows.
  return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int CWriteHistoryModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kHistoryColumns; }

QVariant CWriteHistoryModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= static_cast<int>(shown_.size())) return {};
  const HistoryRow& row = shown_[static_cast<size_t>(index.row())];
  const bool gap = row.kind == HistoryRow::EKind::GAP;
  if (role == Qt::BackgroundRole) return gap ? QVariant(QBrush(kGapColour)) : QVariant();
  // The tooltip repeats the cell's text, which helps where a column is too narrow to show it
  // whole.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  if (gap) {
    // The time cell shows the end of the gap; its start is named in the text beside it.
    if (index.column() == COL_TIME) return ToQString(row.gap.to);
    if (index.column() != kGapColumn) return {};
    // The last two texts go in with one arg call, which fills both places in a single pass, so a
    // "%" in one of them is not taken for a place marker.
    return tr("Incomplete: %1 writes not recorded since %2 (%3)")
        .arg(row.gap.lost)
        .arg(ToQString(row.gap.from), ToQString(row.gap.reason));
  }
  const WriteHistoryEntry& e = row.write;
  switch (index.column()) {
    case COL_TIME: return ToQString(e.time);
    case COL_LINK: return ToQString(e.link);
    case COL_DRIVE: {
      const QString numbers = tr("type %1, model %2, version %3")
                                  .arg(e.drive.driveTypeCode)
                                  .arg(e.drive.modelCode)
                                  .arg(ToQString(FormatC("%.1f", e.drive.softwareVersion)));
      return e.driveTypeName.empty() ? numbers : ToQString(e.driveTypeName) + QStringLiteral(" (") + numbers + ')';
    }
    case COL_PARAM: return ToQString(e.param);
    // An unset value is told apart from an empty one: unset reads "unknown", empty stays blank.
    case COL_BEFORE: return e.before ? ToQString(*e.before) : tr("unknown");
    case COL_WRITTEN: return ToQString(e.written);
    case COL_STORE:
      switch (e.store) {
        case EStoreOutcome::STORED: return tr("Stored");
        case EStoreOutcome::NOT_STORED: return tr("Not stored: %1").arg(ToQString(e.storeReason));
        case EStoreOutcome::NOT_ASKED: return tr("No store asked");
      }
      return {};
    case COL_FILE: return e.file ? ToQString(*e.file) : QString();
    default: return {};
  }
}

QVariant CWriteHistoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case COL_TIME: return tr("Time (UTC)");
    case COL_LINK: return tr("Link");
    case COL_DRIVE: return tr("Drive");
    case COL_PARAM: return tr("Parameter");
    case COL_BEFORE: return tr("Before");
    case COL_WRITTEN: return tr("Written");
    case COL_STORE: return tr("Stored in the drive");
    case COL_FILE: return tr("File");
    default: return {};
  }
}

// Widgets, model, timer and watcher are created with this window as parent, so Qt deletes them
// with it and the raw pointers need no cleanup. Reload comes last because it uses the model,
// table, filters, watcher, status and export button, which must all exist by then.
CWriteHistoryWnd::CWriteHistoryWnd(std::string path, QWidget* parent)
    : QWidget(parent, Qt::Window), path_(std::move(path)) {
  setWindowTitle(tr("Write History"));
  resize(1180, 480);
  auto* layout = new QVBoxLayout(this);

  auto* filters = new QHBoxLayout;
  driveFilter_ = new QLineEdit(this);
  driveFilter_->setPlaceholderText(tr("link, address or drive type"));
  driveFilter_->setClearButtonEnabled(true);
  paramFilter_ = new QLineEdit(this);
  paramFilter_->setPlaceholderText(tr("system name"));
  paramFilter_->setClearButtonEnabled(true);
  auto* driveLabel = new QLabel(tr("&Drive:"), this);
  driveLabel->setBuddy(driveFilter_);
  auto* paramLabel = new QLabel(tr("&Parameter:"), this);
  paramLabel->setBuddy(paramFilter_);
  filters->addWidget(driveLabel);
  filters->addWidget(driveFilter_, 2);
  filters->addWidget(paramLabel);
  filters->addWidget(paramFilter_, 1);
  layout->addLayout(filters);

  model_ = new CWriteHistoryModel(this);
  table_ = new QTableView(this);
  table_->setModel(model_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  layout->addWidget(table_, 1);

  auto* bottom = new QHBoxLayout;
  status_ = new QLabel(this);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  export_ = new QPushButton(tr("&Export CSV..."), this);
  auto* close = new QPushButton(tr("Close"), this);
  bottom->addWidget(status_, 1);
  bottom->addWidget(export_);
  bottom->addWidget(close);
  layout->addLayout(bottom);

  reload_ = new QTimer(this);
  // Starting a running timer restarts it, so a burst of change signals leads to one Reload, 150 ms
  // after the last of them.
  reload_->setSingleShot(true);
  reload_->setInterval(150);
  watcher_ = new QFileSystemWatcher(this);

  connect(driveFilter_, &QLineEdit::textChanged, this, &CWriteHistoryWnd::ApplyFilter);
  connect(paramFilter_, &QLineEdit::textChanged, this, &CWriteHistoryWnd::ApplyFilter);
  connect(export_, &QPushButton::clicked, this, &CWriteHistoryWnd::Export);
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  connect(watcher_, &QFileSystemWatcher::fileChanged, reload_, qOverload<>(&QTimer::start));
  connect(watcher_, &QFileSystemWatcher::directoryChanged, reload_, qOverload<>(&QTimer::start));
  connect(reload_, &QTimer::timeout, this, &CWriteHistoryWnd::Reload);
  Reload();
}

void CWriteHistoryWnd::Watch() {
  // The file may not exist yet (nothing written so far) or be made again: its folder is
  // watched too, and the file as soon as it is there.
  const QString file = ToQString(path_);
  const QString folder = QFileInfo(file).absolutePath();
  if (QFileInfo::exists(folder) && !watcher_->directories().contains(folder)) watcher_->addPath(folder);
  // QFileSystemWatcher drops a file that was deleted or renamed, so every Reload comes here to add
  // it again; the contains checks avoid adding a path twice.
  if (QFileInfo::exists(file) && !watcher_->files().contains(file)) watcher_->addPath(file);
}

void CWriteHistoryWnd::Reload() {
  std::vector<HistoryRow> rows;
  std::string error;
  readError_.clear();
  // Without a path the rows stay empty, so the table is cleared while the status line gives the
  // reason.
  if (path_.empty())
    readError_ = tr("There is no folder for the write history (HOME is not set).");
  else if (!ReadWriteHistory(path_, rows, unreadable_, error))
    readError_ = ToQString(error);
  model_->SetRows(std::move(rows), FilterOf(driveFilter_, paramFilter_));
  SpanGaps();
  table_->resizeColumnsToContents();
  Watch();
  UpdateStatus();
}

void CWriteHistoryWnd::SpanGaps() {
  // Spans are kept by row number, so old ones would land on other rows after a change. A gap's
  // text covers 7 columns: 8 in all less the time column.
  table_->clearSpans();
  const std::vector<HistoryRow>& shown = model_->Shown();
  for (size_t r = 0; r < shown.size(); ++r)
    if (shown[r].kind == HistoryRow::EKind::GAP)
      table_->setSpan(static_cast<int>(r), kGapColumn, 1, kHistoryColumns - kGapColumn);
}

void CWriteHistoryWnd::ApplyFilter() {
  model_->SetFilter(FilterOf(driveFilter_, paramFilter_));
  SpanGaps();
  UpdateStatus();
}

void CWriteHistoryWnd::UpdateStatus() {
  if (!readError_.isEmpty()) {
    status_->setText(tr("The write history cannot be read: %1").arg(readError_));
    return;
  }
  const int gaps = model_->GapCount();
  // Gap rows are table rows but not writes: 12 rows with 2 gaps give 10 writes.
  QString text = tr("Writes shown: %1").arg(model_->rowCount() - gaps);
  if (gaps > 0) text += QStringLiteral("; ") + tr("the history is incomplete: %1 span(s) not recorded").arg(gaps);
  // This count comes from the last read of the file, so a filter does not change it.
  if (unreadable_ > 0) text += QStringLiteral("; ") + tr("%1 line(s) could not be read").arg(unreadable_);
  status_->setText(text + QStringLiteral(" - ") + ToQString(path_));
  export_->setEnabled(model_->rowCount() > 0);
}

bool CWriteHistoryWnd::ExportTo(const QString& path) {
  // Exports the rows as shown: filtered, in the table's order, with gaps among them.
  const FileWriteResult result = WriteFileAtomically(FromQString(path), TableAsCsv(HistoryTable(model_->Shown())));
  if (result.Ok()) return true;
  QMessageBox::warning(this, tr("Export CSV"),
                       tr("%1 could not be written: %2").arg(path, ToQString(FileWriteProblem(result))));
  return false;
}

void CWriteHistoryWnd::Export() {
  // When askSavePath_ is set it stands in for the file dialog; an empty answer from either ends
  // the export.
  const QString chosen = askSavePath_
                             ? askSavePath_(this)
                             : QFileDialog::getSaveFileName(this, tr("Export CSV"), QStringLiteral("write-history.csv"),
                                                            tr("CSV files (*.csv)"));
  if (chosen.isEmpty()) return;
  // A name typed without the extension still makes a .csv file.
  ExportTo(ToQString(CompleteSavePath(FromQString(chosen), "CSV (*.csv)|*.csv||", "csv")));
}

// Keeps one window for the program: the QPointer turns null when closing deletes the window, or
// its owner does, and the next call makes a fresh one. While the window is open, the owner passed
// by a later call is not used.
void ShowWriteHistoryWindow(QWidget* owner) {
  static QPointer<CWriteHistoryWnd> window;
  if (!window) {
    window = new CWriteHistoryWnd(WriteHistoryPath(), owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
  }
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace korvane
