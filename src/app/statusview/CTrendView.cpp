/*
 * Draws a trend store's values as chart lines in percent of full scale, with event markers painted
 * on top and a row of controls above. Changes to the lines, the pause state or the time window end
 * in Refresh, which reads the store afresh and refills the series already in the chart. SetLines
 * fixes how many lines there are and which store column each one reads, so series_, pieces_,
 * columns_ and fullScales_ must stay the same length and in the same order. The chart view holds a
 * reference to markers_ and shows whatever Refresh last put there.
 */
#include "CTrendView.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileDialog>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPushButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>

#include "QtText.h"
#include "SavePath.h"

namespace korvane {

namespace {

constexpr int kWindowChoices[] = {10, 30, 60, 120, 300, 600};

// One colour per line, told apart easily (the chart's own theme repeats after five).
const QColor kLineColours[] = {QColor(0, 70, 200),  QColor(0, 150, 60),  QColor(230, 120, 0), QColor(140, 60, 170),
                               QColor(200, 30, 30), QColor(0, 160, 170), QColor(120, 90, 40)};

QColor MarkerColour(ETrendMarker kind) {
  switch (kind) {
    case ETrendMarker::START: return QColor(0, 140, 0);
    case ETrendMarker::STOP: return QColor(60, 60, 60);
    case ETrendMarker::TRIP: return QColor(200, 0, 0);
  }
  // Reached only by a value outside the three enumerators.
  return Qt::black;
}

QString MarkerText(ETrendMarker kind) {
  return kind == ETrendMarker::START  ? CTrendView::tr("Start")
         : kind == ETrendMarker::STOP ? CTrendView::tr("Stop")
                                      : CTrendView::tr("Trip");
}

}  // namespace

// The chart with the markers drawn over the plot area as labelled vertical lines.
class CTrendChartView : public QChartView {
 public:
  // `markers` are kept by the trend view, their times relative to the view's end.
  CTrendChartView(QChart* chart, const std::vector<TrendMarker>& markers, QWidget* parent)
      : QChartView(chart, parent), markers_(markers) {}

 protected:
  // Runs after the chart's own items are painted, so the marker lines lie over the curves. A first
  // pass draws the lines and measures the labels, a second one places the texts once all positions
  // are known.
  void drawForeground(QPainter* painter, const QRectF& rect) override {
    QChartView::drawForeground(painter, rect);
    // The mapping below needs a series to refer to, and front() on an empty list is undefined.
    // That state exists until SetLines has been given at least one line.
    if (chart()->series().isEmpty()) return;
    const QRectF area = chart()->plotArea();
    painter->save();
    painter->setFont(font());
    std::vector<ETrendMarker> kinds;
    std::vector<MarkerLabel> labels;
    for (const TrendMarker& m : markers_) {
      // Any series would do here, because AddSeries attaches them all to the same two axes. Only x
      // is used, so the value 0 is arbitrary.
      const double x = chart()->mapToPosition(QPointF(m.time, 0), chart()->series().front()).x();
      if (x < area.left() || x > area.right()) continue;
      painter->setPen(QPen(MarkerColour(m.kind), 1, Qt::DashLine));
      painter->drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
      // Both vectors grow together and only for markers inside the plot, so an index in one fits
      // the other, but not markers_.
      kinds.push_back(m.kind);
      labels.push_back({x, static_cast<double>(fontMetrics().horizontalAdvance(MarkerText(m.kind)))});
    }
    // Over the lines, so that no line crosses a label.
    const std::vector<std::optional<double>> lefts =
        PlaceMarkerLabels(labels, area.right(), fontMetrics().horizontalAdvance(QLatin1Char(' ')));
    for (size_t i = 0; i < kinds.size(); ++i) {
      // A marker that gets no place for its label keeps its line.
      if (!lefts[i]) continue;
      painter->setPen(MarkerColour(kinds[i]));
      painter->drawText(QPointF(*lefts[i], area.top() + fontMetrics().ascent() + 2), MarkerText(kinds[i]));
    }
    painter->restore();
  }

