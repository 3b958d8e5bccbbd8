#pragma once
#include <QMainWindow>
#include <QPointer>
#include <array>
#include <functional>
#include <map>

#include "DocCommands.h"
#include "FrameCommands.h"
#include "FrameTexts.h"
#include "IParamViewHost.h"
#include "ParamDocInterfaces.h"
#include "StatusWindowCommands.h"

class QAction;
class QLabel;
class QUndoStack;
class QMenu;
#include <QProgressBar>
class QStackedWidget;
class QToolBar;

namespace korvane {

class CEdsFile;
class CParamDoc;
class ISettingsStore;
class IUserPrompts;
struct CModelInfo;
struct CParamFileInfo;

// What the frame needs from the program around it. Every member may be empty; an empty
// handler leaves its command unavailable.
struct MainFrameServices {
  CParamDoc* document = nullptr;
  ISettingsStore* settings = nullptr;
  IUserPrompts* messages = nullptr;
  std::string displayLanguage = "English";
  std::function<void(QWidget*)> showAbout;
  std::function<void(QWidget*)> showOptions;
  std::function<void(QWidget*)> runEdsMaintenance;
  // Find Drives: runs `connect` (what Connect does) with the Drive Connection dialog starting
  // at its search for drives.
  std::function<void(const std::function<void()>& connect)> findDrives;
};

// The main window: two child windows in a stack (the parameter window and the drive status
// window), one current at a time, with the menus, toolbar, status bar and title of the
// current one. Commands whose window does not exist yet stay unavailable.
class CMainFrame : public QMainWindow, public IParamDocFrame, public IParamViewHost {
  Q_OBJECT

 public:
  explicit CMainFrame(const MainFrameServices& services, QWidget* parent = nullptr);
  ~CMainFrame() override;

  // Title part of one window; `fileInfo` null when
  // there is none.
  void SetTitleInfo(EFrameWindow window, const CEdsFile* sheet, const CModelInfo* model, const CParamFileInfo* fileInfo,
                    bool limp);
  void SetConnectedToolbar(bool connected);
  bool IsConnectedToolbar() const { return connectedToolbar_; }
  void SetStatusTexts(const QString& help, const std::string& range, const std::string& defaultText) override;
  void ShowProgress() override;
  void SetProgress(int percent);
  // The bar counts parameters and shows `text` ("12 of 175").
  void SetProgressCount(int done, int total, const QString& text) override;
  // How the last transfer ended, in the status bar's message pane until the next message.
  void ShowTransferResult(const QString& text) override;
  QString HelpPaneText() const;
  void HideProgress() override;
  QProgressBar* Progress() const { return progress_; }
  // Message 50074 for a window; true for OK.
  bool ShowLanguageWarning(const QString& windowName) override;

  EFrameWindow CurrentWindow() const { return current_; }
  QWidget* ParamFrame() const { return children_[static_cast<int>(EFrameWindow::PARAMS)]; }
  QWidget* StatusFrame() const { return children_[static_cast<int>(EFrameWindow::STATUS)]; }
  void SetDocument(CParamDoc* document) {
    services_.document = document;
    UpdateCommandStates();
  }
  // The children are placeholders until their windows plug in here.
  void SetChildWindow(EFrameWindow window, QWidget* child);

  QAction* Action(int command) const override;
  QToolBar* ToolBar() const { return toolbar_; }
  QLabel* RangePane() const { return rangePane_; }
  // Ids of the toolbar's buttons in order, 0 for a separator.
  std::vector<int> ToolbarCommands() const;
  QString ComposedTitle() const;

  // Restores "MainWndRect" onto a screen that exists and shows the window.
  void RestorePlacementAndShow();
  void SavePlacement();
  // Opens one file as if it was dropped: saves changes first if the user wants.
  bool OpenDroppedFile(const QString& path);
  // Switches without the user; the status window is refused while it has no window.
  void ActivateParamWindow();
  bool ActivateStatusWindow();
  // Updates which commands are available (the platform's idle update).
  void UpdateCommandStates() override;
  // A close that asks nothing and keeps nothing waiting (system shut-down).
  void SetClosingWithoutQuestions(bool on) { closingWithoutQuestions_ = on; }

  // IParamDocFrame
  void UpdateTitle(const ParamDocTitle& title) override;
  void SetReplaced() override;
  void RebuildGroupsMenu(const GroupsMenu& menu);
  void ShowConnectedToolbar() override { SetConnectedToolbar(true); }
  bool IsParamWindowMode() const override { return current_ == EFrameWindow::PARAMS; }

  // IParamViewHost (the rest is above)
  QWidget* HostWindow() override { return this; }
  void ConnectListCommands(QObject* receiver, ListCommands commands) override;

  QMenu* GroupsMenuWidget() const override { return groupsMenu_; }
  QMenu* EditMenuWidget() const { return editMenu_; }
  // The value changes of the parameter list that Edit > Undo and Redo take back and do again
  // while the parameter window is current and no text field has the focus (a text field
  // undoes its own typing). `active` says whether the list may change values now.
  void SetListUndo(QUndoStack* stack, std::function<bool()> active) override;
  // The texts and states of Undo and Redo for the focus and the window as they are now.
  void UpdateEditActions();

 signals:
  void titleChanged(const QString& title);
  // A Groups menu item: its command (100 all, 101.. a group) and the group's key.
  void groupChosen(int command, const QString& groupKey);
  // After the idle update, for the child window's own commands.
  void commandStatesUpdated();
  // Edit > Undo / Redo of a change of values in the parameter list.
  void listUndoRequested();
  void listRedoRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QAction* MakeAction(int command, const QString& text, const QString& icon = QString());
  void CreateActions();
  void CreateMenus();
  void CreateStatusBar();
  void LoadToolbar();
  void ShowMenusFor(EFrameWindow window);
  void ShowTitle();
  bool WaitForTransfers();
  void ForwardToFocus(const char* slot);
  // Undo or Redo: the focused text field's own, else the parameter list's.
  void RunEditHistory(bool undo);
  bool ListUndoActive() const;
  // The status window once it has plugged in, or null.
  IStatusWindowCommands* StatusWindow() const;
  void RunStatusCommand(int command);

  MainFrameServices services_;
  EFrameWindow current_ = EFrameWindow::PARAMS;
  std::array<QString, 2> titles_;
  bool connectedToolbar_ = false;
  bool closingWithoutQuestions_ = false;
  QStackedWidget* stack_ = nullptr;
  std::array<QPointer<QWidget>, 2> children_;
  QToolBar* toolbar_ = nullptr;
  QLabel* helpPane_ = nullptr;
  QLabel* rangePane_ = nullptr;
  QLabel* edgePane_ = nullptr;
  QPointer<QProgressBar> progress_;
  std::map<int, QAction*> actions_;
  std::vector<int> toolbarCommands_;
  QMenu* paramFileMenu_ = nullptr;
  QMenu* parametersMenu_ = nullptr;
  QMenu* editMenu_ = nullptr;
  QPointer<QUndoStack> listUndo_;
  std::function<bool()> listUndoActive_;
  QMenu* groupsMenu_ = nullptr;
  QMenu* statusFileMenu_ = nullptr;
  QMenu* controlsMenu_ = nullptr;
  QMenu* windowMenu_ = nullptr;
  QMenu* helpMenu_ = nullptr;
  QMenu* recentMenuAnchor_ = nullptr;
};

}  // namespace korvane
