/*
 * Builds the main window around a stack of two pages, 0 for parameters and 1 for drive status, and
 * routes commands from menus, toolbar and shortcuts to the document, the status page or a callback
 * in services_. MakeAction creates one shared QAction for a command number, and menus and toolbars
 * look it up by that number, so a state set in UpdateCommandStates shows wherever the command
 * appears. The actions must therefore exist before the menus and the toolbar are filled. current_
 * decides which menus, toolbar, title and enabling rules apply, and ActivateParamWindow and
 * ActivateStatusWindow change it. Between switches, a timer and the opening of a menu refresh the
 * states.
 */
#include "CMainFrame.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUndoStack>
#include <QVBoxLayout>

#include "AppResources.h"
#include "CDriveSession.h"
#include "CQtDrivePrompts.h"
#include "CQtPrompts.h"
#include "EdsFile.h"
#include "FrameTexts.h"
#include "MessageIds.h"
#include "ParamDoc.h"
#include "ParamSet.h"
#include "PrintJobs.h"
#include "QtText.h"
#include "SettingsStore.h"
#include "Strings.h"
#include "UserPrompts.h"
#include "WindowPlacement.h"

namespace korvane {

namespace {

QString N(int id) { return ToQString(LoadString(id)); }

// A numbered menu text may carry its accelerator after a tab ("St&art\tF9"); the action
// shows its own shortcut, so only the text before the tab is used.
QString MenuText(int id) { return N(id).section(QLatin1Char('\t'), 0, 0); }

// Command prompts are "status-bar prompt\ntool tip".
void SetPrompt(QAction* action, const QString& prompt) {
  // For "Quit the application; prompts to save documents\nExit" the part before the line break
  // goes to the status bar and "Exit" becomes the tool tip.
  action->setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0).trimmed());
  const QString tip = prompt.section(QLatin1Char('\n'), 1, 1).trimmed();
  // A prompt without a second line falls back to the action's own text without its mnemonic mark,
  // so "&Connect" gives "Connect". The text must therefore be set before the prompt.
  action->setToolTip(tip.isEmpty() ? action->text().remove(QLatin1Char('&')) : tip);
}

// Toolbar contents by window and connection.
const std::vector<int> kParamToolbar = {ID_CONNECT,     cmd::kParamWindow, cmd::kStatusWindow, cmd::kMonitor,       0,
                                        ID_ALL_DEFAULT, ID_ALL_TO_DRIVE,   ID_ALL_FROM_DRIVE,  ID_STOP_COMMS,       0,
                                        ID_PARAM_NEW,   ID_PARAM_OPEN,     ID_PARAM_SAVE,      ID_FILE_PRINT_DIRECT};
// A zero in either list becomes a separator in LoadToolbar. Every other number must have gone
// through MakeAction first, because LoadToolbar looks its action up by number.
const std::vector<int> kStatusToolbar = {ID_CONNECT, cmd::kParamWindow, cmd::kStatusWindow, cmd::kMonitor,
                                         0,          cmd::kTrend};

// Buttons whose picture changes when a drive is connected.
struct TwoPictures {
  // The number the action is registered under in actions_.
  int command;
  const char* plain;
  const char* connected;
};
// These commands get no icon in CreateActions. LoadToolbar sets one on each call, so a command
// added here needs both pictures.
const TwoPictures kConnectedPictures[] = {
    {ID_CONNECT, ":/icons/connect.svg", ":/icons/connect-on.svg"},
    {ID_ALL_TO_DRIVE, ":/icons/to-drive.svg", ":/icons/to-drive-on.svg"},
    {ID_ALL_FROM_DRIVE, ":/icons/from-drive.svg", ":/icons/from-drive-on.svg"},
    {ID_STOP_COMMS, ":/icons/stop-comms.svg", ":/icons/stop-comms-on.svg"},
};

// Gives an empty text for a null pointer. SetTitleInfo also passes on whether there was a file at
// all, so that no file and an empty description stay distinct.
std::string FileDescription(const CParamFileInfo* info) { return info ? info->description : std::string(); }

}  // namespace

// The order of the steps matters: the pages come first, then the actions, then the toolbar and
// menus that show them, and last the calls that fill both for the first page.
CMainFrame::CMainFrame(const MainFrameServices& services, QWidget* parent) : QMainWindow(parent), services_(services) {
  // Runs before the first ":/icons/" path is used, since Qt resolves such paths only against
  // resources that are registered.
  InitAppResources();
  setObjectName(QStringLiteral("MainFrame"));
  // Both pages start with the program name, so ComposedTitle has a text for either one before
  // SetTitleInfo is first called for it.
  titles_[0] = titles_[1] = N(STR_KORVANE);
  setAcceptDrops(true);
  setWindowIcon(QIcon(QStringLiteral(":/icons/korvane.svg")));

  stack_ = new QStackedWidget(this);
  stack_->setObjectName(QStringLiteral("ClientArea"));
  // The placeholders occupy stack indexes 0 and 1 from the start, so a page's index in the stack
  // equals its index in children_. SetChildWindow relies on this when it swaps a page.
  for (int i = 0; i < 2; ++i) {
    auto* placeholder = new QWidget(stack_);
    // The name "StatusFrame" is more than a label: ActivateStatusWindow and UpdateCommandStates
    // recognise the placeholder by it. A real status window with the same object name could not be
    // activated.
    placeholder->setObjectName(i == 0 ? QStringLiteral("ParamFrame") : QStringLiteral("StatusFrame"));
    placeholder->setAutoFillBackground(true);
    placeholder->setBackgroundRole(QPalette::Base);
    if (i == 0) {
      // Until the parameter list is part of the program, say what the window can do.
      auto* layout = new QVBoxLayout(placeholder);
      auto* hint = new QLabel(tr("Open a parameter file with File > Open... or drop a .kpf file here."), placeholder);
      hint->setObjectName(QStringLiteral("EmptyHint"));
      hint->setAlignment(Qt::AlignCenter);
      hint->setWordWrap(true);
      hint->setForegroundRole(QPalette::PlaceholderText);
      layout->addWidget(hint);
    }
    children_[i] = placeholder;
    stack_->addWidget(placeholder);
  }
  setCentralWidget(stack_);

  CreateActions();
  toolbar_ = addToolBar(QString());
  toolbar_->setObjectName(QStringLiteral("MainToolbar"));
  toolbar_->setIconSize(QSize(32, 32));
  toolbar_->setMovable(true);
  toolbar_->setWindowTitle(tr("Toolbar"));
  CreateMenus();
  CreateStatusBar();
  ShowMenusFor(0);
  LoadToolbar();
  ShowTitle();

  // The platform's idle update of the commands: cheap, and keeps toolbar and accelerators
  // in step with the document and the connection.
  auto* idle = new QTimer(this);
  // Four refreshes a second. A change may show up to a quarter of a second late unless the code
  // that causes it calls UpdateCommandStates itself.
  idle->setInterval(250);
  connect(idle, &QTimer::timeout, this, &CMainFrame::UpdateCommandStates);
  idle->start();
  // MakeAction leaves the commands disabled, so without this first pass they would stay grey until
  // the timer first fires.
  UpdateCommandStates();
}

