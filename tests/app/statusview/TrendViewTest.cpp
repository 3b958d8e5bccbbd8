#include <gtest/gtest.h>

#include <QAction>
#include <QChart>
#include <QComboBox>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QTest>

#include "CDriveSession.h"
#include "CMainFrame.h"
#include "CStatusFrame.h"
#include "CTrendView.h"
#include "ChannelHolder.h"
#include "EdsLibrary.h"
#include "MessageIds.h"
#include "Paths.h"
#include "Radix.h"
#include "ScriptedPrompts.h"
#include "StatusFrameFixture.h"
#include "TempDir.h"
#include "TrendStore.h"

namespace korvane {
namespace {

// Two lines over a store fed with 30 s of samples, 10 per second: column 0 rises by 0.25 a
// sample on a scale of 100, column 1 holds 25 on a scale of 50; the drive starts at 12 s.
class TrendViewTest : public ::testing::Test {
 protected:
  TrendViewTest() : store(2, -1), view(store) {
    for (int i = 0; i < 300; ++i) Add(i * 0.1, i * 0.25, i < 120 ? 1 : 2);
    view.SetLines({{QStringLiteral("Count (100)"), 100.0}, {QStringLiteral("Half (50)"), 50.0}}, {0, 1});
    view.resize(800, 400);
    view.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.Refresh();
  }
  void Add(double t, double v, int group) {
    const std::vector<double> values{v, 25};
    store.Add(t, std::chrono::system_clock::time_point{}, &values, group);
  }
  QList<QPointF> Points(int i) const { return view.Series(i)->points(); }

