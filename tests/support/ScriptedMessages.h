#pragma once
#include <deque>
#include <utility>
#include <vector>

#include "UserPrompts.h"

namespace korvane::testing {

// Message boxes: records every box and answers from a script (IDOK when the script is empty).
class ScriptedMessages : public IUserPrompts {
 public:
  int ShowMessageBox(int number, const MessageBoxSpec& box) override {
    shown.push_back({number, box});
    if (answers.empty()) return IDOK;
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  int ShowDontShowAgain(int, int, int, bool* dontShowAgain) override {
    if (dontShowAgain) *dontShowAgain = false;
    return IDOK;
  }
  std::vector<int> Numbers() const {
    std::vector<int> n;
    for (const auto& s : shown) n.push_back(s.first);
    return n;
  }

  std::deque<int> answers;
  std::vector<std::pair<int, MessageBoxSpec>> shown;
};

}  // namespace korvane::testing
