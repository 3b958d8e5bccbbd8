#pragma once
// The main frame with the real status window as its second child, on the demo drive.
#include <gtest/gtest.h>

#include <memory>

#include "CDriveSession.h"
#include "CMainFrame.h"
#include "CStatusFrame.h"
#include "ChannelHolder.h"
#include "EdsLibrary.h"
#include "Paths.h"
#include "Radix.h"
#include "ScriptedPrompts.h"

namespace korvane::testing {

// A main frame, shown and active, with a status window for `session` as its second child.
inline CStatusFrame* ShowStatusInFrame(std::unique_ptr<CMainFrame>& frame, CDriveSession& session, CEdsLibrary& library,
                                       IUserPrompts& messages) {
  MainFrameServices f;
  f.messages = &messages;
  frame = std::make_unique<CMainFrame>(f);
  StatusFrameServices s;
  s.session = &session;
  s.library = &library;
  s.messages = &messages;
  auto* status = new CStatusFrame(s);
  frame->SetChildWindow(EFrameWindow::STATUS, status);
  frame->resize(1000, 700);
  frame->show();
  frame->activateWindow();
  return status;
}

class DemoStatusInFrame : public ::testing::Test {
 protected:
  DemoStatusInFrame() : session(holder, &messages, &prompts) {
    SetRadixText(".");
    library.Scan(test::SampleEdsDir());
    session.SetDemoMode(true);
    session.SetRandomSource(MakeRandomSource(7));
    status = ShowStatusInFrame(frame, session, library, messages);
  }
  ~DemoStatusInFrame() override { frame.reset(); }

  CEdsLibrary library;
  CChannelHolder holder;
  ScriptedMessages messages;
  ScriptedDrivePrompts prompts;
  CDriveSession session;
  std::unique_ptr<CMainFrame> frame;
  CStatusFrame* status = nullptr;
};

}  // namespace korvane::testing
