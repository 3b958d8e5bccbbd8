/*
 * Shows a picture in a frameless window centred on the owner's screen and takes it down on a timer
 * or at the first press. ShowSplash loads the picture, then puts an event filter on the whole
 * application and starts the timer. Both ways out end in HideSplash, which undoes these and closes
 * the window. While a splash exists, g_current points to it and ShowSplash refuses another.
 */
#include "CSplashWnd.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace korvane {

namespace {
// Turns null by itself when the window is deleted.
QPointer<CSplashWnd> g_current;
constexpr int kShowMs = 750;
}  // namespace

CSplashWnd::CSplashWnd(QWidget* owner)
    : QWidget(owner, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), owner_(owner) {
  setObjectName(QStringLiteral("SplashWnd"));
  setAttribute(Qt::WA_DeleteOnClose);
  setCursor(Qt::ArrowCursor);
}

CSplashWnd::~CSplashWnd() { qApp->removeEventFilter(this); }

CSplashWnd* CSplashWnd::Current() { return g_current.data(); }

CSplashWnd* CSplashWnd::ShowSplash(const QString& bitmapPath, QWidget* owner) {
  if (g_current) return nullptr;  // at most once
  auto* splash = new CSplashWnd(owner);
  if (!splash->dib_.Load(bitmapPath)) {
    // Filter, timer and g_current are not set yet, so a plain delete is enough.
    delete splash;
    return nullptr;
  }
  splash->setFixedSize(splash->dib_.GetSize());
  const QScreen* screen = owner && owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
  // On a 1920 x 1080 screen at the origin, a 400 x 300 picture goes to (959 - 199, 539 - 149) =
  // (760, 390).
  if (screen) splash->move(screen->geometry().center() - splash->rect().center());
  qApp->installEventFilter(splash);
  splash->timer_ = splash->startTimer(kShowMs);
  splash->show();
  g_current = splash;
  return splash;
}

void CSplashWnd::paintEvent(QPaintEvent*) {
  QPainter p(this);
  dib_.Draw(p, rect());
}

bool CSplashWnd::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::ShortcutOverride: return true;  // no shortcut either; the key press that follows dismisses
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress: HideSplash(); return true;  // the input only dismisses the splash
    default: return false;
  }
}

void CSplashWnd::timerEvent(QTimerEvent*) { HideSplash(); }

void CSplashWnd::HideSplash() {
  if (timer_) killTimer(timer_);
  timer_ = 0;
  qApp->removeEventFilter(this);
  hide();
  if (owner_) owner_->update();
  close();  // deletes the window
}

}  // namespace korvane
