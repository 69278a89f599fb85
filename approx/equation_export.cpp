/*
 * Turns a fitted function's parameter vector into formula text in one of four forms: Python/numpy,
 * gnuplot, spreadsheet or LaTeX. ExportEquation checks the vector, and TreeOf hands it to the
 * builder for its method. The builder returns an immutable expression tree of shared Node values,
 * or null with an optional reason. AllFinite then rejects non-finite numbers. A Printer walks the
 * tree, comparing binding strengths to decide on brackets, and ExportEquation wraps the text in
 * the form's frame. The Printer's error and scipy flag are only meaningful after Print has run.
 */
#include "approx/equation_export.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "approx/fourier.h"
#include "approx/neural.h"
#include "approx/nonlinear.h"
#include "approx/regression.h"
#include "base/number_text.h"
#include "formula/formula_program.h"
#include "formula/formula_syntax.h"

namespace tracemont {
namespace {

// --- the expression ----------------------------------------------------------------
// Every method builds one tree; each form prints it in its own syntax.

enum class Kind {
  kNumber,
  kArgument,
  kNeg,
  kAdd,
  kSub,
  kMul,
  kDiv,
  kPow,     // a general power (pow)
  kIntPow,  // the argument's integer power of a polynomial term
  kCall,    // a function of the formula language
  kLessEq,  // a <= b, only as the condition of kSelect
  kSelect,  // cond ? a : b
  kSteps,   // the staircase of piece linear: levels by trunc(t), clipped
};

// The functions a kCall node can name. Printer::Function spells each one per form; gamma and beta
// are expanded into GammaOf's piecewise formula in every form except LaTeX.
enum class Fn {
  kAbs,
  kAsin,
  kAcos,
  kAtan,
  kJ0,
  kJ1,
  kJn,
  kY0,
  kY1,
  kYn,
  kCos,
  kCosh,
  kExp,
  kTrunc,
  kLn,
  kLog10,
  kSqrt,
  kSin,
  kSinh,
  kTan,
  kTanh,
  kFactorial,
  kGamma,
  kBeta,
  kMax,
  kMin,
  kFmod
};

// Nodes are const and held by shared_ptr, so one subtree can hang under several parents without
// copying. For example, GammaOf reuses its x in every branch and Neural reuses the normalised
// argument in each hidden unit.
struct Node;
using NodePtr = std::shared_ptr<const Node>;

// Which fields matter depends on kind: value for kNumber and kIntPow, fn for kCall, and levels,
// umin and umax for kSteps. args holds the children in operand order; kSelect's children are
// condition, then-value, else-value.
struct Node {
  Kind kind = Kind::kNumber;
  double value = 0.0;  // kNumber; kIntPow: the exponent
  Fn fn = Fn::kAbs;
  std::vector<NodePtr> args;
  // kSteps: the step levels and where the argument's range lies.
  std::vector<double> levels;
  // The argument's range for kSteps; LaTeX prints interval bounds from it, and AllFinite checks
  // it.
  double umin = 0.0, umax = 0.0;
};

// Only kind and children are set; value and fn keep their defaults, which Num and Call rely on or
// override.
NodePtr Make(Kind kind, std::vector<NodePtr> args = {}) {
  auto n = std::make_shared<Node>();
  n->kind = kind;
  n->args = std::move(args);
  return n;
}
// The kind stays at its default, kNumber.
NodePtr Num(double v) {
  auto n = std::make_shared<Node>();
  n->value = v;
  return n;
}
NodePtr Arg() { return Make(Kind::kArgument); }
NodePtr Neg(NodePtr a) { return Make(Kind::kNeg, {std::move(a)}); }
NodePtr Add(NodePtr a, NodePtr b) { return Make(Kind::kAdd, {std::move(a), std::move(b)}); }
NodePtr Sub(NodePtr a, NodePtr b) { return Make(Kind::kSub, {std::move(a), std::move(b)}); }
NodePtr Mul(NodePtr a, NodePtr b) { return Make(Kind::kMul, {std::move(a), std::move(b)}); }
NodePtr Div(NodePtr a, NodePtr b) { return Make(Kind::kDiv, {std::move(a), std::move(b)}); }
NodePtr Pow(NodePtr a, NodePtr b) { return Make(Kind::kPow, {std::move(a), std::move(b)}); }
// The exponent is stored as a double in value; Power prints it back through static_cast<int>, so
// "3" has no ".0".
NodePtr IntPow(NodePtr a, int k) {
  auto n = std::make_shared<Node>();
  n->kind = Kind::kIntPow;
  n->value = k;
  n->args = {std::move(a)};
  return n;
}
NodePtr Call(Fn fn, std::vector<NodePtr> args) {
  auto n = std::make_shared<Node>();
  n->kind = Kind::kCall;
  n->fn = fn;
  n->args = std::move(args);
  return n;
}
NodePtr LessEq(NodePtr a, NodePtr b) { return Make(Kind::kLessEq, {std::move(a), std::move(b)}); }
NodePtr Select(NodePtr c, NodePtr a, NodePtr b) {
  return Make(Kind::kSelect, {std::move(c), std::move(a), std::move(b)});
}

// Recurses over the whole tree. Any NaN or infinite literal, step level or step range makes the
// export fail. This is also how a zero-width Fourier period, which gives an infinite omega, gets
// rejected.
bool AllFinite(const Node& n) {
  if (n.kind == Kind::kNumber && !std::isfinite(n.value)) return false;
  for (const double v : n.levels)
    if (!std::isfinite(v)) return false;
  if (n.kind == Kind::kSteps && !(std::isfinite(n.umin) && std::isfinite(n.umax))) return false;
  return std::all_of(n.args.begin(), n.args.end(), [](const NodePtr& a) { return AllFinite(*a); });
}

// Decides whether the Python form must broadcast a constant result to the argument's shape.
bool UsesArgument(const Node& n) {
  if (n.kind == Kind::kArgument) return true;
  return std::any_of(n.args.begin(), n.args.end(),
                     [](const NodePtr& a) { return UsesArgument(*a); });
}

// sum + c * term, written as a difference when c is negative and the sum
// has begun; terms with c = 0 are left out as the program's texts do.
NodePtr AddTerm(NodePtr sum, double c, NodePtr term) {
  // Returns sum unchanged when c is 0, which may still be null. Callers turn a null result into
  // Num(0.0) themselves.
  if (c == 0.0) return sum;
  // A null term means c is a constant term, so no product is built.
  const bool constant = !term;
  NodePtr product = constant ? Num(std::fabs(c)) : Mul(Num(std::fabs(c)), std::move(term));
  // First term with a negative coefficient: a constant becomes a negative literal, and a product
  // becomes a negation. For example, c = -2 with term x gives Neg(2*x), printed "-2.0*x".
  if (!sum) return c < 0 ? (constant ? Num(c) : Neg(product)) : product;
  // Later terms keep the coefficient positive and choose the operator. For example, sum s with c =
  // -3 and term x gives Sub(s, 3*x), printed "s - 3.0*x".
  return c < 0 ? Sub(std::move(sum), std::move(product)) : Add(std::move(sum), std::move(product));
}

// --- the methods' trees ------------------------------------------------------------------

NodePtr Regression(const FuncParams& p) {
  // The degree comes from the header's p[2], clamped at 0, and coefficient a_k sits at
  // kFuncHeaderSize + k.
  const int id = MethodOf(p);
  const int n = std::max(StoredInt(p[2]), 0);
  NodePtr u = Arg();
  // The logarithmic and power methods use ln of the argument as their polynomial variable.
  if (id == method::kLogarithmic || id == method::kPower) u = Call(Fn::kLn, {u});
  NodePtr sum;
  for (int k = 0; k <= n; ++k) {
    const double a = p[kFuncHeaderSize + static_cast<std::size_t>(k)];
    if (k == 0) {
      sum = AddTerm(sum, a, nullptr);
    } else if (id == method::kHyperbolic) {
      // a_k (1/u)^k as a_k / u^k.
      if (a == 0.0) continue;
      // Uses the plain argument, not u, so hyperbolic terms never take ln. The coefficient's
      // magnitude goes in the numerator.
      NodePtr term = Div(Num(std::fabs(a)), k == 1 ? Arg() : IntPow(Arg(), k));
      // Applies the same sign rule as AddTerm. For example, a = -2 with k = 2 after an existing
      // sum gives sum - 2.0/x^2.
      sum = !sum ? (a < 0 ? Neg(term) : term) : a < 0 ? Sub(sum, term) : Add(sum, term);
    } else {
      sum = AddTerm(sum, a, k == 1 ? u : IntPow(u, k));
    }
  }
  // All coefficients zero leaves no terms at all, so the result is the literal 0.
  if (!sum) sum = Num(0.0);
  // Power and exponential wrap the polynomial in exp, so power becomes exp(a0 + a1 ln x).
  if (id == method::kPower || id == method::kExponential) sum = Call(Fn::kExp, {sum});
  return sum;
}

// The staircase has n levels taken from the block. A stored count below 1 gives no formula.
NodePtr PieceLinear(const FuncParams& p) {
  const int n = StoredInt(p[2]);
  if (n < 1) return nullptr;
  // Direction 1 reads the range from p[4] and p[6] instead of p[3] and p[5].
  const std::size_t d = DirectionOf(p) == 1 ? 1 : 0;
  auto steps = std::make_shared<Node>();
  steps->kind = Kind::kSteps;
  steps->umin = p[3 + d];
  steps->umax = p[5 + d];
  steps->levels.assign(p.begin() + kFuncHeaderSize, p.begin() + kFuncHeaderSize + n);
  // t = (u - umin) / (umax - umin) * n: its integer part is the step.
  steps->args = {Mul(Div(Sub(Arg(), Num(steps->umin)), Num(steps->umax - steps->umin)),
                     Num(static_cast<double>(n)))};
  // A range of zero width, reversed or NaN gives the constant first level, since the comparison
  // fails for NaN too. Example of the normal case: umin 0, umax 10 and n = 5 send u = 4 to t = 2,
  // which is levels[2].
  if (!(steps->umin < steps->umax)) return Num(steps->levels[0]);
  return steps;
}

// c[5] selects the shape. With 0, the result is c3 + (c4 - c3)/(exp(c6 + c7 x) + 1). With 1, it is
// c3 + exp(c6 + c7 exp(-x)). Any other value returns null without a reason, so ExportEquation
// reports a malformed block.
NodePtr Logistic(const FuncParams& p) {
  if (StoredInt(p[2]) < 7) return nullptr;
  const double* c = p.data() + kFuncHeaderSize;
  NodePtr line = AddTerm(AddTerm(nullptr, c[6], nullptr), c[7],
                         c[5] == 0.0 ? Arg() : Call(Fn::kExp, {Neg(Arg())}));
  if (!line) line = Num(0.0);
  if (c[5] == 0.0)
    return Add(Num(c[3]), Div(Num(c[4] - c[3]), Add(Call(Fn::kExp, {line}), Num(1.0))));
  if (c[5] == 1.0) return Add(Num(c[3]), Call(Fn::kExp, {line}));
  return nullptr;
}

// A constant plus k harmonics of base frequency omega, with k read from c[5]. Harmonic j takes cos
// from c[5+2j] and sin from c[6+2j], so j = 1 uses c[7] and c[8].
NodePtr Fourier(const FuncParams& p) {
  const int n = StoredInt(p[2]);
  if (n < 6) return nullptr;
  const double* c = p.data() + kFuncHeaderSize;
  const int k = StoredInt(c[5]);
  // The product is computed in long long so a huge k cannot overflow int.
  if (k < 0 || 6 + 2LL * k > n) return nullptr;
  // If c[2] equals c[1], omega becomes non-finite, and AllFinite rejects the tree as soon as any
  // harmonic uses it. With k = 0 omega is never used.
  const double omega = 2 * kFivePlacePi / (c[2] - c[1]);
  NodePtr sum = Num((c[3] + c[4]) / 2 + c[6]);
  for (int j = 1; j <= k; ++j) {
    const NodePtr angle = Mul(Num(j * omega), Arg());
    sum = AddTerm(sum, c[5 + 2 * j], Call(Fn::kCos, {angle}));
    sum = AddTerm(sum, c[6 + 2 * j], Call(Fn::kSin, {angle}));
  }
  return sum;
}

// Normalises the argument with c[1] and c[2], then sums hidden units. For unit j, w[j] is the
// input weight, w[h+j] the output weight and w[2h+j] the bias.
NodePtr Neural(const FuncParams& p) {
  const int n = StoredInt(p[2]);
  if (n < 16) return nullptr;
  const double* c = p.data() + kFuncHeaderSize;
  const int hidden = StoredInt(c[15]);
  // The size check is done in long long so 3 * hidden cannot overflow.
  if (hidden < 1 || static_cast<long long>(kNeuralWeightsAt) + 3LL * hidden > n) return nullptr;
  const double* w = c + kNeuralWeightsAt;
  const auto h = static_cast<std::size_t>(hidden);
  // c[6] not positive, including NaN, selects the rational activation e/(|e| + a). Otherwise the
  // activation is 1/(1 + exp(-a|e|)).
  const bool rational = !(c[6] > 0);
  const double a = c[7];
  const NodePtr x = Div(Sub(Arg(), Num(c[1])), Num(c[2] - c[1]));
  NodePtr sum;
  for (std::size_t j = 0; j < h; ++j) {
    const NodePtr e = Sub(Mul(Num(w[j]), x), Num(w[2 * h + j]));
    const NodePtr magnitude = Call(Fn::kAbs, {e});
    const NodePtr activation =
        rational ? Div(e, Add(magnitude, Num(a)))
                 : Div(Num(1.0), Add(Num(1.0), Call(Fn::kExp, {Mul(Num(-a), magnitude)})));
    sum = AddTerm(sum, w[h + j], activation);
  }
  return sum ? sum : Num(0.0);
}

// The formula of the non-linear fit, rebuilt from its compiled program with
// a..d replaced by the fitted values.
NodePtr NonLinear(const FuncParams& p, std::string& reason) {
  const auto record = ReadNonLinear(p);
  if (!record) return nullptr;
  const formula::CleanResult cleaned = formula::CleanFormula(record->formula);
  static const std::vector<std::string> kNames = {"a", "b", "c", "d", "u"};
  const formula::FormulaProgram program = formula::FormulaProgram::Compile(cleaned.text, kNames);
  // Both the cleaning and the compiling must succeed, or no formula is produced.
  if (!cleaned.ok || program.Failed()) {
    reason = "the formula does not read";
    return nullptr;
  }
  // Slots 0 to 3 hold the fitted a to d, slot 4 holds the argument u, and the program's constants
  // take their own slots.
  std::map<std::uint32_t, NodePtr> slots;
  for (std::uint32_t k = 0; k < 4; ++k) slots[k] = Num(record->params[k]);
  slots[4] = Arg();
  for (const auto& [slot, value] : program.Constants()) slots[slot] = Num(value);
  using Op = formula::FormulaProgram::Op;
  for (const auto& in : program.Code()) {
    const NodePtr a = slots[in.a];
    // The second operand is looked up only if its slot exists, so unary instructions get a null b
    // and never use it.
    const NodePtr b = slots.count(in.b) ? slots[in.b] : nullptr;
    NodePtr out;
    switch (in.op) {
      case Op::kNeg:
        out = Neg(a);
        break;
      case Op::kAdd:
        out = Add(a, b);
        break;
      case Op::kSub:
        out = Sub(a, b);
        break;
      case Op::kMul:
        out = Mul(a, b);
        break;
      case Op::kDiv:
        out = Div(a, b);
        break;
      case Op::kMod:
        out = Call(Fn::kFmod, {a, b});
        break;
      case Op::kPow:
        out = Pow(a, b);
        break;
      case Op::kAbs:
        out = Call(Fn::kAbs, {a});
        break;
      case Op::kAsin:
        out = Call(Fn::kAsin, {a});
        break;
      case Op::kAcos:
        out = Call(Fn::kAcos, {a});
        break;
      case Op::kAtan:
        out = Call(Fn::kAtan, {a});
        break;
      case Op::kBesselJ0:
        out = Call(Fn::kJ0, {a});
        break;
      case Op::kBesselJ1:
        out = Call(Fn::kJ1, {a});
        break;
      case Op::kBesselY0:
        out = Call(Fn::kY0, {a});
        break;
      case Op::kBesselY1:
        out = Call(Fn::kY1, {a});
        break;
      case Op::kCos:
        out = Call(Fn::kCos, {a});
        break;
      case Op::kCosh:
        out = Call(Fn::kCosh, {a});
        break;
      case Op::kExp:
        out = Call(Fn::kExp, {a});
        break;
      case Op::kInt:
        out = Call(Fn::kTrunc, {a});
        break;
      case Op::kLn:
        out = Call(Fn::kLn, {a});
        break;
      case Op::kLog:
        out = Call(Fn::kLog10, {a});
        break;
      case Op::kSqrt:
        out = Call(Fn::kSqrt, {a});
        break;
      case Op::kSin:
        out = Call(Fn::kSin, {a});
        break;
      case Op::kSinh:
        out = Call(Fn::kSinh, {a});
        break;
      case Op::kTan:
        out = Call(Fn::kTan, {a});
        break;
      case Op::kTanh:
        out = Call(Fn::kTanh, {a});
        break;
      case Op::kFactorial:
        out = Call(Fn::kFactorial, {a});
        break;
      case Op::kGamma:
        out = Call(Fn::kGamma, {a});
        break;
      case Op::kBesselJn:
        out = Call(Fn::kJn, {a, b});
        break;
      case Op::kBesselYn:
        out = Call(Fn::kYn, {a, b});
        break;
      case Op::kBeta:
        out = Call(Fn::kBeta, {a, b});
        break;
      case Op::kMax:
        out = Call(Fn::kMax, {a, b});
        break;
      case Op::kMin:
        out = Call(Fn::kMin, {a, b});
        break;
      case Op::kNormal:
        // exp(-0.25 x x / (s s)) / (s sqrt(2 pi)), as the evaluator computes it.
        out = Div(Call(Fn::kExp, {Div(Mul(Mul(Num(-0.25), a), a), Mul(b, b))}),
                  Mul(b, Num(std::sqrt(2.0 * formula::kPi))));
        break;
      // Abandons the replay without setting a reason, so ExportEquation reports a malformed block.
      case Op::kFail:
        return nullptr;
    }
    slots[in.dst] = out;
  }
  return slots[program.ResultSlot()];
}

// The program's gamma: four quartics, then its truncated Stirling form.
NodePtr GammaOf(const NodePtr& x) {
  const auto quartic = [&](double k4, double k3, double k2, double k1, double k0) {
    return Add(Mul(Sub(Mul(Add(Mul(Sub(Mul(Num(k4), x), Num(k3)), x), Num(k2)), x), Num(k1)), x),
               Num(k0));
  };
  const NodePtr stirling =
      Mul(Mul(Call(Fn::kSqrt, {Div(Num(2.0 * formula::kPi), x)}), Pow(x, x)),
          Call(Fn::kExp,
               {Sub(Sub(Div(Num(0.0833333), x), Div(Num(0.00277777), Mul(Mul(x, x), x))), x)}));
  return Select(
      LessEq(x, Num(1.5)), quartic(0.8381886, 4.53889793, 9.69529949, 9.71633752, 4.72177274),
      Select(LessEq(x, Num(3.0)),
             quartic(0.10313867, 0.76558711, 2.5305215, 3.81093902, 2.97423187),
             Select(LessEq(x, Num(4.5)),
                    quartic(1.05613222, 13.78206423, 69.64262748, 158.44821978, 137.1889627),
                    Select(LessEq(x, Num(6.0)),
                           quartic(17.8848685, 346.24448872, 2540.77068329, 8345.27844238,
                                   10333.60119629),
                           stirling))));
}

// --- printing ----------------------------------------------------------------------------

// Binding strength: a child weaker than its place needs brackets.
constexpr int kSum = 1, kProduct = 2, kUnary = 3, kAtom = 5;

// Prints one tree in one form. special_ records whether the Python text needs scipy, and error
// reports a tree the form cannot express. Both are read after Print.
class Printer {
 public:
  Printer(EquationForm form, std::string argument) : form_(form), argument_(std::move(argument)) {}

