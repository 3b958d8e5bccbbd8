/*
 * Brings the desktop program up in order of dependency, wires its long-lived objects together and
 * takes them down once. Start settles the language, builds the frame, then the session and the
 * document that report to it, and hands the document back to the frame; they reach each other
 * through plain pointers and callbacks. Printing without a window needs the language step alone.
 * Termination signals travel through a socket pair into the event loop, where CloseForSystem keeps
 * a recovery copy, closes the frame and runs the same Shutdown as the destructor.
 */
#include "CKorvaneApp.h"

#include "CStatusFrame.h"
#include "ParamSet.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include "CAboutDlg.h"
#include "CDriveSession.h"
#include "CEdsMaintDlg.h"
#include "CEventLoopWaiter.h"
#include "CMainFrame.h"
#include "CParamView.h"
#include "CQtDocPrompts.h"
#include "CQtDrivePrompts.h"
#include "CQtPrompts.h"
#include "CQtSettings.h"
#include "CSplashWnd.h"
#include "DataSheetCheck.h"
#include "FrameTexts.h"
#include "InstallPaths.h"
#include "KpfWriter.h"
#include "LanguageChoice.h"
#include "LanguageDialogs.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "ParamDoc.h"
#include "ParamSet.h"
#include "PrintJobs.h"
#include "QtText.h"
#include "RecoveryCopy.h"
#include "Strings.h"
#include "Translations.h"
#include "UserOptions.h"
#include "UserPrompts.h"
#include "WaitInterface.h"
#include "WriteHistory.h"

