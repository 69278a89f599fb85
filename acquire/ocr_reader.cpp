// The text reader over Tesseract (Debian's libtesseract with
// tesseract-ocr-eng): its LSTM engine, one line per picture, only the
// characters numbers on axes are written with.
#include <tesseract/baseapi.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "acquire/text_reader.h"

namespace tracemont {
namespace {

class OcrReader final : public TextReader {
 public:
  ~OcrReader() override {
    if (state_ == State::kReady) api_.End();
  }

  bool Available() override { return Ready(); }

  std::string ReadLine(const GreyImage& line) override {
    if (!Ready() || line.width <= 0 || line.height <= 0) return {};
    // A lone character is sometimes not seen as a line: then as a word,
    // then as a character.
    for (const auto mode :
         {tesseract::PSM_SINGLE_LINE, tesseract::PSM_SINGLE_WORD, tesseract::PSM_SINGLE_CHAR}) {
      api_.SetPageSegMode(mode);
      api_.SetImage(line.pixels.data(), line.width, line.height, 1, line.width);
      api_.SetSourceResolution(300);
      const std::unique_ptr<char[]> text(api_.GetUTF8Text());
      api_.Clear();
      std::string out(text ? text.get() : "");
      while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
      if (!out.empty()) return out;
    }
    return {};
  }

 private:
  enum class State { kUntried, kReady, kFailed };

  bool Ready() {
    if (state_ == State::kUntried) {
      // Tesseract's messages ("Estimating resolution ...") stay off the
      // program's output.
      api_.SetVariable("debug_file", "/dev/null");
      if (api_.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0) {
        state_ = State::kFailed;
        return false;
      }
      api_.SetVariable("tessedit_char_whitelist", "0123456789.,-+eE\xE2\x88\x92x\xC3\x97^");
      state_ = State::kReady;
    }
    return state_ == State::kReady;
  }

  tesseract::TessBaseAPI api_;
  State state_ = State::kUntried;
};

}  // namespace

std::unique_ptr<TextReader> MakeOcrReader() { return std::make_unique<OcrReader>(); }

}  // namespace tracemont
