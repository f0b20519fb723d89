#include "app/clipboard_picture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QUrl>
#include <vector>

#include "app/qt_image.h"

namespace {

// The kinds the loaders read, as other programs offer them, lossless ones first, and PDF
// documents.
const char* const kPictureTypes[] = {"image/png",  "image/bmp",  "image/x-bmp",    "image/tiff",
                                     "image/webp", "image/gif",  "image/jpeg",     "image/heic",
                                     "image/heif", "image/avif", "application/pdf"};

bool OverTheCap(QSize size) {
  return size.isValid() && uint64_t(size.width()) * uint64_t(size.height()) > kMaxImagePixels;
}

FoundPicture Data(PictureLoader load) {
  return {FoundPicture::Kind::kData, std::move(load), {}};
}

FoundPicture TooLarge() {
  return {FoundPicture::Kind::kTooLarge, nullptr, {}};
}

// The picture data in `data`, or nothing.
FoundPicture PictureData(const QMimeData& data) {
  for (const char* type : kPictureTypes) {
    if (!data.hasFormat(QLatin1String(type))) continue;
    QByteArray bytes = data.data(QLatin1String(type));
    if (bytes.isEmpty()) continue;
    // Qt reads the size from the header alone, for the kinds it knows.
    QBuffer buffer(&bytes);
    if (OverTheCap(QImageReader(&buffer).size())) return TooLarge();
    return Data(BytesLoader(std::vector<uint8_t>(bytes.begin(), bytes.end())));
  }
  if (data.hasImage()) {
    const QImage image = qvariant_cast<QImage>(data.imageData());
    if (OverTheCap(image.size())) return TooLarge();
    if (!image.isNull()) return Data(QImageLoader(image));
  }
  return {};
}

FoundPicture File(const QString& path) {
  if (path.isEmpty()) return {};
  return {FoundPicture::Kind::kFile, nullptr, QFile::encodeName(path).toStdString()};
}

// The first file of `data`'s URLs, or of its text, or nothing.
FoundPicture FileNamed(const QMimeData& data) {
  if (data.hasUrls()) {
    const QList<QUrl> urls = data.urls();
    return urls.isEmpty() ? FoundPicture{} : File(urls.first().toLocalFile());
  }
  if (!data.hasText()) return {};
  const QString line = data.text().section('\n', 0, 0).trimmed();
  const QString path = line.startsWith(QLatin1String("file:")) ? QUrl(line).toLocalFile() : line;
  // A text names a file only when there is one: any other text is no picture.
  return QFileInfo(path).isFile() ? File(path) : FoundPicture{};
}

}  // namespace

FoundPicture FindPicture(const QMimeData* data, bool files_first) {
  if (data == nullptr) return {};
  FoundPicture found = files_first ? FileNamed(*data) : PictureData(*data);
  if (found.kind != FoundPicture::Kind::kNothing) return found;
  return files_first ? PictureData(*data) : FileNamed(*data);
}