// The connection broken here is made in CreateActions, and its handler runs UpdateEditActions,
// which reads actions_. The null method argument removes every slot of this frame from that
// signal.
CMainFrame::~CMainFrame() {
  // The focus moves while QWidget's destructor closes the window, when this frame's actions are
  // gone already: nothing of the frame may answer it then.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

// The frame is the parent of the action and so owns it; actions_ only refers to it. The command
// number is kept both as the map key and as the action's data.
QAction* CMainFrame::MakeAction(int command, const QString& text, const QString& icon) {
  auto* action = new QAction(text, this);
  // Command 12, for example, gets the object name "cmd12", by which findChild can reach it.
  action->setObjectName(QStringLiteral("cmd%1").arg(command));
  action->setData(command);
  if (!icon.isEmpty()) action->setIcon(QIcon(icon));
  // Disabled until UpdateCommandStates or a listener of commandStatesUpdated decides otherwise, so
  // a command nobody handles cannot be triggered by its shortcut.
  action->setEnabled(false);
  // Every command stays reachable by its accelerator whichever menu is shown.
  addAction(action);
  // Numbers must be unique: a second action under the same number would replace the first in the
  // map, while the first would stay a child of the frame with its shortcut.
  actions_[command] = action;
  return action;
}

// Returns null for a number that was never registered. It uses find because operator[] would
// insert an empty entry and could not be used in a const method.
QAction* CMainFrame::Action(int command) const {
  const auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

// The document handlers test services_.document when they are triggered, not here, and do nothing
// without one. Commands that get no handler in this method only receive their text, shortcut and
// prompt.
void CMainFrame::CreateActions() {
  using QKS = QKeySequence;
  // Window menu and frame commands.
  auto* a = MakeAction(cmd::kParamWindow, MenuText(STR_MENU_DRIVE_PARAMETERS), QStringLiteral(":/icons/params.svg"));
  a->setShortcut(QKS(Qt::Key_F6));
  SetPrompt(a, tr("Activate the Drive Parameters window\nDrive Parameters"));
  connect(a, &QAction::triggered, this, [this] { ActivateParamWindow(); });

  a = MakeAction(cmd::kStatusWindow, MenuText(STR_MENU_DRIVE_STATUS), QStringLiteral(":/icons/status.svg"));
  a->setShortcut(QKS(Qt::Key_F7));
  SetPrompt(a, tr("Activate the Drive Status window\nDrive Status"));
  connect(a, &QAction::triggered, this, [this] { ActivateStatusWindow(); });

  a = MakeAction(cmd::kMonitor, tr("&Monitor Drives"), QStringLiteral(":/icons/monitor.svg"));
  a->setShortcut(QKS(Qt::Key_F8));
  SetPrompt(a, N(STR_CMD_MONITOR_WINDOW));

  a = MakeAction(ID_CONNECT, tr("&Connect"));  // picture: LoadToolbar
  a->setShortcut(QKS(Qt::Key_F5));
  SetPrompt(a, N(STR_CMD_CONNECTIONS_WINDOW));
  connect(a, &QAction::triggered, this, [this] {
    // The parameter window's Connect; the status window brings its own.
    if (current_ == 0 && services_.document) services_.document->Drive().ConnectDrive();
    if (current_ == 1) RunStatusCommand(ID_CONNECT);
    // Connecting can change what the other commands may do, so the states are refreshed now rather
    // than at the next timer tick.
    UpdateCommandStates();
  });

  a = MakeAction(cmd::kEdsMaintenance, MenuText(STR_MENU_EDS_MAINTENANCE));
  SetPrompt(a, tr("Add, remove and inspect the electronic data sheets\nEDS Maintenance"));
  connect(a, &QAction::triggered, this, [this] {
    // The callback may be empty. UpdateCommandStates disables the command by the same test, so
    // this check covers a trigger that comes before a refresh.
    if (services_.runEdsMaintenance) services_.runEdsMaintenance(this);
  });

  a = MakeAction(cmd::kOptions, MenuText(STR_MENU_OPTIONS));
  SetPrompt(a, tr("Choose the language Korvane shows its texts in\nOptions"));
  connect(a, &QAction::triggered, this, [this] {
    if (services_.showOptions) services_.showOptions(this);
  });

  a = MakeAction(cmd::kAbout, MenuText(STR_MENU_ABOUT));
  SetPrompt(a, tr("Display program information, version number and copyright\nAbout"));
  connect(a, &QAction::triggered, this, [this] {
    if (services_.showAbout) services_.showAbout(this);
  });

  a = MakeAction(cmd::kExit, MenuText(STR_MENU_EXIT));
  a->setShortcut(QKS(Qt::CTRL | Qt::Key_Q));
  SetPrompt(a, tr("Quit the application; prompts to save documents\nExit"));
  // Going through close() leads to closeEvent, so Exit saves the placement and asks about unsaved
  // changes just as the window's own close button does.
  connect(a, &QAction::triggered, this, &QWidget::close);

  // Parameter document.
  a = MakeAction(ID_PARAM_NEW, tr("&New..."), QStringLiteral(":/icons/new.svg"));
  a->setShortcut(QKS(Qt::CTRL | Qt::Key_N));
  SetPrompt(a, N(STR_CMD_NEW_LIST));
  connect(a, &QAction::triggered, this, [this] {
    if (services_.document) services_.document->Files().OnNew();
  });
  a = MakeAction(ID_PARAM_OPEN, tr("&Open..."), QStringLiteral(":/icons/open.svg"));
  a->setShortcut(QKS(Qt::CTRL | Qt::Key_O));
  SetPrompt(a, N(STR_CMD_OPEN_LIST));
  connect(a, &QAction::triggered, this, [this] {
    if (services_.document) services_.document->Files().OnOpen();
  });
  a = MakeAction(ID_PARAM_CLOSE, tr("&Close"));
  SetPrompt(a, N(STR_CMD_CLOSE_FILE));
  connect(a, &QAction::triggered, this, [this] {
    if (services_.document) services_.document->Files().OnClose();
  });
  a = MakeAction(ID_PARAM_SAVE, tr("&Save"), QStringLiteral(":/icons/save.svg"));
  a->setShortcut(QKS(Qt::CTRL | Qt::Key_S));  // accelerator 57603 is the same command
  SetPrompt(a, N(STR_CMD_SAVE_LIST));
  connect(a, &QAction::triggered, this, [this] {
    if (services_.document) services_.document->Files().OnSave();
  });
  a = MakeAction(ID_PARAM_SAVE_AS, tr("Save &As..."));
  SetPrompt(a, N(STR_CMD_SAVE_AS));
  connect(a, &QAction::triggered, this, [this] {
    if (services_.document) services_.document->Files().OnSaveAs();
  });
  a = MakeAction(ID_DRIVE_INFO, tr("Drive &Information..."));
  SetPrompt(a, N(STR_CMD_DRIVE_INFO));
  connect(a, &QAction::triggered, this, [this] {
    if (services_.document) services_.document->Files().OnDriveInfo();
  });
  a = MakeAction(ID_PARAM_CONVERT, tr("Conve&rt..."));
  SetPrompt(a, N(STR_CMD_CONVERT));
  connect(a, &QAction::triggered, this, [this] {
    if (services_.document) services_.document->Files().OnConvert();
  });
  a = MakeAction(ID_CONVERSION_REPORT, tr("Conversion Re&port..."));
  SetPrompt(a, tr("Show what the conversion did with each parameter\nConversion Report"));
  connect(a, &QAction::triggered, this, [this] {
    if (services_.document) services_.document->Files().OnConversionReport();
  });
  a = MakeAction(ID_FILE_PRINT, MenuText(STR_MENU_PRINT));
  a->setShortcut(QKS(Qt::CTRL | Qt::Key_P));
  SetPrompt(a, N(STR_CMD_PRINT));
  a = MakeAction(ID_FILE_PRINT_PREVIEW, MenuText(STR_MENU_PRINT_PREVIEW));
  SetPrompt(a, tr("Display full pages\nPrint Preview"));
  a = MakeAction(ID_PRINT_OPTIONS, tr("Page Set&up..."));
  SetPrompt(a, N(STR_CMD_PRINT_OPTIONS));
  a = MakeAction(ID_FILE_PRINT_DIRECT, tr("Print"), QStringLiteral(":/icons/print.svg"));
  SetPrompt(a, N(STR_CMD_PRINT));
  // The three print commands share one handler and differ only in the kind they pass on, so the
  // checks before printing cannot drift apart.
  const std::pair<int, PrintKind> printCommands[] = {{ID_FILE_PRINT, PrintKind::WithDialog},
                                                     {ID_FILE_PRINT_DIRECT, PrintKind::Direct},
                                                     {ID_FILE_PRINT_PREVIEW, PrintKind::Preview}};
  for (const auto& [command, kind] : printCommands) {
    // The init-capture copies kind out of the structured binding. Each lambda keeps its own value
    // after the loop has moved on.
    connect(Action(command), &QAction::triggered, this, [this, kind = kind] {
      CParamDoc* doc = services_.document;
      // Without a loaded set there is nothing to print, and the question about outstanding
      // requests is not asked.
      if (!doc || !doc->HasSet()) return;
      // Requests still outstanding: the user may keep them, and then nothing is printed.
      if (doc->Drive().GetSession() && doc->Drive().GetSession()->AskAbortRequests(false) == 0) return;
      PrintFromWindow(this, doc->Printer(), kind);
    });
  }
  connect(Action(ID_PRINT_OPTIONS), &QAction::triggered, this, [this] {
    if (services_.document && services_.document->HasSet()) RunPageSetup(this, services_.document->Printer());
  });
  // Slot i uses command ID_FILE_MRU_FIRST + i and prompt STR_CMD_OPEN_RECENT_1 + i, so slot 2
  // takes the third number of each range. Both ranges must run without gaps for kMaxEntries
  // numbers.
  for (int i = 0; i < static_cast<int>(CParamDocRecentFiles::kMaxEntries); ++i) {
    // The text is empty for now. UpdateCommandStates fills in the file name and hides the slots
    // that have no entry.
    a = MakeAction(ID_FILE_MRU_FIRST + i, QString());
    SetPrompt(a, N(STR_CMD_OPEN_RECENT_1 + i));
    connect(a, &QAction::triggered, this, [this, i] {
      if (!services_.document) return;
      // The slot number is passed, not a path, so the entry opened is the one at that position
      // when the user clicks.
      services_.document->Files().OpenRecent(static_cast<size_t>(i));
    });
  }

  // Transfers and the parameter list (the list's commands come with the parameter window).
  a = MakeAction(ID_ALL_DEFAULT, tr("All &Default"), QStringLiteral(":/icons/all-default.svg"));
  SetPrompt(a, N(STR_CMD_ALL_DEFAULT));
  connect(a, &QAction::triggered, this, [this] {
    if (services_.document) services_.document->OnAllDefault();
  });
  a = MakeAction(ID_ALL_TO_DRIVE, tr("All &To Drive"));  // picture: LoadToolbar
  SetPrompt(a, N(STR_CMD_ALL_TO_DRIVE));
  a = MakeAction(ID_ALL_FROM_DRIVE, tr("All &From Drive"));  // picture: LoadToolbar
  SetPrompt(a, N(STR_CMD_ALL_FROM_DRIVE));
  a = MakeAction(ID_STOP_COMMS, tr("Stop &Comms"));  // picture: LoadToolbar
  a->setShortcut(QKS(Qt::CTRL | Qt::Key_B));
  SetPrompt(a, N(STR_CMD_STOP_COMMS));
  connect(a, &QAction::triggered, this, [this] {
    if (services_.document) services_.document->Drive().OnStopComms();
  });
  a = MakeAction(cmd::kSelectedDefault, MenuText(STR_MENU_SELECTED_DEFAULT));
  a->setShortcut(QKS(Qt::CTRL | Qt::Key_D));
  a = MakeAction(cmd::kSelectedToDrive, MenuText(STR_MENU_SELECTED_TO_DRIVE));
  a->setShortcut(QKS(Qt::CTRL | Qt::Key_T));
  a = MakeAction(cmd::kSelectedFromDrive, MenuText(STR_MENU_SELECTED_FROM_DRIVE));
  a->setShortcut(QKS(Qt::CTRL | Qt::Key_R));
  a = MakeAction(cmd::kProperties, MenuText(STR_MENU_PROPERTIES));
  // Key_Return is the main key. Qt treats Enter on the keypad as a different key, so that one does
  // not trigger this shortcut.
  a->setShortcut(QKS(Qt::ALT | Qt::Key_Return));
  a = MakeAction(cmd::kFind, MenuText(STR_MENU_FIND));
  a->setShortcut(QKS(Qt::CTRL | Qt::Key_F));
  a = MakeAction(cmd::kFindNext, tr("Find &Next"));
  a->setShortcut(QKS(Qt::Key_F3));
  a = MakeAction(cmd::kFindPrevious, tr("Find &Previous"));
  a->setShortcut(QKS(Qt::SHIFT | Qt::Key_F3));
  a = MakeAction(cmd::kCompareWithDrive, tr("Co&mpare with Drive"));
  SetPrompt(
      a,
      tr("Read the listed parameters from the drive and mark the ones that differ, without changing the file\nCompare with Drive"));
  a = MakeAction(cmd::kSelectAll, MenuText(STR_MENU_SELECT_ALL));
  a->setShortcut(QKS(Qt::CTRL | Qt::Key_A));
  const QString sortNames[] = {tr("&Access"), tr("&Screen"), tr("&Description"),
                               tr("&Value"),  tr("&Unit"),   tr("&Modified")};
  // The sort commands are numbered in the order of sortNames: kSortFirst + 3 is "&Value".
  // Reordering the names without the numbers would put a wrong text on a command.
  for (int i = 0; i < 6; ++i) MakeAction(cmd::kSortFirst + i, sortNames[i])->setCheckable(true);

  // Status window controls (they come with the status window).
  MakeAction(cmd::kStartDrive, MenuText(STR_MENU_START))->setShortcut(QKS(Qt::Key_F9));
  MakeAction(cmd::kStopDrive, MenuText(STR_MENU_STOP))->setShortcut(QKS(Qt::Key_F10));
  MakeAction(cmd::kSpeedMode, MenuText(STR_MENU_SPEED_MODE))->setShortcut(QKS(Qt::Key_F11));
  MakeAction(cmd::kTorqueMode, MenuText(STR_MENU_TORQUE_MODE))->setShortcut(QKS(Qt::Key_F12));
  for (int c : {cmd::kStartDrive, cmd::kStopDrive, cmd::kSpeedMode, cmd::kTorqueMode})
    connect(Action(c), &QAction::triggered, this, [this, c] { RunStatusCommand(c); });
  a = MakeAction(cmd::kTrend, tr("Trend"), QStringLiteral(":/icons/trend.svg"));
  SetPrompt(a, tr("Show the trend of the drive's values\nTrend"));
  // A click flips the check mark by itself. RunStatusCommand ends with UpdateCommandStates, which
  // sets the mark to what the status window reports, so a refused command does not stay ticked.
  a->setCheckable(true);
  connect(a, &QAction::triggered, this, [this] { RunStatusCommand(cmd::kTrend); });

  // Clipboard commands with their aliases: they act on the focused text field.
  a = MakeAction(cmd::kCopy, tr("&Copy"));
  // Qt shows the first shortcut of the list in the menu; the second works without being shown.
  a->setShortcuts({QKS(Qt::CTRL | Qt::Key_C), QKS(Qt::CTRL | Qt::Key_Insert)});
  // The slot is called by name, so this string must match the slot of the focused widget exactly.
  connect(a, &QAction::triggered, this, [this] { ForwardToFocus("copy"); });
  a = MakeAction(cmd::kCut, tr("Cu&t"));
  a->setShortcuts({QKS(Qt::CTRL | Qt::Key_X), QKS(Qt::SHIFT | Qt::Key_Delete)});
  connect(a, &QAction::triggered, this, [this] { ForwardToFocus("cut"); });
  a = MakeAction(cmd::kPaste, tr("&Paste"));
  a->setShortcuts({QKS(Qt::CTRL | Qt::Key_V), QKS(Qt::SHIFT | Qt::Key_Insert)});
  connect(a, &QAction::triggered, this, [this] { ForwardToFocus("paste"); });
  a = MakeAction(cmd::kUndo, tr("&Undo"));
  a->setShortcuts({QKS(Qt::CTRL | Qt::Key_Z), QKS(Qt::ALT | Qt::Key_Backspace)});
  // Undo and Redo do not use ForwardToFocus, because with no text field focused they may act on
  // the list's history instead.
  connect(a, &QAction::triggered, this, [this] { RunEditHistory(true); });
  a = MakeAction(cmd::kRedo, tr("&Redo"));
  a->setShortcuts({QKS(Qt::CTRL | Qt::Key_Y), QKS(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
  connect(a, &QAction::triggered, this, [this] { RunEditHistory(false); });
  // What Undo and Redo act on follows the focus.
  connect(qApp, &QApplication::focusChanged, this, [this] { UpdateEditActions(); });

  // Window cycling: with two windows, next and previous are both "the other one".
  a = MakeAction(cmd::kNextWindow, tr("Next Window"));
  a->setShortcut(QKS(Qt::CTRL | Qt::Key_Tab));
  // The comma expression gives the second branch a bool, as ActivateParamWindow returns nothing.
  // Both branches of a conditional need matching types.
  connect(a, &QAction::triggered, this,
          [this] { current_ == 0 ? ActivateStatusWindow() : (ActivateParamWindow(), true); });
  a = MakeAction(cmd::kPreviousWindow, tr("Previous Window"));
  a->setShortcut(QKS(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab));
  connect(a, &QAction::triggered, this,
          [this] { current_ == 0 ? ActivateStatusWindow() : (ActivateParamWindow(), true); });
  a = MakeAction(cmd::kCloseWindow, tr("Close Window"));
  a->setShortcut(QKS(Qt::CTRL | Qt::Key_F4));
}

// Calls the slot through Qt's meta-object system, so a line edit and a larger text editor both
// work without a cast. A widget with no slot of that name is left as it is, and with no focus
// nothing happens.
void CMainFrame::ForwardToFocus(const char* slot) {
  QWidget* focus = QApplication::focusWidget();
  if (focus) QMetaObject::invokeMethod(focus, slot);
}

namespace {

// A text field that undoes its own typing.
QLineEdit* FocusedTextField() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

}  // namespace

// Hands the frame the list's undo history. The frame reads texts and availability from the stack
// but does not run undo or redo on it. The optional function says whether the list can take the
// command at the moment; an empty one counts as yes.
void CMainFrame::SetListUndo(QUndoStack* stack, std::function<bool()> active) {
  listUndo_ = stack;
  listUndoActive_ = std::move(active);
  if (stack) {
    // The index moves with each push, undo and redo, and these are the moments when the names
    // shown in the Edit menu go out of date.
    connect(stack, &QUndoStack::indexChanged, this, &CMainFrame::UpdateEditActions);
    connect(stack, &QUndoStack::cleanChanged, this, &CMainFrame::UpdateEditActions);
  }
  UpdateEditActions();
}

// True only while the parameter page is shown and a stack is set. UpdateEditActions relies on the
// second part before it uses listUndo_.
bool CMainFrame::ListUndoActive() const {
  return current_ == 0 && listUndo_ && (!listUndoActive_ || listUndoActive_());
}

// A focused text field comes first: its typing is taken back even when the list has changes of its
// own. For the list the frame only emits a request, and the receiver carries out the step.
void CMainFrame::RunEditHistory(bool undo) {
  if (QLineEdit* field = FocusedTextField()) {
    undo ? field->undo() : field->redo();
    return;
  }
  // Tested again here because the enabled state may date from the last refresh, while the focus or
  // the page has changed since.
  if (!ListUndoActive()) return;
  if (undo)
    emit listUndoRequested();
  else
    emit listRedoRequested();
}

void CMainFrame::UpdateEditActions() {
  QAction* undo = Action(cmd::kUndo);
  QAction* redo = Action(cmd::kRedo);
  if (!undo || !redo) return;
  if (FocusedTextField()) {
    // The field's own history, which it does not announce: always offered.
    undo->setText(tr("&Undo"));
    redo->setText(tr("&Redo"));
    undo->setEnabled(true);
    redo->setEnabled(true);
    return;
  }
  // Named after the change they take back or do again, so that nothing changes unseen.
  const bool active = ListUndoActive();
  // The left side is tested first, so listUndo_ is used only when ListUndoActive has found it set.
  const bool canUndo = active && listUndo_->canUndo();
  const bool canRedo = active && listUndo_->canRedo();
  // In an action text a single "&" marks the mnemonic. A change named "Gain & offset" becomes
  // "Gain && offset" and is drawn with one "&". The text is taken by value because replace works
  // in place.
  const auto shown = [](QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); };
  // With an undo text of "Set speed" the menu shows "Undo Set speed"; with nothing to undo it
  // falls back to the plain word.
  undo->setText(canUndo ? tr("&Undo %1").arg(shown(listUndo_->undoText())) : tr("&Undo"));
  redo->setText(canRedo ? tr("&Redo %1").arg(shown(listUndo_->redoText())) : tr("&Redo"));
  undo->setEnabled(canUndo);
  redo->setEnabled(canRedo);
}

// Builds the menus of both pages once, with the frame as their owner. Nothing appears until
// ShowMenusFor puts one set on the bar.
void CMainFrame::CreateMenus() {
  // Parameter window (menu 16).
  paramFileMenu_ = new QMenu(tr("&File"), this);
  for (int c : {ID_PARAM_NEW, ID_PARAM_OPEN, ID_PARAM_CLOSE, ID_PARAM_SAVE, ID_PARAM_SAVE_AS})
    paramFileMenu_->addAction(Action(c));
  paramFileMenu_->addSeparator();
  for (int c : {ID_DRIVE_INFO, ID_PARAM_CONVERT, ID_CONVERSION_REPORT}) paramFileMenu_->addAction(Action(c));
  paramFileMenu_->addSeparator();
  for (int c : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_PRINT_OPTIONS}) paramFileMenu_->addAction(Action(c));
  recentMenuAnchor_ = paramFileMenu_;
  paramFileMenu_->addSeparator();
  // All slots are added once and later shown or hidden by UpdateCommandStates. With none visible
  // the separators above and below would meet, and QMenu by default draws such neighbours as one.
  for (int i = 0; i < static_cast<int>(CParamDocRecentFiles::kMaxEntries); ++i)
    paramFileMenu_->addAction(Action(ID_FILE_MRU_FIRST + i));
  paramFileMenu_->addSeparator();
  paramFileMenu_->addAction(Action(cmd::kExit));
  // Refreshes just before the menu is drawn, so it does not open with states left from the last
  // timer tick.
  connect(paramFileMenu_, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);

  editMenu_ = new QMenu(tr("&Edit"), this);
  editMenu_->setObjectName(QStringLiteral("EditMenu"));
  for (int c : {cmd::kUndo, cmd::kRedo}) editMenu_->addAction(Action(c));
  editMenu_->addSeparator();
  for (int c : {cmd::kCut, cmd::kCopy, cmd::kPaste}) editMenu_->addAction(Action(c));
  connect(editMenu_, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);

  parametersMenu_ = new QMenu(tr("&Parameters"), this);
  QMenu* sortBy = parametersMenu_->addMenu(tr("&Sort By"));
  sortBy->setObjectName(QStringLiteral("SortByMenu"));
  // The sort actions are checkable one by one and are not in an exclusive action group, so Qt does
  // not clear the other marks when one is chosen.
  for (int i = 0; i < 6; ++i) sortBy->addAction(Action(cmd::kSortFirst + i));
  parametersMenu_->addSeparator();
  for (int c : {cmd::kSelectedDefault, cmd::kSelectedToDrive, cmd::kSelectedFromDrive})
    parametersMenu_->addAction(Action(c));
  parametersMenu_->addSeparator();
  for (int c : {ID_ALL_DEFAULT, ID_ALL_TO_DRIVE, ID_ALL_FROM_DRIVE, cmd::kCompareWithDrive, ID_STOP_COMMS})
    parametersMenu_->addAction(Action(c));
  parametersMenu_->addSeparator();
  for (int c : {cmd::kFind, cmd::kSelectAll, cmd::kProperties}) parametersMenu_->addAction(Action(c));
  connect(parametersMenu_, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);

  groupsMenu_ = new QMenu(N(STR_GROUPS), this);
  // A separator is the only content until RebuildGroupsMenu fills the menu. That method puts the
  // same filler back when there are no groups.
  groupsMenu_->addSeparator();

  // Status window (menu 26).
  statusFileMenu_ = new QMenu(tr("&File"), this);
  statusFileMenu_->addAction(Action(cmd::kExit));
  controlsMenu_ = new QMenu(tr("&Controls"), this);
  controlsMenu_->addAction(Action(cmd::kStartDrive));
  controlsMenu_->addAction(Action(cmd::kStopDrive));
  controlsMenu_->addSeparator();
  controlsMenu_->addAction(Action(cmd::kSpeedMode));
  controlsMenu_->addAction(Action(cmd::kTorqueMode));
  controlsMenu_->addSeparator();
  controlsMenu_->addAction(Action(cmd::kTrend));

  // Shared by both.
  windowMenu_ = new QMenu(tr("&Window"), this);
  for (int c : {cmd::kParamWindow, cmd::kStatusWindow, cmd::kMonitor, ID_CONNECT}) windowMenu_->addAction(Action(c));
  windowMenu_->addSeparator();
  windowMenu_->addAction(Action(cmd::kEdsMaintenance));
  windowMenu_->addAction(Action(cmd::kOptions));
  connect(windowMenu_, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
  helpMenu_ = new QMenu(tr("&Help"), this);
  helpMenu_->addAction(Action(cmd::kAbout));
}

// Any window number other than 0 gets the status menus. The Window and Help menus stand last in
// both sets.
void CMainFrame::ShowMenusFor(int window) {
  QMenuBar* bar = menuBar();
  // Clearing takes the menus off the bar without destroying them, since they belong to the frame.
  // The same menu objects are added again at the next switch.
  bar->clear();
  if (window == 0) {
    bar->addMenu(paramFileMenu_);
    bar->addMenu(editMenu_);
    bar->addMenu(parametersMenu_);
    bar->addMenu(groupsMenu_);
  } else {
    bar->addMenu(statusFileMenu_);
    bar->addMenu(controlsMenu_);
  }
  bar->addMenu(windowMenu_);
  bar->addMenu(helpMenu_);
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setSizeGripEnabled(true);
  helpPane_ = new QLabel(bar);
  helpPane_->setObjectName(QStringLiteral("HelpPane"));
  // A label normally asks for room for its whole text, so a long prompt would raise the minimum
  // width of the window. With a minimum of 1 the pane can shrink, and the stretch factor gives it
  // the free width.
  helpPane_->setMinimumWidth(1);
  bar->addWidget(helpPane_, 1);
  rangePane_ = new QLabel(bar);
  rangePane_->setObjectName(QStringLiteral("RangePane"));
  rangePane_->setMinimumWidth(220);
  // A permanent widget sits at the right end and is not covered by temporary status messages.
  bar->addPermanentWidget(rangePane_);
  edgePane_ = new QLabel(bar);
  edgePane_->setObjectName(QStringLiteral("EdgePane"));
  edgePane_->setFixedWidth(5);
  edgePane_->setFrameShape(QFrame::NoFrame);
  bar->addPermanentWidget(edgePane_);
}

// Returns a copy of the list in use, including the zeros that stand for separators.
std::vector<int> CMainFrame::ToolbarCommands() const { return toolbarCommands_; }

// Rebuilds the toolbar for the page in current_, so callers must set current_ first.
void CMainFrame::LoadToolbar() {
  toolbarCommands_ = current_ == 0 ? kParamToolbar : kStatusToolbar;
  // The command actions are children of the frame and survive the clearing. They stay in the menus
  // and keep their shortcuts even when the new page's toolbar leaves them out.
  toolbar_->clear();
  for (int c : toolbarCommands_) {
    if (c == 0) {
      toolbar_->addSeparator();
      continue;
    }
    toolbar_->addAction(Action(c));
  }
  // The connected pictures: the status toolbar is only ever shown connected.
  const bool connected = current_ == 1 || connectedToolbar_;
  for (const TwoPictures& p : kConnectedPictures) {
    // The icon is set on the shared action, so the picture changes in the menus as well as on the
    // toolbar.
    Action(p.command)->setIcon(QIcon(QString::fromLatin1(connected ? p.connected : p.plain)));
    // A QIcon does not give back the file it was loaded from, so this property is what tells which
    // of the two pictures is set.
    Action(p.command)->setProperty("connectedPicture", connected);
  }
  update();
}

// The flag decides the pictures on the parameter page only. Set while the status page is shown, it
// is remembered and takes effect when LoadToolbar runs after the switch back.
void CMainFrame::SetConnectedToolbar(bool connected) {
  connectedToolbar_ = connected;
  LoadToolbar();
}

// Stores the title part of one page, which need not be the page on show. The other page's text
// waits in titles_ until ShowTitle runs after a switch.
void CMainFrame::SetTitleInfo(int window, const CEdsFile* sheet, const CModelInfo* model,
                              const CParamFileInfo* fileInfo, bool limp) {
  // The number indexes the two-element titles_, so anything else is ignored.
  if (window != 0 && window != 1) return;
  const std::string description = FileDescription(fileInfo);
  // Only the composed text is kept. A null description stands for no file, while a file with an
  // empty description still passes a pointer to an empty string.
  titles_[window] = ToQString(ComposeTitlePart(sheet, model, fileInfo ? &description : nullptr, limp));
  ShowTitle();
}

// The document's title always goes to page 0. A missing model is turned into a null pointer.
void CMainFrame::UpdateTitle(const ParamDocTitle& title) {
  SetTitleInfo(0, title.sheet, title.model ? &*title.model : nullptr, title.fileInfo, title.limpMode);
}

QString CMainFrame::ComposedTitle() const {
  return ToQString(ComposeFrameTitle(FromQString(titles_[current_]), current_));
}

// Sets the title and emits titleChanged only when the text differs, so repeated calls with the
// same data do not wake the listeners.
void CMainFrame::ShowTitle() {
  const QString title = ComposedTitle();
  if (title != windowTitle()) {
    setWindowTitle(title);
    emit titleChanged(title);
  }
}

// A new set can bring other groups, so the menu is built again from the document. Without a
// document the old menu stays.
void CMainFrame::SetReplaced() {
  if (services_.document) RebuildGroupsMenu(BuildGroupsMenu(*services_.document));
}

// Replaces all entries. The old actions were created by the menu and belong to it, so clearing it
// removes them together with their connections.
void CMainFrame::RebuildGroupsMenu(const GroupsMenu& menu) {
  groupsMenu_->clear();
  // A menu description without a title gets the general text for groups, so the bar does not show
  // an empty heading.
  groupsMenu_->setTitle(ToQString(menu.title.empty() ? LoadString(STR_GROUPS) : menu.title));
  if (menu.items.empty()) {
    groupsMenu_->addSeparator();
    return;
  }
  for (const auto& item : menu.items) {
    QAction* a = groupsMenu_->addAction(ToQString(item.text));
    a->setData(item.command);
    a->setCheckable(true);
    a->setChecked(item.checked);
    // The group is found by its key: the title is translated and may hold "&".
    a->setProperty("groupKey", ToQString(item.key));
    connect(a, &QAction::triggered, this,
            [this, a] { emit groupChosen(a->data().toInt(), a->property("groupKey").toString()); });
  }
}

// Range and default value share one pane and are composed into one text. The help text has its own
// pane, where a later status tip overwrites it.
void CMainFrame::SetStatusTexts(const QString& help, const std::string& range, const std::string& defaultText) {
  helpPane_->setText(help);
  rangePane_->setText(ToQString(ComposeRangeDefaultText(range, defaultText)));
}

void CMainFrame::ShowProgress() {
  // Removes a bar left from an earlier transfer first, so two bars do not stand side by side.
  HideProgress();
  progress_ = new QProgressBar(statusBar());
  progress_->setObjectName(QStringLiteral("TransferProgress"));
  // Percent is the starting scale, used by SetProgress. SetProgressCount replaces it with a range
  // of counts, after which a percentage would no longer fit.
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setFixedWidth(200);
  // Position 0 puts the bar to the left of the help pane, which gives up the width.
  statusBar()->insertWidget(0, progress_);
  progress_->show();
}

void CMainFrame::SetProgress(int percent) {
  // Without a bar the call does nothing, so a report that arrives after HideProgress is ignored.
  if (progress_) progress_->setValue(percent);
}

void CMainFrame::SetProgressCount(int done, int total, const QString& text) {
  if (!progress_) return;
  // A range from 0 to 0 would make Qt show an endless busy animation, so the upper end is at least
  // 1. A total of 0 with nothing done gives an empty bar.
  progress_->setRange(0, std::max(total, 1));
  // Counts outside the range are pulled in: 7 of 5 is shown as 5. QProgressBar itself would ignore
  // such a value and keep the old one.
  progress_->setValue(std::clamp(done, 0, std::max(total, 1)));
  // The text holds no placeholder for the bar to fill in.
  QString format = text;
  progress_->setFormat(format.replace(QLatin1Char('%'), QStringLiteral("%%")));
  progress_->setTextVisible(true);
}

void CMainFrame::ShowTransferResult(const QString& text) { helpPane_->setText(text); }

QString CMainFrame::HelpPaneText() const { return helpPane_->text(); }

void CMainFrame::HideProgress() {
  if (!progress_) return;
  // removeWidget takes the bar out of the status bar but does not delete it, so the deletion is a
  // separate step.
  statusBar()->removeWidget(progress_);
  delete progress_;
}

// Blocks until the user answers. Only OK gives true; Cancel, and Escape, which stands for it, give
// false.
bool CMainFrame::ShowLanguageWarning(const QString& windowName) {
  QApplication::beep();
  QMessageBox box(QMessageBox::Warning, N(STR_WARNING), ToQString(ComposeLanguageWarning(FromQString(windowName))),
                  QMessageBox::Ok | QMessageBox::Cancel, this);
  return box.exec() == QMessageBox::Ok;
}

void CMainFrame::SetChildWindow(int window, QWidget* child) {
  // Only the two known pages can be replaced, and a null child leaves the present page in place.
  if ((window != 0 && window != 1) || !child) return;
  QWidget* old = children_[window];
  // The new page goes in before the old one comes out. For page 0 the stack is briefly new, old,
  // status, and the removal leaves new at 0 and status at 1, so the indexes still match children_.
  stack_->insertWidget(window, child);
  if (old) {
    stack_->removeWidget(old);
    // Taking a widget out of the stack does not delete it. Deleting it later lets events that are
    // still being handled for it finish first.
    old->deleteLater();
  }
  children_[window] = child;
  // Inserting and removing pages can change which one the stack shows, so the page in current_ is
  // selected again.
  stack_->setCurrentIndex(current_);
}

// Finds the command interface of the status page by a cast at run time. The result is null while
// the plain placeholder is there or when the page is gone, so callers test it each time.
IStatusWindowCommands* CMainFrame::StatusWindow() const {
  return dynamic_cast<IStatusWindowCommands*>(children_[1].data());
}

// Passes the command on only while the status page is shown. The states are refreshed in either
// case, which also corrects a check mark that a click has flipped.
void CMainFrame::RunStatusCommand(int command) {
  if (IStatusWindowCommands* status = StatusWindow(); status && current_ == 1) status->RunCommand(command);
  UpdateCommandStates();
}

void CMainFrame::ActivateParamWindow() {
  // This must come before current_ changes, because the test asks whether the status page is still
  // the one being left.
  if (IStatusWindowCommands* status = StatusWindow(); status && current_ == 1) status->Deactivate();
  // Set before the calls below: LoadToolbar and ShowTitle read it to choose their contents.
  current_ = 0;
  stack_->setCurrentWidget(children_[0]);
  ShowMenusFor(0);
  LoadToolbar();
  ShowTitle();
  if (services_.document) services_.document->RefreshFrame();
  UpdateCommandStates();
}

// Returns false and leaves the shown page alone when there is no status window, transfers are
// unfinished or no drive is selected. The last two are checked only when coming from the parameter
// page, so a call while the status page is already shown just sets it up again.
bool CMainFrame::ActivateStatusWindow() {
  // The status window arrives with its own class; until then there is nothing to show.
  if (!children_[1] || children_[1]->objectName() == QLatin1String("StatusFrame")) return false;
  if (current_ == 0 && !WaitForTransfers()) return false;
  // The status window is made current only for a drive that was checked; without one the
  // parameter window stays.
  if (IStatusWindowCommands* status = StatusWindow(); status && current_ == 0 && !status->SelectDriveToShow()) {
    UpdateCommandStates();
    return false;
  }
  // Changed only after the checks have passed, so a refusal has nothing to undo.
  current_ = 1;
  stack_->setCurrentWidget(children_[1]);
  ShowMenusFor(1);
  LoadToolbar();
  ShowTitle();
  // Both pages share the status-bar panes, so the parameter page's help, range and default texts
  // are cleared here.
  SetStatusTexts(QString(), std::string(), std::string());
  // Called last, when menus, toolbar and title already belong to the status page.
  if (IStatusWindowCommands* status = StatusWindow()) status->Activate();
  UpdateCommandStates();
  return true;
}

// Waits, through the event loop, until the parameter document has no request outstanding,
// asking it every 100 ms.
bool CMainFrame::WaitForTransfers() {
  CParamDoc* doc = services_.document;
  // Reads and writes must both be finished. With none pending the method returns at once, without
  // touching the cursor.
  if (!doc || (doc->Drive().PendingReads().empty() && doc->Drive().PendingWrites().empty())) return true;
  // The wait runs the event loop, so the timer and other handlers of this frame can run before
  // this method returns.
  SetAppWaitCursor(true);
  // Zero means that nothing is outstanding and gives true. A negative result ends the loop as well
  // but gives false, and ActivateStatusWindow then stays on the parameter page.
  int left;
  while ((left = doc->Drive().ProcessCompletions()) > 0) EventLoopWaiter().WaitMs(100);
  SetAppWaitCursor(false);
  return left == 0;
}

// Sets the states from the current document, page and status window, not from earlier states, so
// it can be called at any time and as often as needed once the actions exist.
void CMainFrame::UpdateCommandStates() {
  CParamDoc* doc = services_.document;
  // Without a document the answer is false for each command, which greys out all the document
  // commands below.
  auto docEnabled = [doc](int c) { return doc && IsDocCommandEnabled(*doc, c); };
  const bool statusWindowExists = children_[1] && children_[1]->objectName() != QLatin1String("StatusFrame");
  const bool busy = doc && doc->Drive().IsBusy();
  Action(cmd::kParamWindow)->setEnabled(true);
  // From the parameter page the status window can be chosen only while the drive is not busy. On
  // the status page the command stays enabled.
  Action(cmd::kStatusWindow)->setEnabled(statusWindowExists && (current_ == 1 || !busy));
  Action(cmd::kNextWindow)->setEnabled(true);
  Action(cmd::kPreviousWindow)->setEnabled(true);
  // These commands depend only on whether the program supplied a callback for them.
  Action(cmd::kOptions)->setEnabled(static_cast<bool>(services_.showOptions));
  Action(cmd::kAbout)->setEnabled(static_cast<bool>(services_.showAbout));
  Action(cmd::kEdsMaintenance)->setEnabled(static_cast<bool>(services_.runEdsMaintenance));
  Action(cmd::kExit)->setEnabled(true);
  for (int c : {cmd::kCopy, cmd::kCut, cmd::kPaste}) Action(c)->setEnabled(true);
  UpdateEditActions();
  // The document's own commands.
  for (int c : {ID_PARAM_NEW, ID_PARAM_OPEN, ID_PARAM_CLOSE, ID_PARAM_SAVE, ID_PARAM_SAVE_AS, ID_DRIVE_INFO,
                ID_PARAM_CONVERT, ID_CONVERSION_REPORT, ID_ALL_DEFAULT, ID_STOP_COMMS, ID_FILE_PRINT,
                ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW, ID_PRINT_OPTIONS})
    Action(c)->setEnabled(docEnabled(c));
  // Null on the parameter page, which disables the start, stop, mode and trend commands there
  // without a separate test.
  IStatusWindowCommands* status = current_ == 1 ? StatusWindow() : nullptr;
  // Connect has a different owner on each page. On the parameter page it needs a document, a
  // session and the document's consent; on the status page that window decides.
  Action(ID_CONNECT)
      ->setEnabled(current_ == 0 ? doc && doc->Drive().GetSession() && docEnabled(ID_CONNECT)
                                 : status && status->IsCommandEnabled(ID_CONNECT));
  for (int c : {cmd::kStartDrive, cmd::kStopDrive, cmd::kSpeedMode, cmd::kTorqueMode})
    Action(c)->setEnabled(status && status->IsCommandEnabled(c));
  Action(cmd::kTrend)->setEnabled(status && status->IsCommandEnabled(cmd::kTrend));
  Action(cmd::kTrend)->setChecked(status && status->IsCommandChecked(cmd::kTrend));
  // Recent files.
  const auto entries = doc ? doc->Files().RecentFiles().Entries() : std::vector<std::string>{};
  for (int i = 0; i < static_cast<int>(CParamDocRecentFiles::kMaxEntries); ++i) {
    QAction* a = Action(ID_FILE_MRU_FIRST + i);
    const bool has = i < static_cast<int>(entries.size());
    a->setVisible(has);
    a->setEnabled(has);
    // Entry 0 with the path "/data/motor.kpf" is shown as "&1 motor.kpf", so the digit is the
    // mnemonic and the folder is left out.
    if (has) a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(ToQString(entries[i])).fileName()));
  }
  // Emitted last, so that a listener sees the finished states and can add its own. Commands not
  // named above, such as sorting and the selected-parameter ones, keep the state they had.
  emit commandStatesUpdated();
}

bool CMainFrame::event(QEvent* event) {
  // Fly-by prompts go to pane 0 as the menus and toolbar are hovered.
  if (event->type() == QEvent::StatusTip) {
    helpPane_->setText(static_cast<QStatusTipEvent*>(event)->tip());
    // Returning true ends the handling here. The default of QMainWindow would show the tip as a
    // temporary message, which hides the normal panes while it is up.
    return true;
  }
  return QMainWindow::event(event);
}

// Without a settings store the window opens maximised. A stored placement without a rectangle
// keeps Qt's default size and position.
void CMainFrame::RestorePlacementAndShow() {
  if (!services_.settings) {
    showMaximized();
    return;
  }
  const WindowPlacement placement = ReadPlacement(*services_.settings);
  if (placement.HasRect()) {
    std::vector<PlaceRect> screens;
    for (QScreen* s : QGuiApplication::screens()) {
      // The available geometry leaves out task bars and docks, so the window is not placed beneath
      // them.
      const QRect g = s->availableGeometry();
      screens.push_back({g.x(), g.y(), g.width(), g.height()});
    }
    // The screens may have changed since the rectangle was saved, so it is fitted to those present
    // now.
    const PlaceRect r = FitOntoScreens(placement.rect, screens);
    // Also set when the window is about to be maximised, because this becomes the size it returns
    // to afterwards.
    setGeometry(r.left, r.top, r.width, r.height);
  }
  if (placement.maximize)
    showMaximized();
  else
    show();
}

void CMainFrame::SavePlacement() {
  if (!services_.settings) return;
  WindowPlacement p;
  // The normal rectangle, also while maximised.
  const QRect r = isMaximized() || isFullScreen() ? normalGeometry() : geometry();
  // These values leave out the window frame, as setGeometry expects when the placement is
  // restored. With the outer position the window would move by the height of its title bar at each
  // start.
  p.rect = {r.x(), r.y(), r.width(), r.height()};
  // Only the maximised state is stored. Full screen has no entry of its own.
  p.maximize = isMaximized();
  WritePlacement(*services_.settings, p);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Saved before the questions, so the placement is stored even when the user then decides to keep
  // the window open.
  SavePlacement();
  // This flag skips both the wait for transfers and the question about unsaved changes.
  if (closingWithoutQuestions_) {
    event->accept();
    return;
  }
  // The result is not used: the question about changes follows either way. On the status page
  // there is no wait, since that page is entered only after the transfers have finished.
  if (current_ == 0) WaitForTransfers();
  // False means that the window must stay open, so the close event is refused.
  if (services_.document && !services_.document->Files().SaveModified()) {
    event->ignore();
    return;
  }
  event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag that carries URLs is accepted here. How many there are and whether they are local
  // files is checked only when they are dropped.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // One file opens; several at once do nothing.
  if (urls.size() != 1 || !urls.front().isLocalFile()) return;
  event->acceptProposedAction();
  // Opened after the drop has finished, so the source application is not held up by
  // message boxes the document may show.
  const QString path = urls.front().toLocalFile();
  // The frame is passed as context, so Qt drops the call if the frame is destroyed first. The path
  // is captured by value because the event is gone by then.
  QTimer::singleShot(0, this, [this, path] { OpenDroppedFile(path); });
}

// Returns false without a document; otherwise the result of opening is passed on.
bool CMainFrame::OpenDroppedFile(const QString& path) {
  CParamDoc* doc = services_.document;
  if (!doc) return false;
  // The document asks to save its changes first. The whole path, however long: a name cut
  // short would open another file or none.
  return doc->Files().OpenDocument(FromQString(path));
}

}  // namespace korvane
