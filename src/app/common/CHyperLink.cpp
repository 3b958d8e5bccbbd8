/*
 * Draws a label as a link and carries out what the user does with it. Mouse, keyboard and menu all
 * end in Open, which checks the address, hands it to an opener and marks the link visited. The
 * colour follows state_, changed through SetState, while stateBeforeHover_ holds the colour to
 * return to when the pointer leaves. The shortcut menu is made on first use and suspends hovering
 * while it is open. CHLinkSheet is the read-only properties dialog that the menu shows.
 */
#include "CHyperLink.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

#include "AppResources.h"
#include "LinkSafety.h"
#include "MessageIds.h"
#include "QtText.h"
#include "Strings.h"

namespace korvane {

namespace {

// The opener shared by all links without their own. Being a local static, it is built on first use
// and does not depend on the order in which other statics are initialised. It starts empty, which
// Open takes as a request for the desktop's own opener.
CHyperLink::UrlOpener& DefaultOpener() {
  static CHyperLink::UrlOpener opener;
  return opener;
}

QString Text(int id) { return ToQString(LoadString(id)); }

// Restores the cursor however the work in between ends.
class WaitCursor {
 public:
  WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
  // Override cursors form a stack, so each set needs exactly one restore. A copy would restore
  // twice and take away a cursor set by someone else.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

const QColor CHyperLink::kNormalColour(0, 0, 255);
const QColor CHyperLink::kVisitedColour(128, 0, 128);
const QColor CHyperLink::kHoverColour(255, 0, 0);

CHyperLink::CHyperLink(QWidget* parent) : CHyperLink(QString(), parent) {}

CHyperLink::CHyperLink(const QString& text, QWidget* parent) : QLabel(text, parent) {
  // Link texts come from installation files: never let them turn into markup.
  setTextFormat(Qt::PlainText);
  setTextInteractionFlags(Qt::NoTextInteraction);
  setFocusPolicy(Qt::TabFocus);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  UpdateLook();
  UpdateCursor();
}

CHyperLink::~CHyperLink() = default;

void CHyperLink::SetDefaultUrlOpener(UrlOpener opener) { DefaultOpener() = std::move(opener); }

void CHyperLink::SetClickable(bool clickable) {
  clickable_ = clickable;
  UpdateCursor();
}

void CHyperLink::SetToolTipEnabled(bool enabled, const QString& text) { setToolTip(enabled ? text : QString()); }

QColor CHyperLink::StateColour() const {
  switch (state_) {
    case STATE_VISITED: return kVisitedColour;
    case STATE_HOVER: return kHoverColour;
    default: return kNormalColour;
  }
}

QString CHyperLink::DesktopDir() const {
  return desktopDir_.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) : desktopDir_;
}

void CHyperLink::SetState(EState state) {
  if (state_ == state) return;
  state_ = state;
  UpdateLook();
}

void CHyperLink::UpdateLook() {
  // setFont and setPalette send change events back to changeEvent, which calls this method. The
  // flag stops that recursion.
  updatingLook_ = true;
  QFont f = font();
  if (!f.underline()) {
    f.setUnderline(true);
    setFont(f);
  }
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, StateColour());
  setPalette(pal);
  updatingLook_ = false;
  update();
}

void CHyperLink::UpdateCursor() {
  if (menuOpen_)
    setCursor(Qt::ArrowCursor);
  else
    setCursor(clickable_ ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
}

void CHyperLink::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // A new font from the dialog (a language or style change) loses the underline.
  if (!updatingLook_ && (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange)) UpdateLook();
}

void CHyperLink::enterEvent(QEnterEvent* event) {
  QLabel::enterEvent(event);
  // Entering while already in the hover state must not get past here: stateBeforeHover_ would
  // become STATE_HOVER and the link would stay red after the pointer left.
  if (!trackHover_ || menuOpen_ || state_ == STATE_HOVER) return;
  stateBeforeHover_ = state_;
  SetState(STATE_HOVER);
}

void CHyperLink::leaveEvent(QEvent* event) {
  QLabel::leaveEvent(event);
  if (state_ == STATE_HOVER) SetState(stateBeforeHover_);
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
  // A button released outside the label does not count as a click, so the user can still back out
  // by dragging away.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    event->accept();
    Open();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

void CHyperLink::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
    event->accept();
    Open();
    return;
  }
  QLabel::keyPressEvent(event);
}

// Returns false and leaves the colour alone if the link is not clickable, the address is refused
// or the opener fails. The scheme is compared in lower case against a fixed list, so "HTTPS"
// passes and "file" does not.
bool CHyperLink::Open() {
  if (!clickable_) return false;
  if (!IsOpenableAddress(FromQString(address_))) return false;
  const QUrl url(address_);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")))
    return false;
  bool opened = false;
  {
    WaitCursor wait;
    // The link's own opener comes first, then the shared one, then the desktop's.
    const UrlOpener& opener = opener_ ? opener_ : DefaultOpener();
    opened = opener ? opener(url) : QDesktopServices::openUrl(url);
  }
  if (!opened) return false;
  // Clicked with the pointer over the link: it turns purple once the pointer leaves.
  if (state_ == STATE_HOVER)
    stateBeforeHover_ = STATE_VISITED;
  else
    SetState(STATE_VISITED);
  return true;
}

void CHyperLink::CopyShortcut() { QGuiApplication::clipboard()->setText(address_); }

