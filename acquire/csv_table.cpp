#include "acquire/csv_table.h"

#include <csv.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

#include "base/number_text.h"

namespace tracemont {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// The end of the line starting at `pos` (the first CR or LF at or after it,
// or the text's end) and where the next line starts: CR LF is one line end,
// a CR alone is one too.
struct LineEnd {
  std::size_t end;
  std::size_t next;
};
LineEnd FindLineEnd(std::string_view text, std::size_t pos, bool hasCr) {
  const char* begin = text.data() + pos;
  const std::size_t rest = text.size() - pos;
  const char* at = nullptr;
  if (!hasCr) {
    at = static_cast<const char*>(std::memchr(begin, '\n', rest));
  } else {
    for (const char* p = begin; p < begin + rest; ++p)
      if (*p == '\n' || *p == '\r') {
        at = p;
        break;
      }
  }
  if (at == nullptr) return {text.size(), text.size()};
  const std::size_t end = static_cast<std::size_t>(at - text.data());
  const bool crlf = *at == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
  return {end, end + (crlf ? 2 : 1)};
}

// The state libcsv's callbacks fill: the fields of the row being read, kept
// in one buffer reused from row to row.
struct ParseState {
  CsvSink* sink = nullptr;
  std::string bytes;
  std::vector<std::size_t> ends;  // end of each field in `bytes`
  std::vector<std::string_view> views;
  long long rowLine = 1;
  bool rowEnded = false;
  bool stop = false;
  // Plain texts (no quote, no comment) are read in one go, every line end
  // reported: they number the lines themselves.
  bool countLines = false;
  int lastEnd = 0;  // the line end just reported, for CR LF
};

void OnRowFields(ParseState& state);

void OnField(void* data, std::size_t length, void* user) {
  auto& state = *static_cast<ParseState*>(user);
  if (length > 0) state.bytes.append(static_cast<const char*>(data), length);
  state.ends.push_back(state.bytes.size());
  state.rowEnded = false;
}

void OnRow(int end, void* user) {
  auto& state = *static_cast<ParseState*>(user);
  state.rowEnded = true;
  if (state.countLines) {
    // The LF of a CR LF ends no line of its own.
    const bool second = end == '\n' && state.lastEnd == '\r' && state.ends.empty();
    state.lastEnd = second ? 0 : end;
    if (second) return;
    if (state.ends.empty())
      state.sink->BlankLine(state.rowLine);
    else
      OnRowFields(state);
    ++state.rowLine;
    return;
  }
  if (state.ends.empty()) return;  // a line end outside any row
  OnRowFields(state);
}

void OnRowFields(ParseState& state) {
  state.views.clear();
  std::size_t begin = 0;
  for (const std::size_t end : state.ends) {
    state.views.emplace_back(state.bytes.data() + begin, end - begin);
    begin = end;
  }
  if (!state.stop && !state.sink->Row(state.views, state.rowLine)) state.stop = true;
  state.bytes.clear();
  state.ends.clear();
}

// Blanks round unquoted fields are not part of them, unless the blank is
// the delimiter (a tab).
int IsSpaceNotTab(unsigned char c) { return c == ' '; }

class Parser {
 public:
  explicit Parser(const CsvDialect& dialect, bool everyLineEnd = false) {
    ok_ = csv_init(&parser_, everyLineEnd ? CSV_REPALL_NL : 0) == 0;
    csv_set_delim(&parser_, static_cast<unsigned char>(dialect.delimiter));
    // libcsv's own test (space and tab) is inline; a tab delimiter needs ours.
    if (dialect.delimiter == '\t') csv_set_space_func(&parser_, IsSpaceNotTab);
  }
  ~Parser() {
    if (ok_) csv_free(&parser_);
  }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  bool Ok() const { return ok_; }
  // False when libcsv could not take the bytes (out of memory).
  bool Feed(std::string_view bytes, ParseState& state) {
    return csv_parse(&parser_, bytes.data(), bytes.size(), OnField, OnRow, &state) == bytes.size();
  }
  void Finish(ParseState& state) { csv_fini(&parser_, OnField, OnRow, &state); }

 private:
  csv_parser parser_{};
  bool ok_ = false;
};

// The first CR or LF in [p, end), or end.
const char* LineEndIn(const char* p, const char* end, bool hasCr) {
  if (!hasCr) {
    const void* at = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    return at ? static_cast<const char*>(at) : end;
  }
  while (p < end && *p != '\n' && *p != '\r') ++p;
  return p;
}

}  // namespace