 private:
  // A reference, not a copy: Refresh replaces the contents of the same vector, and the next
  // repaint sees them.
  const std::vector<TrendMarker>& markers_;
};

CTrendView::CTrendView(CTrendStore& store, QWidget* parent) : QWidget(parent), store_(store) {
  setObjectName(QStringLiteral("trendView"));
  auto* chart = new QChart();
  chart->setAnimationOptions(QChart::NoAnimation);
  chart->legend()->setAlignment(Qt::AlignRight);
  chart->setMargins(QMargins(4, 4, 4, 4));
  chart->layout()->setContentsMargins(0, 0, 0, 0);
  chart->setBackgroundRoundness(0);
  timeAxis_ = new QValueAxis(chart);
  timeAxis_->setTitleText(tr("Time [s]"));
  timeAxis_->setLabelFormat(QStringLiteral("%.0f"));
  valueAxis_ = new QValueAxis(chart);
  valueAxis_->setTitleText(tr("% of full scale"));
  valueAxis_->setLabelFormat(QStringLiteral("%.0f"));
  // Ticks every 50 %: few enough labels for a low chart.
  valueAxis_->setTickType(QValueAxis::TicksDynamic);
  valueAxis_->setTickAnchor(0);
  valueAxis_->setTickInterval(50);
  QFont small = font();
  small.setPointSize(8);
  for (QValueAxis* axis : {timeAxis_, valueAxis_}) {
    axis->setLabelsFont(small);
    axis->setTitleFont(small);
  }
  chart->legend()->setFont(small);
  chart->addAxis(timeAxis_, Qt::AlignBottom);
  chart->addAxis(valueAxis_, Qt::AlignLeft);
  // The chart view takes ownership of the chart, and Chart() reaches it through this pointer, so
  // nothing before this line may call Chart().
  chartView_ = new CTrendChartView(chart, markers_, this);
  chartView_->setRenderHint(QPainter::Antialiasing, false);
  chartView_->setFocusPolicy(Qt::NoFocus);

  pauseButton_ = new QPushButton(tr("Pause"), this);
  pauseButton_->setObjectName(QStringLiteral("trendPause"));
  pauseButton_->setCheckable(true);
  connect(pauseButton_, &QPushButton::toggled, this, [this](bool on) { SetPaused(on); });
  auto* windowLabel = new QLabel(tr("Time window:"), this);
  windowBox_ = new QComboBox(this);
  windowBox_->setObjectName(QStringLiteral("trendWindow"));
  for (int s : kWindowChoices) windowBox_->addItem(s < 60 ? tr("%1 s").arg(s) : tr("%1 min").arg(s / 60), s);
  windowLabel->setBuddy(windowBox_);
  // Connected after the choices are added: the first addItem makes index 0 current, and that
  // signal would set the store's window to 10 s before the store's own value is read below.
  connect(windowBox_, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (i < 0) return;
    store_.SetWindow(windowBox_->itemData(i).toInt());
    Refresh();
  });
  exportButton_ = new QPushButton(tr("Export CSV..."), this);
  exportButton_->setObjectName(QStringLiteral("trendExport"));
  connect(exportButton_, &QPushButton::clicked, this, &CTrendView::Export);

