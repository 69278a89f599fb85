/*
 * Runs formula texts for each entry point through a Session built on the stack with one of three
 * fixed scopes. Session::Open cleans the text, reusing the last cleaned form when the raw text and
 * scope repeat, takes a program from ProgramFor's cache on the compiled engine, and saves the
 * scope's entries of the shared variables_ table. Set writes both that table and the engine's
 * input (frame_ or values_), Evaluate runs, and Restore puts the saved values back only when an
 * entry point reaches it. The batch paths run the compiled program over block_ instead of frame_.
 */
#include "formula/formula_calc.h"

#include <algorithm>
#include <cstdint>
#include <tuple>

#include "formula/formula_program.h"
#include "formula/formula_reader.h"
#include "formula/formula_syntax.h"

namespace tracemont {

using formula::FormulaProgram;

// Names are in frame order, so Set(i) targets the i-th name: here u is 0 and v is 1; in
// kScopeParams a..d are 0..3 and u is 4; in kScopeAll u, v are 0, 1 and a..d are 2..5. The key
// string goes into the cache key.
const CFormulaCalc::Scope CFormulaCalc::kScopeUV{{"u", "v"}, "u,v"};
const CFormulaCalc::Scope CFormulaCalc::kScopeParams{{"a", "b", "c", "d", "u"}, "a,b,c,d,u"};
const CFormulaCalc::Scope CFormulaCalc::kScopeAll{{"u", "v", "a", "b", "c", "d"}, "u,v,a,b,c,d"};

// One entry point's use of the evaluator: cleans the text, finds its
// program, saves the variables of the scope and evaluates as often as the
// entry point needs.
class CFormulaCalc::Session {
 public:
  Session(CFormulaCalc& calc, const Scope& scope) : calc_(calc), scope_(scope) {}

  // Cleans `text` and writes the cleaned formula back into it; then saves
  // the scope's variables (inserting missing ones as 0). False, with
  // Message() set and `text` untouched, when cleaning fails.
  bool Open(std::string& text) {
    // The scope is compared by address, so the same raw text under another scope is cleaned again
    // and gets a separate program.
    const bool repeated = calc_.lastScope_ == &scope_ && text == calc_.lastRaw_;
    if (!repeated) {
      formula::CleanResult cleaned = formula::CleanFormula(text);
      if (!cleaned.ok) {
        // A failed cleaning leaves the last* fields as they were, so the previous text still
        // counts as a repeat on the next call.
        ownMessage_ = std::move(cleaned.text);
        message_ = &ownMessage_;
        return false;
      }
      calc_.lastRaw_ = text;
      calc_.lastCleaned_ = std::move(cleaned.text);
      calc_.lastScope_ = &scope_;
      // A new cleaned text drops the remembered program; the compiled branch below fetches the
      // right one again.
      calc_.lastProgram_.reset();
    }
    // Written back on the repeat path too, so every successful Open leaves the cleaned form in the
    // caller's text.
    text = calc_.lastCleaned_;
    if (calc_.engine_ == Engine::kCompiled) {
      if (!calc_.lastProgram_) calc_.lastProgram_ = calc_.ProgramFor(calc_.lastCleaned_, scope_);
      program_ = calc_.lastProgram_;
      // Called before any Set, because Set writes calc_.frame_[i] directly by scope index.
      program_->PrepareFrame(calc_.frame_);
    } else {
      cleaned_ = calc_.lastCleaned_;
      // The reference engine keeps one input per scope name, starting at 0, which ReadFormula
      // reads by position alongside the names.
      values_.assign(scope_.names.size(), 0.0);
    }
    for (const std::string& name : scope_.names) {
      // try_emplace inserts a missing name as 0 or returns the existing entry; std::map never
      // moves its elements on insert, so these pointers stay valid for the whole session.
      double& value = calc_.variables_.try_emplace(name, 0.0).first->second;
      variables_.push_back(&value);
      saved_.push_back(value);
    }
    return true;
  }

  // Sets the i-th variable of the scope.
  void Set(std::size_t i, double value) {
    *variables_[i] = value;
    // program_ is non-null only on the compiled engine, so it decides which input gets the value;
    // the shared table entry is written either way.
    if (program_)
      calc_.frame_[i] = value;
    else
      values_[i] = value;
  }

  // Evaluates with the variables as set; false with Message() on error.
  bool Evaluate(double& value) {
    if (program_) {
      // A null message means success; any other pointer is what Message() then reads.
      message_ = program_->Run(calc_.frame_.data(), value);
      return message_ == nullptr;
    }
    try {
      // The text is parsed again at every call; a FormulaError becomes the same false-with-message
      // result the compiled path gives.
      value = formula::ReadFormula(cleaned_, scope_.names, values_);
      return true;
    } catch (const formula::FormulaError& e) {
      ownMessage_ = e.message;
      message_ = &ownMessage_;
      return false;
    }
  }