CsvReadEnd ReadPlainCsv(std::string_view text, const CsvDialect& dialect, CsvSink& sink) {
  CsvReadEnd result;
  const std::size_t mark = text.size() - WithoutByteOrderMark(text).size();
  const char delimiter = dialect.delimiter;
  // Blanks round a field are not part of it, unless the blank is the
  // delimiter (a tab).
  const bool tabIsBlank = delimiter != '\t';
  const auto isBlank = [tabIsBlank](char c) { return c == ' ' || (c == '\t' && tabIsBlank); };
  const bool hasCr = std::memchr(text.data(), '\r', text.size()) != nullptr;
  std::vector<std::string_view> fields;
  long long line = 1;
  int lastEnd = 0;  // the line end just passed, for CR LF
  const char* p = text.data() + mark;
  const char* const end = text.data() + text.size();
  while (p < end) {
    const char* const eol = LineEndIn(p, end, hasCr);
    const bool ended = eol < end;
    const char* q = p;
    while (q < eol && isBlank(*q)) ++q;
    if (q == eol) {
      // A line of blanks holds no row; the LF of a CR LF ends no line.
      if (ended) {
        if (*eol == '\n' && lastEnd == '\r') {
          lastEnd = 0;
        } else {
          lastEnd = *eol;
          sink.BlankLine(line++);
        }
      }
    } else {
      fields.clear();
      for (const char* from = q;;) {
        const void* at = std::memchr(from, delimiter, static_cast<std::size_t>(eol - from));
        const char* stop = at ? static_cast<const char*>(at) : eol;
        const char* first = from;
        const char* last = stop;
        while (first < last && isBlank(*first)) ++first;
        while (last > first && isBlank(last[-1])) --last;
        fields.emplace_back(first, static_cast<std::size_t>(last - first));
        if (!at) break;
        from = stop + 1;
      }
      lastEnd = ended ? *eol : -1;
      if (!sink.Row(fields, line++)) {
        result.stopped = true;
        result.lines = line - 1;
        result.consumed = static_cast<std::size_t>((ended ? eol + 1 : end) - text.data());
        return result;
      }
    }
    p = ended ? eol + 1 : end;
  }
  result.lines = line - 1;
  result.consumed = text.size();
  return result;
}

CsvReadEnd ReadPlainCsvByLibcsv(std::string_view text, const CsvDialect& dialect, CsvSink& sink) {
  CsvReadEnd result;
  const std::size_t mark = text.size() - WithoutByteOrderMark(text).size();
  ParseState state;
  state.sink = &sink;
  Parser parser(dialect, true);
  if (!parser.Ok()) return result;
  state.countLines = true;
  state.rowLine = 1;
  // In blocks, so that a sink that has seen enough stops the reading.
  constexpr std::size_t kBlock = 1 << 18;
  bool fed = true;
  std::size_t pos = mark;
  for (; pos < text.size() && fed && !state.stop; pos += kBlock)
    fed = parser.Feed(text.substr(pos, kBlock), state);
  if (fed && !state.stop) parser.Finish(state);
  result.lines = state.rowLine - 1;
  result.stopped = state.stop || !fed;
  result.consumed = result.stopped ? std::min(pos, text.size()) : text.size();
  return result;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF)
    text.remove_prefix(3);
  return text;
}

bool IsPlainCsv(std::string_view text) {
  return std::memchr(text.data(), '"', text.size()) == nullptr &&
         std::memchr(text.data(), '#', text.size()) == nullptr;
}

CsvReadEnd ReadCsv(std::string_view text, const CsvDialect& dialect, CsvSink& sink) {
  CsvReadEnd result;
  const std::size_t mark = text.size() - WithoutByteOrderMark(text).size();
  ParseState state;
  state.sink = &sink;
  // No row spans lines and none is a comment: every line end ends a row.
  if (IsPlainCsv(text)) return ReadPlainCsv(text, dialect, sink);
  Parser parser(dialect);
  if (!parser.Ok()) return result;
  const bool hasCr = std::memchr(text.data(), '\r', text.size()) != nullptr;
  bool atRowStart = true;
  std::size_t pos = mark;
  long long line = 0;
  while (pos < text.size() && !state.stop) {
    const LineEnd end = FindLineEnd(text, pos, hasCr);
    ++line;
    if (atRowStart) {
      // An empty line (or one of blanks) holds no row; "#" starts a comment.
      std::string_view content = text.substr(pos, end.end - pos);
      while (!content.empty() && (content.front() == ' ' || (content.front() == '\t' && dialect.delimiter != '\t')))
        content.remove_prefix(1);
      if (content.empty() || content.front() == '#') {
        if (content.empty())
          sink.BlankLine(line);
        else
          sink.CommentLine(line);
        pos = end.next;
        continue;
      }
      state.rowLine = line;
    }
    state.rowEnded = false;
    if (!parser.Feed(text.substr(pos, end.next - pos), state)) break;
    // A row ends at its line end unless a quoted field goes on.
    atRowStart = state.rowEnded || end.next == end.end;
    pos = end.next;
  }
  if (!state.stop) parser.Finish(state);
  result.lines = line;
  result.stopped = state.stop;
  result.consumed = state.stop ? pos : text.size();
  return result;
}

