// The Write History window over a history file: newest first, the filters, the incomplete
// spans, lines appended while it is open, Export CSV.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CWriteHistoryWnd.h"
#include "TempDir.h"
#include "WriteHistory.h"

namespace korvane {
namespace {

// Drive and written value are the same for each entry, so the tests tell rows apart by time,
// parameter and link alone.
WriteHistoryEntry Entry(const std::string& time, const std::string& param, const std::string& link) {
  WriteHistoryEntry e;
  e.time = time;
  e.link = link;
  e.drive = {5, 1, 1.0};
  e.driveTypeName = "Doc Drive";
  e.param = param;
  e.written = "1";
  return e;
}

// Joins one column's display text from the top row down, so a single comparison checks both
// content and order.
std::string Column(const CWriteHistoryModel& model, int column) {
  std::string text;
  for (int r = 0; r < model.rowCount(); ++r)
    text += (r ? "," : "") + model.index(r, column).data().toString().toStdString();
  return text;
}

// A gap row has its time in the first of these columns and its message in the second.
constexpr int kTime = 0, kParam = 1;

TEST(WriteHistoryWindow, ShowsNewestFirstFiltersAndMarksIncompleteSpans) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/write-history.jsonl";
  {
    // The inner scope closes the stream, so the lines are in the file before the window opens it.
    std::ofstream out(path);
    out << HistoryLine(Entry("2026-12-01T08:00:00Z", "AccelTime", "Modbus/TCP 127.0.0.1:502 unit 10")) << "\n"
        << GapLine({"2026-12-02T08:00:00Z", "2026-12-02T09:00:00Z", 2, "No space left on device"},
                   "2026-12-03T08:00:00Z")
        << "\n"
        << HistoryLine(Entry("2026-12-04T08:00:00Z", "Mode", "serial /dev/ttyUSB0, 9600 baud, parity even, address 3"))
        << "\n";
  }
  CWriteHistoryWnd window(path);
  const CWriteHistoryModel& model = *window.Model();
  // The gap is listed under its end, 09:00 on 2 December, and not under the later time passed to
  // GapLine.
  EXPECT_EQ(Column(model, kTime), "2026-12-04T08:00:00Z,2026-12-02T09:00:00Z,2026-12-01T08:00:00Z");
  EXPECT_EQ(Column(model, kParam),
            "Mode,Incomplete: 2 writes not recorded since 2026-12-02T08:00:00Z (No space left on device),AccelTime");
  EXPECT_EQ(model.index(1, kParam).data().toString(),
            "Incomplete: 2 writes not recorded since 2026-12-02T08:00:00Z (No space left on device)");
  EXPECT_TRUE(model.index(1, kTime).data(Qt::BackgroundRole).isValid());
  EXPECT_FALSE(model.index(0, kTime).data(Qt::BackgroundRole).isValid());
  // The message runs from the parameter column to the last one, while an ordinary row keeps single
  // cells.
  EXPECT_EQ(window.Table()->columnSpan(1, kParam), kHistoryColumns - kParam);
  EXPECT_EQ(window.Table()->columnSpan(0, kParam), 1);
  EXPECT_TRUE(window.StatusLine()->text().contains("incomplete")) << window.StatusLine()->text().toStdString();

  // The filters: the gap stays, as its writes may be of any drive.
  window.ParamFilter()->setText("mode");
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.index(0, kParam).data().toString(), "Mode");
  EXPECT_EQ(model.index(1, kTime).data().toString(), "2026-12-02T09:00:00Z");
  // With both filters set no entry would match, since "Mode" was written over the serial link.
  window.ParamFilter()->clear();
  // The address occurs only in the link text of the AccelTime entry, so this filter has to search
  // the link too.
  window.DriveFilter()->setText("127.0.0.1");
  ASSERT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.index(1, kParam).data().toString(), "AccelTime");
  // The span follows the rows shown.
  EXPECT_EQ(window.Table()->columnSpan(0, kParam), kHistoryColumns - kParam);
  // Row 1 held the gap until now, so its wide span has to be reset for the entry that took its
  // place.
  EXPECT_EQ(window.Table()->columnSpan(1, kParam), 1);

  // Export CSV writes what is shown.
  const std::string csv = dir.Path() + "/shown.csv";
  // The drive filter is still set, so the file must contain AccelTime and must not contain Mode.
  ASSERT_TRUE(window.ExportTo(QString::fromStdString(csv)));
  std::ifstream in(csv);
  std::stringstream text;
  text << in.rdbuf();
  // Searching backwards from position 0 can match only at the very start, so the header has to
  // come first.
  EXPECT_EQ(text.str().rfind("time,parameter,before,written,store,drive,link,file\r\n", 0), 0u) << text.str();
  EXPECT_NE(text.str().find("AccelTime"), std::string::npos);
  EXPECT_EQ(text.str().find("Mode"), std::string::npos) << text.str();
}

// Opened before anything was written (no file yet), it shows each line as the program appends it.
TEST(WriteHistoryWindow, LinesAppendedWhileItIsOpenAppear) {
  test::TempDir dir;
  const std::string path = dir.Path() + "/write-history.jsonl";
  CWriteHistoryWnd window(path);
  EXPECT_EQ(window.Model()->rowCount(), 0);

  CWriteHistory history(path);
  history.Record(Entry("2026-12-01T08:00:00Z", "AccelTime", "Modbus/TCP 127.0.0.1:502 unit 10"));
  ASSERT_TRUE(history.Flush(std::chrono::seconds(5)));
  // qWaitFor processes events while it polls, so the window can react to the new line; a plain
  // sleep would hold up the event loop.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Model()->rowCount() == 1; }, 5000));
  history.Record(Entry("2026-12-01T08:00:01Z", "Mode", "Modbus/TCP 127.0.0.1:502 unit 10"));
  ASSERT_TRUE(history.Flush(std::chrono::seconds(5)));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Model()->rowCount() == 2; }, 5000));
  // The second record went to the end of the file but has to appear on top.
  EXPECT_EQ(Column(*window.Model(), kParam), "Mode,AccelTime");
}

}  // namespace
}  // namespace korvane