  std::string Print(const NodePtr& n) { return Text(*n).text; }
  bool NeedsSpecial() const { return special_; }
  std::string error;  // set when the form cannot write the tree

 private:
  // A text together with how tightly it binds. Child compares strength against what the parent's
  // position needs.
  struct Out {
    std::string text;
    int strength = kAtom;
  };

  bool Latex() const { return form_ == EquationForm::kLatex; }

  // Splits any exponent text at "e". In LaTeX a text such as 2.5e-07 becomes "2.5 \times 10^{-7}",
  // because atoi reads the signed exponent; a mantissa of exactly 1 is dropped.
  std::string Number(double v) const {
    char buffer[kG17Room];
    std::string text(buffer, WriteG17(buffer, v));
    const auto e = text.find('e');
    if (Latex()) {
      if (e == std::string::npos) return text;
      const std::string mantissa = text.substr(0, e);
      const int exponent = std::atoi(text.c_str() + e + 1);
      return (mantissa == "1" ? "" : mantissa + " \\times ") + "10^{" + std::to_string(exponent) +
             "}";
    }
    // A float literal everywhere: gnuplot divides integers as integers.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
  }

  // The child's text, bracketed when it binds weaker than `need`.
  std::string Child(const Node& n, int need) {
    Out out = Text(n);
    if (out.strength < need)
      return Latex() ? "\\left(" + out.text + "\\right)" : "(" + out.text + ")";
    return out.text;
  }

