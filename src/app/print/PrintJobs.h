#pragma once
#include <QString>
#include <string>

class QPrinter;
class QWidget;

namespace korvane {

class CParamPrinter;

// Draws every page of the engine's list (built beforehand) onto the printer. False, with the
// reason in `problem`, when the margins and headers leave no room for the list.
bool PrintPages(CParamPrinter& engine, QPrinter& printer, QString* problem);

// Page Setup over the engine's settings; true on OK.
bool RunPageSetup(QWidget* parent, CParamPrinter& engine);

enum class PrintKind { WithDialog, Direct, Preview };
// Print, direct print and print preview of the list. The engine's list is built first.
void PrintFromWindow(QWidget* parent, CParamPrinter& engine, PrintKind kind);

// Prints a parameter file without a window: to the default printer, or to `pdf` when it is
// not empty. Data sheets come from `edsDir`; long names and values are in `language`.
// Returns the program's exit status; what went wrong is written to standard error.
int PrintFileHeadless(const QString& file, const QString& pdf, const std::string& language, const std::string& edsDir);

}  // namespace korvane
