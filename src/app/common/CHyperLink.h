#pragma once
#include <QColor>
#include <QDialog>
#include <QLabel>
#include <QString>
#include <QUrl>
#include <functional>

class QMenu;

namespace korvane {

// A text label that works as a link to a web address: underlined, blue until it has been
// opened and purple afterwards, red while the pointer is over it. A click opens the
// address in the desktop's browser or mail program; the shortcut menu opens, copies, puts
// a link on the desktop or shows the link's properties. Only http, https and mailto
// addresses are ever opened (the addresses may come from a distributor's files).
class CHyperLink : public QLabel {
  Q_OBJECT

 public:
  enum EState { STATE_NORMAL = 0, STATE_VISITED = 1, STATE_HOVER = 2 };

  // Opens an address; true when the desktop took it.
  using UrlOpener = std::function<bool(const QUrl&)>;
  // Asked before an existing desktop link file is replaced; true to replace it.
  using ReplacePrompt = std::function<bool(QWidget* parent, const QString& path)>;
  // Told when the desktop link file cannot be written.
  using ErrorReport = std::function<void(QWidget* parent, const QString& path)>;

  static const QColor kNormalColour;
  static const QColor kVisitedColour;
  static const QColor kHoverColour;

  explicit CHyperLink(QWidget* parent = nullptr);
  explicit CHyperLink(const QString& text, QWidget* parent = nullptr);
  ~CHyperLink() override;

  void SetAddress(const QString& address) { address_ = address; }
  QString Address() const { return address_; }

  void SetClickable(bool clickable);
  bool IsClickable() const { return clickable_; }
  void SetShortcutMenuEnabled(bool enabled) { menuEnabled_ = enabled; }
  bool IsShortcutMenuEnabled() const { return menuEnabled_; }
  void SetTrackHover(bool track) { trackHover_ = track; }
  void SetToolTipEnabled(bool enabled, const QString& text = QString());

  EState State() const { return state_; }
  QColor StateColour() const;
  bool IsMenuOpen() const { return menuOpen_; }

  // Where "Add to Desktop" writes; the user's desktop folder when empty.
  void SetDesktopDir(const QString& dir) { desktopDir_ = dir; }
  QString DesktopDir() const;

  void SetUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }
  void SetReplacePrompt(ReplacePrompt prompt) { replacePrompt_ = std::move(prompt); }
  void SetErrorReport(ErrorReport report) { errorReport_ = std::move(report); }
  // The opener of every link that has none of its own. Tests install one so that no
  // browser is started; an empty function restores the desktop's.
  static void SetDefaultUrlOpener(UrlOpener opener);

 public slots:
  // The shortcut menu's commands. Open returns true when the address was opened;
  // AddToDesktop true when the link file was written.
  bool Open();
  void CopyShortcut();
  bool AddToDesktop();
  void ShowProperties();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void SetState(EState state);
  void UpdateLook();
  void UpdateCursor();
  QMenu* ShortcutMenu();

  QString address_;
  EState state_ = STATE_NORMAL;
  EState stateBeforeHover_ = STATE_NORMAL;
  bool trackHover_ = true;
  bool menuOpen_ = false;
  bool menuEnabled_ = true;
  bool clickable_ = true;
  bool updatingLook_ = false;
  QMenu* menu_ = nullptr;
  QString desktopDir_;
  UrlOpener opener_;
  ReplacePrompt replacePrompt_;
  ErrorReport errorReport_;
};

// The link's "Properties": one "General" page with the link text and the address, both
// read-only.
class CHLinkSheet : public QDialog {
  Q_OBJECT

 public:
  CHLinkSheet(const QString& linkText, const QString& address, QWidget* parent = nullptr);
};

}  // namespace korvane
