#pragma once
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "StatusModel.h"

namespace korvane {

class CParamSet;

// Why a line is drawn across the trend: the drive started, stopped or tripped.
enum class ETrendMarker { START, STOP, TRIP };

// The marker's name in exported files: "Start", "Stop" or "Trip".
const char* TrendMarkerName(ETrendMarker kind);

struct TrendMarker {
  double time;  // seconds, on the store's clock
  ETrendMarker kind;
};

struct TrendPoint {
  double time;
  double value;
};

// A marker's line and the width of its label, in pixels.
struct MarkerLabel {
  double x;
  double width;
};
// Where the markers' labels (oldest first) are drawn: the left edge of each, or nothing for a
// label left out. A label sits 3 pixels right of its line, or left of it where it would pass
// `right` (the plot's right edge). The newest marker is labelled first, as what just happened
// matters most; an older label is left out when it would come within `gap` of one placed, so
// that no two labels overlap or run into one word.
std::vector<std::optional<double>> PlaceMarkerLabels(const std::vector<MarkerLabel>& labels, double right, double gap);

// One sample of the status values: `values` holds one value per column, empty while the drive
// does not answer.
struct TrendSample {
  double time = 0.0;
  std::chrono::system_clock::time_point wallTime;
  std::vector<double> values;
};

// The status values over time for the trend view. The window adds one sample per poll tick;
// samples are kept for the longest time window and while the view is paused. Markers come
// from the changes of the status group: into Running or Limiting from Off or Fault is a start,
// into Off from Running or Limiting a stop, into Fault a trip.
class CTrendStore {
 public:
  static constexpr double kMinWindow = 10.0;
  static constexpr double kMaxWindow = 600.0;

  // `statusColumn` is the index of the drive status among the columns, -1 without one.
  explicit CTrendStore(size_t columns = 0, int statusColumn = -1);

  // A sample at `time` (seconds, never before the previous one); `values` null while the drive
  // does not answer. `statusGroup` is the panel's group number of the status (0 unknown).
  void Add(double time, std::chrono::system_clock::time_point wallTime, const std::vector<double>* values,
           int statusGroup);
  void Clear();

  // The time window shown, limited to 10 s ... 10 min.
  void SetWindow(double seconds);
  double Window() const { return window_; }
  // While paused the view keeps the end it had; samples still come in.
  void SetPaused(bool paused);
  bool Paused() const { return paused_; }
  // The right edge of the view: the newest sample's time, or the time of the pause.
  double ViewEnd() const;

  // The column's valid values inside the view, reduced to at most about 2 × `buckets` points:
  // each bucket of time gives its lowest and its highest value in time order, so that a short
  // peak stays visible. Where the drive did not answer between two valid values in different
  // buckets, a point whose value is NaN (at the time of the first sample without values) stands
  // for the gap: the line is broken there, not drawn across it.
  std::vector<TrendPoint> Series(size_t column, int buckets) const;
  // Markers inside the view, oldest first.
  std::vector<TrendMarker> Markers() const;
  // The samples inside the view, oldest first.
  std::vector<const TrendSample*> Visible() const;
  const std::deque<TrendSample>& Samples() const { return samples_; }
  size_t Columns() const { return columns_; }

  // The samples inside the view as CSV, header included, as the command line's watch log
  // writes them, with an "event" column last that names the markers at each sample.
  std::string Csv(const CParamSet& set, const std::vector<StatusColumn>& columns, const std::string& language) const;

 private:
  void Prune();
  size_t FirstVisible() const;

  size_t columns_;
  int statusColumn_;
  double window_ = 60.0;
  bool paused_ = false;
  double pausedAt_ = 0.0;
  int lastGroup_ = 0;
  std::deque<TrendSample> samples_;
  std::deque<TrendMarker> markers_;
};

}  // namespace korvane
