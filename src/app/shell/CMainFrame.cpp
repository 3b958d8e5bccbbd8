/*
 * Shows the parameter window and the status window in one frame and keeps menus, toolbar, title
 * and status bar matched to the current one. The commands are made first, as QActions in a map
 * keyed by number, and menus and toolbar look them up there. The member current_ decides which
 * bars are shown and where shared commands such as Connect go. Document commands act on
 * services_.document and do nothing without one. A timer recomputes the enabled states, and
 * commandStatesUpdated then lets the parameter list set those of its own commands.
 */
#include "CMainFrame.h"

#include <algorithm>
#include <functional>
#include <optional>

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
#include "CEventLoopWaiter.h"
#include "CQtPrompts.h"
#include "CWriteHistoryWnd.h"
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
  // "Quit the application; prompts to save documents\nExit" puts the part before the line break in
  // the status bar and "Exit" in the tool tip.
  action->setStatusTip(prompt.section(QLatin1Char('\n'), 0, 0).trimmed());
  const QString tip = prompt.section(QLatin1Char('\n'), 1, 1).trimmed();
  // Without a second part the action's own text serves as tip. text() returns a copy, so the
  // action keeps the "&" that marks its mnemonic.
  action->setToolTip(tip.isEmpty() ? action->text().remove(QLatin1Char('&')) : tip);
}

// Toolbar contents by window and connection.
const std::vector<int> kParamToolbar = {ID_CONNECT,     cmd::kParamWindow, cmd::kStatusWindow, cmd::kMonitor,       0,
                                        ID_ALL_DEFAULT, ID_ALL_TO_DRIVE,   ID_ALL_FROM_DRIVE,  ID_STOP_COMMS,       0,
                                        ID_PARAM_NEW,   ID_PARAM_OPEN,     ID_PARAM_SAVE,      ID_FILE_PRINT_DIRECT};
// In both lists a 0 becomes a separator. Each other number needs a row in CreateActions, because
// LoadToolbar hands over what Action() returns without testing it.
const std::vector<int> kStatusToolbar = {ID_CONNECT, cmd::kParamWindow, cmd::kStatusWindow, cmd::kMonitor,
                                         0,          cmd::kTrend};

// Buttons whose picture changes when a drive is connected.
struct TwoPictures {
  int command;
  const char* plain;
  const char* connected;
};
// LoadToolbar sets these pictures whether or not the command is on the current toolbar, so the
// same action in a menu changes its picture too.
const TwoPictures kConnectedPictures[] = {
    {ID_CONNECT, ":/icons/connect.svg", ":/icons/connect-on.svg"},
    {ID_ALL_TO_DRIVE, ":/icons/to-drive.svg", ":/icons/to-drive-on.svg"},
    {ID_ALL_FROM_DRIVE, ":/icons/from-drive.svg", ":/icons/from-drive-on.svg"},
    {ID_STOP_COMMS, ":/icons/stop-comms.svg", ":/icons/stop-comms-on.svg"},
};

// One command of the frame: its menu text, picture, keys, status-bar prompt ("prompt\ntool
// tip"; none for commands whose tip is their text) and what it does.
struct ActionRow {
  int command = 0;
  QString text;
  const char* icon = nullptr;
  QList<QKeySequence> keys;
  // Unset leaves Qt's default tool tip, which is taken from the action's text, and no status-bar
  // prompt.
  std::optional<QString> prompt;
  // When empty, the action is made but not connected here; triggering it does nothing until
  // another object connects to it.
  std::function<void()> run;
  bool checkable = false;
};

std::string FileDescription(const CParamFileInfo* info) { return info ? info->description : std::string(); }

}  // namespace

