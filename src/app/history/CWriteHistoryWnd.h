#pragma once
#include <QAbstractTableModel>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "WriteHistory.h"

class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace korvane {

// The rows of the history that pass the filter, newest first. A gap (writes the history
// could not record) is a row of its own, marked, its text after its time.
class CWriteHistoryModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit CWriteHistoryModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

  // All rows of the file in file order; those that pass `filter` are shown.
  void SetRows(std::vector<HistoryRow> rows, const HistoryFilter& filter);
  void SetFilter(const HistoryFilter& filter);
  const std::vector<HistoryRow>& Shown() const { return shown_; }
  int GapCount() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<HistoryRow> all_;
  std::vector<HistoryRow> shown_;
};

// Write History: every value written to a drive, with a filter by drive and by parameter and
// Export CSV. It reads the history file again whenever something is appended to it.
class CWriteHistoryWnd : public QWidget {
  Q_OBJECT
 public:
  explicit CWriteHistoryWnd(std::string path, QWidget* parent = nullptr);

  // Reads the file again now (the watcher does so after each change).
  void Reload();
  bool ExportTo(const QString& path);
  // The file dialog of Export CSV, replaceable for tests.
  using SavePathAsk = std::function<QString(QWidget*)>;
  void SetSavePathAsk(SavePathAsk ask) { askSavePath_ = std::move(ask); }

  CWriteHistoryModel* Model() const { return model_; }
  QTableView* Table() const { return table_; }
  QLineEdit* DriveFilter() const { return driveFilter_; }
  QLineEdit* ParamFilter() const { return paramFilter_; }
  QLabel* StatusLine() const { return status_; }

 private:
  void ApplyFilter();
  // A gap's text runs across the rest of its row.
  void SpanGaps();
  void Export();
  void Watch();
  void UpdateStatus();

  std::string path_;
  CWriteHistoryModel* model_ = nullptr;
  QTableView* table_ = nullptr;
  QLineEdit* driveFilter_ = nullptr;
  QLineEdit* paramFilter_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* export_ = nullptr;
  QFileSystemWatcher* watcher_ = nullptr;
  QTimer* reload_ = nullptr;  // gathers a burst of appends into one reading
  int unreadable_ = 0;
  QString readError_;
  SavePathAsk askSavePath_;
};

// Shows the one Write History window of `owner` (made on first use) over the user's history.
void ShowWriteHistoryWindow(QWidget* owner);

}  // namespace korvane
