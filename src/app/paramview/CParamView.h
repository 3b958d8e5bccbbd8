#pragma once
#include <QHeaderView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QUndoStack>
#include <array>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "CValueEditors.h"
#include "CWakeNotifier.h"
#include "IParamViewHost.h"
#include "ParamDocInterfaces.h"
#include "ParamListLogic.h"
#include "ReportTable.h"
#include "TransferController.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QMenu;

namespace korvane {

class CParamDoc;
class CParamListModel;
class CValueDelegate;
class ISettingsStore;
class IUserPrompts;

// Column headers with the sort arrow right of the title.
class CParamHeader : public QHeaderView {
  Q_OBJECT

 public:
  explicit CParamHeader(QWidget* parent);
  // `descendingPicture`: the upward triangle (the last sort was descending).
  void SetSortMark(int column, bool descendingPicture);
  int SortMarkColumn() const { return markColumn_; }
  bool SortMarkIsUp() const { return markUp_; }

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  int markColumn_ = -1;
  bool markUp_ = false;
};

// What the view needs around it; every member may be null.
struct ParamViewServices {
  CParamDoc* document = nullptr;
  IParamViewHost* frame = nullptr;  // menus, status panes, progress bar
  ISettingsStore* settings = nullptr;
  IUserPrompts* messages = nullptr;
};

// The parameter list bound to the document: sorting, groups, selection, transfers and the
// in-place editors of the Value cell.
class CParamView : public QTableView, public IParamDocObserver, public ITransferProgress {
  Q_OBJECT

 public:
  explicit CParamView(const ParamViewServices& services, QWidget* parent = nullptr);
  ~CParamView() override;

  CParamListModel* ListModel() const { return model_; }
  CParamHeader* Header() const { return header_; }
  const std::string& ViewLanguage() const;

  // Sorting on a column with its current direction, which is then inverted.
  void SortOnColumn(int column);
  bool NextSortAscending(int column) const { return sortAscending_[column]; }
  // 100: all parameters; 101..199: the groups in data-sheet order; 200: the favourites.
  void ShowGroup(int command, const std::string& groupKey);
  // The selected parameters become favourites of the drive type, or stop being ones (their
  // rows leave the favourites list at once). Each returns how many changed.
  int AddSelectedToFavourites();
  int RemoveSelectedFromFavourites();
  // What the context menu offers for the selection: to add those not yet favourites, to
  // remove those that are.
  struct FavouriteChoice {
    bool canAdd = false;
    bool canRemove = false;
  };
  FavouriteChoice SelectionFavourites() const;
  void SelectAllRows();
  std::vector<int> SelectedRows() const;
  std::vector<std::string> SelectedNames() const;

  // Commands.
  void SelectedDefault();
  bool SelectedTransfer(bool toDrive);
  bool AllTransfer(bool toDrive);
  // Compare with Drive: reads the listed rows into the document's drive copy and marks the
  // rows whose drive value differs. False when nothing was started.
  bool CompareWithDrive();
  bool HasComparison() const { return !compared_.empty(); }
  // The compared rows the list shows, with the file's and the drive's values, for saving.
  ReportRows ComparisonTable() const;
  bool SaveComparison(const QString& path) const;
  // Asks for a file name and saves the comparison there as CSV.
  void ExportComparison();
  void ShowProperties();
  void ShowFind();
  // F3 / Shift+F3: the last searched text again; a failed search says nothing.
  int FindNext(bool down);
  // The Find dialog's search over the rows with its options.
  int SearchList(const std::string& text, bool down, bool selectAll);
  FindOptions& Find() { return findOptions_; }
  std::deque<std::string>& FindHistory() { return findHistory_; }
  // Value changes as undo steps: one per edit, per Selected Default, per drive read that
  // changed values. Each is named after its change ("Acceleration time = 5.5"); undoing or
  // redoing one first shows its rows.
  QUndoStack& UndoStack() { return undo_; }
  // Puts values back (undo and redo of a step).
  void RestoreValues(const std::map<std::string, double>& values);

  // Editing: the Value cell's editor comes from the view's item delegate (CValueDelegate).
  // `typed`: the edit starts with the typed text instead of the cell's value.
  void StartEdit(int row, bool typed, const QString& initial);
  bool IsEditing() const { return EditedRow() >= 0; }
  int EditedRow() const { return editor_ && editedIndex_.isValid() ? editedIndex_.row() : -1; }
  CNumberEntryCtrl* NumberEditor() const;
  CEnumChoiceBox* EnumEditor() const;

  // Transfer progress: one tick of the 30 ms timer.
  int TransferTick();
  bool IsTransferTimerActive() const { return transferTimer_.isActive(); }
  CTransferController& Transfers() { return transfers_; }

  // Enables the list's commands on the frame (called with the frame's idle update).
  void UpdateCommandStates();

