#pragma once
#include <functional>
#include <string>

namespace korvane {

class CEdsLibrary;
class IUserPrompts;

// Scans the data-sheet folder into the library and tells the user about problem files:
// none readable (error), unsupported ones (warning), invalid ones and unused or old ones
// (each with the offer to remove them; Yes removes the files and empties the list). Each
// message comes after an extra warning beep. Returns the library's scan result.
bool CheckDataSheets(CEdsLibrary& library, const std::string& directory, IUserPrompts* prompts,
                     const std::function<void()>& beep = {});

}  // namespace korvane
