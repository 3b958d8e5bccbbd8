/*
 * Keeps one BMP picture in memory and paints it through the caller's painter; an empty image means
 * nothing is loaded.
 */
#include "CDib.h"

#include <QPainter>

namespace korvane {

bool CDib::Load(const QString& path) {
  QImage image;
  if (!image.load(path, "BMP")) {
    // A failed load also drops the picture held before.
    image_ = QImage();
    return false;
  }
  image_ = std::move(image);
  return true;
}

QSize CDib::GetSize() const { return image_.isNull() ? QSize(0, 0) : image_.size(); }

bool CDib::Draw(QPainter& painter, const QRect& destination, std::optional<QRect> source) const {
  if (image_.isNull()) return false;
  const QRect src = source.value_or(image_.rect());
  if (src.size() == destination.size()) {
    painter.drawImage(destination.topLeft(), image_, src);
  } else {
    const bool smooth = painter.renderHints().testFlag(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(destination, image_, src);
    // The painter belongs to the caller, so its own smoothing setting is put back after the scaled
    // draw.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  }
  return true;
}

}  // namespace korvane
