// The file that keeps the simulated drives' stored values over a restart.
#include "SimStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SimFixtureSheet.h"
#include "TempDir.h"

namespace korvane {
namespace {

// Tests read 50 and 80 as proof that nothing was taken from the file, so a value stored for
// comparison must differ from these defaults and lie inside the range.
constexpr long kAccelTime = 40100, kDecelTime = 40101;  // defaults 50 and 80, range 1..6000
constexpr long kStore = 40885;

class SimStoreTest : public ::testing::Test {
 protected:
  // The ASSERT ends a test before its body runs if the sheet can't be read, so no drive is built
  // from an empty sheet.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(LoadFixtureSheet(1, sheet_, error)) << error;
  }
  // Each call gives a new drive holding the sheet's defaults, which is how the tests imitate a
  // restarted simulator.
  std::unique_ptr<SimDrive> Drive() const { return std::make_unique<SimDrive>(sheet_, 1); }
  static uint16_t Get(const SimDrive& d, long reg) { return d.Get(SimDrive::WireAddress(reg)); }
  // Writes the value and asks the drive to store it, as a master does.
  static void Store(SimDrive& d, long reg, uint16_t value) {
    // A failed ASSERT in this helper returns from Store but doesn't stop the calling test, which
    // then goes on with a drive that stored nothing.
    ASSERT_EQ(d.Write(SimDrive::WireAddress(reg), &value, 1), 0);
    // The register to store is named by its full number, such as 40100, as the value written. Only
    // the address of the write goes through WireAddress.
    const auto target = static_cast<uint16_t>(reg);
    ASSERT_EQ(d.Write(SimDrive::WireAddress(kStore), &target, 1), 0);
  }
  // The temporary stream is closed at the end of the statement, so the text is on disk before a
  // SimStore opens the file. Opening it truncates what an earlier case wrote.
  void WriteFile(const std::string& text) const { std::ofstream(path_) << text; }

  SimSheet sheet_;
  // Must stay declared before path_, whose initializer calls Path() on it.
  test::TempDir tmp_;
  std::string path_ = tmp_.Path() + "/drives.store";
};

// Saves in an inner scope and loads through a second SimStore, so what comes back can have come
// from the file alone.
TEST_F(SimStoreTest, StoredValuesComeBackForTheSameAddressAndIdentityOnly) {
  {
    auto drive = Drive();
    Store(*drive, kAccelTime, 1234);
    Store(*drive, kDecelTime, 222);
    // Written after 222 was stored but without a store request. The file must hold 222, so 333
    // showing up later would mean that Save took the current value.
    const uint16_t unstored = 333;
    ASSERT_EQ(drive->Write(SimDrive::WireAddress(kDecelTime), &unstored, 1), 0);
    SimStore store(path_);
    std::string error;
    ASSERT_TRUE(store.Save(3, *drive, error)) << error;
  }
  struct Case {
    const char* what;
    uint8_t address;
    SimDrive::Identity identity;
    // The count Apply must return: both values for the matching drive, none for the others, which
    // then keep 50 and 80.
    int taken;
    uint16_t accel, decel;
  };
  // Each row after the first changes one part of the key. The saved drive never had SetReported
  // called, so the first row matches only while the fixture sheet's own identity is type 4, model
  // 1, version 3.7.
  const Case cases[] = {
      {"same drive", 3, {4, 1, 3.7}, 2, 1234, 222},      {"another address", 5, {4, 1, 3.7}, 0, 50, 80},
      {"another model", 3, {4, 3, 3.7}, 0, 50, 80},      {"another software version", 3, {4, 1, 3.8}, 0, 50, 80},
      {"another drive type", 3, {9, 1, 3.7}, 0, 50, 80},
  };
  SimStore store(path_);
  std::string problem;
  ASSERT_EQ(store.Load(problem), SimStore::ELoad::LOADED) << problem;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto drive = Drive();
    drive->SetReported(c.identity);
    std::vector<std::string> problems;
    EXPECT_EQ(store.Apply(c.address, *drive, problems), c.taken);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(Get(*drive, kAccelTime), c.accel);
    EXPECT_EQ(Get(*drive, kDecelTime), c.decel);
    double raw = 0;
    EXPECT_EQ(drive->StoredValue(kAccelTime, raw), c.taken > 0) << "kept as stored, not only set";
  }
}

// An entry is keyed by address and identity together. Four saves go through one store object
// without a Load, and each must leave the entries with other keys as they were.
TEST_F(SimStoreTest, SavingOneDriveKeepsTheEntriesOfTheOthers) {
  SimStore store(path_);
  std::string error;
  auto first = Drive();
  Store(*first, kAccelTime, 11);
  ASSERT_TRUE(store.Save(3, *first, error)) << error;
  auto otherModel = Drive();
  otherModel->SetReported({4, 3, 3.7});
  Store(*otherModel, kAccelTime, 22);
  ASSERT_TRUE(store.Save(3, *otherModel, error)) << error;
  auto elsewhere = Drive();
  Store(*elsewhere, kAccelTime, 33);
  ASSERT_TRUE(store.Save(7, *elsewhere, error)) << error;
  Store(*first, kAccelTime, 44);  // a later store replaces the drive's own entry
  ASSERT_TRUE(store.Save(3, *first, error)) << error;

  // A fresh object reads the result from disk, so the checks don't rest on what the saving object
  // holds in memory.
  SimStore again(path_);
  ASSERT_EQ(again.Load(error), SimStore::ELoad::LOADED) << error;
  struct Case {
    uint8_t address;
    uint8_t model;
    uint16_t accel;
  };
  // Address 3 appears twice because its two models have separate entries. 44 shows that the second
  // save replaced 11 and didn't add a duplicate.
  for (const Case& c : {Case{3, 1, 44}, Case{3, 3, 22}, Case{7, 1, 33}}) {
    auto drive = Drive();
    drive->SetReported({4, c.model, 3.7});
    std::vector<std::string> problems;
    EXPECT_EQ(again.Apply(c.address, *drive, problems), 1);
    EXPECT_EQ(Get(*drive, kAccelTime), c.accel) << int{c.address} << " model " << int{c.model};
  }
  for (const auto& entry : std::filesystem::directory_iterator(tmp_.Path()))
    EXPECT_EQ(entry.path().string(), path_) << "no temporary file is left behind";
}

