/*
 * Shows a drive's parameters as a table, edits one value at a time in place, and runs transfers,
 * comparison, search and undo on the rows. The document holds the values: edits, defaults and undo
 * steps are written to it, and OnDocUpdate then refreshes the model's rows. Edits, defaults and
 * reads become undo steps by comparing copies of the values from before and after. The transfer
 * timer doubles as the busy sign: while it runs, undo, redo and a new comparison are refused. The
 * frame widget adds the filter and comparison controls and clears them when a step would change a
 * hidden row.
 */
#include "CParamView.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QSaveFile>
#include <QScrollBar>
#include <QShortcut>
#include <QUndoCommand>
#include <QVBoxLayout>

#include "CDriveSession.h"
#include "CParamDialogs.h"
#include "CParamListModel.h"
#include "CValueDelegate.h"
#include "CValueEditors.h"
#include "DocCommands.h"
#include "EdsFile.h"
#include "FrameCommands.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "ParamDoc.h"
#include "ParamInfo.h"
#include "ParamScaling.h"
#include "ParamSet.h"
#include "QtText.h"
#include "Radix.h"
#include "RangeEntry.h"
#include "ReportTable.h"
#include "SettingsStore.h"
#include "Strings.h"
#include "UserPrompts.h"

namespace korvane {

namespace {

constexpr const char* kWidthSection = "ParamListColWidths";
// Settings keys, one for each list column in column order, so this array and the widths below are
// indexed alike. A changed key makes the width stored under the old one unreachable, and the
// column falls back to its default.
constexpr const char* kWidthNames[kListColumns] = {"Access", "Screen", "Description", "Value", "Unit", "Modified"};
constexpr int kDefaultWidths[kListColumns] = {40, 60, 175, 130, 70, 80};

// Replaces from left to right and goes on behind the inserted text, so a replacement that contains
// the searched text is not replaced again and the loop ends.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
}

// Characters that open the editor of a numerical parameter when typed on its row. A comma is not
// among them.
bool IsNumberStart(QChar c) { return c.isDigit() || c == u'+' || c == u'-' || c == u'.'; }

// One step of value changes: the values before and after, by name, named for the Edit menu.
class CValueChangeCommand : public QUndoCommand {
 public:
  // Both maps carry the same names, because PushValueChange fills them together with just the
  // values that changed.
  CValueChangeCommand(CParamView* view, std::map<std::string, double> before, std::map<std::string, double> after,
                      const QString& text)
      : QUndoCommand(text), view_(view), before_(std::move(before)), after_(std::move(after)) {}
  // Goes back through the view, which writes to the document without recording a new step. The
  // stack emits indexChanged afterwards, and the constructor's handler then sets the modified
  // flag.
  void undo() override { view_->RestoreValues(before_); }
  void redo() override {
    // Pushed after the change was made.
    if (first_) {
      // QUndoStack::push calls redo() at once, while the document already holds the new values.
      // The first call is therefore swallowed, and later ones write after_.
      first_ = false;
      return;
    }
    view_->RestoreValues(after_);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : after_) names.push_back(entry.first);
    return names;
  }

 private:
  CParamView* view_;
  std::map<std::string, double> before_;
  std::map<std::string, double> after_;
  bool first_ = true;
};

// A copy by name, taken so that the values can be compared after a change has altered the set.
// Without a set it is empty.
std::map<std::string, double> ValueCopy(const CParamSet* set) {
  if (!set) return {};
  return std::map<std::string, double>(set->GetValues().begin(), set->GetValues().end());
}

}  // namespace

// ---- header ---------------------------------------------------------------------------

CParamHeader::CParamHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  setHighlightSections(false);
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CParamHeader::SetSortMark(int column, bool descendingPicture) {
  markColumn_ = column;
  // The flag picks the icon: SortOnColumn passes false after an ascending sort, which draws the
  // down arrow, and true after a descending one, which draws the up arrow.
  markUp_ = descendingPicture;
  viewport()->update();
}

void CParamHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  QHeaderView::paintSection(painter, rect, logicalIndex);
  if (logicalIndex != markColumn_) return;
  // Right of the title, as far as the section allows.
  const QString title = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
  const int textWidth = fontMetrics().horizontalAdvance(title);
  // The arrow follows the title but stays inside the section. In a section from 0 to 59, a title
  // 20 wide puts it at 28; a title 50 wide would put it at 58, so it is held at 45 and the ground
  // below it is painted first.
  const int x = std::min(rect.left() + 8 + textWidth, rect.right() - 14);
  const QRect arrow(x, rect.center().y() - 6, 12, 12);
  static const QIcon up(QStringLiteral(":/icons/sort-up.svg"));
  static const QIcon down(QStringLiteral(":/icons/sort-down.svg"));
  painter->save();
  painter->setClipRect(rect);
  // A title wider than its column would run under the arrow: the arrow keeps its own ground.
  if (x < rect.left() + 8 + textWidth) painter->fillRect(arrow.adjusted(-2, 0, 0, 0), palette().button());
  (markUp_ ? up : down).paint(painter, arrow);
  painter->restore();
}

// ---- view -----------------------------------------------------------------------------

CParamView::CParamView(const ParamViewServices& services, QWidget* parent)
    : QTableView(parent), services_(services), transfers_(*services.document, services.messages, this) {
  // The order of the steps matters: the model comes before the delegate that needs it, the widths
  // are set before sectionResized is connected, and the frame is connected before the first
  // rebuild, which already reports to it.
  setObjectName(QStringLiteral("ParamList"));
  model_ = new CParamListModel(services_.document, this);
  header_ = new CParamHeader(this);
  setHorizontalHeader(header_);
  setModel(model_);
  delegate_ = new CValueDelegate(services_.document, model_, this);
  setItemDelegateForColumn(kColValue, delegate_);
  connect(delegate_, &CValueDelegate::editEnded, this, &CParamView::EndEdit);
  connect(delegate_, &CValueDelegate::placeRequested, this, &CParamView::PlaceEditor);
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  setShowGrid(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setWordWrap(false);
  setIconSize(QSize(12, 12));
  setEditTriggers(QAbstractItemView::AllEditTriggers);  // every request comes to edit(), which decides
  setContextMenuPolicy(Qt::DefaultContextMenu);
  // The description takes the rest of the window, so the list has no blank area beside it and
  // long names are cut as little as possible (the last column only ever shows a mark).
  header_->setStretchLastSection(false);
  fittingColumns_ = true;
  for (int c = 0; c < kListColumns; ++c) {
    // Zero stands for no stored width, so a stored value of zero or less counts as none.
    const int stored = services_.settings ? services_.settings->GetInt(kWidthSection, kWidthNames[c], 0) : 0;
    // Without a width of the user's, a text column is at least as wide as its title in this
    // language with the sort arrow beside it (the padding and arrow of CParamHeader). The
    // narrow access column keeps its width: its title is short in every language.
    const QString title = model() ? model()->headerData(c, Qt::Horizontal).toString() : QString();
    // For a title 60 wide this gives 86 (60 + 8 + 14 + 4). The unit column, with its default of
    // 70, would then start at 86, while the value column would keep its 130.
    const int titleWidth = c == 0 ? 0 : header_->fontMetrics().horizontalAdvance(title) + 8 + 14 + 4;
    setColumnWidth(c, stored > 0 ? stored : std::max(kDefaultWidths[c], titleWidth));
  }
  // The drive's value goes beside the file's, and only while a comparison is shown.
  setColumnWidth(kColDrive, columnWidth(kColValue));
  // Moves just the place on screen. The logical index stays kColDrive, so model indexes and column
  // constants are not affected by the move.
  header_->moveSection(header_->visualIndex(kColDrive), header_->visualIndex(kColValue) + 1);
  setColumnHidden(kColDrive, true);
  fittingColumns_ = false;
  // The width the description should have at least, kept apart from its shown width, which
  // FitDescriptionColumn may stretch to fill the window.
  descriptionWidth_ = columnWidth(kColDescription);
  FitDescriptionColumn();
  connect(header_, &QHeaderView::sectionClicked, this, [this](int c) { SortOnColumn(c); });
  connect(header_, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    // fittingColumns_ is set around the view's own setColumnWidth calls. Without it a stretched
    // width would be taken for the user's choice, and fitting would call itself again from this
    // handler.
    if (!fittingColumns_) {
      // Dragged by the user (or set by a caller): the description's own width, or room taken
      // from or given back to it by another column.
      if (column == kColDescription) descriptionWidth_ = width;
      FitDescriptionColumn();
    }
    if (IsEditing()) PlaceEditor();
  });
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    // A new selection changes the status texts and also which commands apply; the frame hears of
    // the latter through commandsChanged.
    ShowSelectionInStatus();
    emit commandsChanged();
  });

  transferTimer_.setInterval(CTransferController::kTimerPeriodMs);
  connect(&transferTimer_, &QTimer::timeout, this, [this] { TransferTick(); });
  // The channel's worker says when nothing is outstanding any more: the end of a transfer is
  // seen at once, not at the timer's next tick.
  connect(&transferEnd_, &CWakeNotifier::woken, this, [this] {
    // A wake-up can arrive when the transfer has already been ended by a timer tick; with the
    // timer stopped it is ignored.
    if (transferTimer_.isActive()) TransferTick();
  });
  // Back at the state the document was saved or opened in: unmodified again.
  connect(&undo_, &QUndoStack::indexChanged, this, [this] {
    // pushing_ keeps this out while PushValueChange adds a step, so the modified flag stays as the
    // change itself left it. On undo and redo the flag follows the stack's clean state.
    if (!pushing_ && services_.document) services_.document->SetModifiedFlag(!undo_.isClean());
  });
  // In the main window Undo and Redo are the Edit menu's (and its keys).
  if (!services_.frame) {
    auto* redoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), this, this, &CParamView::redo);
    // Active just while the list itself has the focus, so an open editor keeps its own handling of
    // the key.
    redoKey->setContext(Qt::WidgetShortcut);
  }

  if (services_.document) services_.document->AddObserver(this);
  ConnectFrame();
  if (services_.document && services_.document->HasSet()) {
    // The language is chosen before the first rebuild, because FitValueColumn measures the texts
    // in the model's language.
    SetViewLanguage(*services_.document->GetParamSet()->GetEdsFile());
    OnDocUpdate(HINT_SET_REPLACED, nullptr);
  }
}

