/*
 * Plays the user's part in document tests: a question is recorded, then answered from data the
 * test filled in beforehand. Message boxes look up their answers by number; the other questions
 * take the front of a queue of their own, so answers are queued in the order the questions will
 * come. A question that finds no answer adds a non-fatal gtest failure and returns a cancelling
 * value, so the code under test still runs to its end. Plain OK boxes, the conversion report and
 * the write confirmation have defaults instead and add no failure.
 */
#pragma once
// The document's questions to the user, answered from a script.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ConversionRecord.h"
#include "DriveInfo.h"
#include "MissingSheet.h"
#include "ParamDocInterfaces.h"
#include "UserPrompts.h"

namespace korvane::testing {

// Every question is answered from a script; a question without a scripted answer fails
// the test and is answered with Cancel.
class ScriptedDocPrompts : public IUserPrompts, public IParamDocPrompts {
 public:
  struct Shown {
    int number;
    MessageBoxSpec box;
  };

  // IUserPrompts
  int ShowMessageBox(int number, const MessageBoxSpec& box) override {
    shown.push_back({number, box});
    auto it = answers.find(number);
    // A number's queue stays in the map after its last answer is taken, so an empty queue has to
    // count as no answer.
    if (it != answers.end() && !it->second.empty()) {
      const int a = it->second.front();
      it->second.pop_front();
      return a;
    }
    // A scripted answer goes first even for an OK box. The whole flags value is compared, so a box
    // with any further flag bit set still needs a script.
    if (box.flags == MB_OK) return IDOK;
    ADD_FAILURE() << "unscripted question " << number;
    return IDCANCEL;
  }
  int ShowDontShowAgain(int messageNumber, int checkTextNumber, int titleNumber, bool* dontShowAgain) override {
    dontShowAgainShown.push_back({messageNumber, checkTextNumber, titleNumber});
    if (dontShowAgainAnswers.empty()) {
      ADD_FAILURE() << "unscripted don't-show-again " << messageNumber;
      return IDCANCEL;
    }
    auto [answer, checked] = dontShowAgainAnswers.front();
    dontShowAgainAnswers.pop_front();
    // The tick counts only together with OK: a scripted {IDCANCEL, true} reports false.
    if (dontShowAgain) *dontShowAgain = answer == IDOK && checked;
    return answer;
  }

  // IMissingSheetPrompts
  void WarningBeep() override { ++beeps; }
  int RunNoEdsDialog(const CNoEdsOffer& offer, int& chosen) override {
    noEdsOffers.push_back(offer);
    if (noEdsAnswers.empty()) {
      ADD_FAILURE() << "unscripted No EDS dialog";
      return IDCANCEL;
    }
    auto [result, index] = noEdsAnswers.front();
    noEdsAnswers.pop_front();
    // A negative index leaves `chosen` as the caller passed it, so {IDOK, -1} accepts the
    // preselected entry.
    if (index >= 0) chosen = index;
    return result;
  }