TEST_F(SimStoreTest, ADamagedFileIsNamedByLineAndNothingOfItIsTaken) {
  const std::string heading = "korvane-drivesim stored values 1\n";
  struct Case {
    std::string text;
    int line;
  };
  const Case cases[] = {
      {"", 1},
      {"drive 3 4 1 3.7\n40100 1234\n", 1},                            // no heading
      {heading + "40100 1234\n", 2},                                   // a value of no drive
      {heading + "drive 3 4 1\n40100 1234\n", 2},                      // no version
      {heading + "drive 300 4 1 3.7\n", 2},                            // no such address
      {heading + "drive 3 4 1 3.7\n40100 1234\n40101 fast\n", 4},      // not a number
      {heading + "drive 3 4 1 3.7\n40100 1234 5\n", 3},                // more than a value
      {heading + "drive 3 4 1 3.7\n3999 1\n", 3},                      // not a holding register
      {heading + "drive 3 4 1 3.7\n40100 1\n\ndrive 3 4 1 3.7\n", 5},  // the same drive twice
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    WriteFile(c.text);
    SimStore store(path_);
    std::string problem;
    EXPECT_EQ(store.Load(problem), SimStore::ELoad::DAMAGED);
    // rfind with start position 0 can match only at the beginning, so this checks that the message
    // starts with path and line.
    EXPECT_EQ(problem.rfind(path_ + ":" + std::to_string(c.line) + ": ", 0), 0u) << problem;
    auto drive = Drive();
    std::vector<std::string> problems;
    EXPECT_EQ(store.Apply(3, *drive, problems), 0);
    // Matters most where a good line for 40100 comes before the damage, as in the "fast" case:
    // 1234 was readable, yet the drive must still show 50.
    EXPECT_EQ(Get(*drive, kAccelTime), 50);
  }
  // Comments and blank lines are no damage.
  WriteFile(heading + "# by hand\n\ndrive 3 4 1 3.7\n40100 1234\n");
  SimStore store(path_);
  std::string problem;
  EXPECT_EQ(store.Load(problem), SimStore::ELoad::LOADED) << problem;
}

// An absent file has its own result, apart from DAMAGED, so a caller can tell the two cases apart.
TEST_F(SimStoreTest, AMissingFileIsNamed) {
  SimStore store(path_);
  std::string problem;
  EXPECT_EQ(store.Load(problem), SimStore::ELoad::MISSING);
  EXPECT_NE(problem.find(path_), std::string::npos) << problem;
}

// Load checks the form of the file and accepts all three lines. Range and register are judged in
// Apply, against the drive: 7000 exceeds 6000, 123 fits, and 40102 begins no parameter.
TEST_F(SimStoreTest, AValueTheDriveRefusesIsNamedAndTheOthersAreTaken) {
  WriteFile("korvane-drivesim stored values 1\ndrive 3 4 1 3.7\n40100 7000\n40101 123\n40102 5\n");
  SimStore store(path_);
  std::string problem;
  ASSERT_EQ(store.Load(problem), SimStore::ELoad::LOADED) << problem;
  auto drive = Drive();
  std::vector<std::string> problems;
  EXPECT_EQ(store.Apply(3, *drive, problems), 1);
  EXPECT_EQ(Get(*drive, kDecelTime), 123);
  EXPECT_EQ(Get(*drive, kAccelTime), 50) << "outside the parameter's range";
  // Fatal because the next lines index the vector. The messages are expected in the order of the
  // file's lines.
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_NE(problems[0].find("register 40100"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("register 40102"), std::string::npos) << "no parameter starts there: " << problems[1];
}

TEST_F(SimStoreTest, AFileThatCannotBeWrittenIsNamedAndNothingIsLeftBehind) {
  auto drive = Drive();
  Store(*drive, kAccelTime, 1234);
  // A folder that is not there, and a folder where the file should be (rename cannot replace it).
  std::filesystem::create_directory(path_);
  for (const std::string& path : {tmp_.Path() + "/none/drives.store", path_}) {
    SimStore store(path);
    std::string error;
    EXPECT_FALSE(store.Save(3, *drive, error)) << path;
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
  // The failed Save must leave the folder at the target path in place.
  EXPECT_TRUE(std::filesystem::is_directory(path_));
  for (const auto& entry : std::filesystem::directory_iterator(tmp_.Path()))
    EXPECT_EQ(entry.path().string(), path_) << "the temporary file is removed";
}

}  // namespace
}  // namespace korvane
