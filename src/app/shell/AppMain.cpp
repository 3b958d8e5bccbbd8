/*
 * Turns the command line into one run: show the version or help, print a parameter file, or open
 * the main window. Arguments are first scanned by hand, because the platform plug-in has to be
 * settled before the QApplication is constructed; the Qt parser then does the full parse. The exit
 * status is 2 for wrong usage or no display and 1 for a failed start; otherwise it comes from the
 * print job or the main loop.
 */
#include "AppMain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <cstdio>

#include "CKorvaneApp.h"
#include "InstallPaths.h"
#include "ProgramVersion.h"
#include "QtText.h"

namespace korvane {

namespace {

// No display: say so instead of the platform plug-in's abort.
bool HasDisplay() {
  // An explicitly chosen platform, such as offscreen, is accepted as it is, whether or not a
  // display server is set.
  if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
  return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

int RunKorvaneApp(int argc, char** argv) {
  SetProgramFilePath(QFileInfo(QString::fromLocal8Bit(argv[0])).absoluteFilePath().toStdString());
  // --help and --version work without a display.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--version" || a == "-v") {
      std::printf("korvane %s\n", GetProgramVersion().c_str());
      return 0;
    }
  }
  const bool wantsHelp = [&] {
    for (int i = 1; i < argc; ++i)
      if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") return true;
    return false;
  }();
  // A PDF needs no screen: printing to a file works on a server too.
  const bool printsToPdf = [&] {
    bool print = false, pdf = false;
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      // rfind at position 0 is a prefix test, so "--print=FILE" counts as well as "--print FILE";
      // the parser accepts both spellings.
      print = print || a == "--print" || a.rfind("--print=", 0) == 0;
      pdf = pdf || a == "--pdf" || a.rfind("--pdf=", 0) == 0;
    }
    return print && pdf;
  }();
  // Has to come before the next test, which then finds QT_QPA_PLATFORM set and lets the print run
  // continue.
  if (printsToPdf && !HasDisplay()) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!wantsHelp && !HasDisplay()) {
    std::fprintf(stderr,
                 "korvane: no display (neither DISPLAY nor WAYLAND_DISPLAY is set). Start it in a desktop session, "
                 "or use korvane-cli for headless work.\n");
    return 2;
  }
  // The parser writes the help text, and it runs only after the QApplication exists; offscreen
  // lets that be constructed without a display.
  if (wantsHelp) qputenv("QT_QPA_PLATFORM", "offscreen");

  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Zentrik"));
  QApplication::setApplicationName(QStringLiteral("Korvane"));
  QApplication::setApplicationVersion(ToQString(GetProgramVersion()));
  QApplication::setDesktopFileName(QStringLiteral("korvane"));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Korvane: commissioning and maintenance of variable-speed drives."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("A parameter file (.kpf) to open."),
                               QStringLiteral("[file]"));
  const QCommandLineOption noSplash(QStringLiteral("no-splash"), QStringLiteral("Start without the splash picture."));
  const QCommandLineOption print(QStringLiteral("print"), QStringLiteral("Print the parameter file FILE and exit."),
                                 QStringLiteral("FILE"));
  const QCommandLineOption pdf(QStringLiteral("pdf"), QStringLiteral("With --print: write a PDF file instead."),
                               QStringLiteral("OUT"));
  parser.addOption(noSplash);
  parser.addOption(print);
  parser.addOption(pdf);
  // Ends the process itself for --help and for unknown options, so nothing below runs then.
  parser.process(app);

  if (parser.isSet(pdf) && !parser.isSet(print)) {
    std::fprintf(stderr, "korvane: --pdf needs --print FILE\n");
    return 2;
  }
  if (parser.isSet(print)) {
    CKorvaneApp korvane;
    return korvane.PrintFile(parser.value(print), parser.value(pdf), StartOptions{});
  }
  if (parser.positionalArguments().size() > 1) {
    std::fprintf(stderr, "korvane: give at most one parameter file\n");
    return 2;
  }

  // Declared after the QApplication and so destroyed before it, while Qt can still take down
  // windows and timers.
  CKorvaneApp korvane;
  // Before Start, so that a SIGTERM during start-up waits in the socket for an event loop instead
  // of killing the process.
  korvane.WatchTerminationSignals();
  StartOptions options;
  options.splash = !parser.isSet(noSplash);
  if (!parser.positionalArguments().isEmpty())
    options.file = QFileInfo(parser.positionalArguments().front()).absoluteFilePath();
  if (!korvane.Start(options)) return 1;
  // Lets a test (or a script) wait for the window instead of guessing how long start-up takes.
  if (qEnvironmentVariableIsSet("KORVANE_ANNOUNCE_READY")) {
    std::printf("ready\n");
    std::fflush(stdout);
  }
  return app.exec();
}

}  // namespace korvane
