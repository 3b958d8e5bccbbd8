#pragma once
#include <QString>
#include <string>

namespace korvane {

// The core keeps texts as byte strings. Files are mostly UTF-8; a text that is not valid
// UTF-8 is taken as Latin-1 so that no byte is ever lost on the way to the screen.
QString ToQString(const std::string& text);
std::string FromQString(const QString& text);

}  // namespace korvane
