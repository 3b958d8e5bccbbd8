/*
 * Checks three string functions: which addresses may be opened, what file name a link text turns
 * into, and what the link file holds. They are called separately on literal input, so nothing is
 * opened or written to disk.
 */
#include <gtest/gtest.h>

#include "LinkSafety.h"

using namespace korvane;

namespace {

TEST(LinkSafety, OnlyWebAndMailAddressesOpen) {
  const std::pair<const char*, bool> cases[] = {
      {"https://korvane.example/", true},
      {"http://www.example.com/drives?id=7#top", true},
      {"HTTPS://Example.COM", true},
      {"http://user@host.example:8080/x", true},
      {"mailto:support@example.com", true},
      {"MailTo:support@example.com?subject=EDS", true},
      {"", false},
      {"mailto:", false},
      {"http://", false},
      {"http:///etc/passwd", false},
      {"http:example.com", false},
      {"http:\\\\evil.example", false},
      {"https://?q=1", false},
      {"file:///etc/passwd", false},
      {"FILE:///home/user/.bashrc", false},
      {"javascript:alert(1)", false},
      {"data:text/html,<script>", false},
      {"ftp://files.example.com/", false},
      {"smb://server/share", false},
      {"/usr/bin/xterm", false},
      {"rm -rf ~", false},
      {"www.example.com", false},
      {":foo", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n", false},
      {" https://example.com/", false},
      {"https://example.com/\x7f", false},
  };
  for (const auto& [address, open] : cases) EXPECT_EQ(IsOpenableAddress(address), open) << '"' << address << '"';
}

TEST(LinkSafety, DesktopFileNames) {
  // Separators and control characters become underscores, then leading dots go: "../../.bashrc"
  // turns into ".._.._.bashrc" and ends as "_.._.bashrc". Dots further in stay. When nothing is
  // left, the name is "Link".
  const std::pair<std::string, std::string> cases[] = {
      {"Zentrik on the Web", "Zentrik on the Web.desktop"},
      {"Vertrieb Müller & Söhne", "Vertrieb Müller & Söhne.desktop"},
      {"a/b/../c", "a_b_.._c.desktop"},
      {"../../.bashrc", "_.._.bashrc.desktop"},
      {".hidden", "hidden.desktop"},
      {"  ..  ", "Link.desktop"},
      {"", "Link.desktop"},
      {"tab\there\nnew\rline", "tab_here_new_line.desktop"},
      {"back\\slash", "back_slash.desktop"},
      {"trailing   ", "trailing.desktop"},
  };
  for (const auto& [text, file] : cases) EXPECT_EQ(DesktopLinkFileName(text), file) << '"' << text << '"';
}

TEST(LinkSafety, LongNamesAreCutOnACharacterBoundary) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "\xC3\xA4";  // 'ä', two bytes each
  const std::string name = DesktopLinkFileName(text);
  ASSERT_LE(name.size(), kMaxDesktopLinkFileName);
  // Has to hold before the substr calls below, whose size() - 8 would wrap around on a shorter
  // name; 8 is the length of ".desktop".
  ASSERT_GT(name.size(), std::string(".desktop").size());
  EXPECT_EQ(name.substr(name.size() - 8), ".desktop");
  const std::string stem = name.substr(0, name.size() - 8);
  // Each character takes two bytes, so an odd length means a split one.
  EXPECT_EQ(stem.size() % 2, 0u) << "a character was cut in half";
  EXPECT_EQ(stem, text.substr(0, stem.size()));

  const std::string ascii(500, 'x');
  // With one-byte characters the cut uses the limit in full.
  EXPECT_EQ(DesktopLinkFileName(ascii), std::string(kMaxDesktopLinkFileName - 8, 'x') + ".desktop");
}

TEST(LinkSafety, LinkFileContent) {
  EXPECT_EQ(DesktopLinkFileContent("Zentrik on the Web", "https://korvane.example/", "korvane"),
            "[Desktop Entry]\nType=Link\nName=Zentrik on the Web\nURL=https://korvane.example/\nIcon=korvane\n");
  // A text cannot start a line of its own (and with it a key such as Exec=).
  const std::string content =
      DesktopLinkFileContent("Evil\nExec=xterm", "https://a.example/\r\nType=Application", "ic\\on");
  // Line breaks come out as a backslash and a letter, and a backslash is doubled so that the two
  // stay distinguishable.
  EXPECT_EQ(content,
            "[Desktop Entry]\nType=Link\nName=Evil\\nExec=xterm\nURL=https://a.example/\\r\\nType=Application\n"
            "Icon=ic\\\\on\n");
  // A leading space is written as \s because readers of the format ignore spaces after the equals
  // sign. The position found also proves that Name directly follows Type.
  EXPECT_EQ(DesktopLinkFileContent(" lead", "u", "i").find("Name=\\slead\n"),
            std::string("[Desktop Entry]\nType=Link\n").size());
}

}  // namespace