  // Entry points call this only after success, so a failure leaves the values the call set in the
  // table.
  void Restore() {
    for (std::size_t i = 0; i < variables_.size(); ++i) *variables_[i] = saved_[i];
  }

  // Meaningful only after Open or Evaluate returned false, which is when message_ gets set.
  const std::string& Message() const { return *message_; }
  // The compiled program (compiled engine only).
  const FormulaProgram& Program() const { return *program_; }

 private:
  // Both are references: a session must not outlive its evaluator, and the scopes it takes are the
  // static ones.
  CFormulaCalc& calc_;
  const Scope& scope_;
  std::shared_ptr<const FormulaProgram> program_;  // compiled engine
  std::string cleaned_;                            // reference engine
  std::vector<double> values_;                     // reference engine
  std::vector<double*> variables_;                 // entries of the shared table
  std::vector<double> saved_;
  const std::string* message_ = nullptr;
  std::string ownMessage_;
};

// A function-local static, built on the first call and kept for the rest of the process.
CFormulaCalc& CFormulaCalc::Instance() {
  static CFormulaCalc calc;
  return calc;
}

CFormulaCalc::CFormulaCalc(Engine engine) : engine_(engine) {}
CFormulaCalc::~CFormulaCalc() = default;

std::shared_ptr<const FormulaProgram> CFormulaCalc::ProgramFor(const std::string& cleaned,
                                                              const Scope& scope) {
  // The key is the scope key, a newline, then the cleaned text, e.g. "u,v\nsin(u)". Scope keys
  // hold no newline, so two scopes never share an entry.
  std::string key = scope.key;
  key += '\n';
  key += cleaned;
  if (const auto it = cache_.find(key); it != cache_.end()) return it->second;
  // A full cache is dropped whole: programs are cheap to compile again and
  // the texts in use come back at once.
  if (cache_.size() >= kCacheCapacity) cache_.clear();
  // Sessions and lastProgram_ hold their own shared_ptr, so clearing the cache does not free a
  // program still in use.
  auto program = std::make_shared<const FormulaProgram>(FormulaProgram::Compile(cleaned, scope.names));
  cache_.emplace(std::move(key), program);
  return program;
}

int CFormulaCalc::NextRandom() {
  // A linear congruential step modulo 2^32, through unsigned wrap-around, whose bits 16..30 are
  // returned as 0..32767. From state 1: 1 * 214013 + 2531011 = 2745024, and 2745024 >> 16 = 41.
  randomState_ = randomState_ * 214013u + 2531011u;
  return static_cast<int>((randomState_ >> 16) & 0x7FFFu);
}

std::optional<double> CFormulaCalc::Variable(std::string_view name) const {
  // Lookup by string_view works without building a string because the map's std::less<> comparator
  // is transparent.
  const auto it = variables_.find(name);
  if (it == variables_.end()) return std::nullopt;
  return it->second;
}

bool CFormulaCalc::CheckOnRange(std::string& text, double uMin, double uMax) {
  Session session(*this, kScopeUV);
  if (!session.Open(text)) {
    text = session.Message();
    return false;
  }
  session.Set(1, 0.0);
  // The product is taken before dividing by 3. For uMin = 0 and uMax = 3 the points are u = 0, 1,
  // 2, 3; the first failing point ends the check.
  for (int i = 0; i <= 3; ++i) {
    session.Set(0, uMin + (uMax - uMin) * i / 3);
    double value = 0.0;
    if (!session.Evaluate(value)) {
      text = session.Message();
      return false;
    }
  }
  session.Restore();
  return true;
}

bool CFormulaCalc::CheckWithParams(std::string& text, const Params& params) {
  Session session(*this, kScopeParams);
  if (!session.Open(text)) {
    text = session.Message();
    return false;
  }
  for (std::size_t i = 0; i < params.size(); ++i) session.Set(i, params[i]);
  // 3.125e-5 is 1/32000, so u lies in [0, 1.024): r = 32767 gives 1.02396875.
  session.Set(4, NextRandom() * 3.125e-5);
  double value = 0.0;
  if (!session.Evaluate(value)) {
    text = session.Message();
    return false;
  }
  session.Restore();
  return true;
}

bool CFormulaCalc::CalcWithParams(std::string& text, const Params* params, double u,
                                  double& result) {
  // Returns before Open, so the text is not even cleaned.
  if (params == nullptr) return false;
  Session session(*this, kScopeParams);
  if (!session.Open(text)) return false;
  for (std::size_t i = 0; i < params->size(); ++i) session.Set(i, (*params)[i]);
  session.Set(4, u);
  double value = 0.0;
  // On failure there is no Restore, and result keeps whatever the caller had in it.
  if (!session.Evaluate(value)) return false;
  result = value;
  session.Restore();
  return true;
}

// One session for all points. The compiled engine runs the program over
// blocks of points (each point the operations of a single call); the
// reference engine reads the text point by point. With `jacobian` (not
// empty) the compiled program also carries the derivatives.
bool CFormulaCalc::ManyWithParams(std::string& text, const Params& params,
                                  std::span<const double> arguments, std::span<double> values,
                                  std::span<double> jacobian) {
  constexpr std::size_t K = FormulaProgram::kInputs;
  // The block layout below relies on this: rows 0..3 of block_ hold a..d and row 4 holds u, and
  // the jacobian has exactly K entries per point.
  static_assert(K == std::tuple_size_v<Params>);
  // Checked before Open, so a too-short output leaves the text uncleaned and the table untouched.
  if (values.size() < arguments.size()) return false;
  Session session(*this, kScopeParams);
  if (!session.Open(text)) return false;
  for (std::size_t i = 0; i < params.size(); ++i) session.Set(i, params[i]);
  // A failed call leaves its variables set, and the calls after it save and
  // restore those: one by one, the table ends as the last failure left it.
  bool anyFailed = false;
  double lastFailedU = 0.0;
  // On this path Set(4) writes the table as well, so each point leaves u behind just as a separate
  // call would.
  if (engine_ == Engine::kReference) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
      session.Set(4, arguments[i]);
      double value = 0.0;
      if (session.Evaluate(value)) {
        values[i] = value;
      } else {
        values[i] = 0.0;
        anyFailed = true;
        lastFailedU = arguments[i];
      }
    }
  } else {
    const FormulaProgram& program = session.Program();
    constexpr std::size_t B = FormulaProgram::kBlock;
    const bool derivatives = !jacobian.empty();
    // block_ holds rows of B doubles, one row per input and one column per point. a..d never
    // change, so rows 0..3 are filled once for all blocks.
    program.PrepareBlock(block_);
    for (std::size_t k = 0; k < K; ++k) std::fill_n(block_.begin() + k * B, B, params[k]);
    if (derivatives) {
      program.PreparePartials(blockPartials_);
      // Forward-mode seed: the derivative of input k with respect to parameter k is 1, at row k *
      // K + k. For c (k = 2) that is offset 10 * B.
      for (std::size_t k = 0; k < K; ++k) std::fill_n(blockPartials_.begin() + (k * K + k) * B, B, 1.0);
    }
    std::uint8_t failed[B];
    for (std::size_t start = 0; start < arguments.size(); start += B) {
      // The last block may be short. With B + 3 arguments, the second block has n = 3.
      const std::size_t n = std::min(B, arguments.size() - start);
      std::copy_n(arguments.begin() + static_cast<std::ptrdiff_t>(start), n, block_.begin() + 4 * B);
      if (derivatives)
        program.RunBlockWithPartials(block_.data(), blockPartials_.data(), n, failed);
      else
        program.RunBlock(block_.data(), n, failed);
      const double* result = program.ResultRow(block_.data());
      for (std::size_t i = 0; i < n; ++i) {
        // A failing point reads 0, the same as on the reference path.
        values[start + i] = failed[i] ? 0.0 : result[i];
        if (failed[i]) {
          anyFailed = true;
          lastFailedU = arguments[start + i];
        }
      }
      if (!derivatives) continue;
      for (std::size_t k = 0; k < K; ++k) {
        const double* partial = program.ResultPartials(blockPartials_.data(), k);
        // Point-major layout: point 5, parameter c (k = 2) lands at 5 * 4 + 2 = 22.
        for (std::size_t i = 0; i < n; ++i) jacobian[(start + i) * K + k] = failed[i] ? 0.0 : partial[i];
      }
    }
  }
  // Matches the one-by-one calls: after any failure the table keeps a..d = params and u = the last
  // failing argument, and nothing is restored.
  if (anyFailed)
    session.Set(4, lastFailedU);
  else
    session.Restore();
  // Failing points do not make the call fail; they only read 0.
  return true;
}