CParamView::~CParamView() {
  // Widths are read from the live header, so they are saved first. Leaving the document's
  // observers matters too: a later notification would reach a destroyed view.
  SaveColumnWidths();
  transferTimer_.stop();
  if (services_.document) services_.document->RemoveObserver(this);
}

const std::string& CParamView::ViewLanguage() const { return model_->Language(); }

void CParamView::SaveColumnWidths() {
  if (!services_.settings) return;
  for (int c = 0; c < kListColumns; ++c)
    services_.settings->SetInt(kWidthSection, kWidthNames[c],
                               c == kColDescription ? descriptionWidth_ : columnWidth(c));
}

// Gives the description the room the other visible columns leave, but not less than
// descriptionWidth_. With others of 380 and a wanted width of 175, a viewport of 700 yields 320; a
// viewport of 500 would leave 120, so 175 is kept and the list scrolls sideways.
void CParamView::FitDescriptionColumn() {
  int others = 0;
  for (int c = 0; c <= kColDrive; ++c)
    if (c != kColDescription && !isColumnHidden(c)) others += columnWidth(c);
  const int width = std::max(descriptionWidth_, viewport()->width() - others);
  // Nothing to do when the width already fits, which spares the header a needless resize and
  // layout.
  if (width == columnWidth(kColDescription)) return;
  fittingColumns_ = true;
  setColumnWidth(kColDescription, width);
  fittingColumns_ = false;
}

void CParamView::FitValueColumn() {
  // Every text an enumerated value can show fits, so that choosing another one never cuts it;
  // the description gives up the room. Widened only: a wider column of the user's stays.
  const QFontMetrics fm(font());
  const std::string& lang = model_->Language();
  int widest = 0;
  for (const CParamInfo* info : model_->Rows())
    for (const CEnumEntry& e : info->GetEntries())
      widest = std::max(widest, fm.horizontalAdvance(ToQString(TextInLanguage(e.texts, lang))));
  // The cell's margins and the grid line, and never more than half the window.
  const int wanted = std::min(widest + 2 * fm.averageCharWidth() + 2, std::max(kDefaultWidths[kColValue], width() / 2));
  if (wanted <= columnWidth(kColValue)) return;
  fittingColumns_ = true;
  setColumnWidth(kColValue, wanted);
  fittingColumns_ = false;
  // The resize above was made with fittingColumns_ set, so the sectionResized handler did not
  // refit the description; it has to be done here.
  FitDescriptionColumn();
}

void CParamView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  FitDescriptionColumn();
}

// Empty as soon as a parameter set is open. In each step a tab parts the name from its key, and
// paintEvent splits on that tab to line up two columns, so a translation has to keep it.
QString CParamView::FirstStepsText() const {
  if (services_.document && services_.document->HasSet()) return QString();
  const auto key = [](const QKeySequence& k) { return k.toString(QKeySequence::NativeText); };
  return tr("No parameter set is open. To begin:") + QStringLiteral("\n\n") +
         tr("Connect to a drive\t%1").arg(key(QKeySequence(Qt::Key_F5))) + QStringLiteral("\n") +
         tr("Open a parameter file\t%1").arg(key(QKeySequence(QKeySequence::Open))) + QStringLiteral("\n") +
         tr("New parameter file\t%1").arg(key(QKeySequence(QKeySequence::New)));
}

void CParamView::paintEvent(QPaintEvent* event) {
  // The base class paints first, since the hint is drawn over the empty viewport.
  QTableView::paintEvent(event);
  QString steps = FirstStepsText();
  if (steps.isEmpty()) steps = EmptyFavouritesText();
  if (steps.isEmpty()) return;
  // A newcomer's first window would otherwise be an empty grey list with nothing to go on.
  QPainter p(viewport());
  p.setPen(palette().color(QPalette::Text));
  const QStringList lines = steps.split(QLatin1Char('\n'));
  // Measured in a first pass over the lines, as the common left edge and the key column depend on
  // the widest line of each kind. A line without a tab counts as heading.
  const QFontMetrics fm(font());
  // The keys stand in a column right of the steps' names; the heading may be wider than both.
  int nameWidth = 0, keyWidth = 0, headingWidth = 0;
  for (const QString& line : lines) {
    const QStringList parts = line.split(QLatin1Char('\t'));
    if (parts.size() > 1) {
      nameWidth = std::max(nameWidth, fm.horizontalAdvance(parts.front()));
      keyWidth = std::max(keyWidth, fm.horizontalAdvance(parts.back()));
    } else {
      headingWidth = std::max(headingWidth, fm.horizontalAdvance(line));
    }
  }
  const int gap = fm.horizontalAdvance(QStringLiteral("MMMM"));
  const int width = std::max(headingWidth, nameWidth + gap + keyWidth);
  const int left = std::max(fm.averageCharWidth(), (viewport()->width() - width) / 2);
  // Two thirds of the free height go below the text: five lines of 20 in a viewport of 400 leave
  // 300, so the text starts at 100. The lower bound keeps it off the top edge when the room is too
  // small.
  int y = std::max(fm.height(), (viewport()->height() - fm.lineSpacing() * static_cast<int>(lines.size())) / 3);
  for (const QString& line : lines) {
    const QStringList parts = line.split(QLatin1Char('\t'));
    p.drawText(left, y + fm.ascent(), parts.front());
    if (parts.size() > 1) p.drawText(left + nameWidth + gap, y + fm.ascent(), parts.back());
    y += fm.lineSpacing();
  }
}