  // The spreadsheet form always reads cell A1, whatever the direction; the other forms use x or y.
  std::string Argument() const {
    if (form_ == EquationForm::kSpreadsheet) return "A1";
    return argument_;
  }

  Out Text(const Node& n) {
    switch (n.kind) {
      case Kind::kNumber:
        // LaTeX brackets a negative factor: x \cdot (-2).
        return {Number(n.value), !std::signbit(n.value) ? kAtom : Latex() ? kProduct : kUnary};
      case Kind::kArgument:
        return {Argument(), kAtom};
      case Kind::kNeg:
        // The operand must be an atom, so a power under a sign prints as -(x**2). This matters
        // because a spreadsheet would read -A1^2 as a square of -A1.
        return {"-" + Child(*n.args[0], kAtom), kUnary};
      case Kind::kAdd: {
        // a + (-5) is written a - 5: the same value, exactly.
        const Node& b = *n.args[1];
        if (b.kind == Kind::kNumber && std::signbit(b.value))
          return {Child(*n.args[0], kSum) + " - " + Number(-b.value), kSum};
        // The right operand needs more than sum strength, so a + (b - c) keeps its brackets and
        // its evaluation order.
        return {Child(*n.args[0], kSum) + " + " + Child(b, kSum + 1), kSum};
      }
      case Kind::kSub:
        // Brackets a right-hand sum, so a - (b + c) keeps its meaning.
        return {Child(*n.args[0], kSum) + " - " + Child(*n.args[1], kSum + 1), kSum};
      case Kind::kMul: {
        const std::string op = Latex() ? " \\cdot " : "*";
        // The right factor needs more than product strength, so a*(b/c) keeps its brackets.
        return {Child(*n.args[0], kProduct) + op + Child(*n.args[1], kProduct + 1), kProduct};
      }
      case Kind::kDiv:
        // \frac groups numerator and denominator itself, so neither needs brackets, and the
        // fraction counts as an atom.
        if (Latex())
          return {"\\frac{" + Text(*n.args[0]).text + "}{" + Text(*n.args[1]).text + "}", kAtom};
        return {Child(*n.args[0], kProduct) + "/" + Child(*n.args[1], kProduct + 1), kProduct};
      case Kind::kPow:
      case Kind::kIntPow:
        return Power(n);
      case Kind::kCall:
        return Function(n);
      case Kind::kLessEq:
        // Strength 0 is below everything. This only works because Choice places the condition's
        // text directly in a call or in brackets.
        return {Child(*n.args[0], kSum) + " <= " + Child(*n.args[1], kSum), 0};
      case Kind::kSelect:
        // The three parts are printed unbracketed; each Choice form encloses them in a call,
        // brackets or cases.
        return Choice(Text(*n.args[0]).text, Text(*n.args[1]).text, Text(*n.args[2]).text);
      case Kind::kSteps:
        return Steps(n);
    }
    return {};
  }

