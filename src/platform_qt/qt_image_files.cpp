/*
 * Encodes the whole picture in memory before ReplaceFileText is called, so that an unsupported
 * format or a failed encoding leaves the file on disk untouched.
 */
#include "platform_qt/qt_image_files.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImageWriter>

#include "platform/replace_file.h"
#include "platform_qt/qt_text.h"

namespace zova {

bool SaveImageReplacing(const QImage& Image, const std::string& FileName, std::string& Error, const char* Format) {
  // "Photo.JPG" gives "jpg" here and "jpeg" below. A Format passed in is not lower-cased, so it
  // must already be spelled as Qt lists it.
  QByteArray format = Format ? QByteArray(Format) : QFileInfo(ToQString(FileName)).suffix().toLower().toLatin1();
  if (format == "jpg") format = "jpeg";
  if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
    Error = "Cannot save \"" + FileName + "\": pictures cannot be written in the format its extension names.";
    return false;
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (Image.isNull() || !Image.save(&buffer, format.constData())) {
    Error = "Cannot save \"" + FileName + "\": the picture could not be encoded.";
    return false;
  }
  return ReplaceFileText(FileName, std::string(bytes.constData(), static_cast<size_t>(bytes.size())), Error);
}

}  // namespace zova