// Binds the list to the main window's commands and builds the context menu. Without a frame
// neither happens, and contextMenu_ is tested before use in contextMenuEvent.
void CParamView::ConnectFrame() {
  IParamViewHost* frame = services_.frame;
  if (!frame) return;
  auto on = [this, frame](int command, auto handler) {
    // A command the frame has no action for is simply left unconnected.
    if (QAction* a = frame->Action(command)) connect(a, &QAction::triggered, this, handler);
  };
  // The sort commands must be numbered one after another in column order, as the column is added
  // to kSortFirst here and wherever their states are set.
  for (int c = 0; c < kListColumns; ++c) on(cmd::kSortFirst + c, [this, c] { SortOnColumn(c); });
  on(cmd::kSelectedDefault, [this] { SelectedDefault(); });
  on(cmd::kSelectedToDrive, [this] { SelectedTransfer(true); });
  on(cmd::kSelectedFromDrive, [this] { SelectedTransfer(false); });
  on(ID_ALL_TO_DRIVE, [this] { AllTransfer(true); });
  on(ID_ALL_FROM_DRIVE, [this] { AllTransfer(false); });
  on(cmd::kCompareWithDrive, [this] { CompareWithDrive(); });
  on(cmd::kProperties, [this] { ShowProperties(); });
  on(cmd::kFind, [this] { ShowFind(); });
  on(cmd::kFindNext, [this] { FindNext(true); });
  on(cmd::kFindPrevious, [this] { FindNext(false); });
  on(cmd::kSelectAll, [this] { SelectAllRows(); });
  IParamViewHost::ListCommands commands;
  commands.showGroup = [this](int command, const std::string& key) { ShowGroup(command, key); };
  commands.updateCommandStates = [this] { UpdateCommandStates(); };
  commands.undo = [this] { undo(); };
  commands.redo = [this] { redo(); };
  frame->ConnectListCommands(this, std::move(commands));
  // Values change only through the list while nothing else is changing them.
  frame->SetListUndo(&undo_, [this] { return !IsEditing() && !transferTimer_.isActive(); });
  connect(this, &CParamView::commandsChanged, frame->HostWindow(), [frame] { frame->UpdateCommandStates(); });

  // The parameter list's context menu, owned by the main window; its items act through the
  // frame's commands.
  contextMenu_ = new QMenu(frame->HostWindow());
  contextMenu_->setObjectName(QStringLiteral("ParamContextMenu"));
  auto item = [this, frame](const QString& text, const QKeySequence& keys, int command) {
    QAction* a = contextMenu_->addAction(text);
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WidgetShortcut);  // the frame's accelerators do the work
    // The command number is carried in the action's data, so that aboutToShow can look up the
    // frame's action and copy its enabled state.
    a->setData(command);
    if (QAction* target = frame->Action(command)) connect(a, &QAction::triggered, target, &QAction::trigger);
    return a;
  };
  item(tr("&Default"), QKeySequence(Qt::CTRL | Qt::Key_D), cmd::kSelectedDefault);
  item(tr("&To Drive"), QKeySequence(Qt::CTRL | Qt::Key_T), cmd::kSelectedToDrive);
  item(tr("F&rom Drive"), QKeySequence(Qt::CTRL | Qt::Key_R), cmd::kSelectedFromDrive);
  contextMenu_->addSeparator();
  QAction* copy = item(tr("&Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), 0);
  copy->setEnabled(false);  // nothing copies rows
  contextMenu_->addSeparator();
  item(tr("&Properties"), QKeySequence(Qt::ALT | Qt::Key_Return), cmd::kProperties);
  // The favourites are the view's own: they change no value and need no frame command.
  contextMenu_->addSeparator();
  addFavourites_ = contextMenu_->addAction(tr("Add to F&avourites"), this, [this] { AddSelectedToFavourites(); });
  addFavourites_->setObjectName(QStringLiteral("AddToFavourites"));
  removeFavourites_ =
      contextMenu_->addAction(tr("Remove from Fa&vourites"), this, [this] { RemoveSelectedFromFavourites(); });
  removeFavourites_->setObjectName(QStringLiteral("RemoveFromFavourites"));
  connect(contextMenu_, &QMenu::aboutToShow, this, [this] {
    // States are taken over each time the menu opens. Items with command 0 are passed over: Copy,
    // which stays disabled, and the separators and favourites, which carry no data and so read as
    // 0.
    for (QAction* a : contextMenu_->actions()) {
      const int command = a->data().toInt();
      if (command == 0) continue;
      if (QAction* target = services_.frame->Action(command)) a->setEnabled(target->isEnabled());
    }
    // Worked out at opening time because it depends on the selection and on the favourites stored
    // at that moment.
    const FavouriteChoice choice = SelectionFavourites();
    addFavourites_->setEnabled(choice.canAdd);
    removeFavourites_->setEnabled(choice.canRemove);
  });
}

// Recomputes the enabled state of the list's commands from the set, the selection and the
// connection. Default and transfers need at least one selected row, Properties exactly one, and
// the transfers of selected rows a connected drive as well.
void CParamView::UpdateCommandStates() {
  IParamViewHost* frame = services_.frame;
  if (!frame) return;
  CParamDoc* doc = services_.document;
  const bool hasSet = doc && doc->HasSet();
  const int selected = static_cast<int>(SelectedRows().size());
  const bool connected = doc && doc->Drive().IsConnected();
  auto enable = [frame](int command, bool on) {
    if (QAction* a = frame->Action(command)) a->setEnabled(on);
  };
  for (int c = 0; c < kListColumns; ++c) enable(cmd::kSortFirst + c, hasSet);
  enable(cmd::kFind, hasSet);
  enable(cmd::kFindNext, hasSet);
  enable(cmd::kFindPrevious, hasSet);
  enable(cmd::kSelectAll, hasSet);
  enable(cmd::kSelectedDefault, selected >= 1);
  enable(cmd::kSelectedToDrive, selected >= 1 && connected);
  enable(cmd::kSelectedFromDrive, selected >= 1 && connected);
  enable(cmd::kProperties, selected == 1);
  enable(ID_ALL_TO_DRIVE, doc && IsDocCommandEnabled(*doc, ID_ALL_TO_DRIVE));
  enable(ID_ALL_FROM_DRIVE, doc && IsDocCommandEnabled(*doc, ID_ALL_FROM_DRIVE));
  enable(ID_PRINT_OPTIONS, hasSet);
  // The timer is asked besides the drive's own busy state, since CompareWithDrive refuses to start
  // while it runs. hasSet comes first in the condition because it also proves that doc is not
  // null.
  enable(cmd::kCompareWithDrive, hasSet && connected && !doc->Drive().IsBusy() && !transferTimer_.isActive());
  // Saved since: this is the state the document is unmodified in.
  if (doc && !doc->IsModified() && !undo_.isClean()) undo_.setClean();
}

// ---- rows, sorting, groups ------------------------------------------------------------

void CParamView::SortOnColumn(int column) {
  if (column < 0 || column >= kListColumns || !model_->rowCount()) {
    if (column < 0 || column >= kListColumns) return;
  }
  // sortAscending_ holds the direction the next click on a column will use. Clicking Value sorts
  // ascending and stores false, so a second click sorts descending; clicking Unit in between
  // resets Value to ascending.
  for (int c = 0; c < kListColumns; ++c)
    if (c != column) sortAscending_[c] = true;
  const bool ascending = sortAscending_[column];
  // Sorting comes before the marks and the scrolling below, which show its result.
  model_->Sort(column, ascending);
  sortAscending_[column] = !ascending;
  if (services_.frame)
    for (int c = 0; c < kListColumns; ++c)
      if (QAction* a = services_.frame->Action(cmd::kSortFirst + c)) a->setChecked(c == column);
  header_->SetSortMark(column, !ascending);
  // The editor's cell moved with its row.
  const std::vector<int> rows = SelectedRows();
  // Sorting may carry the selected row out of sight, so the topmost selected one is scrolled back
  // into view.
  if (!rows.empty()) scrollTo(model_->index(rows.front(), 0));
  if (IsEditing()) PlaceEditor();
}

// Shows all parameters, one group or the favourites. An open editor is dropped without storing,
// because the row it stands on may not exist in the new list.
void CParamView::ShowGroup(int command, const std::string& groupKey) {
  CancelEdit();
  if (services_.frame)
    if (QMenu* menu = services_.frame->GroupsMenuWidget())
      for (QAction* a : menu->actions())
        if (a->isCheckable()) a->setChecked(a->data().toInt() == command);
  if (command == ID_GROUP_FAVOURITES) {
    // Without an open sheet the favourites list is empty rather than left at the former rows.
    const CEdsFile* sheet = OpenSheet();
    model_->RebuildFavourites(sheet ? services_.document->Favourites().Params(*sheet)
                                    : std::vector<const CParamInfo*>());
  } else {
    model_->Rebuild(command == ID_GROUP_ALL ? std::string() : groupKey);
  }
  // The new rows start unselected (a model reset says nothing of the selection it drops).
  ShowSelectionInStatus();
  sortAscending_.fill(true);
  // A fresh list counts as sorted ascending by screen, so the next click on that column must sort
  // descending. The mark set below shows the same state.
  sortAscending_[kColScreen] = false;
  header_->SetSortMark(kColScreen, false);
  emit commandsChanged();
}

// Null without a document or without an open set. Callers test it, and a sheet that is not null
// also proves that the document is there.
const CEdsFile* CParamView::OpenSheet() const {
  const CParamSet* set = services_.document ? services_.document->GetParamSet() : nullptr;
  return set ? set->GetEdsFile() : nullptr;
}

// Tells which favourite commands make sense for the selection. With one marked and one unmarked
// parameter selected both are possible; with nothing selected neither is.
CParamView::FavouriteChoice CParamView::SelectionFavourites() const {
  FavouriteChoice choice;
  const CEdsFile* sheet = OpenSheet();
  if (!sheet) return choice;
  const std::vector<std::string> favourites = services_.document->Favourites().Names(*sheet);
  for (const std::string& name : SelectedNames()) {
    const bool marked = std::find(favourites.begin(), favourites.end(), name) != favourites.end();
    (marked ? choice.canRemove : choice.canAdd) = true;
  }
  return choice;
}

int CParamView::AddSelectedToFavourites() {
  const CEdsFile* sheet = OpenSheet();
  // The favourites are kept by drive type, not by document. Without an open sheet there is no
  // drive type, and the result is 0.
  return sheet ? services_.document->Favourites().Add(sheet->GetDriveTypeNumber(), SelectedNames()) : 0;
}

int CParamView::RemoveSelectedFromFavourites() {
  const CEdsFile* sheet = OpenSheet();
  if (!sheet) return 0;
  const int removed = services_.document->Favourites().Remove(sheet->GetDriveTypeNumber(), SelectedNames());
  // The favourites list loses the rows at once; the selection goes with them.
  if (removed && model_->Shown() == CParamListModel::EListRows::FAVOURITES) ShowGroup(ID_GROUP_FAVOURITES, {});
  return removed;
}

QString CParamView::EmptyFavouritesText() const {
  // An active filter can empty the list too, and then the hint about having no favourites would be
  // wrong; so it needs an empty filter.
  if (model_->Shown() != CParamListModel::EListRows::FAVOURITES || model_->rowCount() != 0 ||
      !model_->Filter().isEmpty())
    return QString();
  return tr(
      "No favourites for this drive type yet.\n\nTo add some, choose All Parameters or a group in the "
      "Groups menu,\nselect parameters, right-click them and choose \"Add to Favourites\".");
}

void CParamView::SelectAllRows() { selectAll(); }

// Sorted from top to bottom, since the selection model gives no such order. Callers rely on it:
// front() is the topmost selected row.
std::vector<int> CParamView::SelectedRows() const {
  std::vector<int> rows;
  if (!selectionModel()) return rows;
  for (const QModelIndex& i : selectionModel()->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<std::string> CParamView::SelectedNames() const {
  std::vector<std::string> names;
  for (int row : SelectedRows())
    if (const CParamInfo* info = model_->Info(row)) names.push_back(info->GetSystemName());
  return names;
}

void CParamView::ShowSelectionInStatus() {
  // Texts are shown for exactly one selected row. With none or several, or without a set, empty
  // texts clear what an earlier selection left in the status bar.
  if (!services_.frame) return;
  const std::vector<int> rows = SelectedRows();
  const CParamSet* set = services_.document ? services_.document->GetParamSet() : nullptr;
  const CParamInfo* info = rows.size() == 1 ? model_->Info(rows.front()) : nullptr;
  if (!info || !set) {
    services_.frame->SetStatusTexts(QString(), std::string(), std::string());
    return;
  }
  const std::string& lang = ViewLanguage();
  services_.frame->SetStatusTexts(ToQString(TextInLanguage(info->GetHelpTexts(), lang)),
                                  RangeText(*set, info->GetSystemName(), lang),
                                  DefaultText(*set, info->GetSystemName(), lang));
}

// ---- the document's notifications -----------------------------------------------------

void CParamView::OnDocUpdate(int hint, const CParamInfo* info) {
  // A rebuild covers everything and returns; otherwise the hint names one row or its value cells,
  // and failing both the whole list is refreshed. The editor goes first, while the row it belongs
  // to is still there.
  if (HintHas(hint, EHintPart::REBUILD)) {
    CancelEdit();
    // The steps hold values by name for the set that is going, so they must not be replayed into
    // the new one.
    undo_.clear();
    // A read that was under way has noted values of the former set. Clearing the flag keeps
    // TransferEnded from turning them into an undo step.
    readRunning_ = false;
    // The compared values belonged to the set that went; the rows still refer to its sheet.
    model_->ForgetDriveDifferences();
    ShowComparison(false);
    // Remembered before the lists are cleared, but announced at the end: the frame reacts by
    // switching off its difference filter, which works on the rebuilt model.
    const bool hadComparison = !compared_.empty();
    compared_.clear();
    comparing_.clear();
    compareRunning_ = false;
    if (services_.document && services_.document->HasSet()) {
      model_->Rebuild();
      FitValueColumn();
    } else {
      model_->Clear();
    }
    sortAscending_.fill(true);
    sortAscending_[kColScreen] = false;
    header_->SetSortMark(kColScreen, false);
    if (services_.frame)
      for (int c = 0; c < kListColumns; ++c)
        if (QAction* a = services_.frame->Action(cmd::kSortFirst + c)) a->setChecked(false);
    CheckAllUnrecognised();
    if (hadComparison) emit comparisonChanged(false);
    emit commandsChanged();
    return;
  }
  if (!HintHas(hint, EHintPart::REPAINT)) return;
  // A changed value can sort differently, so the remembered keys go before any row is refreshed.
  model_->ForgetValueSortKeys();
  if (HintHas(hint, EHintPart::VALUE_CELLS) || HintHas(hint, EHintPart::ROW)) {
    const int row = model_->RowOf(info);
    if (row < 0) return;
    HintHas(hint, EHintPart::ROW) ? model_->RefreshRow(row) : model_->RefreshValueCells(row);
    if (HintHas(hint, EHintPart::VALUE_CELLS)) CheckUnrecognised(info);
    // A value changed, or the drive answered or took one: the mark follows both.
    UpdateDriveDifferences(info);
    // The status bar shows texts of a single selected row, so they need renewing just when that
    // row is the one that changed.
    if (SelectedRows() == std::vector<int>{row}) ShowSelectionInStatus();
    return;
  }
  model_->RefreshAll();
  CheckAllUnrecognised();
  UpdateDriveDifferences(nullptr);
}

// A value the data sheet has no name for came in (file, drive): said once, then replaced
// by the default. Looked at when the value arrives, never while painting.
void CParamView::CheckUnrecognised(const CParamInfo* info) {
  // The check runs later from the event loop, not inside the document's notification, because it
  // changes a value and opens a message box. By then things may have moved on, so the set, the
  // parameter and its text are looked at again.
  CParamDoc* doc = services_.document;
  if (!doc || !info || info->GetPrimaryType() != TYPE_ENUMERATED) return;
  QPointer<CParamView> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, info] {
        if (!self || !self->services_.document) return;
        CParamDoc* d = self->services_.document;
        const CParamSet* set = d->GetParamSet();
        if (!set || set->FindParamInfo(info->GetSystemName()) != info) return;
        const std::string& name = info->GetSystemName();
        if (ValueText(*set, name, self->ViewLanguage()) != kUnrecognisedEnum) return;
        // The text is made complete before the value is replaced: it names the number that came
        // in, and afterwards GetValue would return the default.
        std::string text = LoadString(MSG_UNKNOWN_ENUM_VALUE);
        ReplaceAll(text, "PARAMNAME", TextInLanguage(info->GetLongNames(), self->ViewLanguage()));
        ReplaceAll(text, "ENUMNUM", FormatC("%.0f", set->GetValue(name)));
        // Replaced first, so that a notification while the box is up finds nothing to say.
        const double def = set->GetDefault(name);
        d->ApplyUserValue(name, def);
        ShowMessageText(self->services_.messages, MSG_UNKNOWN_ENUM_VALUE, text, MT_WARNING, std::string());
      },
      Qt::QueuedConnection);
}

void CParamView::CheckAllUnrecognised() {
  const CParamSet* set = services_.document ? services_.document->GetParamSet() : nullptr;
  if (!set) return;
  // Queues a check for each listed enumerated parameter whose text is the unrecognised mark; the
  // queued part replaces the value and reports it.
  for (const CParamInfo* info : model_->Rows())
    if (info->GetPrimaryType() == TYPE_ENUMERATED &&
        ValueText(*set, info->GetSystemName(), ViewLanguage()) == kUnrecognisedEnum)
      CheckUnrecognised(info);
}

// Uses the display language if the sheet has it. Otherwise the user is asked, and English is taken
// on agreement; on refusal the model's language stays as it was and the result is false.
bool CParamView::SetViewLanguage(const CEdsFile& sheet) {
  const std::string display = services_.document ? services_.document->GetDisplayLanguage() : std::string("English");
  const auto& langs = sheet.GetSupportedLanguages();
  if (std::find(langs.begin(), langs.end(), display) != langs.end()) {
    model_->SetLanguage(display);
    return true;
  }
  const bool ok = services_.frame ? services_.frame->ShowLanguageWarning(ToQString(LoadString(STR_PARAMETERS)))
                                  : ShowMessage(services_.messages, MSG_LANGUAGE_NOT_IN_SHEET, MT_WARNING, STR_WARNING,
                                                MB_OKCANCEL) == IDOK;
  if (!ok) return false;
  model_->SetLanguage("English");
  return true;
}

void CParamView::Warn(int message) {
  QApplication::beep();
  ShowMessage(services_.messages, message, MT_WARNING, 0);
}

// ---- commands -------------------------------------------------------------------------

void CParamView::SelectedDefault() {
  if (services_.document)
    RecordChange([this] { services_.document->SetSelectedDefaults(SelectedNames()); }, EValueStep::DEFAULTS);
}

bool CParamView::SelectedTransfer(bool toDrive) {
  if (!services_.document || transferTimer_.isActive()) return false;
  return transfers_.StartSelected(
      [this, toDrive] {
        // The controller asks for the names through this callback. The moment also serves to copy
        // the values, which a read needs for its undo step; a write to the drive changes none of
        // the file's values and notes nothing.
        if (!toDrive) NoteValuesBeforeRead();
        return SelectedNames();
      },
      toDrive);
}

bool CParamView::AllTransfer(bool toDrive) {
  if (!services_.document) return false;
  return transfers_.StartAll(
      [this, toDrive] {
        if (!toDrive) NoteValuesBeforeRead();
        // Takes the names from the model rather than from the selection, so the selection has no
        // influence here.
        return model_->RowNames();
      },
      toDrive);
}

bool CParamView::CompareWithDrive() {
  CParamDoc* doc = services_.document;
  if (!doc || !doc->HasSet() || transferTimer_.isActive() || !doc->Drive().IsConnected()) return false;
  // The transfer may replace the set, and an editor must not outlive its row.
  CancelEdit();
  const bool started = transfers_.StartCompare([this] {
    // After the drive check, which may have replaced the set and with it the rows.
    comparing_.clear();
    const CParamSet* set = services_.document->GetParamSet();
    for (const std::string& name : model_->ListedNames())
      if (const CParamInfo* info = set->FindParamInfo(name)) comparing_.push_back(info);
    // Tells TransferEnded that the values read belong to a comparison. A start that fails takes it
    // back below, or the next transfer's end would be mistaken for one.
    compareRunning_ = true;
    std::vector<std::string> names;
    names.reserve(comparing_.size());
    for (const CParamInfo* info : comparing_) names.push_back(info->GetSystemName());
    return names;
  });
  if (!started) compareRunning_ = false;
  return started;
}

// Brings the marks up to date with the values now in the file and in the drive copy. With a
// parameter given just its mark is renewed; without one the marks of all compared parameters are
// worked out anew.
void CParamView::UpdateDriveDifferences(const CParamInfo* only, bool force) {
  if (compared_.empty() || !services_.document) return;
  const CParamSet* set = services_.document->GetParamSet();
  const CParamSet* drive = services_.document->Drive().GetDriveCopy();
  if (!set || !drive) return;
  const std::string& lang = ViewLanguage();
  // Only what the drive said counts; a parameter whose drive value is no longer known is not marked.
  auto difference = [&](const CParamInfo& info) -> std::optional<std::string> {
    if (!services_.document->Drive().DriveCopyHolds(info.GetSystemName())) return std::nullopt;
    return DriveDifferenceText(*set, *drive, info, lang);
  };
  if (only) {
    // A parameter that was not part of the comparison gets no mark, even when its drive value has
    // become known since.
    if (std::find(compared_.begin(), compared_.end(), only) != compared_.end())
      model_->SetDriveDifference(only, difference(*only));
    return;
  }
  std::map<const CParamInfo*, std::string> differences;
  for (const CParamInfo* info : compared_)
    if (auto text = difference(*info)) differences.emplace(info, std::move(*text));
  // An unchanged result is not handed to the model again. After a comparison it is forced: if
  // nothing differs, both maps are empty and the model would otherwise not be told.
  if (force || differences != model_->DriveDifferences()) model_->SetDriveDifferences(std::move(differences));
}

void CParamView::DropComparison() {
  // Asked before clearing, so that the frame is told of the end only if there was a comparison.
  const bool had = !compared_.empty();
  compared_.clear();
  model_->SetDriveDifferences({});
  ShowComparison(false);
  if (had) emit comparisonChanged(false);
}

void CParamView::ShowComparison(bool shown) {
  model_->SetComparisonShown(shown);
  // Equal values mean that something has to change: hidden and to be shown (true, true), or
  // visible and to be hidden (false, false). In the other cases the column is already right.
  if (isColumnHidden(kColDrive) != shown) return;
  setColumnHidden(kColDrive, !shown);
  FitDescriptionColumn();
}

// Empty without both value sets or without a comparison. The rows come from the model, so the
// table has the order and filter of the list, less the rows that were not compared.
ReportRows CParamView::ComparisonTable() const {
  const CParamDoc* doc = services_.document;
  const CParamSet* set = doc ? doc->GetParamSet() : nullptr;
  const CParamSet* drive = doc ? doc->Drive().GetDriveCopy() : nullptr;
  if (!set || !drive || compared_.empty()) return {};
  // The rows as the list shows them (filter, only differences, order) that were compared.
  std::vector<const CParamInfo*> rows;
  for (const CParamInfo* info : model_->Rows())
    if (std::find(compared_.begin(), compared_.end(), info) != compared_.end()) rows.push_back(info);
  return ComparisonRows(
      *set, *drive, rows, model_->DriveDifferences(),
      [doc](const std::string& name) { return doc->Drive().DriveCopyHolds(name); }, ViewLanguage());
}

bool CParamView::SaveComparison(const QString& path) const {
  const std::string csv = TableAsCsv(ComparisonTable());
  // QSaveFile writes to a temporary file and puts it in place on commit(). A failed write makes
  // commit() return false and leaves an existing file as it was, so the write itself needs no
  // test.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(csv.data(), static_cast<qint64>(csv.size()));
  return file.commit();
}

void CParamView::ExportComparison() {
  if (!HasComparison()) return;
  QString path = QFileDialog::getSaveFileName(this, tr("Export Comparison"), QStringLiteral("comparison.csv"),
                                              tr("CSV files (*.csv)"));
  if (path.isEmpty()) return;
  // The case of the ending does not matter: "A.CSV" is kept, while "a" becomes "a.csv" and "a.txt"
  // becomes "a.txt.csv".
  if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) path += QStringLiteral(".csv");
  if (!SaveComparison(path))
    QMessageBox::warning(this, tr("Export Comparison"), tr("The comparison could not be written to %1.").arg(path));
}

