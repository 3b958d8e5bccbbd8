#include <gtest/gtest.h>

#include "SavePath.h"

namespace korvane {
namespace {

TEST(CompleteSavePath, AddsTheDefaultExtensionUnlessAFilterExtensionEndsTheName) {
  const std::string filter = "Korvane Parameter files (*.kpf)|*.kpf|Text Files (*.txt)|*.txt||";
  struct Case {
    const char* typed;
    const char* written;
  } cases[] = {
      {"/d/x", "/d/x.kpf"},         {"/d/x.kpf", "/d/x.kpf"}, {"/d/report.txt", "/d/report.txt"},
      {"/d/x.KPF", "/d/x.KPF.kpf"},  // bytewise, as the document compares
      {"/d/x.dat", "/d/x.dat.kpf"}, {"/d/kpf", "/d/kpf.kpf"}, {"/d/x.", "/d/x..kpf"},
  };
  for (const Case& c : cases) EXPECT_EQ(CompleteSavePath(c.typed, filter, "kpf"), c.written) << c.typed;
  // A display text that looks like a pattern does not count; several patterns in one do.
  EXPECT_EQ(CompleteSavePath("/d/a.bak", "*.bak|*.kpf||", "kpf"), "/d/a.bak.kpf");
  EXPECT_EQ(CompleteSavePath("/d/a.bak", "Any|*.kpf;*.bak||", "kpf"), "/d/a.bak");
}

}  // namespace
}  // namespace korvane
