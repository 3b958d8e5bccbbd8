/*
 * Feeds a table view with data-sheet records and asks the document's set for a cell's text on
 * request, so a changed value needs a repaint and not a copy here. A rebuild puts the records in
 * all_ and sorts them; ApplyFilter then derives rows_ from all_ by the text filter and the
 * differences-only switch. The view's row numbers index rows_, so a change to all_ has to reach
 * rows_ within the same model reset or layout change. Sort keys and the record-to-row index are
 * caches, emptied or marked stale when their source changes.
 */
#include "CParamListModel.h"

#include <QBrush>
#include <QColor>
#include <algorithm>

#include "EdsFile.h"
#include "MessageIds.h"
#include "ParamDoc.h"
#include "ParamInfo.h"
#include "ParamListLogic.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "QtText.h"
#include "Strings.h"

namespace korvane {

CParamListModel::CParamListModel(CParamDoc* doc, QObject* parent)
    : QAbstractTableModel(parent),
      doc_(doc),
      readOnly_(QStringLiteral(":/icons/lock-keyhole.svg")),
      constant_(QStringLiteral(":/icons/lock.svg")) {}

const CParamSet* CParamListModel::Set() const { return doc_ ? doc_->GetParamSet() : nullptr; }

void CParamListModel::ForgetSortKeys() {
  for (auto& keys : sortKeys_) keys.clear();
}

void CParamListModel::ForgetValueSortKeys() {
  sortKeys_[kColValue].clear();
  sortKeys_[kColModified].clear();
}

// Makes a key on first use and keeps it. The returned reference stays valid while further keys are
// added, because unordered_map does not move its elements on a rehash. The caller must make sure
// that a set exists and that column is below kListColumns: the Drive column has no map of its own.
const std::string& CParamListModel::SortKey(const CParamInfo* info, int column) {
  auto& keys = sortKeys_[static_cast<size_t>(column)];
  if (const auto it = keys.find(info); it != keys.end()) return it->second;
  return keys.emplace(info, NaturalSortKey(ListSortKey(*Set(), *info, column, language_))).first->second;
}

void CParamListModel::Clear() {
  ForgetSortKeys();
  beginResetModel();
  all_.clear();
  rows_.clear();
  rowOfStale_ = true;
  differences_.clear();
  shown_ = EListRows::ALL;
  endResetModel();
}

void CParamListModel::Fill(const std::function<void(const CEdsFile&)>& fill) {
  // The kept keys belong to the old records and set, so they are dropped before new rows come in.
  // Without a set or a sheet the list ends up empty.
  ForgetSortKeys();
  beginResetModel();
  all_.clear();
  rows_.clear();
  const CParamSet* set = Set();
  if (const CEdsFile* sheet = set ? set->GetEdsFile() : nullptr) {
    fill(*sheet);
    DefaultSortListRows(all_, *set, language_);
  }
  ApplyFilter();
  endResetModel();
}

// The lambda captures groupKey by reference, which holds because Fill runs it before returning.
// The whole list takes only records whose display type is DISPLAY_NORMAL; a group member not found
// under that type is skipped.
void CParamListModel::Rebuild(const std::string& groupKey) {
  groupKey_ = groupKey;
  shown_ = groupKey.empty() ? EListRows::ALL : EListRows::GROUP;
  Fill([this, &groupKey](const CEdsFile& sheet) {
    if (groupKey.empty()) {
      for (const auto& [name, info] : sheet.GetNormalParams())
        if (info->GetDisplayType() == DISPLAY_NORMAL) all_.push_back(info.get());
    } else if (const auto group = sheet.FindGroup(groupKey)) {
      for (const std::string& name : group->members)
        if (const CParamInfo* info = sheet.FindParam(DISPLAY_NORMAL, name)) all_.push_back(info);
    }
  });
}

void CParamListModel::RebuildFavourites(const std::vector<const CParamInfo*>& favourites) {
  groupKey_.clear();
  shown_ = EListRows::FAVOURITES;
  Fill([this, &favourites](const CEdsFile&) { all_ = favourites; });
}

void CParamListModel::Sort(int column, bool ascending) {
  const CParamSet* set = Set();
  if (!set) return;
  // The order matters: views may store persistent indexes in answer to layoutAboutToBeChanged, so
  // the list is read after it, and the records behind them are noted before sorting, while Info
  // still maps the old rows. Example: a current cell at row 2, column 3 whose record sorts to row
  // 0 moves to row 0, column 3.
  emit layoutAboutToBeChanged();
  const QModelIndexList before = persistentIndexList();
  std::vector<const CParamInfo*> infos;
  for (const QModelIndex& i : before) infos.push_back(Info(i.row()));
  SortRowsOnKeys(
      all_, [this, column](const CParamInfo* info) -> const std::string& { return SortKey(info, column); }, ascending);
  ApplyFilter();
  QModelIndexList after;
  // The few rows that hold the current cell and the selection are found directly; the index
  // of every row is made only for many.
  const auto rowAfter = [this, few = infos.size() <= 16](const CParamInfo* info) {
    if (!few) return RowOf(info);
    const auto at = std::find(rows_.begin(), rows_.end(), info);
    return at == rows_.end() ? -1 : static_cast<int>(at - rows_.begin());
  };
  for (size_t k = 0; k < infos.size(); ++k) {
    const int row = rowAfter(infos[k]);
    after << (row < 0 ? QModelIndex() : index(row, before[static_cast<int>(k)].column()));
  }
  changePersistentIndexList(before, after);
  emit layoutChanged();
}

void CParamListModel::DefaultSort() {
  const CParamSet* set = Set();
  if (!set) return;
  beginResetModel();
  DefaultSortListRows(all_, *set, language_);
  ApplyFilter();
  endResetModel();
}

// An empty filter passes at once, before any text is made. The value tested is the one the set
// holds now, in the list's language.
bool CParamListModel::PassesTextFilter(const CParamInfo* info, const CParamSet& set, const std::string& filter) const {
  if (filter.empty()) return true;
  FindRowTexts t;
  t.screen = info->GetScreen();
  t.description = ListSortKey(set, *info, kColDescription, language_);
  t.value = ValueText(set, info->GetSystemName(), language_);
  return FilterMatches(filter, t);
}

// Filtering keeps the order of all_, so rows_ needs no sort of its own. With no filter or no set
// the list is copied whole; otherwise a record must pass both tests, the map lookup first, which
// spares making texts for unmarked rows. Callers must announce the change to the views themselves.
void CParamListModel::ApplyFilter() {
  const CParamSet* set = Set();
  if ((filter_.isEmpty() && !onlyDifferences_) || !set) {
    rows_ = all_;
  } else {
    rows_.clear();
    const std::string filter = FromQString(filter_);
    for (const CParamInfo* info : all_) {
      if (onlyDifferences_ && !differences_.count(info)) continue;
      if (PassesTextFilter(info, *set, filter)) rows_.push_back(info);
    }
  }
  rowOfStale_ = true;
}

void CParamListModel::Refilter() {
  beginResetModel();
  ApplyFilter();
  endResetModel();
}

void CParamListModel::SetFilter(const QString& filter) {
  if (filter == filter_) return;
  filter_ = filter;
  Refilter();
}

void CParamListModel::SetOnlyDifferences(bool on) {
  if (on == onlyDifferences_) return;
  onlyDifferences_ = on;
  Refilter();
}

void CParamListModel::SetDriveDifferences(std::map<const CParamInfo*, std::string> differences) {
  differences_ = std::move(differences);
  // Marks change which rows are shown just while the differences-only switch is on; otherwise a
  // repaint is enough, and the selection survives.
  if (onlyDifferences_)
    Refilter();
  else
    RefreshAll();
}

void CParamListModel::SetDriveDifference(const CParamInfo* info, const std::optional<std::string>& driveText) {
  // The old state is read before the map changes. With differences-only on, a parameter that
  // differed and now agrees (was true, driveText empty) must leave the rows, so the filter runs
  // again; a mark whose text merely changes repaints one row. For a record not shown RowOf gives
  // -1, which RefreshRow ignores.
  const bool was = differences_.count(info) != 0;
  if (driveText)
    differences_[info] = *driveText;
  else
    differences_.erase(info);
  if (onlyDifferences_ && was != driveText.has_value())
    Refilter();
  else
    RefreshRow(RowOf(info));
}

void CParamListModel::SetComparisonShown(bool shown) {
  if (shown == comparisonShown_) return;
  comparisonShown_ = shown;
  if (rowCount() > 0) emit dataChanged(index(0, kColDrive), index(rowCount() - 1, kColDrive));
}

std::vector<std::string> CParamListModel::ListedNames() const {
  std::vector<std::string> names;
  const CParamSet* set = Set();
  if (!set) return names;
  const std::string filter = FromQString(filter_);
  for (const CParamInfo* info : all_)
    if (PassesTextFilter(info, *set, filter)) names.push_back(info->GetSystemName());
  return names;
}

const CParamInfo* CParamListModel::Info(int row) const {
  return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[row] : nullptr;
}

int CParamListModel::RowOf(const CParamInfo* info) const {
  // Every value that comes in looks up its row: a transfer of thousands must not search them.
  if (rowOfStale_) {
    rowOf_.clear();
    rowOf_.reserve(rows_.size());
    // If a record is listed twice, emplace keeps the first entry, so the lower row is returned.
    for (size_t i = 0; i < rows_.size(); ++i) rowOf_.emplace(rows_[i], static_cast<int>(i));
    rowOfStale_ = false;
  }
  const auto found = rowOf_.find(info);
  return found == rowOf_.end() ? -1 : found->second;
}

std::vector<std::string> CParamListModel::RowNames() const {
  std::vector<std::string> names;
  names.reserve(rows_.size());
  for (const CParamInfo* info : rows_) names.push_back(info->GetSystemName());
  return names;
}

void CParamListModel::RefreshValueCells(int row) {
  if (row < 0 || row >= rowCount()) return;
  emit dataChanged(index(row, kColValue), index(row, kColModified));
}

void CParamListModel::RefreshRow(int row) {
  if (row < 0 || row >= rowCount()) return;
  emit dataChanged(index(row, 0), index(row, kColDrive));
}

void CParamListModel::RefreshAll() {
  if (rowCount() == 0) return;
  emit dataChanged(index(0, 0), index(rowCount() - 1, kColDrive));
}

int CParamListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

// The Drive column is counted even with no comparison shown; CellText leaves it blank, so
// switching the comparison needs no column insert.
int CParamListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColDrive + 1; }