  auto* bar = new QHBoxLayout();
  bar->setContentsMargins(4, 2, 4, 0);
  bar->addWidget(pauseButton_);
  bar->addSpacing(12);
  bar->addWidget(windowLabel);
  bar->addWidget(windowBox_);
  bar->addStretch(1);
  bar->addWidget(exportButton_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addLayout(bar);
  column->addWidget(chartView_, 1);
  // Comes last because it ends in Refresh, which needs the chart view and both axes.
  SetWindowSeconds(static_cast<int>(store_.Window()));
}

QChart* CTrendView::Chart() const { return chartView_->chart(); }

// Rebuilds the series only when the number of lines or their columns change; otherwise just names
// and full scales are updated. `columns` needs an entry for each line, since Refresh reads
// columns_[i] for every series.
void CTrendView::SetLines(const std::vector<Line>& lines, const std::vector<int>& columns) {
  QChart* chart = Chart();
  const bool same = lines.size() == series_.size() && columns == columns_;
  if (!same) {
    DropPieces();
    for (QLineSeries* s : series_) {
      // removeSeries hands ownership back to the caller, so the series has to be deleted here.
      chart->removeSeries(s);
      delete s;
    }
    series_.clear();
    for (size_t i = 0; i < lines.size(); ++i) series_.push_back(AddSeries(kLineColours[i % std::size(kLineColours)]));
    // DropPieces left this empty; Refresh indexes it by line, so it needs one list per series
    // before the call below.
    pieces_.assign(series_.size(), {});
    columns_ = columns;
  }
  fullScales_.clear();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (series_[i]->name() != lines[i].name) series_[i]->setName(lines[i].name);
    fullScales_.push_back(lines[i].fullScale);
  }
  Refresh();
}

// Refills the existing series from the store, moving times so that the view's end is 0 and values
// to percent. With an end of 100 s, a sample taken at 95 s is drawn at -5.
void CTrendView::Refresh() {
  const double end = store_.ViewEnd();
  const double window = store_.Window();
  // About one point per two pixels of plot width is all a line can show.
  const int buckets = std::max(10, static_cast<int>(Chart()->plotArea().width() / 2));
  double lowest = 0.0;
  for (size_t i = 0; i < series_.size(); ++i) {
    // The magnitude is used so that a negative full scale doesn't flip the line, and 0 becomes 1
    // to avoid dividing by zero. With a full scale of -50, a value of -25 is drawn at -50 %.
    const double scale = fullScales_[i] != 0.0 ? std::abs(fullScales_[i]) : 1.0;
    const std::vector<TrendPoint> points = store_.Series(static_cast<size_t>(columns_[i]), buckets);
    // One series per unbroken piece: a line drawn across an outage would show values the drive
    // never gave.
    std::vector<QList<QPointF>> pieces(1);
    for (const TrendPoint& p : points) {
      if (std::isnan(p.value)) {
        // Starts a new piece only if the last one has points, so several NaNs in a row make one
        // gap. The values 1, 2, NaN, NaN, 3, NaN give {1, 2}, {3} and an empty last piece.
        if (!pieces.back().isEmpty()) pieces.emplace_back();
        continue;
      }
      // The limit lies beyond the axis range of at most ±110, so an extreme value still runs out
      // of the plot instead of lying flat at its edge.
      const double percent = std::clamp(100.0 * p.value / scale, -150.0, 150.0);
      lowest = std::min(lowest, percent);
      pieces.back().append(QPointF(p.time - end, percent));
    }
    series_[i]->replace(pieces.front());
    for (size_t k = 1; k < pieces.size(); ++k) Piece(i, k)->replace(pieces[k]);
    // Empties further series left from an earlier refresh with more gaps and keeps them for reuse.
    // With two pieces now and three further series, the first is filled above and the other two
    // are cleared.
    for (size_t k = pieces.size(); k <= pieces_[i].size(); ++k) pieces_[i][k - 1]->clear();
  }
  timeAxis_->setRange(-window, 0);
  // The lower half of the axis appears only while some drawn value is negative.
  valueAxis_->setRange(lowest < 0 ? -110 : 0, 110);
  markers_ = store_.Markers();
  for (TrendMarker& m : markers_) m.time -= end;  // drawn against the relative time axis
  // The markers aren't chart items, so the chart doesn't know that they changed; the repaint has
  // to be asked for.
  chartView_->viewport()->update();
}