CMainFrame::CMainFrame(const MainFrameServices& services, QWidget* parent) : QMainWindow(parent), services_(services) {
  InitAppResources();
  setObjectName(QStringLiteral("MainFrame"));
  titles_[0] = titles_[1] = N(STR_KORVANE);
  setAcceptDrops(true);
  setWindowIcon(QIcon(QStringLiteral(":/icons/korvane.svg")));

  stack_ = new QStackedWidget(this);
  stack_->setObjectName(QStringLiteral("ClientArea"));
  // The positions are the values of EFrameWindow, which also index children_, titles_ and the
  // stack. The object name "StatusFrame" marks the placeholder: while a widget of that name is in
  // place the status window counts as absent, so the real one must have another name.
  for (int i = 0; i < 2; ++i) {
    auto* placeholder = new QWidget(stack_);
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

  // Before the menus and the toolbar, which fetch their entries with Action() and would get null
  // pointers.
  CreateActions();
  toolbar_ = addToolBar(QString());
  toolbar_->setObjectName(QStringLiteral("MainToolbar"));
  toolbar_->setIconSize(QSize(32, 32));
  toolbar_->setMovable(true);
  toolbar_->setWindowTitle(tr("Toolbar"));
  CreateMenus();
  CreateStatusBar();
  ShowMenusFor(EFrameWindow::PARAMS);
  LoadToolbar();
  ShowTitle();

  // The platform's idle update of the commands: cheap, and keeps toolbar and accelerators
  // in step with the document and the connection.
  auto* idle = new QTimer(this);
  idle->setInterval(250);
  connect(idle, &QTimer::timeout, this, &CMainFrame::UpdateCommandStates);
  idle->start();
  // Run once by hand, because MakeAction leaves the actions disabled and the first timer tick is
  // 250 ms away.
  UpdateCommandStates();
}

CMainFrame::~CMainFrame() {
  // The focus moves while QWidget's destructor closes the window, when this frame's actions are
  // gone already: nothing of the frame may answer it then.
  disconnect(qApp, &QApplication::focusChanged, this, nullptr);
  // The child windows call back into the frame while they close (the list's undo stack empties,
  // the status panes change): they go while the frame is still whole.
  for (QPointer<QWidget>& child : children_) delete child.data();
}

QAction* CMainFrame::MakeAction(int command, const QString& text, const QString& icon) {
  auto* action = new QAction(text, this);
  action->setObjectName(QStringLiteral("cmd%1").arg(command));
  action->setData(command);
  if (!icon.isEmpty()) action->setIcon(QIcon(icon));
  // Stays disabled until UpdateCommandStates, or the window that owns the command, enables it. A
  // new command without such a rule cannot be triggered.
  action->setEnabled(false);
  // Every command stays reachable by its accelerator whichever menu is shown.
  addAction(action);
  // Each number may be made only once: a second action would replace the entry while the first
  // lived on as a child of the frame, with its shortcut still registered.
  actions_[command] = action;
  return action;
}

// Null for a number that was never made. UpdateCommandStates and LoadToolbar use the result
// untested, so a command added to their lists needs a row in CreateActions as well.
QAction* CMainFrame::Action(int command) const {
  const auto it = actions_.find(command);
  return it == actions_.end() ? nullptr : it->second;
}

// Collects the commands as table rows and turns them into actions in one loop at the end. Adding
// one takes a row here, a place in a menu or toolbar if it is to be seen, and a rule that enables
// it.
void CMainFrame::CreateActions() {
  using QKS = QKeySequence;
  // What the document's commands do: the document's handler, while there is a document.
  const auto onDocument = [this](auto handler) -> std::function<void()> {
    // The document is looked up when the command runs and not when the action is made, because the
    // frame is constructed before the document exists.
    return [this, handler] {
      if (services_.document) (services_.document->*handler)();
    };
  };
  // The same for the commands of the document's files and of its drive side.
  const auto onFiles = [this](auto handler) -> std::function<void()> {
    return [this, handler] {
      if (services_.document) (services_.document->Files().*handler)();
    };
  };
  const auto onDrive = [this](auto handler) -> std::function<void()> {
    return [this, handler] {
      if (services_.document) (services_.document->Drive().*handler)();
    };
  };
  const auto print = [this](PrintKind kind) -> std::function<void()> {
    return [this, kind] {
      CParamDoc* doc = services_.document;
      if (!doc || !doc->HasSet()) return;
      // Requests still outstanding: the user may keep them, and then nothing is printed.
      if (doc->Drive().GetSession() && doc->Drive().GetSession()->AskAbortRequests(false) == 0) return;
      PrintFromWindow(this, doc->Printer(), kind);
    };
  };
  // With two windows, next and previous are both "the other one".
  const auto otherWindow = [this] {
    // ActivateParamWindow returns nothing, so the comma expression supplies true; both branches
    // then have the bool type of ActivateStatusWindow. The result itself is not used.
    current_ == EFrameWindow::PARAMS ? ActivateStatusWindow() : (ActivateParamWindow(), true);
  };
  const auto status = [this](int command) -> std::function<void()> {
    return [this, command] { RunStatusCommand(command); };
  };
  const auto forward = [this](const char* slot) -> std::function<void()> {
    // Only the pointer is captured, so the slot name has to live as long as the action. The
    // callers pass string literals, which do.
    return [this, slot] { ForwardToFocus(slot); };
  };
  const auto history = [this](bool undo) -> std::function<void()> { return [this, undo] { RunEditHistory(undo); }; };

  // Every command of the frame in the order it is made. Commands without a handler are
  // connected by the window that owns them; those without a picture on the toolbar get it
  // from LoadToolbar when it depends on the connection.
  std::vector<ActionRow> rows = {
      // Window menu and frame commands.
      {cmd::kParamWindow,
       MenuText(STR_MENU_DRIVE_PARAMETERS),
       ":/icons/params.svg",
       {QKS(Qt::Key_F6)},
       tr("Activate the Drive Parameters window\nDrive Parameters"),
       [this] { ActivateParamWindow(); },
       false},
      {cmd::kStatusWindow,
       MenuText(STR_MENU_DRIVE_STATUS),
       ":/icons/status.svg",
       {QKS(Qt::Key_F7)},
       tr("Activate the Drive Status window\nDrive Status"),
       [this] { ActivateStatusWindow(); },
       false},
      {cmd::kMonitor,
       tr("&Monitor Drives"),
       ":/icons/monitor.svg",
       {QKS(Qt::Key_F8)},
       N(STR_CMD_MONITOR_WINDOW),
       {},
       false},
      {cmd::kWriteHistory,
       tr("Write &History"),
       {},
       {},
       tr("List the values written to drives\nWrite History"),
       [this] { ShowWriteHistoryWindow(this); },
       false},
      {ID_CONNECT,
       tr("&Connect"),
       {},
       {QKS(Qt::Key_F5)},
       N(STR_CMD_CONNECTIONS_WINDOW),
       [this] {
         // The parameter window's Connect; the status window brings its own.
         if (current_ == EFrameWindow::PARAMS && services_.document) services_.document->Drive().ConnectDrive();
         if (current_ == EFrameWindow::STATUS) RunStatusCommand(ID_CONNECT);
         // Connecting can change which commands apply; this shows it at once instead of at the
         // next timer tick.
         UpdateCommandStates();
       },
       false},
      {cmd::kFindDrives,
       tr("&Find Drives..."),
       ":/icons/find-drives.svg",
       {},
       tr("Search a link for drives and connect to one of them\nFind Drives"),
       [this] {
         // Connect as the current window does it, its dialog opening on the search.
         if (services_.findDrives) services_.findDrives([this] { Action(ID_CONNECT)->trigger(); });
       },
       false},
      {cmd::kEdsMaintenance,
       MenuText(STR_MENU_EDS_MAINTENANCE),
       {},
       {},
       tr("Add, remove and inspect the electronic data sheets\nEDS Maintenance"),
       [this] {
         if (services_.runEdsMaintenance) services_.runEdsMaintenance(this);
       },
       false},
      {cmd::kOptions,
       MenuText(STR_MENU_OPTIONS),
       {},
       {},
       tr("Choose the language Korvane shows its texts in\nOptions"),
       [this] {
         if (services_.showOptions) services_.showOptions(this);
       },
       false},
      {cmd::kAbout,
       MenuText(STR_MENU_ABOUT),
       {},
       {},
       tr("Display program information, version number and copyright\nAbout"),
       [this] {
         if (services_.showAbout) services_.showAbout(this);
       },
       false},
      {cmd::kExit,
       MenuText(STR_MENU_EXIT),
       {},
       {QKS(Qt::CTRL | Qt::Key_Q)},
       tr("Quit the application; prompts to save documents\nExit"),
       [this] { close(); },
       false},

      // Parameter document.
      {ID_PARAM_NEW,
       tr("&New..."),
       ":/icons/new.svg",
       {QKS(Qt::CTRL | Qt::Key_N)},
       N(STR_CMD_NEW_LIST),
       onFiles(&CParamDocFiles::OnNew),
       false},
      {ID_PARAM_OPEN,
       tr("&Open..."),
       ":/icons/open.svg",
       {QKS(Qt::CTRL | Qt::Key_O)},
       N(STR_CMD_OPEN_LIST),
       onFiles(&CParamDocFiles::OnOpen),
       false},
      {ID_PARAM_CLOSE, tr("&Close"), {}, {}, N(STR_CMD_CLOSE_FILE), onFiles(&CParamDocFiles::OnClose), false},
      {ID_PARAM_SAVE,
       tr("&Save"),
       ":/icons/save.svg",
       {QKS(Qt::CTRL | Qt::Key_S)},
       N(STR_CMD_SAVE_LIST),
       onFiles(&CParamDocFiles::OnSave),
       false},
      {ID_PARAM_SAVE_AS, tr("Save &As..."), {}, {}, N(STR_CMD_SAVE_AS), onFiles(&CParamDocFiles::OnSaveAs), false},
      {ID_DRIVE_INFO,
       tr("Drive &Information..."),
       {},
       {},
       N(STR_CMD_DRIVE_INFO),
       onFiles(&CParamDocFiles::OnDriveInfo),
       false},
      {ID_PARAM_CONVERT, tr("Conve&rt..."), {}, {}, N(STR_CMD_CONVERT), onFiles(&CParamDocFiles::OnConvert), false},
      {ID_CONVERSION_REPORT,
       tr("Conversion Re&port..."),
       {},
       {},
       tr("Show what the conversion did with each parameter\nConversion Report"),
       onFiles(&CParamDocFiles::OnConversionReport),
       false},
      {ID_FILE_PRINT,
       MenuText(STR_MENU_PRINT),
       {},
       {QKS(Qt::CTRL | Qt::Key_P)},
       N(STR_CMD_PRINT),
       print(PrintKind::WithDialog),
       false},
      {ID_FILE_PRINT_PREVIEW,
       MenuText(STR_MENU_PRINT_PREVIEW),
       {},
       {},
       tr("Display full pages\nPrint Preview"),
       print(PrintKind::Preview),
       false},
      {ID_PRINT_OPTIONS,
       tr("Page Set&up..."),
       {},
       {},
       N(STR_CMD_PRINT_OPTIONS),
       [this] {
         if (services_.document && services_.document->HasSet()) RunPageSetup(this, services_.document->Printer());
       },
       false},
      {ID_FILE_PRINT_DIRECT, tr("Print"), ":/icons/print.svg", {}, N(STR_CMD_PRINT), print(PrintKind::Direct), false},
  };
  // The command numbers and the prompt numbers both have to be consecutive: entry 2 is
  // ID_FILE_MRU_FIRST + 2 with the prompt STR_CMD_OPEN_RECENT_1 + 2. The text is left empty, as
  // UpdateCommandStates fills in the file name.
  for (int i = 0; i < static_cast<int>(CParamDocRecentFiles::kMaxEntries); ++i)
    rows.push_back({ID_FILE_MRU_FIRST + i,
                    {},
                    {},
                    {},
                    N(STR_CMD_OPEN_RECENT_1 + i),
                    [this, i] {
                      if (services_.document) services_.document->Files().OpenRecent(static_cast<size_t>(i));
                    },
                    false});

  const std::vector<ActionRow> listAndStatus = {
      // Transfers and the parameter list (the list's commands come with the parameter window).
      {ID_ALL_DEFAULT,
       tr("All &Default"),
       ":/icons/all-default.svg",
       {},
       N(STR_CMD_ALL_DEFAULT),
       onDocument(&CParamDoc::OnAllDefault),
       false},
      {ID_ALL_TO_DRIVE, tr("All &To Drive"), {}, {}, N(STR_CMD_ALL_TO_DRIVE), {}, false},
      {ID_ALL_FROM_DRIVE, tr("All &From Drive"), {}, {}, N(STR_CMD_ALL_FROM_DRIVE), {}, false},
      {ID_STOP_COMMS,
       tr("Stop &Comms"),
       {},
       {QKS(Qt::CTRL | Qt::Key_B)},
       N(STR_CMD_STOP_COMMS),
       onDrive(&CParamDocDrive::OnStopComms),
       false},
      {cmd::kSelectedDefault, MenuText(STR_MENU_SELECTED_DEFAULT), {}, {QKS(Qt::CTRL | Qt::Key_D)}, {}, {}, false},
      {cmd::kSelectedToDrive, MenuText(STR_MENU_SELECTED_TO_DRIVE), {}, {QKS(Qt::CTRL | Qt::Key_T)}, {}, {}, false},
      {cmd::kSelectedFromDrive, MenuText(STR_MENU_SELECTED_FROM_DRIVE), {}, {QKS(Qt::CTRL | Qt::Key_R)}, {}, {}, false},
      {cmd::kProperties, MenuText(STR_MENU_PROPERTIES), {}, {QKS(Qt::ALT | Qt::Key_Return)}, {}, {}, false},
      {cmd::kFind, MenuText(STR_MENU_FIND), {}, {QKS(Qt::CTRL | Qt::Key_F)}, {}, {}, false},
      {cmd::kFindNext, tr("Find &Next"), {}, {QKS(Qt::Key_F3)}, {}, {}, false},
      {cmd::kFindPrevious, tr("Find &Previous"), {}, {QKS(Qt::SHIFT | Qt::Key_F3)}, {}, {}, false},
      {cmd::kCompareWithDrive,
       tr("Co&mpare with Drive"),
       {},
       {},
       tr("Read the listed parameters from the drive and mark the ones that differ, without changing the file\nCompare with Drive"),
       {},
       false},
      {cmd::kSelectAll, MenuText(STR_MENU_SELECT_ALL), {}, {QKS(Qt::CTRL | Qt::Key_A)}, {}, {}, false},
      {cmd::kSortFirst + 0, tr("&Access"), {}, {}, {}, {}, true},
      {cmd::kSortFirst + 1, tr("&Screen"), {}, {}, {}, {}, true},
      {cmd::kSortFirst + 2, tr("&Description"), {}, {}, {}, {}, true},
      {cmd::kSortFirst + 3, tr("&Value"), {}, {}, {}, {}, true},
      {cmd::kSortFirst + 4, tr("&Unit"), {}, {}, {}, {}, true},
      {cmd::kSortFirst + 5, tr("&Modified"), {}, {}, {}, {}, true},

      // Status window controls (they come with the status window).
      {cmd::kStartDrive, MenuText(STR_MENU_START), {}, {QKS(Qt::Key_F9)}, {}, status(cmd::kStartDrive), false},
      {cmd::kStopDrive, MenuText(STR_MENU_STOP), {}, {QKS(Qt::Key_F10)}, {}, status(cmd::kStopDrive), false},
      {cmd::kSpeedMode, MenuText(STR_MENU_SPEED_MODE), {}, {QKS(Qt::Key_F11)}, {}, status(cmd::kSpeedMode), false},
      {cmd::kTorqueMode, MenuText(STR_MENU_TORQUE_MODE), {}, {QKS(Qt::Key_F12)}, {}, status(cmd::kTorqueMode), false},
      {cmd::kTrend,
       tr("Trend"),
       ":/icons/trend.svg",
       {},
       tr("Show the trend of the drive's values\nTrend"),
       status(cmd::kTrend),
       true},

      // Clipboard commands with their aliases: they act on the focused text field.
      {cmd::kCopy,
       tr("&Copy"),
       {},
       {QKS(Qt::CTRL | Qt::Key_C), QKS(Qt::CTRL | Qt::Key_Insert)},
       {},
       forward("copy"),
       false},
      {cmd::kCut,
       tr("Cu&t"),
       {},
       {QKS(Qt::CTRL | Qt::Key_X), QKS(Qt::SHIFT | Qt::Key_Delete)},
       {},
       forward("cut"),
       false},
      {cmd::kPaste,
       tr("&Paste"),
       {},
       {QKS(Qt::CTRL | Qt::Key_V), QKS(Qt::SHIFT | Qt::Key_Insert)},
       {},
       forward("paste"),
       false},
      {cmd::kUndo,
       tr("&Undo"),
       {},
       {QKS(Qt::CTRL | Qt::Key_Z), QKS(Qt::ALT | Qt::Key_Backspace)},
       {},
       history(true),
       false},
      {cmd::kRedo,
       tr("&Redo"),
       {},
       {QKS(Qt::CTRL | Qt::Key_Y), QKS(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
       {},
       history(false),
       false},

      // Window cycling.
      {cmd::kNextWindow, tr("Next Window"), {}, {QKS(Qt::CTRL | Qt::Key_Tab)}, {}, otherWindow, false},
      {cmd::kPreviousWindow,
       tr("Previous Window"),
       {},
       {QKS(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab)},
       {},
       otherWindow,
       false},
      {cmd::kCloseWindow, tr("Close Window"), {}, {QKS(Qt::CTRL | Qt::Key_F4)}, {}, {}, false},
  };
  rows.insert(rows.end(), listAndStatus.begin(), listAndStatus.end());

  for (const ActionRow& row : rows) {
    QAction* a = MakeAction(row.command, row.text, row.icon ? QString::fromLatin1(row.icon) : QString());
    // Takes the aliases as well: Copy answers to Ctrl+C and to Ctrl+Insert. The first key in the
    // list is the one the menus display, so the usual one has to come first.
    if (!row.keys.isEmpty()) a->setShortcuts(row.keys);
    // After MakeAction has set the text, which SetPrompt falls back on for the tool tip.
    if (row.prompt) SetPrompt(a, *row.prompt);
    a->setCheckable(row.checkable);
    if (row.run) connect(a, &QAction::triggered, this, row.run);
  }
  // What Undo and Redo act on follows the focus.
  connect(qApp, &QApplication::focusChanged, this, [this] { UpdateEditActions(); });
}

// Calls the slot by name, so a focused widget of any class works if it has a copy, cut or paste
// slot. For one without it Qt logs a warning and nothing else happens.
void CMainFrame::ForwardToFocus(const char* slot) {
  QWidget* focus = QApplication::focusWidget();
  if (focus) QMetaObject::invokeMethod(focus, slot);
}

namespace {

// A text field that undoes its own typing.
QLineEdit* FocusedTextField() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

}  // namespace

// Puts the parameter list's history behind Undo and Redo. The two signals refresh both actions
// whenever the stack moves, and the callback can withhold the stack for a time without removing
// it. A null stack means that the list has nothing to offer.
void CMainFrame::SetListUndo(QUndoStack* stack, std::function<bool()> active) {
  listUndo_ = stack;
  listUndoActive_ = std::move(active);
  if (stack) {
    connect(stack, &QUndoStack::indexChanged, this, &CMainFrame::UpdateEditActions);
    connect(stack, &QUndoStack::cleanChanged, this, &CMainFrame::UpdateEditActions);
  }
  UpdateEditActions();
}

// The stack counts only in the parameter window. A missing callback means yes, and the callback is
// asked last, once the window and the stack have been found right.
bool CMainFrame::ListUndoActive() const {
  return current_ == EFrameWindow::PARAMS && listUndo_ && (!listUndoActive_ || listUndoActive_());
}

// A focused text field comes before the list, so Ctrl+Z while typing takes back typing and not a
// parameter change. For the list the frame only emits a request; the receiver joined by
// ConnectListCommands carries it out.
void CMainFrame::RunEditHistory(bool undo) {
  if (QLineEdit* field = FocusedTextField()) {
    undo ? field->undo() : field->redo();
    return;
  }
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
  // A true active implies that listUndo_ is not null, so the short-circuit also guards the
  // pointer, here and in the texts below.
  const bool canUndo = active && listUndo_->canUndo();
  const bool canRedo = active && listUndo_->canRedo();
  // Qt reads a single "&" in an action's text as a mnemonic. Doubled, it is displayed as written:
  // a change named "Gain & Offset" is set as "Gain && Offset" and reads like the original.
  const auto shown = [](QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); };
  undo->setText(canUndo ? tr("&Undo %1").arg(shown(listUndo_->undoText())) : tr("&Undo"));
  redo->setText(canRedo ? tr("&Redo %1").arg(shown(listUndo_->redoText())) : tr("&Redo"));
  undo->setEnabled(canUndo);
  redo->setEnabled(canRedo);
}

// Builds the menus of both windows once; ShowMenusFor later only chooses among them. One action
// may sit in several places, as Exit does in both File menus, and a change to its state shows in
// all of them.
void CMainFrame::CreateMenus() {
  // The parameter window's menu bar.
  paramFileMenu_ = new QMenu(tr("&File"), this);
  for (int c : {ID_PARAM_NEW, ID_PARAM_OPEN, ID_PARAM_CLOSE, ID_PARAM_SAVE, ID_PARAM_SAVE_AS})
    paramFileMenu_->addAction(Action(c));
  paramFileMenu_->addSeparator();
  for (int c : {ID_DRIVE_INFO, ID_PARAM_CONVERT, ID_CONVERSION_REPORT}) paramFileMenu_->addAction(Action(c));
  paramFileMenu_->addSeparator();
  for (int c : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_PRINT_OPTIONS}) paramFileMenu_->addAction(Action(c));
  recentMenuAnchor_ = paramFileMenu_;
  paramFileMenu_->addSeparator();
  // All entries are added now, and UpdateCommandStates hides those that have no file. With none
  // visible, QMenu folds the separators around them into one.
  for (int i = 0; i < static_cast<int>(CParamDocRecentFiles::kMaxEntries); ++i)
    paramFileMenu_->addAction(Action(ID_FILE_MRU_FIRST + i));
  paramFileMenu_->addSeparator();
  paramFileMenu_->addAction(Action(cmd::kExit));
  // The last idle update may be up to 250 ms old, so the states are brought up to date just before
  // the menu is seen. The menus below do the same.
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
  // The six sort commands are numbered without gaps from kSortFirst, and they appear in the order
  // of their rows in CreateActions.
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
  // Keeps the menu from being empty until SetReplaced fills it from the document.
  groupsMenu_->addSeparator();

  // The status window's menu bar.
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
  for (int c : {cmd::kParamWindow, cmd::kStatusWindow, cmd::kMonitor, ID_CONNECT, cmd::kFindDrives})
    windowMenu_->addAction(Action(c));
  windowMenu_->addAction(Action(cmd::kWriteHistory));
  windowMenu_->addSeparator();
  windowMenu_->addAction(Action(cmd::kEdsMaintenance));
  windowMenu_->addAction(Action(cmd::kOptions));
  connect(windowMenu_, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandStates);
  helpMenu_ = new QMenu(tr("&Help"), this);
  helpMenu_->addAction(Action(cmd::kAbout));
}

void CMainFrame::ShowMenusFor(EFrameWindow window) {
  QMenuBar* bar = menuBar();
  // Takes the menus off the bar without deleting them. Their parent is the frame, which is why the
  // same menus can be put back at each change of window.
  bar->clear();
  if (window == EFrameWindow::PARAMS) {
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
  // A label otherwise asks for the full width of its text, and a long prompt would then force the
  // window wider. With a minimum of 1 the prompt is cut off instead.
  helpPane_->setMinimumWidth(1);
  bar->addWidget(helpPane_, 1);
  rangePane_ = new QLabel(bar);
  rangePane_->setObjectName(QStringLiteral("RangePane"));
  rangePane_->setMinimumWidth(220);
  // Permanent widgets sit at the right end, and temporary status-bar messages do not cover them.
  bar->addPermanentWidget(rangePane_);
  edgePane_ = new QLabel(bar);
  edgePane_->setObjectName(QStringLiteral("EdgePane"));
  edgePane_->setFixedWidth(5);
  edgePane_->setFrameShape(QFrame::NoFrame);
  bar->addPermanentWidget(edgePane_);
}

std::vector<int> CMainFrame::ToolbarCommands() const { return toolbarCommands_; }

// Works from current_ and connectedToolbar_, so it has to be called after either of them changes.
// Clearing the toolbar does not delete the commands, which belong to the frame.
void CMainFrame::LoadToolbar() {
  toolbarCommands_ = current_ == EFrameWindow::PARAMS ? kParamToolbar : kStatusToolbar;
  toolbar_->clear();
  for (int c : toolbarCommands_) {
    if (c == 0) {
      toolbar_->addSeparator();
      continue;
    }
    toolbar_->addAction(Action(c));
  }
  // The connected pictures: the status toolbar is only ever shown connected.
  const bool connected = current_ == EFrameWindow::STATUS || connectedToolbar_;
  for (const TwoPictures& p : kConnectedPictures) {
    Action(p.command)->setIcon(QIcon(QString::fromLatin1(connected ? p.connected : p.plain)));
    // Records which picture was chosen, because a QIcon does not tell which file it was made from.
    Action(p.command)->setProperty("connectedPicture", connected);
  }
  update();
}

void CMainFrame::SetConnectedToolbar(bool connected) {
  connectedToolbar_ = connected;
  LoadToolbar();
}

// Stores the title part of one window, which need not be the current one; the other part is shown
// when its window is activated. A missing fileInfo is passed on as null and so stays distinct from
// a file whose description is empty. The pointers are used during the call and not kept.
void CMainFrame::SetTitleInfo(EFrameWindow window, const CEdsFile* sheet, const CModelInfo* model,
                              const CParamFileInfo* fileInfo, bool limp) {
  const std::string description = FileDescription(fileInfo);
  titles_[static_cast<int>(window)] =
      ToQString(ComposeTitlePart(sheet, model, fileInfo ? &description : nullptr, limp));
  ShowTitle();
}

void CMainFrame::UpdateTitle(const ParamDocTitle& title) {
  SetTitleInfo(EFrameWindow::PARAMS, title.sheet, title.model ? &*title.model : nullptr, title.fileInfo,
               title.limpMode);
}

QString CMainFrame::ComposedTitle() const {
  return ToQString(ComposeFrameTitle(FromQString(titles_[static_cast<int>(current_)]), current_));
}

void CMainFrame::ShowTitle() {
  const QString title = ComposedTitle();
  // Compared first, so callers may ask for the title as often as they like and titleChanged is
  // still emitted only when the text differs.
  if (title != windowTitle()) {
    setWindowTitle(title);
    emit titleChanged(title);
  }
}

void CMainFrame::SetReplaced() {
  if (services_.document) RebuildGroupsMenu(BuildGroupsMenu(*services_.document));
}

void CMainFrame::RebuildGroupsMenu(const GroupsMenu& menu) {
  // Also deletes the old entries, which belong to this menu, and their connections with them; no
  // entry of the previous set can still emit groupChosen.
  groupsMenu_->clear();
  groupsMenu_->setTitle(ToQString(menu.title.empty() ? LoadString(STR_GROUPS) : menu.title));
  // Without groups the menu holds just a separator. Favourites is then left out too, even if
  // menu.favourites is set.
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
    // Holding the action in the lambda is sound because it is also the sender: the connection ends
    // when the action is deleted.
    connect(a, &QAction::triggered, this,
            [this, a] { emit groupChosen(a->data().toInt(), a->property("groupKey").toString()); });
  }
  if (menu.favourites) {
    groupsMenu_->addSeparator();
    // Has no key of its own and reports an empty one, so a receiver has to recognise it by
    // ID_GROUP_FAVOURITES.
    QAction* a = groupsMenu_->addAction(tr("&Favourites"));
    a->setObjectName(QStringLiteral("FavouritesGroup"));
    a->setData(ID_GROUP_FAVOURITES);
    a->setCheckable(true);
    connect(a, &QAction::triggered, this, [this] { emit groupChosen(ID_GROUP_FAVOURITES, QString()); });
  }
}

void CMainFrame::SetStatusTexts(const QString& help, const std::string& range, const std::string& defaultText) {
  helpPane_->setText(help);
  rangePane_->setText(ToQString(ComposeRangeDefaultText(range, defaultText)));
}

void CMainFrame::ShowProgress() {
  // Removes a bar left from an earlier transfer, so that two never stand side by side.
  HideProgress();
  progress_ = new QProgressBar(statusBar());
  progress_->setObjectName(QStringLiteral("TransferProgress"));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  progress_->setFixedWidth(200);
  // Position 0 puts the bar to the left of the help pane, which gives up the space for it.
  statusBar()->insertWidget(0, progress_);
  progress_->show();
}

void CMainFrame::SetProgress(int percent) {
  if (progress_) progress_->setValue(percent);
}

void CMainFrame::SetProgressCount(int done, int total, const QString& text) {
  if (!progress_) return;
  // A total of 0 would make the range 0 to 0, which Qt displays as a moving busy bar, so the
  // maximum is at least 1.
  progress_->setRange(0, std::max(total, 1));
  // QProgressBar ignores a value outside its range. Clamped, a count of 7 out of 5 shows a full
  // bar instead of leaving the old value.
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
  // Only takes the bar out of the layout and hides it; the deletion has to be done separately.
  statusBar()->removeWidget(progress_);
  delete progress_;
}

// True lets the caller go on. Cancel, and closing the box without a button, both give false.
bool CMainFrame::ShowLanguageWarning(const QString& windowName) {
  QApplication::beep();
  QMessageBox box(QMessageBox::Warning, N(STR_WARNING), ToQString(ComposeLanguageWarning(FromQString(windowName))),
                  QMessageBox::Ok | QMessageBox::Cancel, this);
  return box.exec() == QMessageBox::Ok;
}

void CMainFrame::SetChildWindow(EFrameWindow window, QWidget* child) {
  if (!child) return;
  const int place = static_cast<int>(window);
  QWidget* old = children_[place];
  // Inserting first moves the rest up by one and removing the old widget moves it back. For place
  // 0 the status window goes from 1 to 2 and returns to 1, so the positions match EFrameWindow
  // again. The stack becomes the new child's parent.
  stack_->insertWidget(place, child);
  if (old) {
    stack_->removeWidget(old);
    // The stack does not delete what it gives up. Deletion waits for the event loop, so code of
    // the old widget that is still running can finish.
    old->deleteLater();
  }
  children_[place] = child;
  // Set again because the insertion and the removal can change which page the stack shows.
  stack_->setCurrentIndex(static_cast<int>(current_));
}

// Null for the placeholder, which is a plain QWidget, so the callers' null tests also cover the
// time before the real window is set.
IStatusWindowCommands* CMainFrame::StatusWindow() const { return dynamic_cast<IStatusWindowCommands*>(StatusFrame()); }

void CMainFrame::RunStatusCommand(int command) {
  // The actions hang on the frame and their keys are not tied to a menu being shown. This test
  // keeps a command such as Start from reaching the drive while the parameter window is current.
  if (IStatusWindowCommands* status = StatusWindow(); status && current_ == EFrameWindow::STATUS)
    status->RunCommand(command);
  UpdateCommandStates();
}

void CMainFrame::ActivateParamWindow() {
  // Called while the status window is still current and only when leaving it, so choosing the
  // parameter window twice does not deactivate it twice.
  if (IStatusWindowCommands* status = StatusWindow(); status && current_ == EFrameWindow::STATUS) status->Deactivate();
  // Set before the calls below, because LoadToolbar and ShowTitle read it.
  current_ = EFrameWindow::PARAMS;
  stack_->setCurrentWidget(ParamFrame());
  ShowMenusFor(EFrameWindow::PARAMS);
  LoadToolbar();
  ShowTitle();
  // ActivateStatusWindow emptied the status-bar panes, so the document is asked to bring the frame
  // up to date.
  if (services_.document) services_.document->RefreshFrame();
  UpdateCommandStates();
}

// False means that the switch was refused: no status window yet, transfers not finished, or no
// drive selected. These tests come before current_ changes, so a refusal leaves menus, toolbar and
// title as they were.
bool CMainFrame::ActivateStatusWindow() {
  // The status window arrives with its own class; until then there is nothing to show.
  if (!StatusFrame() || StatusFrame()->objectName() == QLatin1String("StatusFrame")) return false;
  // Asked only when coming from the parameter window. With the status window already current, the
  // wait and the drive selection are both skipped.
  if (current_ == EFrameWindow::PARAMS && !WaitForTransfers()) return false;
  // The status window is made current only for a drive that was checked; without one the
  // parameter window stays.
  if (IStatusWindowCommands* status = StatusWindow();
      status && current_ == EFrameWindow::PARAMS && !status->SelectDriveToShow()) {
    UpdateCommandStates();
    return false;
  }
  current_ = EFrameWindow::STATUS;
  stack_->setCurrentWidget(StatusFrame());
  ShowMenusFor(EFrameWindow::STATUS);
  LoadToolbar();
  ShowTitle();
  // The panes still hold the texts of the parameter list, which do not apply to the status window.
  SetStatusTexts(QString(), std::string(), std::string());
  // Last, when the frame already shows the window with its own menus and toolbar.
  if (IStatusWindowCommands* status = StatusWindow()) status->Activate();
  UpdateCommandStates();
  return true;
}

// Waits, through the event loop, until the parameter document has no request outstanding,
// asking it every 100 ms.
bool CMainFrame::WaitForTransfers() {
  CParamDoc* doc = services_.document;
  // With nothing outstanding the method returns before the wait cursor appears, so a plain change
  // of window does not flicker.
  if (!doc || (doc->Drive().PendingReads().empty() && doc->Drive().PendingWrites().empty())) return true;
  SetAppWaitCursor(true);
  // Holds the number of requests left. A negative result ends the loop too and makes the method
  // return false, which stops ActivateStatusWindow from switching. Events are still handled
  // between the rounds, so the window can repaint during the wait.
  int left;
  while ((left = doc->Drive().ProcessCompletions()) > 0) EventLoopWaiter().WaitMs(100);
  SetAppWaitCursor(false);
  return left == 0;
}

// Sets the states of the frame's commands from current_, the document and the status window. The
// timer runs it four times a second, so nothing here may wait or ask. The list's commands, such as
// the sort orders and Find, are not touched: they belong to whoever listens to the signal at the
// end.
void CMainFrame::UpdateCommandStates() {
  CParamDoc* doc = services_.document;
  auto docEnabled = [doc](int c) { return doc && IsDocCommandEnabled(*doc, c); };
  const bool statusWindowExists = StatusFrame() && StatusFrame()->objectName() != QLatin1String("StatusFrame");
  const bool busy = doc && doc->Drive().IsBusy();
  Action(cmd::kParamWindow)->setEnabled(true);
  // Leaving the parameter window would have to wait for its transfers, so the command is withheld
  // while the document is busy. In the status window itself it stays available.
  Action(cmd::kStatusWindow)->setEnabled(statusWindowExists && (current_ == EFrameWindow::STATUS || !busy));
  Action(cmd::kNextWindow)->setEnabled(true);
  Action(cmd::kPreviousWindow)->setEnabled(true);
  // A callback that was not supplied leaves its command disabled, here and in the next two lines.
  Action(cmd::kOptions)->setEnabled(static_cast<bool>(services_.showOptions));
  Action(cmd::kAbout)->setEnabled(static_cast<bool>(services_.showAbout));
  Action(cmd::kEdsMaintenance)->setEnabled(static_cast<bool>(services_.runEdsMaintenance));
  Action(cmd::kWriteHistory)->setEnabled(true);
  Action(cmd::kExit)->setEnabled(true);
  // Enabled without a look at the focus, because a disabled action would not answer its keys
  // either; ForwardToFocus finds out whether anything can be done.
  for (int c : {cmd::kCopy, cmd::kCut, cmd::kPaste}) Action(c)->setEnabled(true);
  UpdateEditActions();
  // The document's own commands.
  for (int c : {ID_PARAM_NEW, ID_PARAM_OPEN, ID_PARAM_CLOSE, ID_PARAM_SAVE, ID_PARAM_SAVE_AS, ID_DRIVE_INFO,
                ID_PARAM_CONVERT, ID_CONVERSION_REPORT, ID_ALL_DEFAULT, ID_STOP_COMMS, ID_FILE_PRINT,
                ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW, ID_PRINT_OPTIONS})
    Action(c)->setEnabled(docEnabled(c));
  // Null whenever the parameter window is current, which is what disables the drive controls and
  // clears the Trend mark below.
  IStatusWindowCommands* status = current_ == EFrameWindow::STATUS ? StatusWindow() : nullptr;
  Action(ID_CONNECT)
      ->setEnabled(current_ == EFrameWindow::PARAMS ? doc && doc->Drive().GetSession() && docEnabled(ID_CONNECT)
                                                    : status && status->IsCommandEnabled(ID_CONNECT));
  // Finding drives ends in a connection: available where Connect is.
  Action(cmd::kFindDrives)->setEnabled(services_.findDrives && Action(ID_CONNECT)->isEnabled());
  for (int c : {cmd::kStartDrive, cmd::kStopDrive, cmd::kSpeedMode, cmd::kTorqueMode})
    Action(c)->setEnabled(status && status->IsCommandEnabled(c));
  Action(cmd::kTrend)->setEnabled(status && status->IsCommandEnabled(cmd::kTrend));
  // setChecked does not emit triggered, so copying the state here does not run the Trend command
  // again.
  Action(cmd::kTrend)->setChecked(status && status->IsCommandChecked(cmd::kTrend));
  // Recent files.
  const auto entries = doc ? doc->Files().RecentFiles().Entries() : std::vector<std::string>{};
  // With two files stored, the first two entries read "&1 a.kpf" and "&2 b.kpf", the digit being
  // the mnemonic, and the rest are hidden. The folder is not shown, though the whole path is kept
  // in the list.
  for (int i = 0; i < static_cast<int>(CParamDocRecentFiles::kMaxEntries); ++i) {
    QAction* a = Action(ID_FILE_MRU_FIRST + i);
    const bool has = i < static_cast<int>(entries.size());
    a->setVisible(has);
    a->setEnabled(has);
    if (has) a->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(ToQString(entries[i])).fileName()));
  }
  // Emitted last, so that receivers find the frame's own states settled.
  emit commandStatesUpdated();
}