// Taken after the drive check, which may have replaced the set.
void CParamView::NoteValuesBeforeRead() {
  beforeRead_ = ValueCopy(services_.document->GetParamSet());
  // Kept because the read itself may set the modified flag; PushValueChange needs the state from
  // before to place the clean mark.
  readWasModified_ = services_.document->IsModified();
  readRunning_ = true;
}

void CParamView::ShowProgressCount() {
  if (!services_.frame) return;
  const int done = transfers_.GetDoneCount();
  const int total = transfers_.GetMeantCount();
  services_.frame->SetProgressCount(done, total, ToQString(TransferCountText(done, total)));
}

void CParamView::TransferStarted() {
  if (services_.frame) services_.frame->ShowProgress();
  ShowProgressCount();
  // Started before the listener is set, because the handler of the wake-up ignores it while the
  // timer is stopped.
  transferTimer_.start();
  if (CDriveSession* session = services_.document ? services_.document->Drive().GetSession() : nullptr)
    session->SetIdleListener(transferEnd_.Listener());
}

void CParamView::TransferProgress(int) { ShowProgressCount(); }

void CParamView::TransferEnded(int result) {
  // Stopped first, as the timer is what marks a transfer as running: undo and the command states
  // read it, and commandsChanged below must already find it stopped.
  transferTimer_.stop();
  if (CDriveSession* session = services_.document ? services_.document->Drive().GetSession() : nullptr)
    session->SetIdleListener({});
  TransferSummary summary = transfers_.Summary();
  if (compareRunning_) {
    compareRunning_ = false;
    // A comparison that did not read every listed value marks nothing: an unmarked row
    // would claim a value that was never read.
    if (result != -1 && services_.document && services_.document->Drive().GetDriveCopy()) {
      compared_ = std::move(comparing_);
      // The compared list must be in place before this call, which returns at once while it is
      // empty. The column is shown after the marks are set.
      UpdateDriveDifferences(nullptr, true);
      ShowComparison(true);
      summary.differences = static_cast<int>(model_->DriveDifferences().size());
      emit comparisonChanged(true);
    } else {
      DropComparison();
    }
    comparing_.clear();
  } else if (HasComparison()) {
    // Values read or written since: the marks say what the drive holds now.
    UpdateDriveDifferences(nullptr);
  }
  // A read is one undo step, also when it ended early: what it changed can be taken back.
  if (readRunning_) {
    readRunning_ = false;
    // The old values are compared with the present ones, so after an early end the step holds just
    // the values that did arrive. If none changed, no step is made.
    PushValueChange(beforeRead_, readWasModified_, EValueStep::FROM_DRIVE);
    beforeRead_.clear();
  }
  if (services_.frame) {
    services_.frame->HideProgress();
    services_.frame->ShowTransferResult(ToQString(TransferResultText(summary)));
  }
  emit commandsChanged();
}