bool CFormulaCalc::CalcWithParamsMany(std::string& text, const Params& params,
                                      std::span<const double> arguments,
                                      std::span<double> values) {
  // An empty jacobian span turns the derivative path off.
  return ManyWithParams(text, params, arguments, values, {});
}

bool CFormulaCalc::CalcWithParamsGradientMany(std::string& text, const Params& params,
                                              std::span<const double> arguments,
                                              std::span<double> values,
                                              std::span<double> jacobian) {
  constexpr std::size_t K = FormulaProgram::kInputs;
  // Derivatives come only from the compiled program, and each point needs K jacobian slots.
  if (engine_ != Engine::kCompiled || jacobian.size() < K * arguments.size()) return false;
  // Cleaning and compiling first, without touching the variables, to learn
  // whether the program carries derivatives.
  std::string probe = text;
  {
    Session session(*this, kScopeParams);
    if (!session.Open(probe)) return false;
    // Open recorded this raw text and scope, so the Open in ManyWithParams takes the repeat path
    // and reuses the cleaned text and program found here.
    if (!session.Program().Differentiable()) return false;
  }
  return ManyWithParams(text, params, arguments, values, jacobian);
}

unsigned CFormulaCalc::ParametersUsed(const std::string& text) {
  std::string probe = text;
  Session session(*this, kScopeParams);
  if (!session.Open(probe)) return 0;
  // The reference engine cannot tell which parameters matter, so it reports all four bits.
  return engine_ == Engine::kCompiled ? session.Program().InputMask() : 0xFu;
}

