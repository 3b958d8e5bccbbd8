// What the document records in the write history when the parameter window writes to the
// drive: the drive, the value before and after, the file and the store request's outcome.
#include <gtest/gtest.h>

#include "DocTestSupport.h"
#include "MessageIds.h"
#include "TransferController.h"
#include "WriteHistory.h"

using namespace korvane;
using namespace korvane::testing;

namespace {

class HistoryFixture : public DocFixture {
 protected:
  void SetUp() override {
    DocFixture::SetUp();
    driveValues = {{41001, 120}, {41002, 900}, {41003, 3}, {41004, 0}};
    history = std::make_unique<CWriteHistory>(historyDir.Path() + "/write-history.jsonl");
    MakeHistoryDoc();
  }
  // A new document: it knows nothing of the drive's values yet.
  void MakeHistoryDoc() {
    doc.reset();
    MakeDoc(history.get());
  }
  void TearDown() override {
    DocFixture::TearDown();
    history.reset();
  }

  void Connect(int unit) {
    DriveConnectionChoice choice;
    choice.kind = COMMS_KIND_MODBUS_TCP;
    choice.tcpAddress = "127.0.0.1";
    choice.tcpDriveAddress = unit;
    ASSERT_TRUE(session->Connect(choice));
  }

  std::vector<WriteHistoryEntry> Recorded() {
    EXPECT_TRUE(history->Flush(std::chrono::seconds(10)));
    std::vector<HistoryRow> rows;
    int unreadable = 0;
    std::string error;
    EXPECT_TRUE(ReadWriteHistory(history->Path(), rows, unreadable, error)) << error;
    EXPECT_EQ(unreadable, 0);
    std::vector<WriteHistoryEntry> writes;
    for (const HistoryRow& r : rows) {
      EXPECT_EQ(r.kind, HistoryRow::EKind::WRITE);
      writes.push_back(r.write);
    }
    return writes;
  }

  TempDir historyDir;
  std::unique_ptr<CWriteHistory> history;
};

}  // namespace

// To Drive of selected rows, as the parameter window sends them: one line per value once
// its store request has answered (or none was asked).
TEST_F(HistoryFixture, EachWriteIsRecordedWithTheDriveTheValuesAndTheStoreOutcome) {
  struct Case {
    const char* what;
    bool readFirst;    // AccelTime read from the drive before the write
    int writeUnit;     // the unit id the write goes to (the read went to unit 10)
    bool store;        // writes carry the store request
    int storeRefusal;  // exception code of the store register, 0 for none
    std::optional<std::string> accelBefore;
    std::string store0, reason0;
  } cases[] = {
      {"known before, stored", true, 10, true, 0, "12.0 s", "stored", ""},
      {"refused store", true, 10, true, 4, "12.0 s", "not stored", "exception 4 (drive failure)"},
      {"no store asked", false, 10, false, 0, std::nullopt, "no store asked", ""},
      // The value read belongs to the drive at unit 10, not to the one at unit 11.
      {"another drive", true, 11, true, 0, std::nullopt, "stored", ""},
  };
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MakeHistoryDoc();
    const std::string file = SavedFile(std::string(c.what) + ".kpf");
    prompts.answers[MSG_SAVE_CHANGES] = {IDNO};
    ASSERT_TRUE(doc->Files().LoadPath(file));
    Connect(10);
    channel->Set(41001, 120);
    if (c.storeRefusal) channel->Fail(40102, c.storeRefusal);
    doc->Drive().SetRequestOptions(kDocRequestRetries, c.store);
    CTransferController transfer(*doc, &prompts, nullptr);
    if (c.readFirst) {
      ASSERT_TRUE(transfer.StartSelected([] { return std::vector<std::string>{"AccelTime"}; }, false));
      ASSERT_EQ(RunTransfer(transfer), 0);
    }
    if (c.writeUnit != 10) Connect(c.writeUnit);
    ASSERT_TRUE(doc->ApplyUserValue("AccelTime", 7.7));
    ASSERT_TRUE(doc->ApplyUserValue("Mode", 1));
    ASSERT_TRUE(transfer.StartSelected([] { return std::vector<std::string>{"AccelTime", "Mode"}; }, true));
    RunTransfer(transfer);

    const std::vector<WriteHistoryEntry> all = Recorded();
    ASSERT_EQ(all.size(), seen + 2);
    const std::vector<WriteHistoryEntry> writes(all.begin() + static_cast<long>(seen), all.end());
    seen = all.size();
    ASSERT_EQ(writes[0].param, "AccelTime");
    ASSERT_EQ(writes[1].param, "Mode");
    for (const WriteHistoryEntry& e : writes) {
      EXPECT_EQ(e.link, "Modbus/TCP 127.0.0.1:502 unit " + std::to_string(c.writeUnit));
      EXPECT_NE(e.settingsJson.find("\"unit\":" + std::to_string(c.writeUnit)), std::string::npos) << e.settingsJson;
      EXPECT_EQ(e.drive, (DriveIdentity{5, 1, 1.0}));
      EXPECT_EQ(e.driveTypeName, "Doc Drive");
      EXPECT_EQ(e.file, file);
      EXPECT_EQ(StoreOutcomeWord(e.store), c.store0);
      EXPECT_EQ(e.storeReason, c.reason0);
      ASSERT_NE(ParseIsoUtc(e.time), std::nullopt) << e.time;
    }
    EXPECT_EQ(writes[0].before, c.accelBefore);
    EXPECT_EQ(writes[0].written, "7.7 s");
    // Mode was never read: what the drive held is not known.
    EXPECT_EQ(writes[1].before, std::nullopt);
    EXPECT_EQ(writes[1].written, "Torque");
  }
}

// A value that did not reach the drive is no write; the write before the failure was taken
// with its store (the store runs before the next request).
TEST_F(HistoryFixture, AFailedTransferRecordsOnlyWhatTheDriveTook) {
  SavedFile("failed.kpf");
  Connect(10);
  channel->Fail(41004, 4);  // Mode is refused
  CTransferController transfer(*doc, &prompts, nullptr);
  ASSERT_TRUE(doc->ApplyUserValue("AccelTime", 7.7));
  ASSERT_TRUE(doc->ApplyUserValue("Mode", 1));
  ASSERT_TRUE(transfer.StartSelected([] { return std::vector<std::string>{"AccelTime", "Mode"}; }, true));
  EXPECT_EQ(RunTransfer(transfer), -1);
  const std::vector<WriteHistoryEntry> writes = Recorded();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].param, "AccelTime");
  EXPECT_EQ(writes[0].written, "7.7 s");
  EXPECT_EQ(writes[0].store, EStoreOutcome::STORED);
}