int CParamView::TransferTick() {
  // Nothing running any more means the timer has no further use; the stop also lets undo work
  // again.
  if (!transfers_.IsRunning()) {
    transferTimer_.stop();
    return 0;
  }
  return transfers_.Poll();
}

void CParamView::ShowProperties() {
  const std::vector<int> rows = SelectedRows();
  if (rows.empty() || !services_.document || !services_.document->HasSet()) return;
  const CParamInfo* info = model_->Info(rows.front());
  CParamPropertiesDlg dlg(*services_.document->GetParamSet(), *info, ViewLanguage(),
                          model_->CellText(rows.front(), kColValue), this);
  dlg.exec();
}

void CParamView::ShowFind() {
  if (!services_.document || !services_.document->HasSet()) return;
  CParamFindDlg dlg(*this, services_.messages, this);
  dlg.exec();
}

int CParamView::SearchList(const std::string& text, bool down, bool selectAll) {
  const CParamSet* set = services_.document ? services_.document->GetParamSet() : nullptr;
  // Clears the selection but not the current index, so the search can still start from the row
  // that was current.
  clearSelection();
  if (!set) return -1;
  const int focus = currentIndex().isValid() ? currentIndex().row() : -1;
  const std::string& lang = ViewLanguage();
  const SearchOutcome out =
      SearchListRows(model_->rowCount(), focus, text, down, selectAll, findOptions_, [&](int row) {
        const CParamInfo* info = model_->Info(row);
        FindRowTexts t;
        t.screen = info->GetScreen();
        t.description = TextInLanguage(info->GetLongNames(), lang);
        t.value = ValueText(*set, info->GetSystemName(), lang);
        info->GetUnit(lang, t.unit);
        t.nonDefault = set->IsNonDefault(info->GetSystemName());
        return t;
      });
  if (out.found < 0) return -1;
  // Only a text that was found enters the history, in lower case unless case matters. FindNext
  // takes the front entry to repeat the search.
  PushFindHistory(findHistory_, findOptions_.matchCase ? text : LowerText(text));
  QItemSelection selection;
  // Selects full rows up to the drive's column, all matches in one selection. The current index is
  // then set with NoUpdate, which would otherwise shrink the selection to one place.
  for (int row : out.matches) selection.select(model_->index(row, 0), model_->index(row, kColDrive));
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  selectionModel()->setCurrentIndex(model_->index(out.found, 0), QItemSelectionModel::NoUpdate);
  scrollTo(model_->index(out.found, 0));
  lastFound_ = out.found;
  return out.found;
}

