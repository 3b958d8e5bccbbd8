/*
 * Runs print jobs for the parameter list, from a window or from the command line. Both ways build
 * the engine's print list first, prepare a QPrinter and then go through PrintPages, which does the
 * drawing and returns a problem as text instead of showing it. The window path turns that text
 * into a message box, the headless one into a line on stderr and an exit code.
 */
#include "PrintJobs.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <cstdio>
#include <ctime>
#include <memory>

#include "CPrintOptionsDlg.h"
#include "EdsLibrary.h"
#include "FileAccess.h"
#include "KpfMessages.h"
#include "MessageIds.h"
#include "NumericLocale.h"
#include "ParamPrinter.h"
#include "ParamSet.h"
#include "QtPrintCanvas.h"
#include "QtText.h"
#include "Strings.h"

namespace korvane {

namespace {

QString NoRoomText() {
  return QCoreApplication::translate("PrintJobs",
                                     "The margins and headers leave no room for the parameter list on the first page. "
                                     "Make the margins smaller or switch a header off in Page Setup.");
}

QString NoPrinterText() {
  return QCoreApplication::translate("PrintJobs",
                                     "No printer is installed. Use Print... and choose to print to a PDF file.");
}

}  // namespace

// Expects the print list to be built already. On failure it returns false and, if problem is not
// null, fills it with a text for the user; on success problem is left untouched.
bool PrintPages(CParamPrinter& engine, QPrinter& printer, QString* problem) {
  QPainter painter;
  if (!painter.begin(&printer)) {
    if (problem) *problem = QCoreApplication::translate("PrintJobs", "The printer could not be started.");
    return false;
  }
  // Set before the room check and the pagination, because both work through a canvas on this
  // painter.
  painter.setFont(CQtPrintCanvas::PrintFont());
  CQtPrintCanvas canvas(painter);
  // Asked before anything is drawn, so a layout without room ends the job with a message and no
  // printed entries.
  if (!engine.HasRoomForEntries(canvas)) {
    painter.end();
    if (problem) *problem = NoRoomText();
    return false;
  }
  // Taken once, so the pages of a job carry the same time even if printing runs on for a while.
  const std::time_t now = std::time(nullptr);
  const int pages = engine.Paginate(canvas);
  for (int page = 1; page <= pages; ++page) {
    // begin() has already opened the first page, so a new one is started only between pages: 3
    // pages need 2 calls, and no blank sheet follows the last.
    if (page > 1) printer.newPage();
    engine.PrintPage(canvas, page, now);
  }
  painter.end();
  return true;
}

// The dialog works directly on the engine's settings, so after true they already hold the new
// values; after false they are unchanged.
bool RunPageSetup(QWidget* parent, CParamPrinter& engine) {
  CPrintOptionsDlg dialog(engine.Settings(), parent);
  return dialog.exec() == QDialog::Accepted;
}

// The print list is rebuilt here so that the job uses the present settings. Direct printing takes
// the default printer unasked, the dialog lets the user set up the printer, and the preview
// returns early because its paint requests do the drawing.
void PrintFromWindow(QWidget* parent, CParamPrinter& engine, PrintKind kind) {
  engine.BuildPrintList();
  QPrinter printer(QPrinter::HighResolution);
  QString problem;
  switch (kind) {
    case PrintKind::Direct:
      if (QPrinterInfo::defaultPrinter().isNull()) {
        QMessageBox::information(parent, QCoreApplication::translate("PrintJobs", "Print"), NoPrinterText());
        return;
      }
      break;
    case PrintKind::WithDialog: {
      QPrintDialog dialog(&printer, parent);
      // Cancelling is no problem to report, so it ends without a message.
      if (dialog.exec() != QDialog::Accepted) return;
      break;
    }
    case PrintKind::Preview: {
      QPrintPreviewDialog preview(&printer, parent);
      preview.setObjectName(QStringLiteral("PrintPreview"));
      // The preview can ask for painting more than once while it is open. A problem is therefore
      // only noted here and shown after the preview has closed.
      QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [&](QPrinter* target) {
        if (!PrintPages(engine, *target, &problem)) preview.setProperty("printProblem", problem);
      });
      preview.exec();
      if (!problem.isEmpty())
        QMessageBox::warning(parent, QCoreApplication::translate("PrintJobs", "Print Preview"), problem);
      return;
    }
  }
  if (!PrintPages(engine, printer, &problem))
    QMessageBox::warning(parent, QCoreApplication::translate("PrintJobs", "Print"), problem);
}

// Returns 0 when the pages were printed and 1 after any failure reported here, with the reason on
// stderr and no window needed. The library, the set and the engine are declared in this order
// because the later ones use the earlier ones and must be destroyed first.
int PrintFileHeadless(const QString& file, const QString& pdf, const std::string& language, const std::string& edsDir) {
  const std::string path = FromQString(QFileInfo(file).absoluteFilePath());
  CEdsLibrary library;
  library.Scan(edsDir);
  auto set = std::make_unique<CParamSet>(&library);
  try {
    // Loading runs under the English number format whatever the user's locale is; the object's
    // scope ends with the try block, before printing starts.
    CScopedNumericLocale english(ENumericLocale::ENGLISH);
    set->LoadFromFile(path);
  } catch (const CKPFException& e) {
    const KpfMessage m = KpfErrorMessage(e);
    std::fprintf(stderr, "korvane: %s: %s\n", m.text.empty() ? "cannot be read" : m.text.c_str(),
                 KpfFailurePlace(e, path).c_str());
    return 1;
  } catch (const CEDSVersionException&) {
    std::fprintf(stderr,
                 "korvane: %s was made with another version of its data sheet; open it in Korvane to convert it\n",
                 path.c_str());
    return 1;
  } catch (const CKPFFileError&) {
    std::fprintf(stderr, "korvane: %s: %s\n", path.c_str(), LoadString(MSG_FILE_ERROR).c_str());
    return 1;
  }
  CParamPrinter engine;
  // The source has to be set before the list is built from it.
  engine.SetSource(set.get(), language);
  engine.BuildPrintList();
  QPrinter printer(QPrinter::HighResolution);
  if (!pdf.isEmpty()) {
    // The printer only says that it could not start; the folder says why.
    const std::string pdfPath = FromQString(QFileInfo(pdf).absoluteFilePath());
    if (const FileWriteResult out = CheckOutputPath(pdfPath); !out.Ok()) {
      std::fprintf(stderr, "korvane: %s: %s\n", pdfPath.c_str(), FileWriteProblem(out).c_str());
      return 1;
    }
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
  } else if (QPrinterInfo::defaultPrinter().isNull()) {
    // Without a PDF name the job goes to the default printer, so having none ends it here.
    std::fprintf(stderr, "korvane: no printer is installed; use --pdf OUT.pdf to write a PDF file\n");
    return 1;
  }
  QString problem;
  if (!PrintPages(engine, printer, &problem)) {
    std::fprintf(stderr, "korvane: %s\n", FromQString(problem).c_str());
    return 1;
  }
  return 0;
}

}  // namespace korvane
