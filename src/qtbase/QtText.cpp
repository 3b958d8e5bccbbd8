/*
 * Converts one whole text per call between byte strings and QString; nothing carries over to the
 * next call.
 */
#include "QtText.h"

#include <QStringDecoder>

namespace korvane {

QString ToQString(const std::string& text) {
  // Stateless makes a sequence cut off at the end of the text count as an error, which the
  // fallback below needs.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = utf8.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
  if (utf8.hasError()) return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
  return s;
}

std::string FromQString(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace korvane