int CParamView::FindNext(bool down) {
  // Without a former search the text is empty and goes through SearchList like any other.
  const std::string text = findHistory_.empty() ? std::string() : findHistory_.front();
  return SearchList(text, down, false);
}

// ---- undo -----------------------------------------------------------------------------

void CParamView::undo() {
  if (IsEditing() || transferTimer_.isActive() || !undo_.canUndo()) return;
  // index() is the number of steps applied, so the one to undo stands just before it: with three
  // applied it is command(2). The rows are made visible before the values change.
  ShowStep(undo_.command(undo_.index() - 1));
  undo_.undo();
}

void CParamView::redo() {
  if (IsEditing() || transferTimer_.isActive() || !undo_.canRedo()) return;
  // The next step to redo stands at index() itself.
  ShowStep(undo_.command(undo_.index()));
  undo_.redo();
}

// Brings the rows a step will change into view. The cast holds because PushValueChange, which
// pushes value changes, is what fills the stack here.
void CParamView::ShowStep(const QUndoCommand* step) {
  const CParamSet* set = services_.document ? services_.document->GetParamSet() : nullptr;
  if (!step || !set || !set->GetEdsFile()) return;
  // The rows the step changes that the list can show at all (hidden parameters it cannot).
  std::vector<const CParamInfo*> infos;
  for (const std::string& name : static_cast<const CValueChangeCommand*>(step)->Names())
    if (const CParamInfo* info = set->GetEdsFile()->FindParam(DISPLAY_NORMAL, name);
        info && info->GetDisplayType() == DISPLAY_NORMAL)
      infos.push_back(info);
  if (infos.empty()) return;
  const auto anyHidden = [&] {
    return std::any_of(infos.begin(), infos.end(), [&](const CParamInfo* info) { return model_->RowOf(info) < 0; });
  };
  // A change nobody can see is not made: the filter goes first, then the group.
  if (anyHidden()) emit rowsHiddenByFilter();
  if (anyHidden() && model_->Shown() != CParamListModel::EListRows::ALL) ShowGroup(ID_GROUP_ALL, std::string());
  // Rows are looked up again here, as a cleared filter or a changed group has given them new
  // numbers.
  std::vector<int> rows;
  for (const CParamInfo* info : infos)
    if (const int row = model_->RowOf(info); row >= 0) rows.push_back(row);
  if (rows.empty()) return;
  const int first = *std::min_element(rows.begin(), rows.end());
  scrollTo(model_->index(first, 0));
  // One value: its row becomes the selection, as after editing it. A step of many values
  // (a read, defaults) leaves the selection alone, which a later "Selected" command uses.
  if (rows.size() == 1) {
    selectionModel()->select(model_->index(first, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    selectionModel()->setCurrentIndex(model_->index(first, 0), QItemSelectionModel::NoUpdate);
  }
}

// Writes the values straight to the document, past RecordChange, so that undoing does not itself
// create a step.
void CParamView::RestoreValues(const std::map<std::string, double>& values) {
  if (!services_.document) return;
  for (const auto& [name, value] : values) services_.document->ApplyUserValue(name, value);
}

// Runs a change and turns what it altered into one undo step. Without an open set there is nothing
// to compare, and the change simply runs.
void CParamView::RecordChange(const std::function<void()>& change, EValueStep kind) {
  CParamDoc* doc = services_.document;
  if (!doc || !doc->HasSet()) return change();
  const bool wasModified = doc->IsModified();
  const std::map<std::string, double> before = ValueCopy(doc->GetParamSet());
  change();
  PushValueChange(before, wasModified, kind);
}

// Called when the change is already made, so ValueText gives the new value. One changed parameter
// is named with its value; several are counted, worded by what caused them.
QString CParamView::StepText(const std::map<std::string, double>& changed, EValueStep kind) const {
  const CParamSet* set = services_.document ? services_.document->GetParamSet() : nullptr;
  if (changed.size() == 1 && set) {
    const std::string& name = changed.begin()->first;
    return QStringLiteral("%1 = %2").arg(ToQString(LongNameOf(*set, name, ViewLanguage())),
                                         ToQString(ValueText(*set, name, ViewLanguage())));
  }
  const int n = static_cast<int>(changed.size());
  switch (kind) {
    case EValueStep::DEFAULTS: return tr("Default values (%1 parameters)").arg(n);
    case EValueStep::FROM_DRIVE: return tr("Values from the drive (%1 parameters)").arg(n);
    case EValueStep::EDIT: break;
  }
  return tr("Values (%1 parameters)").arg(n);
}

void CParamView::PushValueChange(const std::map<std::string, double>& before, bool wasModified, EValueStep kind) {
  CParamDoc* doc = services_.document;
  if (!doc || !doc->HasSet()) return;
  std::map<std::string, double> oldValues;
  std::map<std::string, double> newValues;
  for (const auto& [name, value] : doc->GetParamSet()->GetValues()) {
    const auto it = before.find(name);
    // Keeps values that exist on both sides and differ. From A=1, B=2 to A=1, B=5, C=3 the step
    // holds B alone: 2 to undo, 5 to redo.
    if (it == before.end() || it->second == value) continue;
    oldValues[name] = it->second;
    newValues[name] = value;
  }
  if (newValues.empty()) return;
  const QString text = StepText(newValues, kind);
  pushing_ = true;
  // Set before the push, so the mark lies on the state without this change. Undoing the step then
  // returns to the clean index, and the document counts as unmodified again.
  if (!wasModified) undo_.setClean();
  undo_.push(new CValueChangeCommand(this, std::move(oldValues), std::move(newValues), text));
  pushing_ = false;
}

// ---- input ----------------------------------------------------------------------------

void CParamView::keyPressEvent(QKeyEvent* event) {
  const QModelIndex current = currentIndex();
  const std::vector<int> rows = SelectedRows();
  // Keys act on the topmost selected row. When several are selected StartEdit refuses with a
  // warning.
  const int row = rows.empty() ? -1 : rows.front();
  const CParamInfo* info = model_->Info(row);
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
    if (row >= 0) StartEdit(row, false, QString());
    return;
  }
  // On an enumerated parameter these keys open its choice instead of moving the current cell.
  if ((event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) && info &&
      info->GetPrimaryType() == TYPE_ENUMERATED) {
    StartEdit(row, false, QString());
    return;
  }
  const QString text = event->text();
  // One printable character without Ctrl, Alt or Meta counts as typing; a space is printable too.
  const bool plainChar = text.size() == 1 && text.at(0).isPrint() &&
                         !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (plainChar && row >= 0) {
    const QChar c = text.at(0);
    if (info->GetPrimaryType() == TYPE_NUMERICAL) {
      bool opens = IsNumberStart(c);
      for (const CEnumEntry& e : info->GetEntries()) {
        const QString name = ToQString(TextInLanguage(e.texts, ViewLanguage()));
        // A numerical parameter can have named values as well. If one is called "Auto", typing "a"
        // or "A" opens the editor just as a digit does.
        if (!opens && !name.isEmpty() && name.at(0).toLower() == c.toLower()) opens = true;
      }
      if (opens) {
        StartEdit(row, true, text);
        return;
      }
    }
    // Other characters end here with a beep and do not reach the base class, whose keyboard search
    // would move the current row.
    QApplication::beep();
    return;
  }
  Q_UNUSED(current);
  QTableView::keyPressEvent(event);
}

void CParamView::mousePressEvent(QMouseEvent* event) {
  if (IsEditing()) {
    const int row = indexAt(event->position().toPoint()).row();
    // Worked out before the editor is finished, since EndEdit clears the edited index.
    const bool onEditedRow = row == EditedRow();
    if (event->button() == Qt::LeftButton) {
      // A left click stores the value, a right click discards it. The second test asks for the
      // editor again, so it finds none if the first has already ended the edit.
      if (CNumberEntryCtrl* number = NumberEditor()) number->Finish(true);
      if (CEnumChoiceBox* box = EnumEditor()) box->Finish(true);
      // A click on the edited row just ends the edit; on another row it goes on to select that
      // row.
      if (onEditedRow) return;
    } else if (event->button() == Qt::RightButton) {
      if (CNumberEntryCtrl* number = NumberEditor()) number->Finish(false);
      if (CEnumChoiceBox* box = EnumEditor()) box->Finish(false);
    }
  }
  QTableView::mousePressEvent(event);
}

void CParamView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && !IsEditing()) {
    StartEdit(index.row(), false, QString());
    return;
  }
  QTableView::mouseDoubleClickEvent(event);
}