CsvPreview PreviewCsv(std::string_view text, const CsvDialect& dialect, std::size_t maxRows) {
  class Collect final : public CsvSink {
   public:
    Collect(CsvPreview& preview, std::size_t most) : preview_(preview), most_(most) {}
    bool Row(std::span<const std::string_view> fields, long long line) override {
      if (preview_.rows.size() >= most_) return false;
      preview_.rows.emplace_back(fields.begin(), fields.end());
      preview_.lines.push_back(line);
      return true;
    }

   private:
    CsvPreview& preview_;
    std::size_t most_;
  };
  CsvPreview preview;
  preview.dialect = dialect;
  Collect collect(preview, maxRows);
  preview.complete = !ReadCsv(text, dialect, collect).stopped;
  return preview;
}

CsvValue ReadCsvNumber(std::string_view field, bool decimalComma, double& value) {
  field = TrimBlanks(field);
  if (field.empty()) return CsvValue::kMissing;
  // Numbers first: they are what nearly every field holds.
  std::string_view number = field;
  if (number.front() == '+') number.remove_prefix(1);
  char buffer[64];
  if (decimalComma && number.find(',') != std::string_view::npos && number.size() <= sizeof buffer &&
      number.find('.') == std::string_view::npos) {
    std::copy(number.begin(), number.end(), buffer);
    std::replace(buffer, buffer + number.size(), ',', '.');
    number = std::string_view(buffer, number.size());
  }
  // One sign at most: "+-1" is no number.
  if (!number.empty() && !(field.front() == '+' && (number.front() == '-' || number.front() == '+'))) {
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error == std::errc() && end == number.data() + number.size() && std::isfinite(value))
      return CsvValue::kNumber;
  }
  static constexpr std::array<std::string_view, 9> kMissing = {"NA", "N/A", "NaN", "nan", "NAN",
                                                               "na", "-",   ".",   "n/a"};
  if (std::find(kMissing.begin(), kMissing.end(), field) != kMissing.end()) return CsvValue::kMissing;
  // A typographic minus (text copied from a PDF or a web page) reads as "-".
  if (const std::optional<std::string> plain = WithAsciiMinus(field))
    return ReadCsvNumber(*plain, decimalComma, value);
  return CsvValue::kText;
}

CsvDialect DetectCsvDialect(std::string_view sample) {
  sample = WithoutByteOrderMark(sample);
  // The sample's first lines that are neither blank nor comments.
  std::vector<std::string_view> lines;
  const bool hasCr = sample.find('\r') != std::string_view::npos;
  for (std::size_t pos = 0; pos < sample.size() && lines.size() < 64;) {
    const LineEnd end = FindLineEnd(sample, pos, hasCr);
    const std::string_view line = sample.substr(pos, end.end - pos);
    const std::string_view content = TrimBlanks(line);
    if (!content.empty() && content.front() != '#') lines.push_back(line);
    pos = end.next;
  }
  CsvDialect best;
  double bestScore = -1;
  for (const char delimiter : {',', '\t', ';', '|'}) {
    // Fields per line outside quotes; how many read as numbers.
    std::map<int, int> counts;
    int numbers = 0, dotNumbers = 0, commaNumbers = 0, fields = 0;
    for (const std::string_view line : lines) {
      int n = 1;
      bool quoted = false;
      std::size_t start = 0;
      for (std::size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] == '"') quoted = !quoted;
        if (i < line.size() && (quoted || line[i] != delimiter)) continue;
        const std::string_view field = line.substr(start, i - start);
        double v;
        ++fields;
        if (ReadCsvNumber(field, false, v) != CsvValue::kText) {
          ++numbers;
          if (field.find('.') != std::string_view::npos) ++dotNumbers;
        } else if (delimiter != ',' && ReadCsvNumber(field, true, v) == CsvValue::kNumber) {
          ++commaNumbers;
        }
        if (i < line.size()) ++n;
        start = i + 1;
      }
      ++counts[n];
    }
    if (lines.empty()) break;
    const auto modal = std::max_element(counts.begin(), counts.end(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; });
    if (modal->first < 2) continue;
    const double consistency = static_cast<double>(modal->second) / lines.size();
    const double numeric = fields == 0 ? 0.0 : static_cast<double>(numbers + commaNumbers) / fields;
    const double score = consistency * (1.0 + numeric);
    if (score > bestScore + 1e-9) {
      bestScore = score;
      best = {delimiter, commaNumbers > dotNumbers};
    }
  }
  return best;
}

}  // namespace tracemont