bool CMainFrame::event(QEvent* event) {
  // Fly-by prompts go to pane 0 as the menus and toolbar are hovered.
  if (event->type() == QEvent::StatusTip) {
    // QMainWindow would put the tip up as a temporary message over the pane; returning true
    // prevents that. The empty tip Qt sends when the pointer leaves clears the pane.
    helpPane_->setText(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

void CMainFrame::RestorePlacementAndShow() {
  // Without a settings store there is no rectangle to restore, so the window opens maximised.
  if (!services_.settings) {
    showMaximized();
    return;
  }
  const WindowPlacement placement = ReadPlacement(*services_.settings);
  if (placement.HasRect()) {
    std::vector<PlaceRect> screens;
    for (QScreen* s : QGuiApplication::screens()) {
      // The available area leaves out task bars and docks, so the window is not fitted underneath
      // them.
      const QRect g = s->availableGeometry();
      screens.push_back({g.x(), g.y(), g.width(), g.height()});
    }
    // The stored rectangle may come from a screen that is no longer attached, so it is checked
    // against those present now.
    const PlaceRect r = FitOntoScreens(placement.rect, screens);
    setGeometry(r.left, r.top, r.width, r.height);
  }
  // The rectangle was set first for a maximised window as well: it becomes the normal size that
  // the window returns to.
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
  p.rect = {r.x(), r.y(), r.width(), r.height()};
  p.maximize = isMaximized();
  WritePlacement(*services_.settings, p);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // Done before any question, so the placement is stored even when the user then decides not to
  // close.
  SavePlacement();
  if (closingWithoutQuestions_) {
    event->accept();
    return;
  }
  // Values may still be arriving from the drive; waiting first lets the question about saving see
  // the finished set.
  if (current_ == EFrameWindow::PARAMS) WaitForTransfers();
  // False means that the document must not be left, so the close is refused and the program goes
  // on.
  if (services_.document && !services_.document->Files().SaveModified()) {
    event->ignore();
    return;
  }
  event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  // Accepts any list of URLs; whether it is one local file is decided at the drop.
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
  // The path is captured by value because the drop event is gone by then. With the frame as
  // context, the call is dropped if the frame is destroyed first.
  QTimer::singleShot(0, this, [this, path] { OpenDroppedFile(path); });
}

// Also opens the file named on the command line. False means that there is no document yet or that
// the document did not open the file.
bool CMainFrame::OpenDroppedFile(const QString& path) {
  CParamDoc* doc = services_.document;
  if (!doc) return false;
  // The document asks to save its changes first. The whole path, however long: a name cut
  // short would open another file or none.
  return doc->Files().OpenDocument(FromQString(path));
}

// Joins the frame's signals to the list's functions. The receiver is the context of each
// connection, so they end when it is destroyed and the functions cannot run on a list that is
// gone. Call it once for each receiver: connections add up, and a second call would make each undo
// request run twice.
void CMainFrame::ConnectListCommands(QObject* receiver, ListCommands commands) {
  connect(this, &CMainFrame::groupChosen, receiver,
          [show = std::move(commands.showGroup)](int command, const QString& key) { show(command, FromQString(key)); });
  connect(this, &CMainFrame::commandStatesUpdated, receiver, std::move(commands.updateCommandStates));
  connect(this, &CMainFrame::listUndoRequested, receiver, std::move(commands.undo));
  connect(this, &CMainFrame::listRedoRequested, receiver, std::move(commands.redo));
}

}  // namespace korvane