// Piece 0 is series_[i] itself, so `k` must be at least 1 and piece k sits at index k - 1.
QLineSeries* CTrendView::Piece(size_t i, size_t k) {
  std::vector<QLineSeries*>& more = pieces_[i];
  while (more.size() < k) {
    QLineSeries* s = AddSeries(series_[i]->color());
    // The legend markers exist only once AddSeries has put the series into the chart.
    for (QLegendMarker* m : Chart()->legend()->markers(s)) m->setVisible(false);
    more.push_back(s);
  }
  return more[k - 1];
}

QLineSeries* CTrendView::AddSeries(const QColor& colour) {
  QChart* chart = Chart();
  auto* s = new QLineSeries(chart);
  s->setUseOpenGL(false);
  s->setColor(colour);
  // The series must be in the chart before an axis can be attached to it.
  chart->addSeries(s);
  s->attachAxis(timeAxis_);
  s->attachAxis(valueAxis_);
  return s;
}

// Leaves pieces_ without an entry per line; it must be sized again before Refresh or Piece runs.
void CTrendView::DropPieces() {
  for (std::vector<QLineSeries*>& more : pieces_)
    for (QLineSeries* s : more) {
      Chart()->removeSeries(s);
      delete s;
    }
  pieces_.clear();
}

void CTrendView::EnterControls(bool backwards) {
  QWidget* target = backwards ? static_cast<QWidget*>(exportButton_) : pauseButton_;
  target->setFocus(backwards ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

// Finds the control that has the focus, or contains the widget that has it, and moves one place
// along the order. Tab on Export gives position 3 and returns false, as does focus outside the
// three controls.
bool CTrendView::FocusNextControl(bool next) {
  QWidget* const order[] = {pauseButton_, windowBox_, exportButton_};
  const QWidget* now = QApplication::focusWidget();
  for (int i = 0; i < 3; ++i) {
    if (order[i] != now && !order[i]->isAncestorOf(now)) continue;
    const int to = i + (next ? 1 : -1);
    if (to < 0 || to >= 3) return false;
    order[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }
  return false;
}

// Skips empty series, such as those Refresh cleared for reuse, so the result holds only pieces
// that are drawn.
std::vector<QList<QPointF>> CTrendView::LinePieces(int i) const {
  std::vector<QList<QPointF>> out;
  const auto line = static_cast<size_t>(i);
  if (!series_[line]->points().isEmpty()) out.push_back(series_[line]->points());
  for (const QLineSeries* s : pieces_[line])
    if (!s->points().isEmpty()) out.push_back(s->points());
  return out;
}

// May be called from code or by the button's toggled signal. If the button has to change,
// setChecked re-enters this method; the inner call updates the store and redraws, and the outer
// one then finds the store already set and returns.
void CTrendView::SetPaused(bool paused) {
  if (pauseButton_->isChecked() != paused) pauseButton_->setChecked(paused);  // comes back here
  if (store_.Paused() == paused) return;
  store_.SetPaused(paused);
  Refresh();
}

void CTrendView::SetWindowSeconds(int seconds) {
  const int i = windowBox_->findData(seconds);
  if (i >= 0) windowBox_->setCurrentIndex(i);
  // Needed even though the box's handler does the same: no signal comes when the index is already
  // current, as for 10 s at construction, or when `seconds` isn't among the choices.
  store_.SetWindow(seconds);
  Refresh();
}

QString CTrendView::ExportPath(const QString& chosen) {
  // A name typed without the extension still makes a .csv file.
  return ToQString(CompleteSavePath(FromQString(chosen), "CSV (*.csv)|*.csv||", "csv"));
}

// Without an exporter nothing is written and the result is false.
bool CTrendView::ExportTo(const QString& path) { return exporter_ && exporter_(path); }

void CTrendView::Export() {
  const QString path =
      QFileDialog::getSaveFileName(this, tr("Export Trend"), QStringLiteral("trend.csv"), tr("CSV files (*.csv)"));
  // An empty path means that the dialog was cancelled.
  if (!path.isEmpty()) ExportTo(ExportPath(path));
}

}  // namespace korvane
