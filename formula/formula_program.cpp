/*
 * Compiles a cleaned formula text into a flat list of three-address instructions over a frame of
 * double slots. It then runs that list either for one point or for a block of up to kBlock points,
 * and can carry partial derivatives with respect to the input variables. FormulaCompiler parses by
 * recursive descent, folds constants and keeps negations pending. On the first error it appends
 * one kFail instruction and stops, so a failed compile still yields a program whose every run
 * reports the message. Slots 0 to names.size() - 1 hold the variables, and later slots hold
 * temporaries and constants in allocation order. PrepareFrame, PrepareBlock or PreparePartials
 * must size and seed the buffers before Run, RunBlock or RunBlockWithPartials, and no instruction
 * writes the variable slots.
 */
#include "formula/formula_program.h"

#include <algorithm>
#include <cmath>
#include <math.h>

namespace tracemont::formula {

using Op = FormulaProgram::Op;

namespace {

// Thrown inside the compiler once the reader would stop: the rest of the
// text is never read.
struct CompileStop {};

// A value while compiling: a constant known now, or a frame slot whose value
// is known only when running, possibly still to be negated. Negation is kept
// pending because it passes exactly through products, quotients and
// remainders and turns a sum into a difference, which saves instructions.
struct Val {
  bool isConst = false;
  double value = 0.0;        // constant
  std::uint32_t slot = 0;    // not constant
  bool negated = false;      // not constant: the value is -frame[slot]
};

// Wraps a value known at compile time; a slot is allocated for it only if Materialize later needs
// it as an operand.
Val Constant(double v) {
  Val c;
  c.isConst = true;
  c.value = v;
  return c;
}

// kBracket maps to kFail; when Call sees it with one argument it returns the bracketed value
// itself rather than calling Function1.
Op OpOf(Fn fn) {
  switch (fn) {
    case Fn::kAbs: return Op::kAbs;
    case Fn::kAsin: return Op::kAsin;
    case Fn::kAcos: return Op::kAcos;
    case Fn::kAtan: return Op::kAtan;
    case Fn::kBesselJ0: return Op::kBesselJ0;
    case Fn::kBesselJ1: return Op::kBesselJ1;
    case Fn::kBesselJn: return Op::kBesselJn;
    case Fn::kBesselY0: return Op::kBesselY0;
    case Fn::kBesselY1: return Op::kBesselY1;
    case Fn::kBesselYn: return Op::kBesselYn;
    case Fn::kBeta: return Op::kBeta;
    case Fn::kCos: return Op::kCos;
    case Fn::kCosh: return Op::kCosh;
    case Fn::kExp: return Op::kExp;
    case Fn::kGamma: return Op::kGamma;
    case Fn::kInt: return Op::kInt;
    case Fn::kLn: return Op::kLn;
    case Fn::kLog: return Op::kLog;
    case Fn::kMax: return Op::kMax;
    case Fn::kMin: return Op::kMin;
    case Fn::kNormal: return Op::kNormal;
    case Fn::kPow: return Op::kPow;
    case Fn::kSqrt: return Op::kSqrt;
    case Fn::kSin: return Op::kSin;
    case Fn::kSinh: return Op::kSinh;
    case Fn::kTan: return Op::kTan;
    case Fn::kTanh: return Op::kTanh;
    case Fn::kFactorial: return Op::kFactorial;
    case Fn::kBracket: break;
  }
  return Op::kFail;
}

// These are the ops that read operand b; for the others b stays 0 from Emit and must be ignored
// when tracking dependencies and partials.
bool IsBinary(Op op) {
  switch (op) {
    case Op::kAdd: case Op::kSub: case Op::kMul: case Op::kDiv: case Op::kMod: case Op::kPow:
    case Op::kBesselJn: case Op::kBesselYn: case Op::kBeta: case Op::kMax: case Op::kMin:
    case Op::kNormal:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Reads the text with the reader's rules and emits, in reading order, one
// instruction for every computation the reader would make.
class FormulaCompiler {
 public:
  // Variable i lives in frame slot i, so every new slot (temporary or constant) is numbered after
  // the names.
  FormulaCompiler(std::string_view text, std::span<const std::string> names)
      : text_(text), names_(names), nextSlot_(static_cast<std::uint32_t>(names.size())) {}

  // The metadata passes below also run after a CompileStop, over code that ends in its kFail.
  FormulaProgram Run() {
    try {
      // A pending negation is settled here by a final kNeg; a CompileStop skips this and leaves
      // result_ as it was, but the trailing kFail makes every run return before reading it.
      const Val result = Expression(0, text_.size());
      program_.result_ = Materialize(result);
    } catch (const CompileStop&) {
    }
    // Every instruction reads slot a, a failing one too: keep slot 0.
    program_.frameSize_ = std::max<std::uint32_t>(nextSlot_, 1);
    // Any factorial, gamma or beta marks the program as not differentiable, since
    // RunBlockWithPartials gives them a zero factor.
    for (const FormulaProgram::Instr& in : program_.code_)
      if (in.op == Op::kFactorial || in.op == Op::kGamma || in.op == Op::kBeta)
        program_.differentiable_ = false;
    // Dependency masks: input i sets bit i for the first kInputs inputs; later inputs and constant
    // slots keep mask 0.
    std::vector<std::uint8_t>& inputs = program_.slotInputs_;
    inputs.assign(program_.frameSize_, 0);
    for (std::size_t i = 0; i < std::min(names_.size(), FormulaProgram::kInputs); ++i)
      inputs[i] = static_cast<std::uint8_t>(1u << i);
    // Code order is data-flow order, so each operand's mask is final before it is read; with names
    // {u, v}, u*v gives a kMul whose mask is 1 | 2 = 3.
    for (const FormulaProgram::Instr& in : program_.code_) {
      if (in.op == Op::kFail) continue;
      inputs[in.dst] = static_cast<std::uint8_t>(inputs[in.a] | (IsBinary(in.op) ? inputs[in.b] : 0));
    }
    return std::move(program_);
  }

 private:
  // --- Reading, rule for rule as the reference reader. ---

  Val Expression(std::size_t pos, std::size_t end) {
    // Sums nest to the right: "u-1-2" reads as u + ((-1) + (-2)), the tail folds to the constant
    // -3, and one kAdd of u and a slot holding -3 is emitted.
    const bool negative = SignRun(pos, end);
    const Val value = TermBody(pos, end, negative);
    if (pos >= end) return value;
    if (IsSignChar(text_[pos])) {
      const Val rest = Expression(pos, end);
      return Add(value, rest);
    }
    // Any other character after a complete term, such as a stray ')', stops the compile with that
    // symbol in the message.
    Fail(UnexpectedSymbolMessage(text_[pos]));
  }

  // Consumes all leading '+' and '-' and returns the parity of the minuses, so "--u" and "+-+-u"
  // are both positive.
  bool SignRun(std::size_t& pos, std::size_t end) const {
    bool negative = false;
    for (; pos < end && IsSignChar(text_[pos]); ++pos)
      if (text_[pos] == '-') negative = !negative;
    return negative;
  }

  // Powers are joined by '*', '/' and '%' left to right, and each factor may carry its own signs,
  // as in "u*-v"; the leading sign negates only the first power, which is exact since signs pass
  // through all three operators.
  Val TermBody(std::size_t& pos, std::size_t end, bool negative) {
    Val value = Power(pos, end);
    if (negative) value = Negate(value);
    while (pos < end) {
      const char op = text_[pos];
      if (op != '*' && op != '/' && op != '%') break;
      ++pos;
      const bool negativeFactor = SignRun(pos, end);
      Val factor = Power(pos, end);
      if (negativeFactor) factor = Negate(factor);
      value = op == '*' ? Multiply(value, factor) : Divide(op, value, factor);
    }
    return value;
  }

  // '^' also chains left to right, so "2^3^2" is (2^3)^2 = 64; an exponent is a single operand
  // with its own signs, so "2^-u" works and "2^u*3" multiplies after the power.
  Val Power(std::size_t& pos, std::size_t end) {
    Val value = Operand(pos, end);
    while (pos < end && text_[pos] == '^') {
      ++pos;
      const bool negative = SignRun(pos, end);
      Val exponent = Operand(pos, end);
      if (negative) exponent = Negate(exponent);
      value = Function2(Fn::kPow, value, exponent);
    }
    return value;
  }

  // The order of attempts matters: function name, number starting with a digit or '.', variable,
  // pi in any case, then lowercase e; a variable matched first wins over pi and e, which count
  // only before a stop character or the end.
  Val Operand(std::size_t& pos, std::size_t end) {
    const std::string_view rest = text_.substr(pos, end - pos);
    if (const FunctionName* f = MatchFunction(rest)) return Call(*f, pos, end);
    if (!rest.empty() && (IsDigit(rest.front()) || rest.front() == '.')) {
      const std::size_t length = NumberLength(rest);
      pos += length;
      return Constant(NumberValue(rest.substr(0, length)));
    }
    if (const int v = MatchVariable(rest, names_); v >= 0) {
      pos += names_[static_cast<std::size_t>(v)].size();
      Val var;
      var.slot = static_cast<std::uint32_t>(v);
      return var;
    }
    if (rest.size() >= 2 && (rest[0] == 'p' || rest[0] == 'P') &&
        (rest[1] == 'i' || rest[1] == 'I') && (rest.size() == 2 || IsStopChar(rest[2]))) {
      pos += 2;
      return Constant(kPi);
    }
    if (!rest.empty() && rest[0] == 'e' && (rest.size() == 1 || IsStopChar(rest[1]))) {
      pos += 1;
      return Constant(kE);
    }
    // Nothing matched: the message names the symbol up to the next stop character, or is the
    // syntax message when nothing is left, as at the end of "u+".
    std::size_t length = 0;
    while (length < rest.size() && !IsStopChar(rest[length])) ++length;
    if (length == 0) Fail(std::string(kMsgSyntax));
    Fail(BadSymbolMessage(rest.substr(0, length)));
  }

  // The bracket scan starts right after the matched name at depth 1, so the name's text is taken
  // as already holding the opening bracket; pos moves past the closing bracket before any argument
  // is compiled.
  Val Call(const FunctionName& f, std::size_t& pos, std::size_t end) {
    const std::size_t open = pos + f.text.size();
    std::size_t close = open;
    for (int depth = 1; close < end; ++close) {
      if (text_[close] == '(') ++depth;
      if (text_[close] == ')' && --depth == 0) break;
    }
    // An unclosed bracket fails before either argument is read.
    if (close >= end) Fail(std::string(kMsgBracketMissed));
    pos = close + 1;

    // kBracket is plain grouping and hands back the value untouched, pending negation included.
    if (f.arity == 1) {
      const Val x = Expression(open, close);
      return f.fn == Fn::kBracket ? x : Function1(f.fn, x);
    }
    // Two arguments split at the first comma at depth 0, so in "max(min(u,1),2)" the comma inside
    // min is skipped.
    std::size_t comma = open;
    for (int depth = 0; comma < close; ++comma) {
      if (text_[comma] == '(') ++depth;
      if (text_[comma] == ')') --depth;
      if (text_[comma] == ',' && depth == 0) break;
    }
    if (comma >= close) Fail(std::string(kMsgCommaMissed));
    const Val a = Expression(open, comma);
    const Val b = Expression(comma + 1, close);
    return Function2(f.fn, a, b);
  }

  // --- Emitting. ---

  [[noreturn]] void Fail(std::string message) {
    // The kFail carries kNone, which tells Run to return message_ rather than a fixed fault text.
    program_.message_ = std::move(message);
    program_.code_.push_back({Op::kFail, 0, 0, static_cast<std::uint32_t>(Fault::kNone)});
    throw CompileStop{};
  }
  // A domain fault found while folding constants travels in operand b, so a run reports the same
  // text a run-time fault would.
  [[noreturn]] void Fail(Fault fault) {
    program_.code_.push_back({Op::kFail, 0, 0, static_cast<std::uint32_t>(fault)});
    throw CompileStop{};
  }

  // Slots are never reused, so nextSlot_ ends as the frame size.
  std::uint32_t Emit(Op op, std::uint32_t a, std::uint32_t b = 0) {
    const std::uint32_t dst = nextSlot_++;
    program_.code_.push_back({op, dst, a, b});
    return dst;
  }

  // The slot holding the value, negated if still pending.
  std::uint32_t Materialize(const Val& v) {
    // Constants get their own slot, filled by PrepareFrame or PrepareBlock before each run instead
    // of by an instruction.
    if (v.isConst) {
      const std::uint32_t slot = nextSlot_++;
      program_.constants_.emplace_back(slot, v.value);
      return slot;
    }
    return v.negated ? Emit(Op::kNeg, v.slot) : v.slot;
  }
  // The slot of the value without its pending negation.
  std::uint32_t Magnitude(const Val& v) { return v.isConst ? Materialize(v) : v.slot; }

  // Costs nothing now: a constant flips its sign, and a slot flips its flag and needs a kNeg only
  // if it is ever materialized.
  static Val Negate(Val v) {
    if (v.isConst)
      v.value = -v.value;
    else
      v.negated = !v.negated;
    return v;
  }

  static Val Slot(std::uint32_t slot, bool negated) {
    Val v;
    v.slot = slot;
    v.negated = negated;
    return v;
  }

  // a + b; a + (-y) is a - y, and (-x) + b is b - x, exactly.
  Val Add(const Val& a, const Val& b) {
    if (a.isConst && b.isConst) return Constant(a.value + b.value);
    const bool negA = !a.isConst && a.negated;
    const bool negB = !b.isConst && b.negated;
    // A constant is never pending-negated, so u + (-3) is a kAdd of u and a slot holding -3.
    if (!negA && !negB) return Slot(Emit(Op::kAdd, Materialize(a), Materialize(b)), false);
    if (!negA) return Slot(Emit(Op::kSub, Materialize(a), Magnitude(b)), false);
    if (!negB) return Slot(Emit(Op::kSub, Materialize(b), Magnitude(a)), false);
    // (-x) + (-y) is not -(x + y) when x + y is an exact zero: keep -x.
    return Slot(Emit(Op::kSub, Materialize(a), Magnitude(b)), false);
  }

  // Signs pass exactly through a product.
  Val Multiply(const Val& a, const Val& b) {
    if (a.isConst && b.isConst) return Constant(a.value * b.value);
    // Signs combine by parity over the product of magnitudes: (-u)*(-v) emits kMul(u, v) with no
    // negation, and (-u)*2 emits kMul(u, 2) still pending negation.
    const bool negative = (!a.isConst && a.negated) != (!b.isConst && b.negated);
    return Slot(Emit(Op::kMul, Magnitude(a), Magnitude(b)), negative);
  }

  // "/" and "%": a divisor of exactly 0 fails where it is read. The sign of
  // a quotient follows both operands, that of a remainder the dividend only.
  Val Divide(char op, const Val& a, const Val& b) {
    // Checked before folding, so "u/0" and "1%0" fail while compiling; -0.0 compares equal to 0
    // and fails too.
    if (b.isConst && b.value == 0.0) Fail(Fault::kDivisionByZero);
    if (a.isConst && b.isConst)
      return Constant(op == '/' ? a.value / b.value : std::fmod(a.value, b.value));
    const bool negA = !a.isConst && a.negated;
    const bool negB = !b.isConst && b.negated;
    if (op == '/') return Slot(Emit(Op::kDiv, Magnitude(a), Magnitude(b)), negA != negB);
    // fmod(-a, b) is -fmod(a, b) and fmod(a, -b) is fmod(a, b), so only the dividend's pending
    // sign carries over.
    return Slot(Emit(Op::kMod, Magnitude(a), Magnitude(b)), negA);
  }

  Val Function1(Fn fn, const Val& x) {
    // A constant argument is folded after CheckFunction1; a fault stops the compile with kFail as
    // the last instruction.
    if (x.isConst) {
      const Fault fault = CheckFunction1(fn, x.value);
      if (fault != Fault::kNone) Fail(fault);
      return Constant(ApplyFunction1(fn, x.value));
    }
    // Materialize applies any pending sign first, since these functions do not pass signs through.
    return Slot(Emit(OpOf(fn), Materialize(x)), false);
  }

  Val Function2(Fn fn, const Val& a, const Val& b) {
    if (a.isConst && b.isConst) {
      const Fault fault = CheckFunction2(fn, a.value, b.value);
      if (fault != Fault::kNone) Fail(fault);
      return Constant(ApplyFunction2(fn, a.value, b.value));
    }
    // Both operands get their slots before Emit takes the destination slot, so the result always
    // has the highest number.
    const std::uint32_t sa = Materialize(a);
    const std::uint32_t sb = Materialize(b);
    return Slot(Emit(OpOf(fn), sa, sb), false);
  }

  std::string_view text_;
  std::span<const std::string> names_;
  std::uint32_t nextSlot_;
  // Built up while compiling and moved out by Run.
  FormulaProgram program_;
};

FormulaProgram FormulaProgram::Compile(std::string_view cleaned, std::span<const std::string> names) {
  return FormulaCompiler(cleaned, names).Run();
}

// Constants are written; the variable slots stay 0 here and must be set before Run.
void FormulaProgram::PrepareFrame(std::vector<double>& frame) const {
  frame.assign(frameSize_, 0.0);
  for (const auto& [slot, value] : constants_) frame[slot] = value;
}

namespace {

// kDivisionByZero and any code not listed return the division text; the strings are function
// statics, so the pointers Run returns stay valid.
const std::string& FaultText(Fault fault) {
  static const std::string kDivision(kMsgDivisionByZero);
  static const std::string kFactorial(kMsgFactorialNegative);
  static const std::string kGamma(kMsgGamma);
  static const std::string kBeta(kMsgBeta);
  switch (fault) {
    case Fault::kFactorialNegative: return kFactorial;
    case Fault::kGammaDomain: return kGamma;
    case Fault::kBetaDomain: return kBeta;
    default: break;
  }
  return kDivision;
}

}  // namespace

// Returns nullptr and sets result on success, or the message of the first failing instruction with
// result untouched. Only division, remainder, factorial, gamma and beta check their operands;
// others give IEEE results, so sqrt(-1) yields NaN without failing.
const std::string* FormulaProgram::Run(double* f, double& result) const {
  for (const Instr& in : code_) {
    // Operand a is read before dispatch for every op, kFail included, which is why the frame
    // always has a slot 0.
    const double x = f[in.a];
    switch (in.op) {
      case Op::kNeg: f[in.dst] = -x; break;
      case Op::kAdd: f[in.dst] = x + f[in.b]; break;
      case Op::kSub: f[in.dst] = x - f[in.b]; break;
      case Op::kMul: f[in.dst] = x * f[in.b]; break;
      case Op::kDiv: {
        const double d = f[in.b];
        if (d == 0.0) return &FaultText(Fault::kDivisionByZero);
        f[in.dst] = x / d;
        break;
      }
      case Op::kMod: {
        const double d = f[in.b];
        if (d == 0.0) return &FaultText(Fault::kDivisionByZero);
        f[in.dst] = std::fmod(x, d);
        break;
      }
      case Op::kPow: f[in.dst] = std::pow(x, f[in.b]); break;
      case Op::kAbs: f[in.dst] = std::fabs(x); break;
      case Op::kAsin: f[in.dst] = std::asin(x); break;
      case Op::kAcos: f[in.dst] = std::acos(x); break;
      case Op::kAtan: f[in.dst] = std::atan(x); break;
      case Op::kBesselJ0: f[in.dst] = ::j0(x); break;
      case Op::kBesselJ1: f[in.dst] = ::j1(x); break;
      case Op::kBesselY0: f[in.dst] = ::y0(x); break;
      case Op::kBesselY1: f[in.dst] = ::y1(x); break;
      case Op::kCos: f[in.dst] = std::cos(x); break;
      case Op::kCosh: f[in.dst] = std::cosh(x); break;
      case Op::kExp: f[in.dst] = std::exp(x); break;
      case Op::kInt: f[in.dst] = std::trunc(x); break;
      case Op::kLn: f[in.dst] = std::log(x); break;
      case Op::kLog: f[in.dst] = std::log10(x); break;
      case Op::kSqrt: f[in.dst] = std::sqrt(x); break;
      case Op::kSin: f[in.dst] = std::sin(x); break;
      case Op::kSinh: f[in.dst] = std::sinh(x); break;
      case Op::kTan: f[in.dst] = std::tan(x); break;
      case Op::kTanh: f[in.dst] = std::tanh(x); break;
      case Op::kFactorial:
        if (x < 0) return &FaultText(Fault::kFactorialNegative);
        f[in.dst] = FactorialValue(x);
        break;
      case Op::kGamma:
        if (x <= 1) return &FaultText(Fault::kGammaDomain);
        f[in.dst] = GammaValue(x);
        break;
      case Op::kBesselJn: f[in.dst] = BesselJnValue(x, f[in.b]); break;
      case Op::kBesselYn: f[in.dst] = BesselYnValue(x, f[in.b]); break;
      case Op::kBeta: {
        const double y = f[in.b];
        if (x <= 1 || y <= 1) return &FaultText(Fault::kBetaDomain);
        f[in.dst] = BetaValue(x, y);
        break;
      }
      case Op::kMax: f[in.dst] = MaxValue(x, f[in.b]); break;
      case Op::kMin: f[in.dst] = MinValue(x, f[in.b]); break;
      case Op::kNormal: f[in.dst] = NormalValue(x, f[in.b]); break;
      // Only ever the last instruction of a failed compile; kNone means the compiler's own
      // message.
      case Op::kFail: {
        const auto fault = static_cast<Fault>(in.b);
        return fault == Fault::kNone ? &message_ : &FaultText(fault);
      }
    }
  }
  // result_ may be a variable slot: the text "u" emits no instruction at all.
  result = f[result_];
  return nullptr;
}

// Block layout: slot s holds kBlock consecutive values, one per point, from s * kBlock; each
// constant is copied into all of them.
void FormulaProgram::PrepareBlock(std::vector<double>& frame) const {
  frame.assign(frameSize_ * kBlock, 0.0);
  for (const auto& [slot, value] : constants_)
    std::fill_n(frame.begin() + static_cast<std::ptrdiff_t>(slot * kBlock), kBlock, value);
}

// For slot s and input k the kBlock partials start at (s * kInputs + k) * kBlock; all start at 0,
// so constants have zero derivatives.
void FormulaProgram::PreparePartials(std::vector<double>& partials) const {
  partials.assign(frameSize_ * kInputs * kBlock, 0.0);
}

// Works on the first n points of a block, n at most kBlock. A point outside a checked op's domain
// gets failed[i] = 1 and value 0, and later instructions keep computing on it. Returns false only
// for kFail, after marking every point failed.
bool FormulaProgram::BlockStep(const Instr& in, double* f, std::size_t n,
                               std::uint8_t* failed) const {
  constexpr std::size_t B = kBlock;
  const double* x = f + in.a * B;
  double* d = f + in.dst * B;
  const auto unary = [&](auto op) {
    for (std::size_t i = 0; i < n; ++i) d[i] = op(x[i]);
  };
  const auto binary = [&](auto op) {
    const double* y = f + in.b * B;
    for (std::size_t i = 0; i < n; ++i) d[i] = op(x[i], y[i]);
  };
  // A point whose operand is outside the domain fails; its value is not
  // computed (0 in its place), so no point raises a floating-point trap.
  const auto guarded = [&](auto bad, auto op) {
    const double* y = f + in.b * B;
    for (std::size_t i = 0; i < n; ++i) {
      if (bad(x[i], y[i])) {
        failed[i] = 1;
        d[i] = 0.0;
      } else {
        d[i] = op(x[i], y[i]);
      }
    }
  };
  switch (in.op) {
    case Op::kNeg: unary([](double a) { return -a; }); break;
    case Op::kAdd: binary([](double a, double b) { return a + b; }); break;
    case Op::kSub: binary([](double a, double b) { return a - b; }); break;
    case Op::kMul: binary([](double a, double b) { return a * b; }); break;
    case Op::kDiv:
      guarded([](double, double b) { return b == 0.0; }, [](double a, double b) { return a / b; });
      break;
    case Op::kMod:
      guarded([](double, double b) { return b == 0.0; },
              [](double a, double b) { return std::fmod(a, b); });
      break;
    case Op::kPow: binary([](double a, double b) { return std::pow(a, b); }); break;
    case Op::kAbs: unary([](double a) { return std::fabs(a); }); break;
    case Op::kAsin: unary([](double a) { return std::asin(a); }); break;
    case Op::kAcos: unary([](double a) { return std::acos(a); }); break;
    case Op::kAtan: unary([](double a) { return std::atan(a); }); break;
    case Op::kBesselJ0: unary([](double a) { return ::j0(a); }); break;
    case Op::kBesselJ1: unary([](double a) { return ::j1(a); }); break;
    case Op::kBesselY0: unary([](double a) { return ::y0(a); }); break;
    case Op::kBesselY1: unary([](double a) { return ::y1(a); }); break;
    case Op::kCos: unary([](double a) { return std::cos(a); }); break;
    case Op::kCosh: unary([](double a) { return std::cosh(a); }); break;
    case Op::kExp: unary([](double a) { return std::exp(a); }); break;
    case Op::kInt: unary([](double a) { return std::trunc(a); }); break;
    case Op::kLn: unary([](double a) { return std::log(a); }); break;
    case Op::kLog: unary([](double a) { return std::log10(a); }); break;
    case Op::kSqrt: unary([](double a) { return std::sqrt(a); }); break;
    case Op::kSin: unary([](double a) { return std::sin(a); }); break;
    case Op::kSinh: unary([](double a) { return std::sinh(a); }); break;
    case Op::kTan: unary([](double a) { return std::tan(a); }); break;
    case Op::kTanh: unary([](double a) { return std::tanh(a); }); break;
    // Factorial and gamma check one operand, so they are written out instead of using guarded,
    // which reads b.
    case Op::kFactorial:
      for (std::size_t i = 0; i < n; ++i) {
        if (x[i] < 0) {
          failed[i] = 1;
          d[i] = 0.0;
        } else {
          d[i] = FactorialValue(x[i]);
        }
      }
      break;
    case Op::kGamma:
      for (std::size_t i = 0; i < n; ++i) {
        if (x[i] <= 1) {
          failed[i] = 1;
          d[i] = 0.0;
        } else {
          d[i] = GammaValue(x[i]);
        }
      }
      break;
    case Op::kBesselJn: binary([](double a, double b) { return BesselJnValue(a, b); }); break;
    case Op::kBesselYn: binary([](double a, double b) { return BesselYnValue(a, b); }); break;
    case Op::kBeta:
      guarded([](double a, double b) { return a <= 1 || b <= 1; },
              [](double a, double b) { return BetaValue(a, b); });
      break;
    case Op::kMax: binary([](double a, double b) { return MaxValue(a, b); }); break;
    case Op::kMin: binary([](double a, double b) { return MinValue(a, b); }); break;
    case Op::kNormal: binary([](double a, double b) { return NormalValue(a, b); }); break;
    case Op::kFail:
      std::fill_n(failed, n, std::uint8_t{1});
      return false;
  }
  return true;
}

// Values stay in the block frame; a kFail marks all n points failed and ends the run.
void FormulaProgram::RunBlock(double* f, std::size_t n, std::uint8_t* failed) const {
  std::fill_n(failed, n, std::uint8_t{0});
  for (const Instr& in : code_)
    if (!BlockStep(in, f, n, failed)) return;
}

// After each instruction the partials of dst are formed by the chain rule, for each input that
// moves it, from per-point factors ka and kb. These are computed from the operands x, y and the
// result r.
void FormulaProgram::RunBlockWithPartials(double* f, double* partials, std::size_t n,
                                          std::uint8_t* failed) const {
  constexpr std::size_t B = kBlock;
  constexpr std::size_t K = kInputs;
  std::fill_n(failed, n, std::uint8_t{0});
  // d(dst) = ka * d(a) + kb * d(b), point by point.
  double ka[B];
  double kb[B];
  for (const Instr& in : code_) {
    if (!BlockStep(in, f, n, failed)) return;
    const double* x = f + in.a * B;
    const double* r = f + in.dst * B;
    const double* da = partials + in.a * K * B;
    double* dd = partials + in.dst * K * B;
    // Only the partial rows of inputs in this mask are written.
    const unsigned moved = slotInputs_[in.dst];
    if (moved == 0) continue;  // a value no input moves: its partials stay 0
    bool binary = true;
    // y stays null for unary ops; only factors reads it, and only binary ops call factors.
    const double* y = nullptr;
    const auto factors = [&](auto fa, auto fb) {
      for (std::size_t i = 0; i < n; ++i) {
        ka[i] = fa(x[i], y[i], r[i]);
        kb[i] = fb(x[i], y[i], r[i]);
      }
    };
    // Unary ops clear binary so that operand b, 0 from Emit, is not taken as a dependency below.
    const auto factor = [&](auto fa) {
      binary = false;
      for (std::size_t i = 0; i < n; ++i) ka[i] = fa(x[i], r[i]);
    };
    if (IsBinary(in.op)) y = f + in.b * B;
    using D = double;
    switch (in.op) {
      case Op::kNeg: factor([](D, D) { return -1.0; }); break;
      case Op::kAdd: factors([](D, D, D) { return 1.0; }, [](D, D, D) { return 1.0; }); break;
      case Op::kSub: factors([](D, D, D) { return 1.0; }, [](D, D, D) { return -1.0; }); break;
      // Product rule: d(ab) = b da + a db.
      case Op::kMul: factors([](D, D b, D) { return b; }, [](D a, D, D) { return a; }); break;
      case Op::kDiv:
        // d(a/b) = da / b - (a/b) db / b, written with the result q; a zero divisor gives factors
        // of 0 instead of infinities.
        factors([](D, D b, D) { return b == 0.0 ? 0.0 : 1.0 / b; },
                [](D, D b, D q) { return b == 0.0 ? 0.0 : -q / b; });
        break;
      case Op::kMod:
        // fmod(a, b) = a - trunc(a/b) * b with the truncation locally constant, so the factor on
        // db is -trunc(a/b).
        factors([](D, D, D) { return 1.0; },
                [](D a, D b, D) { return b == 0.0 ? 0.0 : -std::trunc(a / b); });
        break;
      case Op::kPow: {
        // Each term only where its operand moves: a constant exponent must
        // not bring in ln of a negative base, nor a constant base 0 * inf.
        const double* db = partials + in.b * K * B;
        // d(x^y) = y x^(y-1) dx + x^y ln(x) dy with r = x^y; the continue below skips the shared
        // combination step.
        for (std::size_t k = 0; k < K; ++k) {
          if (!(moved & (1u << k))) continue;
          const double* dak = da + k * B;
          const double* dbk = db + k * B;
          double* ddk = dd + k * B;
          for (std::size_t i = 0; i < n; ++i) {
            double sum = 0.0;
            if (dak[i] != 0.0) sum += y[i] * std::pow(x[i], y[i] - 1) * dak[i];
            if (dbk[i] != 0.0) sum += r[i] * std::log(x[i]) * dbk[i];
            ddk[i] = sum;
          }
        }
        continue;
      }
      // The derivative of abs is taken as 0 at 0.
      case Op::kAbs: factor([](D a, D) { return a > 0 ? 1.0 : (a < 0 ? -1.0 : 0.0); }); break;
      case Op::kAsin: factor([](D a, D) { return 1.0 / std::sqrt(1 - a * a); }); break;
      case Op::kAcos: factor([](D a, D) { return -1.0 / std::sqrt(1 - a * a); }); break;
      case Op::kAtan: factor([](D a, D) { return 1.0 / (1 + a * a); }); break;
      case Op::kBesselJ0: factor([](D a, D) { return -::j1(a); }); break;
      // J1'(x) = J0(x) - J1(x)/x with v = J1(x), and 0.5 at x = 0, the limit of that expression.
      case Op::kBesselJ1: factor([](D a, D v) { return a == 0.0 ? 0.5 : ::j0(a) - v / a; }); break;
      case Op::kBesselY0: factor([](D a, D) { return -::y1(a); }); break;
      case Op::kBesselY1: factor([](D a, D v) { return ::y0(a) - v / a; }); break;
      case Op::kCos: factor([](D a, D) { return -std::sin(a); }); break;
      case Op::kCosh: factor([](D a, D) { return std::sinh(a); }); break;
      case Op::kExp: factor([](D, D v) { return v; }); break;
      case Op::kInt: factor([](D, D) { return 0.0; }); break;
      case Op::kLn: factor([](D a, D) { return 1.0 / a; }); break;
      case Op::kLog: factor([](D a, D) { return 1.0 / (a * std::log(10.0)); }); break;
      // These are written through the result v: sqrt' = 0.5/v, exp' = v, tan' = 1 + v^2 and tanh'
      // = 1 - v^2.
      case Op::kSqrt: factor([](D, D v) { return 0.5 / v; }); break;
      case Op::kSin: factor([](D a, D) { return std::cos(a); }); break;
      case Op::kSinh: factor([](D a, D) { return std::cosh(a); }); break;
      case Op::kTan: factor([](D, D v) { return 1 + v * v; }); break;
      case Op::kTanh: factor([](D, D v) { return 1 - v * v; }); break;
      // No derivative here: the caller differentiates numerically.
      case Op::kFactorial: case Op::kGamma: case Op::kBeta:
        factor([](D, D) { return 0.0; });
        break;
      case Op::kBesselJn:  // the order is an integer: only the argument moves
        factors([](D, D, D) { return 0.0; },
                [](D o, D b, D) { return 0.5 * (BesselJnValue(o - 1, b) - BesselJnValue(o + 1, b)); });
        break;
      case Op::kBesselYn:
        factors([](D, D, D) { return 0.0; },
                [](D o, D b, D) { return 0.5 * (BesselYnValue(o - 1, b) - BesselYnValue(o + 1, b)); });
        break;
      case Op::kMax:
        // At a tie the derivative follows a, in max and min alike.
        factors([](D a, D b, D) { return a < b ? 0.0 : 1.0; },
                [](D a, D b, D) { return a < b ? 1.0 : 0.0; });
        break;
      case Op::kMin:
        factors([](D a, D b, D) { return b < a ? 0.0 : 1.0; },
                [](D a, D b, D) { return b < a ? 1.0 : 0.0; });
        break;
      // Both factors are multiples of the result v, so NormalValue is not computed again.
      case Op::kNormal:
        factors([](D a, D s, D v) { return v * (-0.5 * a / (s * s)); },
                [](D a, D s, D v) { return v * (0.5 * a * a / (s * s * s) - 1.0 / s); });
        break;
      // Never reached in effect: BlockStep returns false for kFail, and the loop has already
      // returned.
      case Op::kFail: break;
    }
    // Zero partials stay zero whatever the factor (an infinite factor times
    // an operand that does not move must not give NaN).
    const unsigned fromA = slotInputs_[in.a];
    const unsigned fromB = binary ? slotInputs_[in.b] : 0u;
    for (std::size_t k = 0; k < K; ++k) {
      if (!(moved & (1u << k))) continue;
      double* ddk = dd + k * B;
      // The row is zeroed when a does not depend on input k, then the b term is added on top where
      // db is nonzero.
      if (fromA & (1u << k)) {
        const double* dak = da + k * B;
        for (std::size_t i = 0; i < n; ++i) ddk[i] = dak[i] != 0.0 ? ka[i] * dak[i] : 0.0;
      } else {
        std::fill_n(ddk, n, 0.0);
      }
      if (!(fromB & (1u << k))) continue;
      const double* dbk = partials + (in.b * K + k) * B;
      for (std::size_t i = 0; i < n; ++i)
        if (dbk[i] != 0.0) ddk[i] += kb[i] * dbk[i];
    }
  }
}

}  // namespace tracemont::formula
