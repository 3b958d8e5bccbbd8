#include <gtest/gtest.h>

#include <QApplication>
#include <QUrl>

#include "CHyperLink.h"

// Widgets need an application object; tests run on the offscreen platform. No test may
// start a browser: links without an opener of their own fail the test if they open.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  korvane::CHyperLink::SetDefaultUrlOpener([](const QUrl& url) {
    ADD_FAILURE() << "a link opened " << url.toString().toStdString() << " without a test opener";
    return false;
  });
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