  // The base must be an atom, so (x - 1.0)**2 keeps its brackets.
  Out Power(const Node& n) {
    const std::string base = Child(*n.args[0], kAtom);
    const bool integer = n.kind == Kind::kIntPow;
    const std::string exponent =
        integer ? std::to_string(static_cast<int>(n.value)) : Child(*n.args[1], kAtom);
    switch (form_) {
      case EquationForm::kPython:
        // numpy's power: NaN for a negative base with a fractional exponent,
        // as the program (Python's own ** would give a complex number).
        if (!integer)
          return {"np.power(" + Text(*n.args[0]).text + ", " + Text(*n.args[1]).text + ")", kAtom};
        // Integer powers use ** with unary strength, so a sign above them adds brackets.
        return {base + "**" + exponent, kUnary};
      // Bracketed under a sign: a spreadsheet reads -A1^2 as (-A1)^2.
      case EquationForm::kGnuplot:
        return {base + "**" + exponent, kUnary};
      case EquationForm::kSpreadsheet:
        return {base + "^" + exponent, kUnary};
      case EquationForm::kLatex:
        // LaTeX exponents go in braces; the unbracketed text is used because the braces group it.
        return {base + "^{" + (integer ? exponent : Text(*n.args[1]).text) + "}", kAtom};
    }
    return {};
  }