  CTrendStore store;
  CTrendView view;
};

TEST_F(TrendViewTest, LinesInPercentOfTheirScaleAgainstTimeBeforeNow) {
  ASSERT_EQ(view.SeriesCount(), 2);
  EXPECT_EQ(view.Series(1)->name(), QStringLiteral("Half (50)"));
  const QList<QPointF> count = Points(0), half = Points(1);
  ASSERT_GT(count.size(), 100);
  EXPECT_DOUBLE_EQ(count.back().x(), 0.0);
  EXPECT_DOUBLE_EQ(count.back().y(), 74.75);
  // Sample i lies 29.9 - i / 10 s before the newest one, at i / 4 %.
  for (const QPointF& p : count) EXPECT_NEAR(p.y(), (p.x() + 29.9) * 10 / 4, 1e-6) << p.x();
  for (const QPointF& p : half) EXPECT_DOUBLE_EQ(p.y(), 50.0);
}

TEST_F(TrendViewTest, TheWindowBoxChoosesTheTimeShown) {
  QComboBox* box = view.WindowBox();
  QStringList texts;
  for (int i = 0; i < box->count(); ++i) texts << box->itemText(i);
  EXPECT_EQ(texts, (QStringList{"10 s", "30 s", "1 min", "2 min", "5 min", "10 min"}));
  EXPECT_EQ(box->currentText(), QStringLiteral("1 min"));
  // The start marker lies 17.9 s before the newest sample.
  ASSERT_EQ(view.ShownMarkers().size(), 1u);
  EXPECT_NEAR(view.ShownMarkers()[0].time, -17.9, 1e-9);
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Home);
  EXPECT_EQ(store.Window(), 10.0);
  for (const QPointF& p : Points(0)) EXPECT_GE(p.x(), -10.0);
  EXPECT_TRUE(view.ShownMarkers().empty());  // now outside
  QTest::keyClick(box, Qt::Key_End);
  EXPECT_EQ(store.Window(), 600.0);
  EXPECT_NEAR(Points(0).front().x(), -29.9, 1e-9);
}

TEST_F(TrendViewTest, PauseHoldsTheViewWhileSamplesComeIn) {
  QTest::mouseClick(view.PauseButton(), Qt::LeftButton);
  EXPECT_TRUE(view.IsPaused());
  EXPECT_TRUE(view.PauseButton()->isChecked());
  for (int i = 300; i < 400; ++i) Add(i * 0.1, -i, 2);
  view.Refresh();
  EXPECT_DOUBLE_EQ(Points(0).back().y(), 74.75);
  QTest::mouseClick(view.PauseButton(), Qt::LeftButton);
  EXPECT_FALSE(view.IsPaused());
  EXPECT_DOUBLE_EQ(Points(0).back().y(), -150.0);  // -399 % is drawn at the chart's edge
}

// Outages break the lines: no piece is drawn across the time the drive did not answer, the
// pieces keep their line's colour, and the legend still has one entry per line.
TEST_F(TrendViewTest, OutagesBreakTheLines) {
  const auto noAnswer = [this](double t) { store.Add(t, std::chrono::system_clock::time_point{}, nullptr, 0); };
  for (int i = 300; i < 320; ++i) noAnswer(i * 0.1);  // 30.0 ... 31.9 s
  for (int i = 320; i < 340; ++i) Add(i * 0.1, 10, 2);
  for (int i = 340; i < 345; ++i) noAnswer(i * 0.1);  // 34.0 ... 34.4 s
  for (int i = 345; i < 360; ++i) Add(i * 0.1, 10, 2);
  view.Refresh();
  // Times relative to the newest sample at 35.9 s.
  const double gaps[][2] = {{30.0 - 35.9, 31.9 - 35.9}, {34.0 - 35.9, 34.4 - 35.9}};
  for (int line = 0; line < 2; ++line) {
    const std::vector<QList<QPointF>> pieces = view.LinePieces(line);
    ASSERT_EQ(pieces.size(), 3u) << line;
    for (size_t k = 0; k + 1 < pieces.size(); ++k) {
      EXPECT_LT(pieces[k].back().x(), gaps[k][0] + 1e-9) << line << " " << k;
      EXPECT_GT(pieces[k + 1].front().x(), gaps[k][1] - 1e-9) << line << " " << k;
    }
  }
  const auto shownInLegend = [this] {
    int shown = 0;
    for (QLegendMarker* m : view.Chart()->legend()->markers()) shown += m->isVisible() ? 1 : 0;
    return shown;
  };
  (void)QTest::qWaitFor([&] { return shownInLegend() == 2; }, 5000);  // the legend lays itself out
  EXPECT_EQ(shownInLegend(), 2);
  for (QAbstractSeries* s : view.Chart()->series()) {
    auto* line = static_cast<QLineSeries*>(s);
    if (line != view.Series(0) && line != view.Series(1) && !line->points().isEmpty()) {
      EXPECT_TRUE(line->color() == view.Series(0)->color() || line->color() == view.Series(1)->color());
    }
  }

  // Once the outages have left the view, the pieces are gone again.
  QTest::keyClick(view.WindowBox(), Qt::Key_Home);  // 10 s
  for (int i = 360; i < 460; ++i) Add(i * 0.1, 10, 2);
  view.Refresh();
  EXPECT_EQ(view.LinePieces(0).size(), 1u);
}

TEST_F(TrendViewTest, ExportHandsTheChosenFileToTheExporter) {
  QString written;
  view.SetExporter([&](const QString& path) {
    written = path;
    return true;
  });
  EXPECT_TRUE(view.ExportTo(QStringLiteral("/tmp/x.csv")));
  EXPECT_EQ(written, QStringLiteral("/tmp/x.csv"));
}

// The status window on the demo drive with its trend switched on and off.
class StatusTrendTest : public testing::DemoStatusInFrame {};

TEST_F(StatusTrendTest, TheTrendTakesTheLowerPartAndTheGaugesKeepTheirLayoutAbove) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
  frame->UpdateCommandStates();
  QTest::keyClick(frame.get(), Qt::Key_F7);
  ASSERT_TRUE(status->IsSetUp());
  const QRect speedAlone = status->SpeedGauge()->geometry();
  const QRect panelAlone = status->Panel()->geometry();
  frame->UpdateCommandStates();
  frame->Action(cmd::kTrend)->trigger();
  ASSERT_TRUE(status->IsTrendVisible());
  CTrendView* trend = status->TrendView();
  ASSERT_NE(trend, nullptr);
  EXPECT_TRUE(trend->isVisible());
  // The gauges and the panel above the trend, laid out by the same rules in less height.
  const QRect speed = status->SpeedGauge()->geometry();
  EXPECT_EQ(speed.x(), speedAlone.x());
  EXPECT_EQ(speed.width(), speedAlone.width());
  EXPECT_LT(speed.height(), speedAlone.height());
  EXPECT_LT(status->Panel()->geometry().bottom(), trend->geometry().top());
  EXPECT_EQ(trend->geometry().bottom(), status->height() - 1);
  // The demo's values come in as lines: speed, torque and the five bars, not the status.
  EXPECT_EQ(trend->SeriesCount(), 7);
  ASSERT_TRUE(QTest::qWaitFor([&] { return trend->Series(0)->count() > 5; }, 10000));

  // A file that cannot be written is reported.
  test::TempDir dir;
  EXPECT_FALSE(trend->ExportTo(QString::fromStdString(dir.File("missing/trend.csv"))));
  EXPECT_EQ(messages.Numbers(), std::vector<int>{MSG_OPEN_FOR_WRITING});
  EXPECT_TRUE(trend->ExportTo(QString::fromStdString(dir.File("trend.csv"))));
  const std::string csv = test::ReadFile(dir.File("trend.csv"));
  EXPECT_EQ(csv.rfind("time,speed [", 0), 0u) << csv.substr(0, 200);
  // A name typed without the extension gets it; one with it is kept.
  for (const auto& [chosen, written] : {std::pair{"/d/trend", "/d/trend.csv"}, std::pair{"/d/t.csv", "/d/t.csv"},
                                        std::pair{"/d/t.txt", "/d/t.txt.csv"}})
    EXPECT_EQ(CTrendView::ExportPath(QString::fromUtf8(chosen)), QString::fromUtf8(written)) << chosen;

  frame->Action(cmd::kTrend)->trigger();
  EXPECT_FALSE(status->IsTrendVisible());
  EXPECT_FALSE(trend->isVisible());
  EXPECT_EQ(status->SpeedGauge()->geometry(), speedAlone);
  EXPECT_EQ(status->Panel()->geometry(), panelAlone);
}

}  // namespace
}  // namespace korvane
