/*
 * Creates the Qt application object from the command line and returns zero.
 */
#include "AppMain.h"

#include <QApplication>

namespace korvane {

int RunKorvaneApp(int argc, char** argv) {
  QApplication app(argc, argv);
  return 0;
}

}  // namespace korvane