  // The arguments are the condition, the value when true and the value when false. LaTeX lists the
  // true case with its condition and the other case as otherwise.
  Out Choice(const std::string& c, const std::string& a, const std::string& b) {
    switch (form_) {
      case EquationForm::kPython:
        return {"np.where(" + c + ", " + a + ", " + b + ")", kAtom};
      case EquationForm::kGnuplot:
        return {"(" + c + " ? " + a + " : " + b + ")", kAtom};
      case EquationForm::kSpreadsheet:
        return {"IF(" + c + ", " + a + ", " + b + ")", kAtom};
      case EquationForm::kLatex:
        break;
    }
    return {"\\begin{cases} " + a + " & " + c + " \\\\ " + b + " & \\text{otherwise} \\end{cases}",
            kAtom};
  }

  // Wraps the unbracketed argument in the form's function name. The few empty names are never
  // reached, because those functions return their own spelling first.
  Out Call1(const char* python, const char* gnuplot, const char* sheet, const char* latex,
            const Node& x) {
    switch (form_) {
      case EquationForm::kPython:
        return {std::string(python) + "(" + Text(x).text + ")", kAtom};
      case EquationForm::kGnuplot:
        return {std::string(gnuplot) + "(" + Text(x).text + ")", kAtom};
      case EquationForm::kSpreadsheet:
        return {std::string(sheet) + "(" + Text(x).text + ")", kAtom};
      case EquationForm::kLatex:
        return {std::string(latex) + "\\left(" + Text(x).text + "\\right)", kAtom};
    }
    return {};
  }

