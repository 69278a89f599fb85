/*
 * Moves pictures between files, Qt images and the digitizing code's pixel buffers, and keeps the
 * process's one background picture. LoadPictureFile opens a regular file itself and lets
 * QImageReader decode it. ToPixelBuffer and ToImage swap channel order between QRgb and Colour.
 * WriteStraightCopy straightens a picture and saves it as PNG beside the original.
 * BackgroundPicture::For compares the current settings and the file's size-and-time stamp with
 * those of the last load, and reads the file again only when one differs.
 */
#include "platform/picture_loader.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include "base/byte_stream.h"

namespace tracemont {

QImage LoadPictureFile(const std::string& path) {
  const QString name = QString::fromStdString(path);
  const QString suffix = QFileInfo(name).suffix().toLower();
  // An empty path or a metafile gives a null image before any file is opened.
  if (path.empty() || suffix == "emf" || suffix == "wmf") return {};
  // Opened here rather than by the reader, which would wait on a FIFO.
  const OpenedFile file = OpenRegularFile(path);
  // Files over 1 GiB are refused before decoding.
  constexpr std::uint64_t kMostBytes = 1ULL << 30;
  if (!file.IsOpen() || file.size > kMostBytes) return {};
  QFile device;
  // With DontCloseHandle the QFile leaves the descriptor to `file`. Both are locals, and the read
  // finishes before either is destroyed.
  if (!device.open(file.fd.Get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return {};
  QImageReader reader(&device, suffix.toLatin1());
  // The content decides the format, so a PNG named .jpg still reads; the suffix is only a first
  // hint.
  reader.setDecideFormatFromContent(true);
  return reader.read();
}

PixelBuffer ToPixelBuffer(const QImage& image) {
  if (image.isNull()) return {};
  // Transparent parts show the white page beneath; an opaque picture needs
  // only its pixels converted.
  QImage rgb;
  if (image.hasAlphaChannel()) {
    rgb = QImage(image.size(), QImage::Format_RGB32);
    rgb.fill(Qt::white);
    QPainter painter(&rgb);
    painter.drawImage(0, 0, image);
  } else {
    rgb = image.convertToFormat(QImage::Format_RGB32);
  }
  const int width = rgb.width(), height = rgb.height();
  PixelBuffer buffer;
  buffer.width = width;
  buffer.height = height;
  // Multiplied in size_t so that large pictures cannot overflow int.
  buffer.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    Colour* out = buffer.pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      // For example, 0xFF112233 (red 11, green 22, blue 33) becomes 0x00332211.
      const QRgb p = line[x];  // 0xAARRGGBB to 0x00BBGGRR
      out[x] = ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
    }
  }
  return buffer;
}

QImage ToImage(const PixelBuffer& buffer) {
  if (buffer.IsEmpty()) return {};
  QImage image(buffer.width, buffer.height, QImage::Format_RGB32);
  for (int y = 0; y < buffer.height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < buffer.width; ++x) {
      const Colour c = buffer.At(x, y);
      // qRgb sets alpha to 255, so the image is opaque.
      line[x] = qRgb(RedOf(c), GreenOf(c), BlueOf(c));
    }
  }
  return image;
}

StraightCopy WriteStraightCopy(const PixelBuffer& picture, const PictureCalibration& calibration,
                               const std::string& originalPath) {
  StraightCopy copy;
  const std::optional<StraightPicture> straight = StraightenPicture(picture, calibration);
  if (!straight) {
    copy.problem = "The picture cannot be straightened with these points.";
    return copy;
  }
  const QFileInfo original(QString::fromStdString(originalPath));
  // completeBaseName drops only the last suffix, so "/a/plot.v2.jpg" gives
  // "/a/plot.v2-straight.png".
  const QString path = original.absolutePath() + "/" + original.completeBaseName() + "-straight.png";
  // The path is set before saving so that the failure message can name it.
  copy.path = path.toStdString();
  if (!ToImage(straight->picture).save(path, "PNG")) {
    copy.problem = "The straightened picture cannot be written to " + copy.path + ".";
    return copy;
  }
  // The calibration is set only on success, so an empty calibration marks any failure even when
  // the path is filled.
  copy.calibration = straight->calibration;
  return copy;
}

namespace {

// What tells a changed file from the one read before; empty when missing.
std::string FileStamp(const std::string& path) {
  const QFileInfo info(QString::fromStdString(path));
  // A missing file gives an empty stamp. A picture made later changes the stamp and is then read.
  if (path.empty() || !info.exists()) return {};
  return std::to_string(info.size()) + "/" +
         std::to_string(info.lastModified().toMSecsSinceEpoch());
}

}  // namespace

BackgroundPicture& BackgroundPicture::Instance() {
  // A function-local static is built on the first call; every caller shares it.
  static BackgroundPicture instance;
  return instance;
}

const QtPicture* BackgroundPicture::For(const CPlotEdit& editor,
                                        const std::string& documentFolder) {
  const bool shown = editor.pictureShown != 0;
  const std::optional<std::string> path =
      shown ? FindPictureFile(editor.pictureFile, documentFolder) : std::nullopt;
  const std::string stamp = path ? FileStamp(*path) : std::string();
  // Any difference from the last load reloads; otherwise the previously loaded picture (or null)
  // is returned unchanged.
  if (!loaded_ || shown != shown_ || editor.pictureFile != file_ || documentFolder != folder_ ||
      stamp != stamp_) {
    // Reset first, so a failed load gives null rather than the old picture.
    picture_.reset();
    file_ = editor.pictureFile;
    folder_ = documentFolder;
    stamp_ = stamp;
    shown_ = shown;
    loaded_ = true;
    // With a path the state is kUnreadable, and it rises to kShown only after a successful decode.
    state_ = !shown ? State::kNotShown : !path ? State::kMissing : State::kUnreadable;
    if (path) {
      QImage image = LoadPictureFile(*path);
      if (!image.isNull()) {
        picture_ = std::make_unique<QtPicture>(std::move(image));
        state_ = State::kShown;
      }
    }
  }
  return picture_.get();
}

QString BackgroundPicture::Problem() const {
  const QString name = QString::fromStdString(file_);
  switch (state_) {
    case State::kMissing:
      return QObject::tr(
                 "The background picture \"%1\" was not found beside the document or in the "
                 "program's folder.")
          .arg(name);
    case State::kUnreadable:
      return QObject::tr("The background picture \"%1\" cannot be read as a picture.").arg(name);
    default:
      return {};
  }
}

void BackgroundPicture::Reload() {
  // Clearing loaded_ forces the next For to reload even with identical settings and stamp.
  loaded_ = false;
  picture_.reset();
  state_ = State::kNotShown;
}

}  // namespace tracemont