QString CParamListModel::CellText(int row, int column) const {
  const CParamInfo* info = Info(row);
  const CParamSet* set = Set();
  if (!info || !set) return QString();
  switch (column) {
    case kColScreen: return ToQString(info->GetScreen());
    case kColDescription: return ToQString(ListSortKey(*set, *info, kColDescription, language_));
    case kColValue: return ToQString(ValueText(*set, info->GetSystemName(), language_));
    case kColUnit: return ToQString(ListUnitText(*set, *info, language_));
    case kColModified: return set->IsNonDefault(info->GetSystemName()) ? QStringLiteral("#") : QString();
    case kColDrive: {
      // doc_ is not null here, because Set has just returned a set. The text needs three things: a
      // shown comparison, a drive copy, and the parameter in that copy.
      const CParamSet* drive = doc_->Drive().GetDriveCopy();
      if (!comparisonShown_ || !drive || !doc_->Drive().DriveCopyHolds(info->GetSystemName())) return QString();
      return ToQString(ValueText(*drive, info->GetSystemName(), language_));
    }
    default: return QString();
  }
}

QVariant CParamListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const CParamInfo* info = Info(index.row());
  if (!info) return {};
  switch (role) {
    case Qt::DisplayRole: return CellText(index.row(), index.column());
    case Qt::DecorationRole:
      if (index.column() != kColAccess) return {};
      if (info->GetAccess() == READ_ONLY) return readOnly_;
      if (info->GetAccess() == ACCESS_CONST) return constant_;
      return {};
    case Qt::TextAlignmentRole: return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
      if (differences_.count(info)) return QBrush(QColor(255, 214, 140));
      return {};
    case Qt::ToolTipRole: {
      const auto it = differences_.find(info);
      if (it == differences_.end()) return {};
      return tr("Drive: %1").arg(ToQString(it->second));
    }
    default: return {};
  }
}

