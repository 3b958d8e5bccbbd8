#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "CMainFrame.h"
#include "ParamDoc.h"
#include "Paths.h"
#include "Process.h"
#include "TempDir.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace korvane::testing {

// A document bound to a main frame, wired as the program wires them.
inline std::unique_ptr<CParamDoc> MakeFrameDocument(CMainFrame& frame, CEdsLibrary& library, IUserPrompts& messages,
                                                    IParamDocPrompts& prompts, ISettingsStore& settings,
                                                    CDriveSession* session = nullptr) {
  ParamDocServices s;
  s.library = &library;
  s.messages = &messages;
  s.prompts = &prompts;
  s.settings = &settings;
  s.frame = &frame;
  s.session = session;
  auto doc = std::make_unique<CParamDoc>(s);
  frame.SetDocument(doc.get());
  return doc;
}

// A parameter file for a sample drive, written by the command-line tool.
inline std::string MakeParamFile(const test::TempDir& dir, const std::string& name, int type, int model,
                                 const std::string& sw) {
  const std::string path = dir.File(name);
  const auto r = test::RunCommand({test::CliBinary(), "kpf", "new", "--eds-dir", test::SampleEdsDir(), "--type",
                                   std::to_string(type), "--model", std::to_string(model), "--sw", sw, "-o", path},
                                  30000);
  EXPECT_EQ(r.exitCode, 0) << r.output;
  return path;
}

// Answers every modal dialog that comes up while `action` runs: message boxes with the
// button `answer` (or their escape button), other dialogs with reject (or accept, or as
// `answerDialog` says). Records the text of
// each (window title + text for boxes, the object name otherwise).
class ModalAnswerer {
 public:
  explicit ModalAnswerer(QMessageBox::StandardButton answer = QMessageBox::NoButton, bool acceptDialogs = false)
      : answer_(answer), acceptDialogs_(acceptDialogs) {}

  void Run(const std::function<void()>& action) {
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        seen.push_back(box->objectName().toStdString() + "|" + box->windowTitle().toStdString() + "|" +
                       box->text().toStdString());
        QAbstractButton* button = answer_ != QMessageBox::NoButton ? box->button(answer_) : nullptr;
        if (!button) button = box->escapeButton();
        if (!button) button = box->defaultButton();
        if (button)
          button->click();
        else
          box->reject();
      } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
        seen.push_back(dialog->objectName().toStdString());
        if (answerDialog)
          answerDialog(*dialog);
        else if (acceptDialogs_)
          dialog->accept();
        else
          dialog->reject();
      }
    });
    timer.start();
    action();
    timer.stop();
  }

  std::vector<std::string> seen;
  // Answers the dialogs that are not message boxes in place of accept or reject.
  std::function<void(QDialog&)> answerDialog;

 private:
  QMessageBox::StandardButton answer_;
  bool acceptDialogs_;
};

// Lets queued work (posted calls, single-shot timers) run, without sleeping the thread.
inline void ProcessEventsFor(int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace korvane::testing
