// The compiled form of a cleaned formula: the text is read once into a flat
// list of instructions over a frame of doubles (variables, constants,
// intermediate values), which is then run at every evaluation.
//
// It computes exactly what the reference reader (formula_reader.h) computes:
// the same library calls on the same operands in the same order, so values
// agree bit for bit (NaN payloads aside, which the language does not fix),
// and the first error is the same one. Errors the reader raises while
// reading (a bad symbol, a missing comma) become a final "fail" instruction
// placed where the reader meets them, so errors that arise while computing
// what stands before them (a division by zero) still come first.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formula/formula_syntax.h"

namespace tracemont::formula {

class FormulaProgram {
 public:
  // Compiles `cleaned` (the output of CleanFormula) for the variables
  // `names`, which take frame slots 0 .. names.size() - 1 in that order.
  // Never throws on any text; an erroneous text compiles to a program that
  // fails with the reader's message.
  static FormulaProgram Compile(std::string_view cleaned, std::span<const std::string> names);

  // Number of doubles a frame holds.
  std::size_t FrameSize() const { return frameSize_; }
  // Sizes `frame` and loads the constants; the variables are then written to
  // frame[0 .. variable count - 1] before each Run.
  void PrepareFrame(std::vector<double>& frame) const;

  // Evaluates with the variables in `frame` (prepared by PrepareFrame).
  // Returns nullptr and sets `result` on success; otherwise returns the
  // message (owned by the program or static) and leaves `result` untouched.
  const std::string* Run(double* frame, double& result) const;

  // Block evaluation: up to kBlock points at once, each frame slot a row of
  // kBlock doubles (frame[slot * kBlock + i] for point i). Every point gets
  // the operations Run would make, in the same order, so the values agree
  // with Run bit for bit; only the loop over the points moves inside each
  // instruction.
  static constexpr std::size_t kBlock = 128;
  // Sizes `frame` for a block and loads the constants into their rows; the
  // variables' rows are then written before each RunBlock.
  void PrepareBlock(std::vector<double>& frame) const;
  // Evaluates points 0 .. count - 1 (count <= kBlock); failed[i] becomes 1
  // where Run fails for point i, else 0. The values are in the result row.
  void RunBlock(double* frame, std::size_t count, std::uint8_t* failed) const;
  const double* ResultRow(const double* frame) const { return frame + result_ * kBlock; }

  // Forward-mode derivatives. Beside every slot the block carries its
  // partial derivatives with respect to kInputs inputs, in rows
  // partials[(slot * kInputs + k) * kBlock + i]: the caller seeds the
  // variables' rows, the constants' rows are 0, and each instruction
  // applies the chain rule to its operands'. The values are RunBlock's.
  static constexpr std::size_t kInputs = 4;
  // False when the text uses a function without a derivative here
  // (factorial, gamma, beta): such texts are differentiated numerically.
  bool Differentiable() const { return differentiable_; }
  // Sizes `partials` for a block and zeroes it.
  void PreparePartials(std::vector<double>& partials) const;
  void RunBlockWithPartials(double* frame, double* partials, std::size_t count,
                            std::uint8_t* failed) const;
  // The inputs (bit k for input k) the result depends on.
  unsigned InputMask() const { return slotInputs_.empty() ? 0u : slotInputs_[result_]; }
  // Row of the result's partial derivative with respect to input k.
  const double* ResultPartials(const double* partials, std::size_t k) const {
    return partials + (result_ * kInputs + k) * kBlock;
  }

  // Instruction count (for tests of the optimisations).
  std::size_t Size() const { return code_.size(); }


  enum class Op : std::uint8_t {
    kNeg, kAdd, kSub, kMul, kDiv, kMod, kPow,
    kAbs, kAsin, kAcos, kAtan, kBesselJ0, kBesselJ1, kBesselY0, kBesselY1, kCos, kCosh,
    kExp, kInt, kLn, kLog, kSqrt, kSin, kSinh, kTan, kTanh, kFactorial, kGamma,
    kBesselJn, kBesselYn, kBeta, kMax, kMin, kNormal,
    kFail,  // b: the Fault, or Fault::kNone for the program's own message
  };
  struct Instr {
    Op op;
    std::uint32_t dst;
    std::uint32_t a;
    std::uint32_t b;
  };

  // The program as it stands, for readers that rebuild the expression
  // (writing the formula in another language): every slot is written by at
  // most one instruction, before it is read.
  const std::vector<Instr>& Code() const { return code_; }
  // The constants' slots and values.
  const std::vector<std::pair<std::uint32_t, double>>& Constants() const { return constants_; }
  std::uint32_t ResultSlot() const { return result_; }
  // The text did not read (the program ends in a failing instruction).
  bool Failed() const { return !code_.empty() && code_.back().op == Op::kFail; }

 private:
  friend class FormulaCompiler;

  // The values of one instruction over a block; false for a failing
  // instruction (every point fails).
  bool BlockStep(const Instr& in, double* f, std::size_t count, std::uint8_t* failed) const;

  std::vector<Instr> code_;
  std::vector<std::pair<std::uint32_t, double>> constants_;  // slot, value
  std::size_t frameSize_ = 0;
  std::uint32_t result_ = 0;
  std::string message_;  // of a reading error
  bool differentiable_ = true;
  // Per slot, the inputs its value depends on (bit k for input k): rows of
  // other inputs' partials stay 0 and are never computed.
  std::vector<std::uint8_t> slotInputs_;
};

}  // namespace tracemont::formula
