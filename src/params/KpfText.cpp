/*
 * Converts texts to and from the escaped form a parameter file holds. Single-line texts need one
 * step each way; block texts get a second escaping for line breaks and backslashes and are cut
 * into pieces. To read a block back, join its pieces, undo the backslash escapes with
 * DecodeKpfBlockEscapes, then the slash escapes with UnescapeKpfText.
 */
#include "KpfText.h"

namespace korvane {

namespace {
void AppendEscaped(std::string& out, char c) {
  if (c == ']')
    out += "/1";
  else if (c == '/')
    out += "/0";
  else
    out += c;
}
}  // namespace

std::string EscapeKpfText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) AppendEscaped(out, c);
  return out;
}

std::string UnescapeKpfText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '/') {
      out += text[i];
      continue;
    }
    if (i + 1 < text.size()) {
      if (text[i + 1] == '1')
        out += ']';
      else if (text[i + 1] == '0')
        out += '/';
    }
    ++i;
  }
  return out;
}

std::vector<std::string> EncodeKpfBlock(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size() + text.size() / 8);
  // One pass, so the backslashes of "\n" and "\r" are not doubled themselves.
  for (char c : text) {
    if (c == '\n')
      escaped += "\\n";
    else if (c == '\r')
      escaped += "\\r";
    else if (c == '\\')
      escaped += "\\\\";
    else
      AppendEscaped(escaped, c);
  }
  std::vector<std::string> pieces;
  if (escaped.empty()) {
    pieces.emplace_back();
    return pieces;
  }
  // The cut ignores escape pairs: 49 letters and a "]" make 51 characters, so "/" ends the first
  // piece and "1" starts the second. Pieces must therefore be joined before they are decoded.
  for (size_t i = 0; i < escaped.size(); i += kKpfBlockPiece) pieces.push_back(escaped.substr(i, kKpfBlockPiece));
  return pieces;
}

bool DecodeKpfBlockEscapes(std::string_view joined, std::string& text) {
  text.clear();
  text.reserve(joined.size());
  for (size_t i = 0; i < joined.size(); ++i) {
    if (joined[i] != '\\') {
      text += joined[i];
      continue;
    }
    if (i + 1 >= joined.size()) return false;
    const char next = joined[++i];
    if (next == 'n')
      text += '\n';
    else if (next == 'r')
      text += '\r';
    else if (next == '\\')
      text += '\\';
    else
      return false;
  }
  return true;
}

}  // namespace korvane
