#include "TrendStore.h"

#include <algorithm>
#include <limits>

#include "StatusCsv.h"

namespace korvane {

std::vector<std::optional<double>> PlaceMarkerLabels(const std::vector<MarkerLabel>& labels, double right, double gap) {
  constexpr double kOffset = 3.0;
  std::vector<std::optional<double>> placed(labels.size());
  // Newest first, so each label placed lies right of the ones still to come: only the left
  // edge of the last one placed matters.
  std::optional<double> leftmost;
  for (size_t i = labels.size(); i-- > 0;) {
    const MarkerLabel& label = labels[i];
    double left = label.x + kOffset;
    if (left + label.width > right) left = label.x - kOffset - label.width;
    if (leftmost && left + label.width + gap > *leftmost) continue;
    placed[i] = left;
    leftmost = left;
  }
  return placed;
}

namespace {

// Status groups as the panel numbers them.
constexpr int kOff = 1, kRunning = 2, kLimiting = 3, kFault = 4;

bool Turning(int group) { return group == kRunning || group == kLimiting; }

}  // namespace

CTrendStore::CTrendStore(size_t columns, int statusColumn) : columns_(columns), statusColumn_(statusColumn) {}

void CTrendStore::Add(double time, std::chrono::system_clock::time_point wallTime, const std::vector<double>* values,
                      int statusGroup) {
  if (!samples_.empty()) time = std::max(time, samples_.back().time);
  TrendSample s;
  s.time = time;
  s.wallTime = wallTime;
  if (values && values->size() == columns_) s.values = *values;
  samples_.push_back(std::move(s));

  // Only the known groups count: an outage or a value of no group leaves the last one standing.
  if (statusGroup >= kOff && statusGroup <= kFault) {
    if (statusGroup != lastGroup_ && lastGroup_ != 0) {
      if (statusGroup == kFault)
        markers_.push_back({time, ETrendMarker::TRIP});
      else if (Turning(statusGroup) && !Turning(lastGroup_))
        markers_.push_back({time, ETrendMarker::START});
      else if (statusGroup == kOff && Turning(lastGroup_))
        markers_.push_back({time, ETrendMarker::STOP});
    }
    lastGroup_ = statusGroup;
  }
  Prune();
}

void CTrendStore::Clear() {
  samples_.clear();
  markers_.clear();
  lastGroup_ = 0;
  pausedAt_ = 0.0;
}

void CTrendStore::SetWindow(double seconds) { window_ = std::clamp(seconds, kMinWindow, kMaxWindow); }

void CTrendStore::SetPaused(bool paused) {
  if (paused && !paused_) pausedAt_ = samples_.empty() ? 0.0 : samples_.back().time;
  paused_ = paused;
  if (!paused_) Prune();
}

double CTrendStore::ViewEnd() const {
  if (paused_) return pausedAt_;
  return samples_.empty() ? 0.0 : samples_.back().time;
}

void CTrendStore::Prune() {
  // Keep what the longest window can show from the view's end (the pause's end while paused).
  const double keepFrom = ViewEnd() - kMaxWindow;
  while (!samples_.empty() && samples_.front().time < keepFrom) samples_.pop_front();
  while (!markers_.empty() && markers_.front().time < keepFrom) markers_.pop_front();
}

size_t CTrendStore::FirstVisible() const {
  const double from = ViewEnd() - window_;
  auto it = std::lower_bound(samples_.begin(), samples_.end(), from,
                             [](const TrendSample& s, double t) { return s.time < t; });
  return static_cast<size_t>(it - samples_.begin());
}

std::vector<const TrendSample*> CTrendStore::Visible() const {
  std::vector<const TrendSample*> out;
  const double end = ViewEnd();
  for (size_t i = FirstVisible(); i < samples_.size() && samples_[i].time <= end; ++i) out.push_back(&samples_[i]);
  return out;
}

std::vector<TrendPoint> CTrendStore::Series(size_t column, int buckets) const {
  std::vector<TrendPoint> out;
  if (column >= columns_ || buckets <= 0) return out;
  const double end = ViewEnd();
  const double from = end - window_;
  const double width = window_ / buckets;
  int bucket = -1;
  TrendPoint lo{}, hi{};
  auto flush = [&] {
    if (bucket < 0) return;
    if (lo.time == hi.time) {
      out.push_back(lo);
    } else if (lo.time < hi.time) {
      out.push_back(lo);
      out.push_back(hi);
    } else {
      out.push_back(hi);
      out.push_back(lo);
    }
  };
  bool inOutage = false;
  double outageAt = 0.0;
  for (size_t i = FirstVisible(); i < samples_.size() && samples_[i].time <= end; ++i) {
    const TrendSample& s = samples_[i];
    if (s.values.empty()) {
      if (!inOutage) outageAt = s.time;
      inOutage = true;
      continue;
    }
    const int b = std::min(buckets - 1, static_cast<int>((s.time - from) / width));
    if (inOutage) {
      inOutage = false;
      // Only between two runs (an outage at the start of the view breaks nothing), and only one
      // wider than a bucket: a narrower one cannot be seen, and a flapping link would break the
      // line into thousands of pieces.
      if (bucket >= 0 && b != bucket) {
        flush();
        bucket = -1;
        out.push_back({outageAt, std::numeric_limits<double>::quiet_NaN()});
      }
    }
    const TrendPoint p{s.time, s.values[column]};
    if (b != bucket) {
      flush();
      bucket = b;
      lo = hi = p;
      continue;
    }
    if (p.value < lo.value) lo = p;
    if (p.value > hi.value) hi = p;
  }
  flush();
  return out;
}

std::vector<TrendMarker> CTrendStore::Markers() const {
  std::vector<TrendMarker> out;
  const double end = ViewEnd(), from = end - window_;
  for (const TrendMarker& m : markers_)
    if (m.time >= from && m.time <= end) out.push_back(m);
  return out;
}

const char* TrendMarkerName(ETrendMarker kind) {
  switch (kind) {
    case ETrendMarker::START: return "Start";
    case ETrendMarker::STOP: return "Stop";
    case ETrendMarker::TRIP: return "Trip";
  }
  return "";
}

std::string CTrendStore::Csv(const CParamSet& set, const std::vector<StatusColumn>& columns,
                             const std::string& language) const {
  // The markers drawn on the plot go with the file: the sample a start, stop or trip came with
  // names it in the last column.
  std::string out = StatusCsvHeader(set, columns, language) + ",event\n";
  const std::vector<TrendMarker> markers = Markers();
  auto marker = markers.begin();
  for (const TrendSample* s : Visible()) {
    std::string events;
    for (; marker != markers.end() && marker->time <= s->time; ++marker)
      if (marker->time == s->time) events += (events.empty() ? "" : " ") + std::string(TrendMarkerName(marker->kind));
    out += StatusCsvRow(set, columns, language, CsvTimestamp(s->wallTime), s->values.empty() ? nullptr : &s->values) +
           "," + events + "\n";
  }
  return out;
}

}  // namespace korvane