Qt::ItemFlags CParamListModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags flags = QAbstractTableModel::flags(index);
  const CParamInfo* info = Info(index.row());
  if (index.column() == kColValue && info && (info->GetAccess() == READ_WRITE || info->GetAccess() == WRITE_ONLY))
    flags |= Qt::ItemIsEditable;
  return flags;
}

bool CParamListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  const CParamInfo* info = Info(index.row());
  if (role != Qt::EditRole || index.column() != kColValue || !info || !doc_ || !Set()) return false;
  // Text that is no number, such as "abc", fails the conversion and returns false before the
  // document is asked.
  bool isNumber = false;
  const double number = value.toDouble(&isNumber);
  // The document tells the views, which repaint the row.
  return isNumber && doc_->ApplyUserValue(info->GetSystemName(), number);
}

QVariant CParamListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::DisplayRole) {
    // The titles are indexed by section, so their order must follow the column numbers; a new
    // column needs a title here.
    static const int titles[kColDrive + 1] = {STR_COLUMN_RW,    STR_COLUMN_SCREEN, STR_COLUMN_DESCRIPTION,
                                              STR_COLUMN_VALUE, STR_COLUMN_UNIT,   STR_MODIFIED,
                                              STR_COLUMN_DRIVE};
    if (section >= 0 && section <= kColDrive) return ToQString(LoadString(titles[section]));
  }
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

}  // namespace korvane
