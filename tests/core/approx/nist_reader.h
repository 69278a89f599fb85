// Reads the certified regression data sets (tests/data/nist_datasets.json):
// a small JSON reader that keeps only what the accuracy tests need.
#pragma once

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tracemont::testdata {

// One node type stands for every JSON value: a number fills number, a string fills text, an array
// fills items and an object fills members, while the other fields keep their defaults. A true,
// false or null leaves every field at its default, so it reads as the number 0.
struct JsonNode {
  double number = 0.0;
  std::string text;
  std::vector<JsonNode> items;
  std::map<std::string, JsonNode> members;

  // The pointer points into members, so it stays valid only while this node lives unchanged. It is
  // null for an absent name, which the lambdas in ReadNistSets turn into an empty default.
  const JsonNode* Find(const std::string& name) const {
    const auto it = members.find(name);
    return it == members.end() ? nullptr : &it->second;
  }
  // Copies each array item's number in order. A string or object item adds 0, because its number
  // field is never set.
  std::vector<double> Numbers() const {
    std::vector<double> out;
    for (const JsonNode& n : items) out.push_back(n.number);
    return out;
  }
};

// Enough of JSON for trusted data files: objects, arrays, strings without
// escapes beyond \" and \\, numbers, true/false/null (read as 0).
class JsonParser {
 public:
  explicit JsonParser(std::string text) : text_(std::move(text)) {}
  JsonNode Parse() { return Value(); }

 private:
  void Space() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
  }
  // Dispatches on the first character after white space. At the end of the text it returns a
  // default node, so a truncated file yields empty values rather than an error.
  JsonNode Value() {
    Space();
    JsonNode node;
    if (pos_ >= text_.size()) return node;
    const char c = text_[pos_];
    if (c == '{') {
      ++pos_;
      // Each pass reads one "name": value pair. A repeated name overwrites the earlier value
      // through the map assignment.
      for (Space(); pos_ < text_.size() && text_[pos_] != '}'; Space()) {
        const std::string name = String();
        Space();
        // The single character after the name is skipped without a check; in a well-formed file it
        // is the colon.
        ++pos_;  // ':'
        node.members[name] = Value();
        Space();
        // The comma is consumed only when present, so members separated by white space alone also
        // parse.
        if (text_[pos_] == ',') ++pos_;
      }
      // Steps past the closing brace; the array branch below does the same for its bracket.
      ++pos_;
    } else if (c == '[') {
      ++pos_;
      for (Space(); pos_ < text_.size() && text_[pos_] != ']'; Space()) {
        node.items.push_back(Value());
        Space();
        if (text_[pos_] == ',') ++pos_;
      }
      ++pos_;
    } else if (c == '"') {
      node.text = String();
    } else if (std::isalpha(static_cast<unsigned char>(c))) {
      while (pos_ < text_.size() && std::isalpha(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    } else {
      // Anything that is not an object, array, string or word goes through strtod. The position
      // then moves to wherever strtod stopped reading.
      char* end = nullptr;
      node.number = std::strtod(text_.c_str() + pos_, &end);
      pos_ = static_cast<std::size_t>(end - text_.c_str());
    }
    return node;
  }
  std::string String() {
    std::string out;
    ++pos_;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      if (text_[pos_] == '\\') ++pos_;
      out += text_[pos_++];
    }
    ++pos_;
    return out;
  }

  std::string text_;
  std::size_t pos_ = 0;
};

struct NistSet {
  std::string name;
  std::string kind;  // "polynomial" or "nonlinear"
  int degree = 0;
  int params = 0;
  std::string formula;
  std::vector<double> x, y, certified, certifiedSd, start1, start2;
  double certifiedRss = 0.0;
};

// An unreadable or missing path gives empty text, a default root and no "sets" member, so the
// result is empty; the accuracy tests assert on exactly that. A field absent from a set keeps "",
// 0 or an empty vector.
inline std::vector<NistSet> ReadNistSets(const std::string& path) {
  std::ifstream in(path);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const JsonNode root = JsonParser(buffer.str()).Parse();
  std::vector<NistSet> sets;
  const JsonNode* list = root.Find("sets");
  if (!list) return sets;
  for (const JsonNode& node : list->items) {
    NistSet s;
    const auto text = [&](const char* n) { return node.Find(n) ? node.Find(n)->text : ""; };
    const auto number = [&](const char* n) { return node.Find(n) ? node.Find(n)->number : 0.0; };
    const auto numbers = [&](const char* n) {
      return node.Find(n) ? node.Find(n)->Numbers() : std::vector<double>{};
    };
    s.name = text("name");
    s.kind = text("kind");
    s.formula = text("formula");
    // The degree is stored as a JSON number and truncated to int here.
    s.degree = static_cast<int>(number("degree"));
    s.params = static_cast<int>(number("params"));
    s.x = numbers("x");
    s.y = numbers("y");
    s.certified = numbers("certified");
    s.certifiedSd = numbers("certified_sd");
    s.start1 = numbers("start1");
    s.start2 = numbers("start2");
    s.certifiedRss = number("certified_rss");
    sets.push_back(std::move(s));
  }
  return sets;
}

// Returns the first set with this name, as a pointer into sets that is valid while the vector is
// unchanged, or nullptr.
inline const NistSet* FindSet(const std::vector<NistSet>& sets, const std::string& name) {
  for (const NistSet& s : sets)
    if (s.name == name) return &s;
  return nullptr;
}

// Digits in agreement with a certified value (the log relative error), at
// most 15.
inline double LogRelativeError(double value, double certified) {
  // Example: a value of 1.0001 against a certified 1 gives e = 1e-4, which is 4 digits.
  const double e = std::fabs(value - certified) / std::fabs(certified);
  // An exact match would give an infinite log, so it is reported as 15. The same cap keeps
  // near-exact doubles from scoring beyond the 15 digits a double holds.
  return e == 0 ? 15.0 : std::min(15.0, -std::log10(e));
}

}  // namespace tracemont::testdata