  // What the empty list says until a parameter set is open: the first steps and their keys.
  // Empty while a set is open.
  QString FirstStepsText() const;
  // What the favourites list says while it has no favourites (and no filter hides them): how
  // to add some. Empty otherwise.
  QString EmptyFavouritesText() const;
  // Widens the Value column to the longest text of the enumerated values listed.
  void FitValueColumn();

  // IParamDocObserver
  void OnDocUpdate(int hint, const CParamInfo* info) override;
  void CancelEdit() override;
  bool SetViewLanguage(const CEdsFile& sheet) override;

  // ITransferProgress
  void TransferStarted() override;
  void TransferProgress(int percent) override;
  void TransferEnded(int result) override;

 public slots:
  // Reached through the frame's Ctrl+Z, which goes to the focused widget.
  void undo();
  void redo();

 signals:
  void commandsChanged();
  // A comparison with the drive came in or was dropped.
  void comparisonChanged(bool has);
  // An undo or redo is about to change rows the filter hides: the filter should go.
  void rowsHiddenByFilter();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

 protected slots:
  // An edit is stored and closed only when its editor ends the entry (EndEdit): moving the
  // current cell away from the edited one neither stores nor closes it.
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  void ConnectFrame();
  // The data sheet of the document's set; null without one.
  const CEdsFile* OpenSheet() const;
  void ShowSelectionInStatus();
  void CheckUnrecognised(const CParamInfo* info);
  void CheckAllUnrecognised();
  void DestroyEditors();
  void RestoreFocusAfterEdit();
  void PlaceEditor();
  // The editor ended its entry: the value is stored as one undo step, or a refused text is
  // said why.
  void EndEdit(QWidget* editor, bool store, bool valid);
  void SaveColumnWidths();
  // The description column takes the width the other columns leave, never less than its own
  // (stored or dragged) width.
  void FitDescriptionColumn();
  void Warn(int message);
  // What made a step of value changes, for its name in the Edit menu.
  enum class EValueStep { EDIT, DEFAULTS, FROM_DRIVE };
  // Runs a change of values and records what it changed as one undo step.
  void RecordChange(const std::function<void()>& change, EValueStep kind);
  void PushValueChange(const std::map<std::string, double>& before, bool wasModified, EValueStep kind);
  QString StepText(const std::map<std::string, double>& changed, EValueStep kind) const;
  // Makes the rows of an undo step visible and scrolls to them.
  void ShowStep(const QUndoCommand* step);
  void NoteValuesBeforeRead();
  // The marks of the compared rows, of one parameter or (null) of all.
  void UpdateDriveDifferences(const CParamInfo* only, bool force = false);
  void DropComparison();
  // The Drive column beside the values, shown while a comparison is.
  void ShowComparison(bool shown);
  // "12 of 175" on the progress bar.
  void ShowProgressCount();

  ParamViewServices services_;
  CParamListModel* model_ = nullptr;
  CParamHeader* header_ = nullptr;
  CValueDelegate* delegate_ = nullptr;
  // The open editor and its cell; both empty while nothing is edited.
  QPointer<QWidget> editor_;
  QPersistentModelIndex editedIndex_;
  // Set while StartEdit opens an editor: the only edit request the view lets through.
  bool opening_ = false;
  std::string viewLanguage_;
  std::array<bool, kListColumns> sortAscending_{true, true, true, true, true, true};
  CTransferController transfers_;
  QTimer transferTimer_;
  CWakeNotifier transferEnd_;
  FindOptions findOptions_;
  std::deque<std::string> findHistory_;
  int lastFound_ = -1;
  QMenu* contextMenu_ = nullptr;
  QAction* addFavourites_ = nullptr;
  QAction* removeFavourites_ = nullptr;
  // The description column's own width, which the filled width grows from; kept in the settings.
  int descriptionWidth_ = 0;
  bool fittingColumns_ = false;
  bool checkingUnrecognised_ = false;
  QUndoStack undo_;
  bool pushing_ = false;
  // The values before a read from the drive, and whether the document was modified then.
  std::map<std::string, double> beforeRead_;
  bool readWasModified_ = false;
  bool readRunning_ = false;
  // The parameters read by the last Compare with Drive.
  std::vector<const CParamInfo*> compared_;
  std::vector<const CParamInfo*> comparing_;
  bool compareRunning_ = false;
};

// The parameter window: the quick filter above the list.
class CParamFrame : public QWidget {
  Q_OBJECT

 public:
  explicit CParamFrame(const ParamViewServices& services, QWidget* parent = nullptr);
  CParamView* View() const { return view_; }
  QLineEdit* FilterField() const { return filter_; }
  QCheckBox* OnlyDifferencesBox() const { return onlyDifferences_; }
  QPushButton* ExportComparisonButton() const { return exportComparison_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CParamView* view_ = nullptr;
  QLineEdit* filter_ = nullptr;
  QCheckBox* onlyDifferences_ = nullptr;
  QPushButton* exportComparison_ = nullptr;
};

}  // namespace korvane