  Out Function(const Node& n) {
    const Node& x = *n.args[0];
    switch (n.fn) {
      case Fn::kAbs:
        if (Latex()) return {"\\left|" + Text(x).text + "\\right|", kAtom};
        return Call1("np.abs", "abs", "ABS", "", x);
      case Fn::kAsin:
        return Call1("np.arcsin", "asin", "ASIN", "\\arcsin", x);
      case Fn::kAcos:
        return Call1("np.arccos", "acos", "ACOS", "\\arccos", x);
      case Fn::kAtan:
        return Call1("np.arctan", "atan", "ATAN", "\\arctan", x);
      case Fn::kCos:
        return Call1("np.cos", "cos", "COS", "\\cos", x);
      case Fn::kCosh:
        return Call1("np.cosh", "cosh", "COSH", "\\cosh", x);
      case Fn::kExp:
        return Call1("np.exp", "exp", "EXP", "\\exp", x);
      case Fn::kLn:
        return Call1("np.log", "log", "LN", "\\ln", x);
      case Fn::kLog10:
        return Call1("np.log10", "log10", "LOG10", "\\log_{10}", x);
      case Fn::kSin:
        return Call1("np.sin", "sin", "SIN", "\\sin", x);
      case Fn::kSinh:
        return Call1("np.sinh", "sinh", "SINH", "\\sinh", x);
      case Fn::kTan:
        return Call1("np.tan", "tan", "TAN", "\\tan", x);
      case Fn::kTanh:
        return Call1("np.tanh", "tanh", "TANH", "\\tanh", x);
      case Fn::kSqrt:
        if (Latex()) return {"\\sqrt{" + Text(x).text + "}", kAtom};
        return Call1("np.sqrt", "sqrt", "SQRT", "", x);
      case Fn::kTrunc:
        // gnuplot's int() is an integer: real() keeps the arithmetic in floats.
        if (form_ == EquationForm::kGnuplot) return {"real(int(" + Text(x).text + "))", kAtom};
        return Call1("np.trunc", "", "TRUNC", "\\operatorname{trunc}", x);
      case Fn::kJ0:
      case Fn::kJ1:
      case Fn::kY0:
      case Fn::kY1:
        return Bessel(n);
      case Fn::kJn:
      case Fn::kYn:
        return Bessel(n);
      case Fn::kFactorial:
        switch (form_) {
          case EquationForm::kPython:
            special_ = true;
            // The argument is truncated first, so Python's result matches the floor shown in
            // LaTeX.
            return {"special.factorial(np.trunc(" + Text(x).text + "))", kAtom};
          case EquationForm::kGnuplot:
            // gnuplot computes the factorial as gamma(n + 1) of the truncated argument. For
            // example, 3.7 gives gamma(4.0), which is 6.
            return {"gamma(real(int(" + Text(x).text + ")) + 1.0)", kAtom};
          case EquationForm::kSpreadsheet:
            return {"FACT(" + Text(x).text + ")", kAtom};
          case EquationForm::kLatex:
            return {"\\left\\lfloor " + Text(x).text + " \\right\\rfloor!", kAtom};
        }
        break;
      case Fn::kGamma:
        if (Latex()) return {"\\Gamma\\left(" + Text(x).text + "\\right)", kAtom};
        // Expands into GammaOf, which repeats the argument's text in every branch, so a long
        // argument makes a long formula.
        return Text(*GammaOf(n.args[0]));
      case Fn::kBeta:
        if (Latex())
          return {"\\mathrm{B}\\left(" + Text(x).text + ", " + Text(*n.args[1]).text + "\\right)",
                  kAtom};
        // Beta is written as Γ(a)Γ(b)/Γ(a+b), with each gamma fully expanded.
        return Text(
            *Div(Mul(GammaOf(n.args[0]), GammaOf(n.args[1])), GammaOf(Add(n.args[0], n.args[1]))));
      case Fn::kMax:
      case Fn::kMin: {
        const std::string a = Text(x).text, b = Text(*n.args[1]).text;
        const bool max = n.fn == Fn::kMax;
        if (Latex())
          return {std::string(max ? "\\max" : "\\min") + "\\left(" + a + ", " + b + "\\right)",
                  kAtom};
        // The language's max(a, b) is b when a < b, else a; min(a, b) is b
        // when b < a, else a.
        const std::string less = form_ == EquationForm::kSpreadsheet ? "<" : " < ";
        // max prints as a < b ? b : a, and min as b < a ? b : a, so ties give a. The spreadsheet
        // form writes < without spaces.
        return Choice(max ? a + less + b : b + less + a, b, a);
      }
      case Fn::kFmod: {
        // The operands are bracketed because they appear twice inside a larger expression. In
        // gnuplot, 7.5 and 2 give 7.5 - 2*int(3.75) = 1.5, and -7.5 gives -1.5.
        const std::string a = Child(x, kAtom), b = Child(*n.args[1], kAtom);
        switch (form_) {
          case EquationForm::kPython:
            return {"np.fmod(" + Text(x).text + ", " + Text(*n.args[1]).text + ")", kAtom};
          // The remainder with the dividend's sign (the spreadsheet's MOD
          // takes the divisor's, gnuplot's % takes integers only).
          case EquationForm::kGnuplot:
            return {"(" + a + " - " + b + "*real(int(" + a + "/" + b + ")))", kAtom};
          case EquationForm::kSpreadsheet:
            return {"(" + a + " - " + b + "*TRUNC(" + a + "/" + b + "))", kAtom};
          case EquationForm::kLatex:
            return {"\\operatorname{fmod}\\left(" + Text(x).text + ", " + Text(*n.args[1]).text +
                        "\\right)",
                    kAtom};
        }
        break;
      }
    }
    return {};
  }

