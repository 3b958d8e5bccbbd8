#pragma once
#include <QAbstractTableModel>
#include <QIcon>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ParamListLogic.h"

namespace korvane {

class CEdsFile;
class CParamDoc;
class CParamInfo;
class CParamSet;

// The drive's value beside the file's while a comparison is shown; after the list's own
// columns, so that their numbers (sort commands, stored widths) stay.
inline constexpr int kColDrive = kListColumns;

// The rows of the parameter list: one data-sheet record per row, every text asked of the
// document's set when the view wants it. The model keeps only the order of the rows.
class CParamListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit CParamListModel(CParamDoc* doc, QObject* parent = nullptr);

  void SetLanguage(const std::string& language) {
    language_ = language;
    ForgetSortKeys();
  }
  const std::string& Language() const { return language_; }

  // All normal parameters (empty key) or the members of one group, then the default sort.
  void Rebuild(const std::string& groupKey = std::string());
  // The user's favourites (parameters of the set's sheet), then the default sort.
  void RebuildFavourites(const std::vector<const CParamInfo*>& favourites);
  // Which of the Groups menu's lists the rows are.
  enum class EListRows { ALL, GROUP, FAVOURITES };
  EListRows Shown() const { return shown_; }
  // A value changed (any value: scaling ties values to each other): the sort keys of the
  // value-dependent columns are made again at the next sort.
  void ForgetValueSortKeys();
  void Clear();
  void Sort(int column, bool ascending);
  void DefaultSort();
  // Narrows the shown rows to those whose screen, name or value contains the text.
  void SetFilter(const QString& filter);
  const QString& Filter() const { return filter_; }

  const CParamInfo* Info(int row) const;
  int RowOf(const CParamInfo* info) const;
  const std::vector<const CParamInfo*>& Rows() const { return rows_; }
  std::vector<std::string> RowNames() const;
  const std::string& GroupKey() const { return groupKey_; }

  // Repaints of the cells that show a value.
  void RefreshValueCells(int row);
  void RefreshRow(int row);
  void RefreshAll();

  // Compare with Drive: the drive's value text of each parameter that differs. Rows not
  // in the map are not marked.
  void SetDriveDifferences(std::map<const CParamInfo*, std::string> differences);
  // One parameter's mark after its value changed; nothing when it agrees with the drive now.
  void SetDriveDifference(const CParamInfo* info, const std::optional<std::string>& driveText);
  const std::map<const CParamInfo*, std::string>& DriveDifferences() const { return differences_; }
  bool IsDifferent(const CParamInfo* info) const { return differences_.count(info) != 0; }
  // Drops the marks without a repaint: the rows are about to be rebuilt for another set.
  void ForgetDriveDifferences() { differences_.clear(); }
  // While a comparison is shown the Drive column holds the drive's value of every parameter
  // the document's drive copy knows.
  void SetComparisonShown(bool shown);
  bool ComparisonShown() const { return comparisonShown_; }
  // Narrows the shown rows to the marked ones.
  void SetOnlyDifferences(bool on);
  bool OnlyDifferences() const { return onlyDifferences_; }
  // The names of the rows the list would show without "only differences".
  std::vector<std::string> ListedNames() const;

  QString CellText(int row, int column) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  // The Value cell of a parameter the user may write is editable; setData hands the value
  // (in the parameter's engineering unit, or an enumeration's number) to the document.
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  const CParamSet* Set() const;
  // Replaces the rows by the ones `fill` gives for the set's sheet, sorted by default.
  void Fill(const std::function<void(const CEdsFile&)>& fill);
  const std::string& SortKey(const CParamInfo* info, int column);
  void ForgetSortKeys();
  void ApplyFilter();
  bool PassesTextFilter(const CParamInfo* info, const CParamSet& set, const std::string& filter) const;
  void Refilter();

  CParamDoc* doc_;
  std::string language_ = "English";
  std::string groupKey_;
  EListRows shown_ = EListRows::ALL;
  std::vector<const CParamInfo*> all_;   // in sort order
  std::vector<const CParamInfo*> rows_;  // the shown ones among them
  // The row of each shown one, made when first asked for after the rows changed (a sort
  // should not pay for it).
  mutable std::unordered_map<const CParamInfo*, int> rowOf_;
  mutable bool rowOfStale_ = true;
  QString filter_;
  std::map<const CParamInfo*, std::string> differences_;
  bool onlyDifferences_ = false;
  bool comparisonShown_ = false;
  // Sort keys made at a sort, kept for the next one on the same column.
  std::array<std::unordered_map<const CParamInfo*, std::string>, kListColumns> sortKeys_;
  QIcon readOnly_;
  QIcon constant_;
};

}  // namespace korvane
