#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QTemporaryDir>

#include "InstallPaths.h"
#include "Paths.h"

// Widgets need an application object; tests run on the offscreen platform, with settings
// and data folders of their own.
int main(int argc, char** argv) {
  if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
  qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
  // The program's files (data sheets, catalogs) are those of the build tree.
  korvane::SetProgramFilePath((korvane::test::BuildDir() / "bin" / "korvane").string());
  QApplication app(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("Zentrik"));
  QApplication::setApplicationName(QStringLiteral("Korvane"));
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
