#include "cli/request_reader.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/number_text.h"

namespace tracemont::cli {

// The bytes of a long line for RapidJSON's reader: the part already read,
// then the input up to the line feed, which reads as the end of the text.
class LineStream {
 public:
  using Ch = char;

  LineStream(RequestReader& reader, const std::string& head)
      : reader_(reader), at_(head.data()), end_(head.data() + head.size()) {}

  Ch Peek() {
    if (at_ == end_ && !Refill()) return '\0';
    return *at_;
  }
  Ch Take() {
    const Ch c = Peek();
    if (c != '\0') {
      ++at_;
      ++taken_;
    }
    return c;
  }
  std::size_t Tell() const { return taken_; }

  // Where the reader's buffer stands once the text is read.
  void Return() {
    if (inBuffer_) reader_.at_ = static_cast<std::size_t>(at_ - reader_.buffer_.data());
  }

  // Never written to (the text is not parsed in place).
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch*) { return 0; }

 private:
  // The next piece of the line; the line feed ends the last one (and stays
  // for SkipLine).
  bool Refill() {
    if (lineEnded_) return false;
    if (inBuffer_) {
      reader_.at_ = reader_.end_;
      if (!reader_.Fill()) return false;
    } else {
      inBuffer_ = true;
      if (reader_.at_ == reader_.end_ && !reader_.Fill()) return false;
    }
    at_ = reader_.buffer_.data() + reader_.at_;
    end_ = reader_.buffer_.data() + reader_.end_;
    if (const void* feed = std::memchr(at_, '\n', static_cast<std::size_t>(end_ - at_))) {
      end_ = static_cast<const char*>(feed);
      lineEnded_ = true;
      return at_ != end_;
    }
    return true;
  }

  RequestReader& reader_;
  const char* at_;
  const char* end_;
  bool inBuffer_ = false;
  bool lineEnded_ = false;
  std::size_t taken_ = 0;
};

namespace {

using Kind = JsonValue::Kind;

// Builds the JsonValue of a text from the reader's events. Arrays whose
// items are all rows of two or three numbers become kRows; anything else
// turns such an array back into plain items, so that what the commands see
// is the same as from a text read whole.
class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
 public:
  // Nesting beyond this is refused, as in texts read whole; it also keeps
  // the reader's recursion shallow.
  static constexpr std::size_t kMaxDepth = 1024;

  bool Null() { return Add(JsonValue{}); }
  bool Bool(bool b) {
    JsonValue v;
    v.kind = Kind::kBool;
    v.boolean = b;
    return Add(std::move(v));
  }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    // The reader has checked the number's form; its value is read exactly.
    const double value = ReadAsciiNumber(std::string_view(text, length)).value;
    if (depth_ > 0) {
      Frame& top = frames_[depth_ - 1];
      if (top.isArray && top.numbers < 3 && top.value.items.empty() && top.value.rows.empty()) {
        top.row[top.numbers++] = value;
        return true;
      }
    }
    return Add(NumberValue(value));
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    JsonValue v;
    v.kind = Kind::kString;
    v.text.assign(text, length);
    return Add(std::move(v));
  }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    frames_[depth_ - 1].key.assign(text, length);
    return true;
  }
  bool StartObject() { return Open(false); }
  bool EndObject(rapidjson::SizeType) { return Close(); }
  bool StartArray() { return Open(true); }
  bool EndArray(rapidjson::SizeType) { return Close(); }

  bool TooDeep() const { return tooDeep_; }
  JsonValue Take() { return std::move(root_); }

 private:
  struct Frame {
    bool isArray = false;
    JsonValue value;
    std::string key;  // of the member being read
    double row[3] = {0, 0, 0};
    int numbers = 0;  // leading numbers of an array, held in `row`
  };

  static JsonValue NumberValue(double number) {
    JsonValue v;
    v.kind = Kind::kNumber;
    v.number = number;
    return v;
  }

  bool Open(bool isArray) {
    if (depth_ >= kMaxDepth) {
      tooDeep_ = true;
      return false;
    }
    if (depth_ == frames_.size()) frames_.emplace_back();
    Frame& frame = frames_[depth_++];
    frame.isArray = isArray;
    frame.value.kind = isArray ? Kind::kArray : Kind::kObject;
    frame.value.items.clear();
    frame.value.members.clear();
    frame.value.rows.clear();
    frame.value.rowZ.clear();
    frame.value.rowWidths.clear();
    frame.key.clear();
    frame.numbers = 0;
    return true;
  }

  bool Close() {
    Frame& frame = frames_[--depth_];
    if (frame.isArray && depth_ > 0) {
      Frame& parent = frames_[depth_ - 1];
      // A row of two or three numbers joins its parent's rows.
      const bool row = frame.numbers >= 2 && frame.value.items.empty() && frame.value.rows.empty();
      if (row && parent.isArray && parent.numbers == 0 && parent.value.items.empty()) {
        JsonValue& rows = parent.value;
        rows.rows.push_back({frame.row[0], frame.row[1]});
        // Z and the widths are kept from the first row of three on.
        if (frame.numbers == 3 || !rows.rowWidths.empty()) {
          if (rows.rowWidths.empty()) {
            rows.rowZ.assign(rows.rows.size() - 1, 0.0);
            rows.rowWidths.assign(rows.rows.size() - 1, 2);
          }
          rows.rowZ.push_back(frame.numbers == 3 ? frame.row[2] : 0.0);
          rows.rowWidths.push_back(static_cast<std::uint8_t>(frame.numbers));
        }
        return true;
      }
    }
    Spill(frame);
    if (frame.isArray && !frame.value.rows.empty()) frame.value.kind = Kind::kRows;
    JsonValue value = std::move(frame.value);
    return Add(std::move(value));
  }

  // The numbers held aside, as items.
  static void Spill(Frame& frame) {
    for (int i = 0; i < frame.numbers; ++i) frame.value.items.push_back(NumberValue(frame.row[i]));
    frame.numbers = 0;
  }

  // Rows as plain items, once an item of another kind arrives.
  static void Unpack(JsonValue& array) {
    std::vector<JsonValue> items;
    items.reserve(array.rows.size());
    for (std::size_t i = 0; i < array.rows.size(); ++i) {
      JsonValue row;
      row.kind = Kind::kArray;
      row.items.push_back(NumberValue(array.rows[i][0]));
      row.items.push_back(NumberValue(array.rows[i][1]));
      if (!array.rowWidths.empty() && array.rowWidths[i] == 3) row.items.push_back(NumberValue(array.rowZ[i]));
      items.push_back(std::move(row));
    }
    array.rows.clear();
    array.rowZ.clear();
    array.rowWidths.clear();
    array.items = std::move(items);
  }

  bool Add(JsonValue value) {
    if (depth_ == 0) {
      root_ = std::move(value);
      return true;
    }
    Frame& top = frames_[depth_ - 1];
    if (!top.isArray) {
      top.value.members.emplace_back(std::move(top.key), std::move(value));
      top.key.clear();
      return true;
    }
    Spill(top);
    if (!top.value.rows.empty()) Unpack(top.value);
    top.value.items.push_back(std::move(value));
    return true;
  }

  std::vector<Frame> frames_;  // kept between texts' arrays for their memory
  std::size_t depth_ = 0;
  JsonValue root_;
  bool tooDeep_ = false;
};

}  // namespace