  // For Jn and Yn, args[0] is the order and args[1] is x, as NonLinear builds them. Python
  // truncates the order with np.trunc and gnuplot with int(). The spreadsheet takes x first and
  // the order second.
  Out Bessel(const Node& n) {
    const bool first = n.fn == Fn::kJ0 || n.fn == Fn::kJ1 || n.fn == Fn::kJn;
    const bool ordered = n.fn == Fn::kJn || n.fn == Fn::kYn;
    const std::string order =
        ordered ? Text(*n.args[0]).text : (n.fn == Fn::kJ0 || n.fn == Fn::kY0 ? "0" : "1");
    const std::string x = Text(*n.args[ordered ? 1 : 0]).text;
    switch (form_) {
      case EquationForm::kPython:
        special_ = true;
        if (!ordered)
          return {std::string("special.") + (first ? "j" : "y") + order + "(" + x + ")", kAtom};
        return {std::string("special.") + (first ? "jv" : "yv") + "(np.trunc(" + order + "), " + x +
                    ")",
                kAtom};
      case EquationForm::kGnuplot:
        if (!ordered) return {std::string(first ? "besj" : "besy") + order + "(" + x + ")", kAtom};
        return {std::string(first ? "besjn" : "besyn") + "(int(" + order + "), " + x + ")", kAtom};
      case EquationForm::kSpreadsheet:
        return {std::string(first ? "BESSELJ(" : "BESSELY(") + x + ", " + order + ")", kAtom};
      case EquationForm::kLatex:
        return {std::string(first ? "J" : "Y") + "_{" + order + "}\\left(" + x + "\\right)", kAtom};
    }
    return {};
  }

  // All forms clip t's integer part to 0 .. count - 1. In the spreadsheet, count 5 and t = 7.2
  // give INT 7, clipped to 4, plus 1, which is CHOOSE's fifth value.
  Out Steps(const Node& n) {
    const std::vector<double>& levels = n.levels;
    const std::size_t count = levels.size();
    const std::string t = Text(*n.args[0]).text;
    std::string list;
    for (std::size_t i = 0; i < count; ++i) list += (i ? ", " : "") + Number(levels[i]);
    switch (form_) {
      case EquationForm::kPython:
        return {"np.take([" + list + "], np.clip(np.floor(" + t + "), 0, " +
                    std::to_string(count - 1) + ").astype(int))",
                kAtom};
      case EquationForm::kGnuplot:
        return {Split(t, levels, 0, count), kAtom};
      case EquationForm::kSpreadsheet:
        // Returns an empty text and sets error. ExportEquation checks error only after the whole
        // tree is printed.
        if (count > 254) {
          error = "a spreadsheet formula chooses among at most 254 steps";
          return {};
        }
        return {"CHOOSE(MIN(MAX(INT(" + t + "), 0), " + std::to_string(count - 1) + ") + 1, " +
                    list + ")",
                kAtom};
      case EquationForm::kLatex:
        break;
    }
    // Splits the range into count equal intervals. The first is open below and the last open
    // above, matching the clipping. For example, 0 to 10 with 5 steps gives x < 2, 2 ≤ x < 4, and
    // so on up to x ≥ 8.
    std::string text = "\\begin{cases} ";
    const double width = (n.umax - n.umin) / static_cast<double>(count);
    for (std::size_t i = 0; i < count; ++i) {
      const std::string low = Number(n.umin + static_cast<double>(i) * width);
      const std::string high = Number(n.umin + static_cast<double>(i + 1) * width);
      std::string condition;
      if (count == 1)
        condition = "\\text{all } " + argument_;
      else if (i == 0)
        condition = argument_ + " < " + high;
      else if (i + 1 == count)
        condition = argument_ + " \\geq " + low;
      else
        condition = low + " \\leq " + argument_ + " < " + high;
      text += Number(levels[i]) + " & " + condition + (i + 1 < count ? " \\\\ " : " ");
    }
    return {text + "\\end{cases}", kAtom};
  }

