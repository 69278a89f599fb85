// One guard against dialog feedback loops. While a panel writes its controls
// from the document, the controls' change handlers must not write the same
// values back (and take undo snapshots, mark the document modified, ...).
//
//   FeedbackGuard feedback_;                       // member of the panel
//   { const auto filling = feedback_.Hold(); fill the controls; }
//   void OnChanged() { if (feedback_.Active()) return; write back; }
//
// Holds nest (a fill that calls another fill stays guarded to the end) and
// end with their scope, also when the filling code leaves early.
#pragma once

namespace tracemont {

class FeedbackGuard {
 public:
  class [[nodiscard]] Hold {
   public:
    explicit Hold(FeedbackGuard& guard) : guard_(guard) { ++guard_.depth_; }
    ~Hold() { --guard_.depth_; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    FeedbackGuard& guard_;
  };

  // The controls are being filled from the document until the hold ends.
  Hold Filling() { return Hold(*this); }
  // Whether a change now comes from filling rather than from the user.
  bool Active() const { return depth_ > 0; }

 private:
  int depth_ = 0;
};

}  // namespace tracemont
