#pragma once
#include <QList>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <vector>

#include "TrendStore.h"

class QChart;
class QColor;
class QComboBox;
class QLineSeries;
class QPushButton;
class QValueAxis;

namespace korvane {

class CTrendChartView;

// The status values over time: one line per value in percent of its gauge's full scale,
// markers where the drive started, stopped or tripped, pause, the time window and CSV export.
// It draws what a CTrendStore holds; the status window feeds the store.
class CTrendView : public QWidget {
  Q_OBJECT

 public:
  struct Line {
    QString name;      // legend text
    double fullScale;  // the value drawn at 100 %
  };

  explicit CTrendView(CTrendStore& store, QWidget* parent = nullptr);

  // One line per column of the store, in column order; a column without a line (the status)
  // is not drawn.
  void SetLines(const std::vector<Line>& lines, const std::vector<int>& columns);
  // Writes the export to a file: false (and the user told) when it cannot be written.
  void SetExporter(std::function<bool(const QString& path)> exporter) { exporter_ = std::move(exporter); }
  // Redraws from the store.
  void Refresh();

  void SetPaused(bool paused);
  bool IsPaused() const { return store_.Paused(); }
  // The window in seconds, one of the choices of the window box.
  void SetWindowSeconds(int seconds);
  // Exports the visible samples to `path`, as the Export button does after its file dialog.
  bool ExportTo(const QString& path);
  // The file the export writes for a name chosen in the dialog: ".csv" added when missing.
  static QString ExportPath(const QString& chosen);

  QChart* Chart() const;
  // The series of line `i` that carries its legend entry: the line up to its first gap.
  QLineSeries* Series(int i) const { return series_[static_cast<size_t>(i)]; }
  int SeriesCount() const { return static_cast<int>(series_.size()); }
  // The points of line `i`, one list for each unbroken piece (the line is broken where the
  // drive did not answer).
  std::vector<QList<QPointF>> LinePieces(int i) const;
  QComboBox* WindowBox() const { return windowBox_; }
  QPushButton* PauseButton() const { return pauseButton_; }
  QPushButton* ExportButton() const { return exportButton_; }
  // Keyboard focus among the controls (Pause, time window, Export): the first or the last on
  // entering, and the next one on Tab; false when Tab leaves the controls.
  void EnterControls(bool backwards);
  bool FocusNextControl(bool next);
  // The markers drawn, their times relative to the view's end.
  const std::vector<TrendMarker>& ShownMarkers() const { return markers_; }

 private:
  void Export();
  // The series drawing piece `k` (1, 2, ...) of line `i`, made when first needed.
  QLineSeries* Piece(size_t i, size_t k);
  // A line in `colour` against the chart's two axes.
  QLineSeries* AddSeries(const QColor& colour);
  void DropPieces();

  CTrendStore& store_;
  std::function<bool(const QString&)> exporter_;
  CTrendChartView* chartView_ = nullptr;
  QValueAxis* timeAxis_ = nullptr;
  QValueAxis* valueAxis_ = nullptr;
  std::vector<QLineSeries*> series_;
  // The further pieces of each line after a gap, in the line's colour and without a legend entry.
  std::vector<std::vector<QLineSeries*>> pieces_;
  std::vector<int> columns_;
  std::vector<double> fullScales_;
  std::vector<TrendMarker> markers_;
  QComboBox* windowBox_ = nullptr;
  QPushButton* pauseButton_ = nullptr;
  QPushButton* exportButton_ = nullptr;
};

}  // namespace korvane
