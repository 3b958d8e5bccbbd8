#pragma once
#include <QString>
#include <functional>
#include <string>

class QAction;
class QMenu;
class QObject;
class QUndoStack;
class QWidget;

namespace korvane {

// What the parameter view asks of the window it sits in: the commands it acts on and enables
// (by their ids in FrameCommands.h), the Groups menu, the status bar's panes and progress bar,
// and Edit > Undo / Redo. The main frame answers; a view on its own (tests) has no host.
class IParamViewHost {
 public:
  // The host's commands that act on the list, as the view carries them out.
  struct ListCommands {
    // A Groups menu item: its command and the group's key.
    std::function<void(int command, const std::string& groupKey)> showGroup;
    // After the host's idle update of its commands.
    std::function<void()> updateCommandStates;
    std::function<void()> undo;
    std::function<void()> redo;
  };

  virtual ~IParamViewHost() = default;

  // The window that owns the view's context menu.
  virtual QWidget* HostWindow() = 0;
  virtual QAction* Action(int command) const = 0;
  virtual QMenu* GroupsMenuWidget() const = 0;
  // Calls `commands` for as long as `receiver` lives.
  virtual void ConnectListCommands(QObject* receiver, ListCommands commands) = 0;
  virtual void UpdateCommandStates() = 0;
  virtual void SetListUndo(QUndoStack* stack, std::function<bool()> active) = 0;

  virtual void SetStatusTexts(const QString& help, const std::string& range, const std::string& defaultText) = 0;
  // The warning that the data sheet lacks the display language; true for OK.
  virtual bool ShowLanguageWarning(const QString& windowName) = 0;
  virtual void ShowProgress() = 0;
  virtual void SetProgressCount(int done, int total, const QString& text) = 0;
  virtual void ShowTransferResult(const QString& text) = 0;
  virtual void HideProgress() = 0;
};

}  // namespace korvane