namespace korvane {

namespace {

// The handler writes to end 1 and the notifier watches end 0. At file scope because a signal
// handler is given no object to work on; -1 means the pair has not been made yet.
int g_signalPipe[2] = {-1, -1};

// The write end does not block: if the buffer is full the byte is dropped, which loses nothing,
// since the bytes already waiting wake the notifier anyway.
void OnTerminationSignal(int) {
  const char byte = 1;
  // Only async-signal-safe work here: the event loop does the rest.
  [[maybe_unused]] const ssize_t n = write(g_signalPipe[1], &byte, 1);
}

}  // namespace

// The drive prompts are built from *settings_, which works because settings_ is declared, and so
// constructed, before drivePrompts_.
CKorvaneApp::CKorvaneApp()
    : settings_(std::make_unique<CQtSettings>()),
      messages_(std::make_unique<CQtPrompts>()),
      docPrompts_(std::make_unique<CQtDocPrompts>()),
      drivePrompts_(std::make_unique<CQtDrivePrompts>(*settings_)) {}

// After Shutdown the members go in reverse order of declaration, the frame before the document and
// the session, so the child windows can still reach both while they close.
CKorvaneApp::~CKorvaneApp() { Shutdown(); }

QString CKorvaneApp::SystemLanguageName() {
  const QLocale system = QLocale::system();
  // The "C" and "POSIX" locales carry no language; they are the untranslated English
  // environment of servers and build machines.
  if (system.language() == QLocale::C) return QStringLiteral("English");
  return QLocale::languageToString(system.language());
}

// Has to run after the string hook is installed and before the frame is built, because the frame
// loads its menu texts while it is constructed.
void CKorvaneApp::ChooseLanguage(const StartOptions& options) {
  const QString systemName = options.systemLanguage.isEmpty() ? SystemLanguageName() : options.systemLanguage;
  const std::string systemClass = ClassifySystemLanguage(FromQString(systemName));
  // The dialog is handed over as a callback; a function given to SetLanguageDialog takes the place
  // of the real one.
  const LanguageDecision decision = ChooseDisplayLanguage(*settings_, systemClass, [this] {
    if (languageDialog_) return languageDialog_();
    CLanguageSelectDlg dialog;
    return dialog.Run();
  });
  displayLanguage_ = decision.language;
  const std::string code = CatalogCode(displayLanguage_);
  catalogLoaded_ = LoadLanguageCatalog(ToQString(code));
  if (!catalogLoaded_) {
    // The texts stay English; data-sheet texts still follow the chosen language.
    LoadLanguageCatalog(QString());
    QApplication::beep();
    QMessageBox box(QMessageBox::Critical, QStringLiteral("File Error"), ToQString(LoadString(MSG_LANGUAGE_DLL_ERROR)),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("LanguageCatalogError"));
    box.exec();
  }
  SetNumericLocale(false);
}

bool CKorvaneApp::Start(const StartOptions& options) {
  InstallStringTranslationHook();
  ChooseLanguage(options);

  // The frame first: the document reports its title and groups to it.
  MainFrameServices frameServices;
  frameServices.settings = settings_.get();
  frameServices.messages = messages_.get();
  frameServices.displayLanguage = displayLanguage_;
  frameServices.showOptions = [this](QWidget* owner) { RunUserOptions(owner); };
  frameServices.showAbout = [](QWidget* owner) { ShowAboutBox(owner); };
  frameServices.runEdsMaintenance = [this](QWidget* owner) {
    RunEdsMaintenance(owner, library_, GetEdsDir(), messages_.get(), settings_.get());
  };
  frameServices.findDrives = [this](const std::function<void()>& connect) {
    // Holds only while connect() runs, so that a connection dialog opened inside it starts with
    // the search.
    drivePrompts_->SetFindFirst(true);
    connect();
    // A Connect that never asked for the dialog leaves no search waiting for the next one.
    drivePrompts_->SetFindFirst(false);
  };
  frame_ = std::make_unique<CMainFrame>(frameServices);
  messages_->SetMainWindow(frame_.get());
  docPrompts_->SetOwner(frame_.get());
  drivePrompts_->SetOwner(frame_.get());
  drivePrompts_->SetLibrary(&library_);

  ParamDocServices services;
  services.library = &library_;
  services.messages = messages_.get();
  services.prompts = docPrompts_.get();
  services.settings = settings_.get();
  services.frame = frame_.get();
  services.history = UserWriteHistory();
  session_ = std::make_unique<CDriveSession>(holder_, messages_.get(), drivePrompts_.get());
  session_->SetBlockReads(LoadBlockReadsSetting(*settings_));
  // The quiet identification polls wait through the event loop, so the window stays painted.
  session_->SetWaiter(&EventLoopWaiter());
  services.session = session_.get();
  doc_ = std::make_unique<CParamDoc>(services);
  doc_->SetDisplayLanguage(displayLanguage_);
  // The frame was built without a document, which is why its handlers test for one. From here on
  // the document's commands work.
  frame_->SetDocument(doc_.get());
  ParamViewServices viewServices;
  viewServices.document = doc_.get();
  viewServices.frame = frame_.get();
  viewServices.settings = settings_.get();
  viewServices.messages = messages_.get();
  frame_->SetChildWindow(EFrameWindow::PARAMS, new CParamFrame(viewServices));

  StatusFrameServices status;
  status.session = session_.get();
  status.library = &library_;
  status.messages = messages_.get();
  status.language = displayLanguage_;
  status.driveConnected = [this] { frame_->SetConnectedToolbar(true); };
  status.showsDrive = [this](const CParamSet& set) {
    // The pointer into this local is valid only during the call below, which is enough:
    // SetTitleInfo turns it into text at once.
    const std::optional<CModelInfo> model = set.GetModelInfo();
    frame_->SetTitleInfo(EFrameWindow::STATUS, set.GetEdsFile(), model ? &*model : nullptr, nullptr, false);
  };
  status.languageWarning = [this](const QString& window) { return frame_->ShowLanguageWarning(window); };
  frame_->SetChildWindow(EFrameWindow::STATUS, new CStatusFrame(status));

  if (options.splash) CSplashWnd::ShowSplash(ToQString(GetConfigDir() + "/DSTR_SPLASH.bmp"), frame_.get());

  CheckDataSheets(library_, GetEdsDir(), messages_.get(), [] { QApplication::beep(); });

  frame_->ActivateParamWindow();
  frame_->RestorePlacementAndShow();

  OfferRecoveryCopy();
  if (!options.file.isEmpty()) {
    const QString file = options.file;
    // Runs once the event loop turns. The name is captured by value because options may be gone by
    // then, and the frame as context drops the call if it is destroyed first.
    QTimer::singleShot(0, frame_.get(), [this, file] { frame_->OpenDroppedFile(file); });
  }
  return true;
}

// Builds no frame, session or document, so those members stay null and Shutdown has to cope with
// that.
int CKorvaneApp::PrintFile(const QString& file, const QString& pdf, const StartOptions& options) {
  InstallStringTranslationHook();
  ChooseLanguage(options);
  return PrintFileHeadless(file, pdf, displayLanguage_, GetEdsDir());
}

void CKorvaneApp::OfferRecoveryCopy() {
  const std::optional<RecoveryCopy> copy = TakeRecoveryCopy(*settings_);
  settings_->Sync();
  if (!copy) return;
  const int answer = ShowMessageText(messages_.get(), MSG_RECOVERY_OFFER, ComposeRecoveryOffer(*copy), MT_WARNING,
                                     LoadString(STR_WARNING), MB_YESNO);
  if (answer == IDYES) doc_->Files().OpenDocument(copy->copy);
}

void CKorvaneApp::RunUserOptions(QWidget* owner) {
  CUserOptionsDlg dialog(displayLanguage_, owner);
  dialog.SetBlockReads(session_ ? session_->GetBlockReads() : LoadBlockReadsSetting(*settings_));
  if (dialog.exec() != QDialog::Accepted) return;
  // Takes effect at once, whatever becomes of the language.
  StoreBlockReadsSetting(*settings_, dialog.BlockReads());
  settings_->Sync();
  if (session_) session_->SetBlockReads(dialog.BlockReads());
  const std::string chosen = dialog.SelectedLanguage();
  // The language is settled at start-up, so a new choice is stored only when the user agrees to
  // exit. Cancel drops it, while the block-read choice above stays in force.
  if (!OverrideNeedsRestart(chosen, displayLanguage_)) return;
  if (ShowMessage(messages_.get(), MSG_EXIT_FOR_SETTING, MT_WARNING, STR_WARNING, MB_OKCANCEL) != IDOK) return;
  settings_->SetString("UserSettings", kOverrideLanguageSetting, chosen);
  settings_->Sync();
  if (frame_) frame_->close();
}

void CKorvaneApp::CloseForSystem() {
  if (doc_ && doc_->HasSet() && doc_->IsModified()) {
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(fallback);
    RecoveryCopy copy{doc_->GetPath(), RecoveryPathFor(doc_->GetPath(), FromQString(fallback))};
    // Saving and remembering share one try: when saving throws, the copy is not remembered, so no
    // incomplete file is recorded for the next start.
    try {
      // Written directly: nothing may ask or report anything now.
      CScopedNumericLocale english(ENumericLocale::ENGLISH);
      doc_->GetParamSet()->SaveToFile(copy.copy, ParamFileHeaderComment());
      RememberRecoveryCopy(*settings_, copy);
    } catch (...) {
      // Nothing more can be done without asking; the file itself stays untouched.
    }
  }
  if (frame_) {
    // Makes closeEvent accept at once, without waiting for transfers or asking about changes.
    frame_->SetClosingWithoutQuestions(true);
    frame_->close();
  }
  // Before quit(), as it waits through the event loop for dropped channels.
  Shutdown();
  QCoreApplication::quit();
}

void CKorvaneApp::WatchTerminationSignals() {
  // The pair belongs to the process and is made once. If that fails, the signals keep their
  // default action.
  if (g_signalPipe[0] < 0) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return;
    fcntl(g_signalPipe[1], F_SETFL, O_NONBLOCK);
  }
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  // Lets interruptible system calls resume after the handler, where the system supports it,
  // instead of failing with EINTR in unrelated code.
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  signalNotifier_ = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
  connect(signalNotifier_, &QSocketNotifier::activated, this, [this] {
    char byte;
    // Taken out first: while a byte is unread the socket stays readable, and the notifier would
    // fire again in any event loop run by CloseForSystem.
    [[maybe_unused]] const ssize_t n = read(g_signalPipe[0], &byte, 1);
    CloseForSystem();
  });
}

void CKorvaneApp::Shutdown() {
  if (shutDown_) return;
  // Set before the work, so that a second call, from the destructor or from an event handled
  // during the wait below, returns at once.
  shutDown_ = true;
  if (session_) session_->Disconnect();
  holder_.Reset();
  // A dropped channel's worker ends within a receive slice; bounded so a stuck link cannot
  // keep the program from ending (the holder joins whatever is left when it goes).
  WaitForDroppedChannels(holder_, EventLoopWaiter(), 2000);
  if (settings_) settings_->Sync();
}

}  // namespace korvane