bool CFormulaCalc::Tabulate(std::string& text, double uMin, double uMax, std::span<double> values,
                            int n, double v) {
  // Checked before Open, so invalid sizes leave the text uncleaned.
  if (n < 1 || values.size() < static_cast<std::size_t>(n) + 1) return false;
  Session session(*this, kScopeUV);
  if (!session.Open(text)) return false;
  session.Set(1, v);
  const double width = uMax - uMin;
  // For uMin = 0, uMax = 1 and n = 4 this gives 0, 0.25, 0.5, 0.75 and 1.
  const auto argument = [&](int i) { return uMin + width * i / n; };
  if (engine_ == Engine::kReference) {
    for (int i = 0; i <= n; ++i) {
      session.Set(0, argument(i));
      double value = 0.0;
      // A failing point reads 0 and the loop goes on; unlike the single-point entries, Restore
      // below runs even after failures.
      values[static_cast<std::size_t>(i)] = session.Evaluate(value) ? value : 0.0;
    }
  } else {
    // Blocks of points through the compiled program: the values of the
    // point-by-point run, bit for bit, for a fraction of its cost.
    const FormulaProgram& program = session.Program();
    constexpr std::size_t B = FormulaProgram::kBlock;
    program.PrepareBlock(block_);
    // In the u,v scope, row 0 of block_ is u and row 1 is v; v is the same for every point, so it
    // is filled once.
    std::fill_n(block_.begin() + B, B, v);
    std::uint8_t failed[B];
    const std::size_t count = static_cast<std::size_t>(n) + 1;
    for (std::size_t start = 0; start < count; start += B) {
      const std::size_t size = std::min(B, count - start);
      // Each u comes from the same lambda the reference path uses, so both engines see identical
      // arguments.
      for (std::size_t i = 0; i < size; ++i) block_[i] = argument(static_cast<int>(start + i));
      program.RunBlock(block_.data(), size, failed);
      const double* result = program.ResultRow(block_.data());
      for (std::size_t i = 0; i < size; ++i) values[start + i] = failed[i] ? 0.0 : result[i];
    }
  }
  session.Restore();
  return true;
}

bool CFormulaCalc::CheckUV(std::string& text, double u, double v, const Params& params) {
  Session session(*this, kScopeAll);
  if (!session.Open(text)) {
    text = session.Message();
    return false;
  }
  session.Set(0, u);
  session.Set(1, v);
  // Parameters follow u and v in kScopeAll, so a..d go to slots 2..5.
  for (std::size_t i = 0; i < params.size(); ++i) session.Set(2 + i, params[i]);
  double value = 0.0;
  if (!session.Evaluate(value)) {
    text = session.Message();
    return false;
  }
  session.Restore();
  return true;
}

bool CFormulaCalc::CalcUV(std::string& text, double u, double v, const Params* params,
                          double& result) {
  // Returns before Open, so the text is not cleaned.
  if (params == nullptr) return false;
  Session session(*this, kScopeAll);
  if (!session.Open(text)) return false;
  session.Set(0, u);
  session.Set(1, v);
  for (std::size_t i = 0; i < params->size(); ++i) session.Set(2 + i, (*params)[i]);
  double value = 0.0;
  if (!session.Evaluate(value)) return false;
  result = value;
  session.Restore();
  return true;
}

}  // namespace tracemont