bool CParamView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // Editors open only through StartEdit, which checks the selection and the access first;
  // of the item view's own requests only the edit key (F2) leads there.
  if (opening_) return QTableView::edit(index, trigger, event);
  if (trigger == QAbstractItemView::EditKeyPressed && index.isValid() && !IsEditing())
    StartEdit(index.row(), false, QString());
  return false;
}

// Does nothing, so that a delegate's request cannot store a value. EndEdit calls the base class's
// version by name, inside RecordChange, when the value is valid.
void CParamView::commitData(QWidget*) {}

// Likewise empty: editors are closed by EndEdit and DestroyEditors, which first clear editor_ and
// then call the base class directly.
void CParamView::closeEditor(QWidget*, QAbstractItemDelegate::EndEditHint) {}

void CParamView::contextMenuEvent(QContextMenuEvent* event) {
  if (contextMenu_) contextMenu_->popup(event->globalPos());
}

void CParamView::focusInEvent(QFocusEvent* event) {
  QTableView::focusInEvent(event);
  // While an edit is open the list passes the focus on, so that typing reaches the editor.
  if (IsEditing()) editor_->setFocus();
}

void CParamView::scrollContentsBy(int dx, int dy) {
  QTableView::scrollContentsBy(dx, dy);
  if (IsEditing()) PlaceEditor();
}

