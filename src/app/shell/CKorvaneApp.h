#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "ChannelHolder.h"
#include "EdsLibrary.h"

class QSocketNotifier;

namespace korvane {

class CDriveSession;
class CMainFrame;
class CParamDoc;
class CQtDocPrompts;
class CQtDrivePrompts;
class CQtPrompts;
class CQtSettings;

struct StartOptions {
  bool splash = true;
  QString file;  // a parameter file to open once the program has started
  // The system language's English name; empty: from the locale environment.
  QString systemLanguage;
};

// The desktop program: start-up, the objects that live as long as it runs, and shut-down.
class CKorvaneApp : public QObject {
  Q_OBJECT

 public:
  CKorvaneApp();
  ~CKorvaneApp() override;

  // Runs the start-up steps and shows the main window. False when the program cannot run.
  bool Start(const StartOptions& options);
  // Prints a parameter file in the display language without showing a window (to `pdf` when
  // given); the program's exit status.
  int PrintFile(const QString& file, const QString& pdf, const StartOptions& options);

  const std::string& DisplayLanguage() const { return displayLanguage_; }
  CMainFrame* Frame() const { return frame_.get(); }
  CParamDoc* Document() const { return doc_.get(); }
  CEdsLibrary& Library() { return library_; }
  CQtSettings& Settings() { return *settings_; }
  CDriveSession* Session() const { return session_.get(); }
  // True when the display language's catalog loaded (or English needs none).
  bool CatalogLoaded() const { return catalogLoaded_; }

  // The User Options dialog and what its OK does.
  void RunUserOptions(QWidget* owner);
  // Closes at once, for a system shut-down or logout: a modified document is kept as a
  // recovery copy beside its file, nothing is asked.
  void CloseForSystem();
  // Routes SIGTERM (and SIGHUP) into CloseForSystem through the event loop.
  void WatchTerminationSignals();

  // The English name of the locale environment's language ("German", "English", ...).
  static QString SystemLanguageName();

  // Test seam: replaces the Language Select dialog.
  void SetLanguageDialog(std::function<int()> dialog) { languageDialog_ = std::move(dialog); }

 private:
  void ChooseLanguage(const StartOptions& options);
  void OfferRecoveryCopy();
  void Shutdown();

  std::unique_ptr<CQtSettings> settings_;
  std::unique_ptr<CQtPrompts> messages_;
  std::unique_ptr<CQtDocPrompts> docPrompts_;
  std::unique_ptr<CQtDrivePrompts> drivePrompts_;
  CEdsLibrary library_;
  CChannelHolder holder_;
  std::unique_ptr<CDriveSession> session_;
  std::unique_ptr<CParamDoc> doc_;
  std::unique_ptr<CMainFrame> frame_;
  std::string displayLanguage_ = "English";
  bool catalogLoaded_ = true;
  bool shutDown_ = false;
  std::function<int()> languageDialog_;
  QPointer<QSocketNotifier> signalNotifier_;
};

}  // namespace korvane
