/*
 * Checks how CTrendStore keeps samples, marks status changes, thins out a line for drawing and
 * exports CSV, and how marker labels and CSV fields are laid out. Samples go in through Add with a
 * time in seconds, a wall-clock time, the values and the status group; null values stand for a
 * drive that did not answer. The window then decides what Visible, Series and Csv return, counted
 * back from the newest sample unless the view is paused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "StatusCsv.h"
#include "TestSheet.h"
#include "TrendStore.h"

using namespace korvane;
using namespace korvane::testing;

namespace {

using Clock = std::chrono::system_clock;

// Panel group numbers.
constexpr int kOff = 1, kRunning = 2, kLimiting = 3, kFault = 4;

std::vector<double> One(double v) { return {v}; }

// A store of one column fed once per 100 ms with `value(i)` for sample i.
template <typename F>
void Feed(CTrendStore& store, int count, F value, double start = 0.0) {
  // Sample i is at start + i * 0.1, so 1000 samples from 0 end at 99.9 s. The group never changes,
  // which keeps status markers out.
  for (int i = 0; i < count; ++i) {
    const std::vector<double> v = One(value(i));
    store.Add(start + i * 0.1, Clock::time_point{}, &v, kRunning);
  }
}

// A sample's group is compared with the last known one, so samples without an answer or group are
// passed over: running, 0, 0, off gives a stop at 3 s. Leaving a fault for off is no stop, but
// leaving it for running is a start.
TEST(TrendStore, StatusGroupChangesGiveStartStopAndTripMarkers) {
  struct Case {
    const char* what;
    std::vector<int> groups;  // one sample each, 1 s apart
    std::vector<std::pair<double, ETrendMarker>> markers;
  } cases[] = {
      {"off, running, off", {kOff, kRunning, kRunning, kOff}, {{1, ETrendMarker::START}, {3, ETrendMarker::STOP}}},
      {"the first group seen is no change", {kRunning, kRunning, kOff}, {{2, ETrendMarker::STOP}}},
      {"running to limiting is neither", {kOff, kRunning, kLimiting, kRunning}, {{1, ETrendMarker::START}}},
      {"limiting to off is a stop", {kLimiting, kOff}, {{1, ETrendMarker::STOP}}},
      {"a trip, then reset to off and started again",
       {kRunning, kFault, kFault, kOff, kRunning},
       {{1, ETrendMarker::TRIP}, {4, ETrendMarker::START}}},
      {"an outage between does not hide the stop", {kRunning, 0, 0, kOff}, {{3, ETrendMarker::STOP}}},
      {"nor does a value of no group repeat the start", {kOff, kRunning, 255, kRunning}, {{1, ETrendMarker::START}}},
      {"fault to running is a start", {kFault, kRunning}, {{1, ETrendMarker::START}}},
  };
  for (const Case& c : cases) {
    CTrendStore store(1, 0);
    for (size_t i = 0; i < c.groups.size(); ++i) {
      const std::vector<double> v = One(c.groups[i]);
      store.Add(static_cast<double>(i), Clock::time_point{}, c.groups[i] == 0 ? nullptr : &v, c.groups[i]);
    }
    const std::vector<TrendMarker> got = store.Markers();
    ASSERT_EQ(got.size(), c.markers.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].time, c.markers[i].first) << c.what;
      EXPECT_EQ(got[i].kind, c.markers[i].second) << c.what;
    }
  }
}

TEST(TrendStore, TheWindowIsLimitedAndSelectsTheNewestSamples) {
  CTrendStore store(1);
  // Requests are held between 10 and 600 s: 5 and -1 become 10, 3600 becomes 600.
  struct Case {
    double asked, kept;
  } windows[] = {{5, 10}, {10, 10}, {30, 30}, {600, 600}, {3600, 600}, {-1, 10}};
  for (const Case& w : windows) {
    store.SetWindow(w.asked);
    EXPECT_EQ(store.Window(), w.kept) << w.asked;
  }
  Feed(store, 1000, [](int i) { return i; });  // 0 .. 99.9 s
  store.SetWindow(10);
  const auto visible = store.Visible();
  ASSERT_FALSE(visible.empty());
  EXPECT_NEAR(visible.front()->time, 89.9, 1e-9);
  EXPECT_NEAR(visible.back()->time, 99.9, 1e-9);
  // Both ends count: 10 s at ten samples a second are 100 steps and 101 samples.
  EXPECT_EQ(visible.size(), 101u);
}

TEST(TrendStore, SamplesOlderThanTheLongestWindowAreDropped) {
  CTrendStore store(1);
  Feed(store, 7000, [](int i) { return i; });  // 700 s at 10 per second
  // The last sample is at 699.9 s, so the oldest kept is near 99.9 s. The tolerance of 0.11 allows
  // for one sample interval.
  EXPECT_NEAR(store.Samples().front().time, 699.9 - CTrendStore::kMaxWindow, 0.11);
  EXPECT_LE(store.Samples().size(), 6002u);
}

TEST(TrendStore, PauseFreezesTheViewAndKeepsItsSamples) {
  CTrendStore store(1, 0);
  store.SetWindow(10);
  Feed(store, 100, [](int i) { return i; });  // up to 9.9 s
  store.SetPaused(true);
  EXPECT_NEAR(store.ViewEnd(), 9.9, 1e-9);
  // Twenty minutes go by while paused: the paused view still has all its samples.
  Feed(
      store, 12000, [](int) { return -1.0; }, 10.0);
  // The new samples reach 1209.9 s, twice the longest window, so dropping old ones as usual would
  // have emptied the paused view.
  EXPECT_NEAR(store.ViewEnd(), 9.9, 1e-9);
  const auto points = store.Series(0, 1000);
  ASSERT_EQ(points.size(), 100u);
  EXPECT_EQ(points.back().value, 99);
  store.SetPaused(false);
  EXPECT_GT(store.ViewEnd(), 1000.0);
  EXPECT_EQ(store.Series(0, 1000).back().value, -1.0);
  // Unpaused, the old ones go.
  EXPECT_GT(store.Samples().front().time, 100.0);
}

TEST(TrendStore, DecimationKeepsPeaksInTimeOrderAndSkipsOutages) {
  CTrendStore store(1);
  store.SetWindow(60);
  // 600 samples over 60 s: a flat line with one spike up and one down, and an outage.
  for (int i = 0; i < 600; ++i) {
    // The spikes are single samples, at 12.3 s and 40.0 s, which averaging over a bucket would
    // flatten.
    const double v = i == 123 ? 500 : i == 400 ? -300 : 10;
    const std::vector<double> values = One(v);
    store.Add(i * 0.1, Clock::time_point{}, i >= 200 && i < 250 ? nullptr : &values, kRunning);
  }
  struct Case {
    int buckets;
    size_t maxPoints;
  } cases[] = {{10, 20}, {50, 100}, {100, 200}, {1000, 551}};  // 550 answers and the gap
  for (const Case& c : cases) {
    const std::vector<TrendPoint> points = store.Series(0, c.buckets);
    EXPECT_LE(points.size(), c.maxPoints) << c.buckets;
    double top = -1e9, bottom = 1e9;
    int gaps = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      if (i > 0) {
        // Lowest and highest of a bucket have to come out in time order, and a sample that is both
        // only once; otherwise the times would fall or repeat.
        EXPECT_LT(points[i - 1].time, points[i].time) << c.buckets;
      }
      if (std::isnan(points[i].value)) {
        // The outage breaks the line where it began.
        ++gaps;
        EXPECT_DOUBLE_EQ(points[i].time, 20.0) << c.buckets;
        // The gap point lies at 20.0 s itself, so it has to skip the check that no value is drawn
        // during the outage.
        continue;
      }
      top = std::max(top, points[i].value);
      bottom = std::min(bottom, points[i].value);
      EXPECT_FALSE(points[i].time >= 20.0 && points[i].time < 25.0) << "outage drawn at " << points[i].time;
    }
    EXPECT_EQ(gaps, 1) << c.buckets;
    EXPECT_EQ(top, 500) << c.buckets;
    EXPECT_EQ(bottom, -300) << c.buckets;
  }
  EXPECT_TRUE(store.Series(1, 10).empty());  // no such column
  EXPECT_TRUE(store.Series(0, 0).empty());
}

// Outages at the start and the end of the view break nothing; each one between two answers
// breaks the line once, also inside one bucket.
TEST(TrendStore, OnlyOutagesBetweenAnswersBreakTheLine) {
  struct Case {
    const char* answers;  // one sample per character, 1 s apart: '#' answered, '.' not
    int buckets;
    std::vector<double> gapsAt;
    size_t points;  // valid points drawn
  } cases[] = {
      {"..####..", 100, {}, 4}, {"##..##", 100, {2.0}, 4}, {"#.#.#", 100, {1.0, 3.0}, 3},
      {"#.#.#", 1, {}, 2},  // outages inside one bucket cannot be seen: lowest and highest
      {"##.", 100, {}, 2},      {"....", 100, {}, 0},
  };
  for (const Case& c : cases) {
    CTrendStore store(1);
    store.SetWindow(60);
    const std::string answers = c.answers;
    for (size_t i = 0; i < answers.size(); ++i) {
      // The value is the sample's index, so in one bucket #.#.# has the lowest 0 and the highest
      // 4, the two points expected.
      const std::vector<double> values = One(static_cast<double>(i));
      store.Add(static_cast<double>(i), Clock::time_point{}, answers[i] == '#' ? &values : nullptr, kRunning);
    }
    std::vector<double> gapsAt;
    size_t valid = 0;
    for (const TrendPoint& p : store.Series(0, c.buckets)) {
      if (std::isnan(p.value))
        gapsAt.push_back(p.time);
      else
        ++valid;
    }
    EXPECT_EQ(gapsAt, c.gapsAt) << c.answers << " in " << c.buckets;
    EXPECT_EQ(valid, c.points) << c.answers << " in " << c.buckets;
  }
}

// Buckets of 2 s, samples every 0.5 s: an outage that starts and ends inside one bucket is not
// shown, one that reaches into the next bucket is.
TEST(TrendStore, AnOutageInsideOneBucketDoesNotBreakTheLine) {
  // The view is 10 s long and ends at 7.5 s, so the buckets begin at -2.5, -0.5, 1.5, 3.5 and 5.5
  // s. The missing sample at 2.0 s has answers around it in the same bucket. The outage from 4.0
  // to 5.5 s starts in the fourth bucket and the next answer, at 6.0 s, is in the fifth, so the
  // line breaks at 4.0.
  CTrendStore store(1);
  store.SetWindow(10);
  const std::string answers = "####.###....####";  // 0.0 ... 7.5 s; the view starts at -2.5 s
  for (size_t i = 0; i < answers.size(); ++i) {
    const std::vector<double> values = One(1.0);
    store.Add(0.5 * static_cast<double>(i), Clock::time_point{}, answers[i] == '#' ? &values : nullptr, kRunning);
  }
  std::vector<double> gapsAt;
  for (const TrendPoint& p : store.Series(0, 5))
    if (std::isnan(p.value)) gapsAt.push_back(p.time);
  EXPECT_EQ(gapsAt, std::vector<double>{4.0});
}

// A newer label wins over an older one. A label starts 3 right of its line: {10, 30} covers 13 to
// 43. With the next line at 47, 4 further on, both are shown; at 43 the older one goes. Near the
// edge, 190 + 3 + 30 = 223 is past the width of 200, so the label goes to 190 - 3 - 30 = 157,
// while 167 + 3 + 30 = 200 still fits.
TEST(TrendStore, MarkerLabelsNeitherOverlapNorTouchAndTheNewestIsShown) {
  using Lefts = std::vector<std::optional<double>>;
  const std::nullopt_t out = std::nullopt;
  struct Case {
    const char* what;
    std::vector<MarkerLabel> labels;  // oldest first: line, label width
    Lefts lefts;
  } cases[] = {
      {"none", {}, {}},
      {"one, right of its line", {{10, 30}}, {13.0}},
      {"apart", {{10, 30}, {50, 30}}, {13.0, 53.0}},
      {"a gap of exactly one space", {{10, 30}, {47, 30}}, {13.0, 50.0}},
      {"touching would read as one word: the older is left out", {{10, 30}, {43, 30}}, {out, 46.0}},
      {"overlapping", {{10, 30}, {25, 30}}, {out, 28.0}},
      {"a label left out does not push the older one", {{10, 20}, {30, 30}, {40, 30}}, {13.0, out, 43.0}},
      {"at the right edge the label goes left of its line", {{50, 30}, {190, 30}}, {53.0, 157.0}},
      {"just fits at the right edge", {{167, 30}}, {170.0}},
      {"turned left, it takes the older label's room", {{150, 10}, {190, 30}}, {out, 157.0}},
  };
  for (const Case& c : cases) EXPECT_EQ(PlaceMarkerLabels(c.labels, 200.0, 4.0), c.lefts) << c.what;
}

// Speed, torque and status, as the status window and the watch command name them.
class StatusCsvTest : public ::testing::Test {
 protected:
  // NO_UNIT leaves torque without brackets in the header. SPD's divider of 10 plays no part in the
  // rows: they take values already scaled, so 1234.5 prints as 1234.5.
  StatusCsvTest() {
    CSystemInfo::StatusGroupArray groups;
    groups[STATUS_OFF] = {0};
    groups[STATUS_RUNNING] = {1};
    sheet = MakeSheet({{"SPD", READ_ONLY, 41007, false, -3000, 3000, DT_SIGNED_INT16, 10.0, "%.1f"},
                       {"TRQ", READ_ONLY, 41012, false, -300, 300, DT_SIGNED_INT16, 1.0, "%.0f", "", "NO_UNIT"},
                       {"STATUS", READ_ONLY, 41022, true}},
                      {{SYS_MOTOR_SPEED, "SPD"}, {SYS_MOTOR_TORQUE, "TRQ"}, {SYS_DRIVE_STATUS, "STATUS"}}, groups);
    set = MakeSet(*sheet);
    columns = StatusColumns(*set);
  }
  std::unique_ptr<CEdsFile> sheet;
  std::unique_ptr<CParamSet> set;
  std::vector<StatusColumn> columns;
};

TEST_F(StatusCsvTest, HeaderAndRows) {
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(StatusCsvHeader(*set, columns, "English"), "time,speed [rpm],torque,status,status-text,status-group");
  struct Case {
    std::vector<double> values;
    const char* row;
  } cases[] = {
      {{1234.5, -12, 1}, "T,1234.5,-12,1,One,Running"},
      {{0, 0, 0}, "T,0.0,0,0,Zero,Off"},
      {{-1.5, 300, 7}, "T,-1.5,300,7,*UNRECOGNISED_ENUMERTION*,none"},
  };
  for (const Case& c : cases) EXPECT_EQ(StatusCsvRow(*set, columns, "English", "T", &c.values), c.row);
  // With no values the row still has its six fields, so the columns line up.
  EXPECT_EQ(StatusCsvRow(*set, columns, "English", "T", nullptr), "T,,,,,");
  EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
  EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
  EXPECT_EQ(CsvField("plain"), "plain");
}

TEST_F(StatusCsvTest, TheTrendExportsTheSamplesInItsWindow) {
  CTrendStore store(columns.size(), 2);
  store.SetWindow(10);
  const Clock::time_point base = Clock::from_time_t(1700000000);
  // Running, stopped at 21 s, started at 23 s, silent at 25 s, tripped at 28 s.
  const auto group = [](int i) { return i == 21 || i == 22 ? kOff : i == 25 ? 0 : i >= 28 ? kFault : kRunning; };
  for (int i = 0; i < 30; ++i) {
    const std::vector<double> v{static_cast<double>(i), 0, 1};
    store.Add(i, base + std::chrono::seconds(i), i == 25 ? nullptr : &v, group(i));
  }
  const std::string csv = store.Csv(*set, columns, "English");
  std::vector<std::string> lines;
  for (size_t from = 0, nl; (nl = csv.find('\n', from)) != std::string::npos; from = nl + 1)
    lines.push_back(csv.substr(from, nl - from));
  // The window reaches back 10 s from 29 s, both ends included: 11 rows and the header. lines[n]
  // is therefore the sample at 18 + n seconds, such as lines[3] for the stop at 21 s.
  ASSERT_EQ(lines.size(), 12u);  // header, 19 s .. 29 s
  // The columns in the legend's order, then the marker events.
  EXPECT_EQ(lines[0], StatusCsvHeader(*set, columns, "English") + ",event");
  EXPECT_EQ(lines[1], CsvTimestamp(base + std::chrono::seconds(19)) + ",19.0,0,1,One,Running,");
  EXPECT_EQ(lines[3].substr(lines[3].size() - 5), ",Stop");
  EXPECT_EQ(lines[5].substr(lines[5].size() - 6), ",Start");
  EXPECT_EQ(lines[7], CsvTimestamp(base + std::chrono::seconds(25)) + ",,,,,,");
  EXPECT_EQ(lines[10].substr(lines[10].size() - 5), ",Trip");
  EXPECT_EQ(lines[11].back(), ',') << "a trip is marked once";
  // The date and time up to the seconds take 19 characters; 42 ms follow as three digits.
  EXPECT_EQ(CsvTimestamp(base + std::chrono::milliseconds(42)).substr(19), ".042");
}

}  // namespace