bool CHyperLink::AddToDesktop() {
  WaitCursor wait;
  const QString dir = DesktopDir();
  const QString path =
      dir.isEmpty() ? QString() : QDir(dir).filePath(ToQString(DesktopLinkFileName(FromQString(text()))));
  // Reports a missing folder or a failed write, through errorReport_ if one is set and a message
  // box otherwise. The result is false so that callers can return it directly.
  auto fail = [&] {
    if (errorReport_)
      errorReport_(parentWidget(), path);
    else
      QMessageBox::warning(parentWidget(), Text(STR_KORVANE), tr("The link could not be saved as\n%1").arg(path));
    return false;
  };
  // An empty path means that no desktop folder is known; it is tested first so that mkpath is not
  // tried with an empty name.
  if (path.isEmpty() || !QDir().mkpath(dir)) return fail();
  if (QFileInfo::exists(path)) {
    const bool replace = replacePrompt_
                             ? replacePrompt_(parentWidget(), path)
                             : QMessageBox::question(parentWidget(), Text(STR_KORVANE),
                                                     tr("The desktop already holds a link named "
                                                        "\"%1\".\nDo you want to replace it?")
                                                         .arg(QFileInfo(path).fileName())) == QMessageBox::Yes;
    // The user's refusal is no error, so it returns false without a report.
    if (!replace) return false;
  }
  // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed write
  // leaves an existing link file as it was.
  QSaveFile file(path);
  const std::string content = DesktopLinkFileContent(FromQString(text()), FromQString(address_), "text-html");
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(content.data(), static_cast<qint64>(content.size())) != static_cast<qint64>(content.size()) ||
      !file.commit())
    return fail();
  return true;
}

void CHyperLink::ShowProperties() {
  CHLinkSheet sheet(text(), address_, parentWidget());
  sheet.exec();
}

// Built once and owned by the link as its child. contextMenuEvent reaches the actions by position,
// with the separator as number 3, so a change of order here must be made there too.
QMenu* CHyperLink::ShortcutMenu() {
  if (menu_) return menu_;
  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("hyperLinkMenu"));
  QAction* open = menu_->addAction(Text(STR_MENU_OPEN), this, &CHyperLink::Open);
  open->setObjectName(QStringLiteral("openAction"));
  menu_->setDefaultAction(open);
  menu_->addAction(Text(STR_MENU_COPY_SHORTCUT), this, &CHyperLink::CopyShortcut)
      ->setObjectName(QStringLiteral("copyShortcutAction"));
  menu_->addAction(Text(STR_MENU_ADD_TO_DESKTOP), this, &CHyperLink::AddToDesktop)
      ->setObjectName(QStringLiteral("addToDesktopAction"));
  menu_->addSeparator();
  menu_->addAction(Text(STR_MENU_PROPERTIES_3), this, &CHyperLink::ShowProperties)
      ->setObjectName(QStringLiteral("propertiesAction"));
  return menu_;
}

void CHyperLink::contextMenuEvent(QContextMenuEvent* event) {
  // Handled either way: a disabled menu must not fall through to the dialog's own.
  event->accept();
  if (!menuEnabled_) return;
  // Drops the hover colour before the menu opens; enterEvent ignores the pointer until it closes.
  if (state_ == STATE_HOVER) SetState(stateBeforeHover_);
  QMenu* menu = ShortcutMenu();
  // Texts may have changed language since the menu was made.
  const QList<QAction*> actions = menu->actions();
  actions[0]->setText(Text(STR_MENU_OPEN));
  actions[0]->setEnabled(clickable_);
  actions[1]->setText(Text(STR_MENU_COPY_SHORTCUT));
  actions[2]->setText(Text(STR_MENU_ADD_TO_DESKTOP));
  actions[4]->setText(Text(STR_MENU_PROPERTIES_3));
  // A menu asked for by key opens near the label's top left corner, as the pointer may be
  // anywhere.
  const QPoint at = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(rect().topLeft() + QPoint(5, 5))
                                                                   : event->globalPos();
  // exec returns only when the menu has closed, so the flag covers the whole time it is open and
  // UpdateCursor shows the arrow for that long.
  menuOpen_ = true;
  UpdateCursor();
  menu->exec(at);
  menuOpen_ = false;
  UpdateCursor();
}

CHLinkSheet::CHLinkSheet(const QString& linkText, const QString& address, QWidget* parent) : QDialog(parent) {
  // The fallback icon below comes from the program's resources, used when the desktop theme has no
  // "text-html" icon.
  InitAppResources();
  setWindowTitle(Text(STR_PROPERTIES));
  auto* tabs = new QTabWidget(this);
  auto* page = new QWidget(tabs);
  auto* grid = new QGridLayout(page);

  auto* icon = new QLabel(page);
  icon->setObjectName(QStringLiteral("linkIcon"));
  icon->setPixmap(
      QIcon::fromTheme(QStringLiteral("text-html"), QIcon(QStringLiteral(":/icons/korvane.svg"))).pixmap(32, 32));
  auto* name = new QLineEdit(linkText, page);
  name->setObjectName(QStringLiteral("linkText"));
  name->setReadOnly(true);
  auto* addressLabel = new QLabel(tr("Address (URL):"), page);
  auto* addressEdit = new QLineEdit(address, page);
  addressEdit->setObjectName(QStringLiteral("linkAddress"));
  addressEdit->setReadOnly(true);
  addressEdit->setMinimumWidth(320);
  addressLabel->setBuddy(addressEdit);

  grid->addWidget(icon, 0, 0);
  grid->addWidget(name, 0, 1);
  grid->addWidget(addressLabel, 1, 0, 1, 2);
  grid->addWidget(addressEdit, 2, 0, 1, 2);
  grid->setRowStretch(3, 1);
  tabs->addTab(page, tr("General"));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Both buttons merely close the sheet: its fields are read-only and ShowProperties ignores the
  // result.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addWidget(buttons);
}

}  // namespace korvane