  // IParamDocPrompts
  bool AskOpenPath(const std::string& filter, const std::string& initialFile, std::string& path) override {
    openRequests.push_back({filter, initialFile});
    return Next(openAnswers, path, "open path");
  }
  bool AskSavePath(const std::string& filter, const std::string& defaultExtension, const std::string& initialFile,
                   std::string& path) override {
    saveRequests.push_back({filter, initialFile});
    // The extension is checked here instead of being recorded; a mismatch fails the test, but the
    // path is still answered.
    EXPECT_EQ(defaultExtension, "kpf");
    return Next(saveAnswers, path, "save path");
  }
  bool ChooseDrive(const DriveChooserRequest& request, DriveIdentity& chosen) override {
    chooserRequests.push_back(request);
    return Next(chooserAnswers, chosen, "drive chooser");
  }
  int AskDifferentDrive(const std::string& subject) override {
    differentSubjects.push_back(subject);
    if (differentAnswers.empty()) {
      ADD_FAILURE() << "unscripted Different X";
      return DIFFERENT_CANCEL;
    }
    const int a = differentAnswers.front();
    differentAnswers.pop_front();
    return a;
  }
  bool RunDriveInfoDialog(CDriveInfoForm& form) override {
    // Copied before the edit runs, so driveInfoForms shows each form as the dialog received it,
    // without the scripted changes.
    driveInfoForms.push_back(form);
    if (driveInfoEdits.empty()) {
      ADD_FAILURE() << "unscripted Drive Information dialog";
      return false;
    }
    // Taken off the queue before it runs, so a further dialog opened during the edit would get the
    // next entry.
    auto edit = std::move(driveInfoEdits.front());
    driveInfoEdits.pop_front();
    return edit(form);
  }
  void ShowTextLimit(int controlId, int limit) override { textLimits.push_back({controlId, limit}); }
  void SetWaitCursor(bool on) override { waitCursor.push_back(on); }
  // The report is recorded with the box's state as it came in; a scripted answer sets it.
  void ShowConversionReport(const CConversionRecord& record, bool& dontShowAgain) override {
    reports.push_back({record, dontShowAgain});
    // Without a scripted answer the box keeps the state it came in with.
    if (!reportAnswers.empty()) {
      dontShowAgain = reportAnswers.front();
      reportAnswers.pop_front();
    }
  }

  // The report as the question before a write: recorded, answered as scripted (no by default).
  bool ConfirmConvertedWrite(const CConversionRecord& record) override {
    writeConfirmations.push_back(record);
    if (confirmWriteAnswers.empty()) return false;
    const bool answer = confirmWriteAnswers.front();
    confirmWriteAnswers.pop_front();
    return answer;
  }

  std::vector<int> Numbers() const {
    std::vector<int> n;
    for (const Shown& s : shown) n.push_back(s.number);
    return n;
  }

  std::vector<Shown> shown;
  // By message number: answers[7] = {IDNO, IDOK} answers the first box 7 with No and the second
  // with OK; a third counts as unscripted.
  std::map<int, std::deque<int>> answers;
  std::vector<std::vector<int>> dontShowAgainShown;
  // The button pressed and whether the box was ticked.
  std::deque<std::pair<int, bool>> dontShowAgainAnswers;
  int beeps = 0;
  std::vector<CNoEdsOffer> noEdsOffers;
  std::deque<std::pair<int, int>> noEdsAnswers;                                 // result, chosen index (-1: keep)
  std::vector<std::pair<std::string, std::string>> openRequests, saveRequests;  // filter, initial file
  // An entry of nullopt is a scripted cancel, which adds no failure, unlike an empty queue.
  std::deque<std::optional<std::string>> openAnswers, saveAnswers;
  std::vector<DriveChooserRequest> chooserRequests;
  std::deque<std::optional<DriveIdentity>> chooserAnswers;
  std::vector<std::string> differentSubjects;
  std::deque<int> differentAnswers;
  std::vector<CDriveInfoForm> driveInfoForms;
  // Each entry acts as the user in one dialog: it changes the form in place and returns the
  // dialog's result.
  std::deque<std::function<bool(CDriveInfoForm&)>> driveInfoEdits;
  std::vector<std::pair<int, int>> textLimits;
  std::vector<bool> waitCursor;
  std::vector<std::pair<CConversionRecord, bool>> reports;
  std::deque<bool> reportAnswers;
  std::vector<CConversionRecord> writeConfirmations;
  std::deque<bool> confirmWriteAnswers;

 private:
  // Takes the next answer from `q`. An empty queue fails the test and returns false, nullopt
  // returns false quietly, and a value is copied to `out` with true. `out` is written only in that
  // last case, so a cancelled question leaves the caller's variable alone.
  template <class T>
  bool Next(std::deque<std::optional<T>>& q, T& out, const char* what) {
    if (q.empty()) {
      ADD_FAILURE() << "unscripted " << what;
      return false;
    }
    std::optional<T> a = q.front();
    q.pop_front();
    if (!a) return false;
    out = *a;
    return true;
  }
};

}  // namespace korvane::testing