  // gnuplot: the levels lo .. hi - 1 chosen by halves on t (a shallow
  // nesting for any number of steps).
  std::string Split(const std::string& t, const std::vector<double>& levels, std::size_t lo,
                    std::size_t hi) {
    if (hi - lo == 1) return Number(levels[lo]);
    const std::size_t mid = (lo + hi) / 2;
    return "(" + t + " < " + std::to_string(mid) + " ? " + Split(t, levels, lo, mid) + " : " +
           Split(t, levels, mid, hi) + ")";
  }

  EquationForm form_;
  std::string argument_;
  // Once set, it stays true for the rest of the printer's life.
  bool special_ = false;
};

// The regression family is checked first. Builders that find a malformed block return null without
// a reason, and only plug-ins and unknown methods set one here.
NodePtr TreeOf(const FuncParams& p, std::string& reason) {
  const int id = MethodOf(p);
  if (IsRegressionFamily(id)) return Regression(p);
  switch (id) {
    case method::kPieceLinear:
      return PieceLinear(p);
    case method::kLogistic1:
    case method::kLogistic2:
      return Logistic(p);
    case method::kFourier:
      return Fourier(p);
    case method::kNeural1:
    case method::kNeural2:
      return Neural(p);
    case method::kNonLinear:
      return NonLinear(p, reason);
    case method::kPlugin:
      reason = "the plug-in's function has no formula here";
      return nullptr;
    default:
      break;
  }
  reason = "the curve is not a formula of its argument";
  return nullptr;
}

}  // namespace

std::string_view EquationFormName(EquationForm form) {
  switch (form) {
    case EquationForm::kPython:
      return "python";
    case EquationForm::kGnuplot:
      return "gnuplot";
    case EquationForm::kSpreadsheet:
      return "spreadsheet";
    case EquationForm::kLatex:
      return "latex";
  }
  return "";
}

// A reverse lookup over kEquationForms; the name must match a form's key exactly, or the result is
// nullopt.
std::optional<EquationForm> EquationFormNamed(std::string_view name) {
  for (const EquationForm form : kEquationForms)
    if (EquationFormName(form) == name) return form;
  return std::nullopt;
}

// Display labels, as opposed to the lookup keys from EquationFormName.
std::string_view EquationFormCaption(EquationForm form) {
  switch (form) {
    case EquationForm::kPython:
      return "Python/numpy";
    case EquationForm::kGnuplot:
      return "gnuplot";
    case EquationForm::kSpreadsheet:
      return "Spreadsheet formula";
    case EquationForm::kLatex:
      return "LaTeX";
  }
  return "";
}

// The checks run in order: a valid vector, a built tree, finite numbers, then a successful print.
// The first failure leaves ok false, the text empty and reason set.
EquationText ExportEquation(const FuncParams& p, EquationForm form) {
  EquationText out;
  if (!IsValidParams(p)) {
    out.reason = "the function is not valid";
    return out;
  }
  NodePtr tree = TreeOf(p, out.reason);
  if (!tree) {
    if (out.reason.empty()) out.reason = "the function's block is malformed";
    return out;
  }
  if (!AllFinite(*tree)) {
    out.reason = "a coefficient is not a finite number";
    return out;
  }
  // With direction 1 the formula is in y, and the LaTeX left side becomes x.
  const bool reversed = DirectionOf(p) == 1;
  const std::string argument = reversed ? "y" : "x";
  Printer printer(form, argument);
  const std::string expression = printer.Print(tree);
  if (!printer.error.empty()) {
    out.reason = printer.error;
    return out;
  }
  switch (form) {
    case EquationForm::kPython: {
      out.text = "import numpy as np\n";
      if (printer.NeedsSpecial()) out.text += "from scipy import special\n";
      // A constant still answers an array with an array.
      const std::string value = UsesArgument(*tree)
                                    ? expression
                                    : "np.full(np.shape(" + argument + "), " + expression + ")";
      out.text += "\ndef f(" + argument + "):\n    return " + value + "\n";
      break;
    }
    case EquationForm::kGnuplot:
      // Defines a gnuplot function named f.
      out.text = "f(" + argument + ") = " + expression;
      break;
    case EquationForm::kSpreadsheet:
      // A cell formula, so it begins with "=" and reads its argument from A1.
      out.text = "=" + expression;
      break;
    case EquationForm::kLatex:
      // The left side names the dependent variable, y normally or x when reversed.
      out.text = std::string(reversed ? "x" : "y") + " = " + expression;
      break;
  }
  out.ok = true;
  return out;
}

}  // namespace tracemont