// ---- editors --------------------------------------------------------------------------

CNumberEntryCtrl* CParamView::NumberEditor() const {
  // Null when no edit is open or when the open editor is of the other kind, so callers can use the
  // result as the test.
  return IsEditing() ? qobject_cast<CNumberEntryCtrl*>(editor_.data()) : nullptr;
}

CEnumChoiceBox* CParamView::EnumEditor() const {
  return IsEditing() ? qobject_cast<CEnumChoiceBox*>(editor_.data()) : nullptr;
}

// Opens the editor on the value cell of a row. It needs exactly one selected row and a parameter
// that can be written; typed and initial carry the character that began the edit, if there was
// one.
void CParamView::StartEdit(int row, bool typed, const QString& initial) {
  CParamDoc* doc = services_.document;
  const CParamSet* set = doc ? doc->GetParamSet() : nullptr;
  if (!set || IsEditing()) return;
  if (SelectedRows().size() != 1) {
    Warn(MSG_NO_MULTIPLE_EDIT);
    return;
  }
  const CParamInfo* info = model_->Info(row);
  if (!info) return;
  // Write-only parameters pass too, as they can be given a value.
  if (info->GetAccess() != READ_WRITE && info->GetAccess() != WRITE_ONLY) {
    Warn(MSG_READ_ONLY_PARAMETER);
    return;
  }
  const QModelIndex cell = model_->index(row, kColValue);
  scrollTo(cell);
  // Handed over before edit(), because the delegate creates the editor within that call.
  delegate_->SetTypedStart(typed, initial);
  opening_ = true;
  const bool opened = QTableView::edit(cell, QAbstractItemView::AllEditTriggers, nullptr);
  opening_ = false;
  // The item view keeps the editor as the cell's index widget, which is how it is found here.
  // Without one, editor_ stays empty and the list is not editing.
  QWidget* editor = opened ? indexWidget(cell) : nullptr;
  if (!editor) return;
  editor_ = editor;
  editedIndex_ = cell;
  if (CNumberEntryCtrl* number = NumberEditor()) {
    // The item view selects the whole text of a new editor; typing goes on after the text typed.
    if (typed) number->Edit()->end(false);
  } else if (CEnumChoiceBox* box = EnumEditor()) {
    box->Open();
  }
  PlaceEditor();
}

void CParamView::PlaceEditor() {
  if (IsEditing()) updateEditorGeometries();
}

void CParamView::EndEdit(QWidget* editor, bool store, bool valid) {
  // An editor that was already ended or replaced is ignored, so a second end signal neither stores
  // nor closes anything.
  if (!editor || editor != editor_ || !IsEditing()) return;
  const QModelIndex index = editedIndex_;
  const CParamInfo* info = model_->Info(index.row());
  // What a refused text is told with, read while the editor is there.
  RangeRule rule;
  std::string typed;
  if (const CNumberEntryCtrl* number = NumberEditor()) {
    rule = number->Edit()->Rule();
    typed = FromQString(number->Edit()->text());
  }
  // The edit has ended: from here the list is no longer editing.
  editor_ = nullptr;
  editedIndex_ = QPersistentModelIndex();
  const CParamSet* set = services_.document ? services_.document->GetParamSet() : nullptr;
  // Stored before the editor is closed, since the delegate reads the value from it. Going through
  // RecordChange makes the edit one undo step, and none if the value stayed the same.
  if (store && valid && info && set) RecordChange([&] { QTableView::commitData(editor); }, EValueStep::EDIT);
  // Closed before the warning below, so the message box does not open over a live editor that
  // could end a second time.
  QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
  viewport()->update();
  if (store && !valid && info && set) {
    // Said why: a separator, a unit, no number, or a number out of the range named.
    const std::string& lang = ViewLanguage();
    const std::string unit = ListUnitText(*set, *info, lang);
    const std::string range = RangeText(*set, info->GetSystemName(), lang) + (unit.empty() ? "" : " " + unit);
    const RangeTextMessage m = MessageForRangeText(CheckRangeText(rule, typed), rule, typed, range);
    QApplication::beep();
    ShowMessageText(services_.messages, m.number, m.text, MT_WARNING, std::string());
  }
  RestoreFocusAfterEdit();
}

void CParamView::DestroyEditors() {
  // The members are cleared before closing, so an end signal raised by the closing fails the test
  // in EndEdit. Nothing is stored on this way out.
  const QPointer<QWidget> editor = editor_;
  editor_ = nullptr;
  editedIndex_ = QPersistentModelIndex();
  if (editor) QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
  viewport()->update();
}

void CParamView::RestoreFocusAfterEdit() { setFocus(); }

void CParamView::CancelEdit() { DestroyEditors(); }

// ---- frame ----------------------------------------------------------------------------

CParamFrame::CParamFrame(const ParamViewServices& services, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ParamFrame"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  filter_ = new QLineEdit(this);
  filter_->setObjectName(QStringLiteral("ParamFilter"));
  filter_->setPlaceholderText(tr("Filter by screen, name or value"));
  filter_->setClearButtonEnabled(true);
  onlyDifferences_ = new QCheckBox(tr("Only differences"), this);
  onlyDifferences_->setObjectName(QStringLiteral("OnlyDifferences"));
  onlyDifferences_->setToolTip(tr("Show only the rows whose value differs from the drive's in the last comparison"));
  onlyDifferences_->setEnabled(false);
  exportComparison_ = new QPushButton(tr("Export Comparison..."), this);
  exportComparison_->setObjectName(QStringLiteral("ExportComparison"));
  exportComparison_->setToolTip(tr("Save the rows of the comparison with the file's and the drive's values as CSV"));
  exportComparison_->setEnabled(false);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 4, 0);
  row->addWidget(filter_, 1);
  row->addWidget(onlyDifferences_);
  row->addWidget(exportComparison_);
  layout->addLayout(row);
  view_ = new CParamView(services, this);
  layout->addWidget(view_, 1);
  connect(filter_, &QLineEdit::textChanged, view_, [this](const QString& text) {
    // The edit is dropped before the filter is set, because the edited row may be filtered out.
    view_->CancelEdit();
    view_->ListModel()->SetFilter(text);
  });
  // An undo about to change a row the list does not show: every row is shown first.
  connect(view_, &CParamView::rowsHiddenByFilter, this, [this] {
    filter_->clear();
    onlyDifferences_->setChecked(false);
  });
  connect(onlyDifferences_, &QCheckBox::toggled, view_, [this](bool on) {
    view_->CancelEdit();
    view_->ListModel()->SetOnlyDifferences(on);
  });
  connect(exportComparison_, &QPushButton::clicked, view_, &CParamView::ExportComparison);
  connect(view_, &CParamView::comparisonChanged, this, [this](bool has) {
    onlyDifferences_->setEnabled(has);
    exportComparison_->setEnabled(has);
    // Unticking sends toggled, which takes the difference filter off the model; rows would
    // otherwise stay hidden with no comparison left to judge them by.
    if (!has) onlyDifferences_->setChecked(false);
  });
  filter_->installEventFilter(this);
}

bool CParamFrame::eventFilter(QObject* watched, QEvent* event) {
  // Escape in the filter clears it and returns to the list. The event is consumed, so neither the
  // line edit nor a surrounding window acts on it.
  if (watched == filter_ && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    filter_->clear();
    view_->setFocus();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace korvane
