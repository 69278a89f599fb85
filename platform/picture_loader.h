// Background pictures: reading picture files, handing their pixels to the
// digitizing code, and the one loaded picture of the process.
#pragma once

#include <QImage>
#include <memory>
#include <optional>
#include <string>

#include "acquire/digit_tracer.h"
#include "acquire/picture_calibration.h"
#include "model/editor_settings.h"
#include "platform/qt_picture.h"

namespace tracemont {

// Reads a picture file (BMP, GIF, JPEG, PNG, SVG and whatever else the
// installed image plug-ins read). Metafiles (.emf, .wmf) have no reader
// here. Only regular files are opened, without ever waiting (a FIFO named
// like a picture cannot block). Any failure gives a null image.
QImage LoadPictureFile(const std::string& path);

// The image's pixels as 0x00BBGGRR values; transparent parts are laid on
// white first, as they show on the page.
PixelBuffer ToPixelBuffer(const QImage& image);
// A buffer back to an image (for writing test pictures and previews).
QImage ToImage(const PixelBuffer& buffer);

// A turned picture straightened (StraightenPicture) into a copy beside the
// original, "<name>-straight.png": only an upright picture can lie under
// the plot's upright axes. The copy's path and its upright calibration;
// on failure `calibration` is empty and `problem` says why.
struct StraightCopy {
  std::string path;
  std::optional<PictureCalibration> calibration;
  std::string problem;
};
StraightCopy WriteStraightCopy(const PixelBuffer& picture, const PictureCalibration& calibration,
                               const std::string& originalPath);

// The document's background picture, loaded once for the process and
// loaded again when the file name, the document's folder or the shown flag
// changes, or when the file itself changed on disk (a document read again,
// a picture replaced or made after it was first missed).
class BackgroundPicture {
 public:
  enum class State { kNotShown, kShown, kMissing, kUnreadable };

  static BackgroundPicture& Instance();
  // The picture to draw for these settings, or null when it is not shown or
  // cannot be read. A relative file name is looked for in the document's
  // folder, then in the program's (FindPictureFile). The pointer stays valid
  // until the next call with other settings.
  const QtPicture* For(const CPlotEdit& editor, const std::string& documentFolder);
  // What the last call found.
  State LastState() const { return state_; }
  // Why a shown picture is not drawn (empty when it is, or is not shown):
  // the text the window shows the user.
  QString Problem() const;
  // Forget the loaded picture so the next call reads the file again.
  void Reload();

 private:
  std::string file_;
  std::string folder_;
  std::string stamp_;  // the file's size and time when it was read
  bool shown_ = false;
  bool loaded_ = false;
  State state_ = State::kNotShown;
  std::unique_ptr<QtPicture> picture_;
};

}  // namespace tracemont