bool RequestReader::Fill() {
  at_ = end_ = 0;
  if (ended_) return false;
  std::streambuf* source = in_.rdbuf();
  // One read of what is there: waiting for a whole buffer would keep a
  // client that waits for its answer waiting for ever.
  if (source == nullptr || source->sgetc() == std::char_traits<char>::eof()) {
    ended_ = true;
    return false;
  }
  const std::streamsize available = std::max<std::streamsize>(1, source->in_avail());
  const std::streamsize got = source->sgetn(
      buffer_.data(), std::min<std::streamsize>(available, static_cast<std::streamsize>(buffer_.size())));
  if (got <= 0) {
    ended_ = true;
    return false;
  }
  end_ = static_cast<std::size_t>(got);
  return true;
}

void RequestReader::SkipLine() {
  for (;;) {
    if (at_ == end_ && !Fill()) return;
    const void* feed = std::memchr(buffer_.data() + at_, '\n', end_ - at_);
    if (feed != nullptr) {
      at_ = static_cast<std::size_t>(static_cast<const char*>(feed) - buffer_.data()) + 1;
      return;
    }
    at_ = end_;
  }
}

RequestLine RequestReader::Next() {
  RequestLine line;
  std::string text;
  for (;;) {
    if (at_ == end_ && !Fill()) {
      if (text.empty()) line.end = true;
      break;
    }
    const char* from = buffer_.data() + at_;
    const auto* feed = static_cast<const char*>(std::memchr(from, '\n', end_ - at_));
    const std::size_t length = feed != nullptr ? static_cast<std::size_t>(feed - from) : end_ - at_;
    text.append(from, length);
    at_ += length;
    if (feed != nullptr) {
      ++at_;
      break;
    }
    if (text.size() >= kLargeRequest) return ParseLarge(std::move(text));
  }
  if (line.end) return line;
  if (text.find_first_not_of(" \t\r") == std::string::npos) {
    line.blank = true;
    return line;
  }
  try {
    line.value = ToJsonValue(small_.Parse(text));
  } catch (const JsonError& e) {
    line.error = e.what;
  }
  return line;
}

RequestLine RequestReader::ParseLarge(std::string head) {
  RequestLine line;
  TreeBuilder builder;
  rapidjson::Reader reader;
  {
    LineStream stream(*this, head);
    constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag |
                                rapidjson::kParseValidateEncodingFlag;
    const rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
    stream.Return();
    std::string().swap(head);
    if (result.IsError()) {
      if (result.Code() == rapidjson::kParseErrorDocumentEmpty)
        line.blank = true;
      else if (builder.TooDeep())
        line.error = "the text is nested too deeply";
      else
        line.error = rapidjson::GetParseError_En(result.Code());
    } else {
      line.value = builder.Take();
    }
  }
  SkipLine();
  return line;
}

}  // namespace tracemont::cli
