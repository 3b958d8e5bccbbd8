/*
 * Checks where a recovery copy is kept, how it is remembered in the settings until the next start
 * can offer it, and what the offer says.
 */
#include <gtest/gtest.h>

#include "RecoveryCopy.h"
#include "SettingsStore.h"
#include "TempDir.h"

namespace korvane {
namespace {

TEST(RecoveryCopy, KeptBesideTheFileNeverOverIt) {
  EXPECT_EQ(RecoveryPathFor("/home/eng/pump.kpf", "/tmp/k"), "/home/eng/pump.kpf.recovery");
  // A document without a file has no folder of its own, so its copy goes to the given folder under
  // the name Untitled.
  EXPECT_EQ(RecoveryPathFor("", "/home/eng/.local/share/Korvane/"),
            "/home/eng/.local/share/Korvane/Untitled.kpf.recovery");
}

TEST(RecoveryCopy, OfferedOnceAndOnlyWhileTheCopyExists) {
  test::TempDir dir;
  CMemorySettings settings;
  const RecoveryCopy kept{dir.File("pump.kpf"), dir.File("pump.kpf.recovery")};
  // The copy must really exist, as TakeRecoveryCopy offers nothing for a missing file.
  test::WriteFile(kept.copy, "[kpf]\n");
  RememberRecoveryCopy(settings, kept);
  const auto first = TakeRecoveryCopy(settings);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->original, kept.original);
  EXPECT_EQ(first->copy, kept.copy);
  // Taking the copy also forgets it, even though the file is still there.
  EXPECT_FALSE(TakeRecoveryCopy(settings).has_value());

  // A copy the user deleted in between is not offered.
  RememberRecoveryCopy(settings, {dir.File("a.kpf"), dir.File("gone.kpf.recovery")});
  EXPECT_FALSE(TakeRecoveryCopy(settings).has_value());
}

TEST(RecoveryCopy, OfferNamesBothFiles) {
  const std::string text = ComposeRecoveryOffer({"/data/pump.kpf", "/data/pump.kpf.recovery"});
  EXPECT_NE(text.find("/data/pump.kpf\n"), std::string::npos);
  EXPECT_NE(text.find("/data/pump.kpf.recovery"), std::string::npos);
  // With no original path, the offer says Untitled instead.
  EXPECT_NE(ComposeRecoveryOffer({"", "/x/Untitled.kpf.recovery"}).find("Untitled\n"), std::string::npos);
}

}  // namespace
}  // namespace korvane
