#pragma once
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class QPainter;

namespace korvane {

// A bitmap loaded from a .bmp file (splash picture, distributor logo), drawn scaled into
// a rectangle.
class CDib {
 public:
  bool Load(const QString& path);
  // Width and height in pixels; (0, 0) when nothing is loaded.
  QSize GetSize() const;
  bool IsLoaded() const { return !image_.isNull(); }
  // Draws the source rectangle (the whole bitmap when absent) into the destination:
  // copied as it is when the sizes match, else scaled smoothly.
  bool Draw(QPainter& painter, const QRect& destination, std::optional<QRect> source = std::nullopt) const;
  void Clear() { image_ = QImage(); }

 private:
  QImage image_;
};

}  // namespace korvane
