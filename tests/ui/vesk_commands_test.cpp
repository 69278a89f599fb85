// Vesk's three plot commands against a recorded plot: the calls they make
// by dispatch id, with the types and values the container sends, and the
// rules that turn what they read into what they write.
#include <QtTest>
#include <map>

#include "automation/dispatch_codes.h"
#include "vesk/plot_commands.h"

using namespace vesk;
using tracemont::CallResult;
using tracemont::Variant;
namespace invoke = tracemont::invoke;
namespace vt = tracemont::vt;

namespace {

// One call exactly as the fake received it, compared field by field against what each command must
// send.
struct Recorded {
  int id;
  std::uint16_t kind;
  std::vector<Variant> args;
};

// A plot that answers from a table: each dispatch id gives a value, and
// outputs are filled from `outputs` by id.
class FakePlot {
 public:
  // Every call in the order it arrived, including those made through a wrapping invoker.
  std::vector<Recorded> calls;
  // The return value for each dispatch id; an id missing from this map answers Long(0).
  std::map<int, Variant> results;
  // The value put back into each by-reference argument of a call with that id; without an entry,
  // the argument is echoed unchanged.
  std::map<int, Variant> outputs;
  // SelectedGetDot succeeds this many times.
  int dotsLeft = 0;

  // The invoker captures this, so the FakePlot must outlive every call made through it. Each call
  // succeeds. Only by-reference argument slots get outputs; the other slots of outs stay empty
  // Variants.
  Invoker Calls() {
    return [this](int id, std::uint16_t kind, const std::vector<Variant>& args) {
      calls.push_back({id, kind, args});
      CallResult r;
      r.ok = true;
      r.value = results.count(id) ? results[id] : Variant::Long(0);
      r.outs.resize(args.size());
      for (std::size_t i = 0; i < args.size(); ++i) {
        if (!args[i].IsByRef()) continue;
        r.outs[i] = outputs.count(id) ? outputs[id].ByRef() : args[i];
        if (id == dispid::kSelectedGetDot) r.outs[i] = Variant::Double(dotsLeft * 10.0 + i).ByRef();
      }
      // Returns 0 while dotsLeft was still positive, and 1 after that. With dotsLeft 1, the first
      // call gives 0 and the second gives 1.
      if (id == dispid::kSelectedGetDot) r.value = Variant::Long(dotsLeft-- > 0 ? 0 : 1);
      return r;
    };
  }
  std::vector<int> Ids() const {
    std::vector<int> ids;
    for (const Recorded& c : calls) ids.push_back(c.id);
    return ids;
  }
  // Searches backwards so the latest call with that id is returned, or nullptr if it was never
  // made.
  const Recorded* Last(int id) const {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->id == id) return &*it;
    return nullptr;
  }
};

}  // namespace

class VeskCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  // DotsNew answers 7, so both series ids come back as 7, and that id is the first argument of
  // every point added.
  void addPointsMakesTheTwoSeries() {
    FakePlot plot;
    plot.results[dispid::kDotsNew] = Variant::Long(7);
    const AddPointsResult made = AddPoints(plot.Calls());
    QCOMPARE(made.byOne, 7);
    QCOMPARE(made.atOnce, 7);
    // DotsNew, 20 x (DotsAddPoint, DotsUpdate), DotsNew, DotsAddPoints, DotsUpdate.
    QCOMPARE(plot.calls.size(), std::size_t(1 + 40 + 3));
    const Recorded& first = plot.calls[0];
    QCOMPARE(first.id, dispid::kDotsNew);
    QCOMPARE(first.args,
             (std::vector<Variant>{Variant::Short(1), Variant::Short(2), Variant::Short(25),
                                   Variant::Double(1.0), Variant::String("By one")}));
    // Index 39 is 1 plus 2 times 19: the twentieth DotsAddPoint, with y = 7 - 0.35 * 19 = 0.35.
    QCOMPARE(plot.calls[39].args,
             (std::vector<Variant>{Variant::Long(7), Variant::Double(5.75),
                                   Variant::Double(7 - 0.35 * 19), Variant::Double(19)}));
    // Index 41 is the second DotsNew, right after the first series' 40 add and update calls.
    const Recorded& second = plot.calls[41];
    QCOMPARE(second.args[4], Variant::String("At once"));
    QCOMPARE(second.args[0], Variant::Short(2));
    QCOMPARE(second.args[2], Variant::Short(20));
    const Recorded& array = plot.calls[42];
    QCOMPARE(array.id, dispid::kDotsAddPoints);
    QCOMPARE(array.args[1], Variant::Short(3));
    QCOMPARE(array.args[2].Type(), vt::kPointArray);
    QCOMPARE(array.args[2].LowerBound(), 0);
    // The array holds 3000 numbers, starting 4.0 and 5.0 and ending 999.0.
    const std::vector<double>& xyz = array.args[2].Numbers();
    QCOMPARE(xyz.size(), std::size_t(3000));
    QCOMPARE(xyz[0], 4.0);
    QCOMPARE(xyz[1], 5.0);
    QCOMPARE(xyz[2999], 999.0);
    QCOMPARE(plot.calls.back().id, dispid::kDotsUpdate);
  }

  void addPointsSkipsASeriesThatWasNotMade() {
    FakePlot plot;
    // A DotsNew answer of -1 means no series was made, so no points or updates follow for either
    // series.
    plot.results[dispid::kDotsNew] = Variant::Long(-1);
    const AddPointsResult made = AddPoints(plot.Calls());
    QCOMPARE(made.byOne, -1);
    QCOMPARE(plot.Ids(), (std::vector<int>{dispid::kDotsNew, dispid::kDotsNew}));
  }

  // Below 10 selected points one read each (the last point first); from 10
  // one array read of 3n doubles labelled 0x2011, then SelectedGetStop.
  void getPointsReadsOneByOneBelowTen() {
    // The start call reports 9 points and nine dot reads succeed. That gives 27 values, three per
    // point, and 10 calls with no stop call.
    FakePlot nine;
    nine.results[dispid::kSelectedGetStart] = Variant::Long(9);
    nine.dotsLeft = 9;
    const GetPointsResult few = GetPoints(nine.Calls());
    QCOMPARE(few.count, 9);
    QVERIFY(!few.oneArray);
    QCOMPARE(few.values.size(), std::size_t(27));
    QCOMPARE(nine.calls.size(), std::size_t(1 + 9));
    QVERIFY(!nine.Last(dispid::kSelectedGetStop));

    FakePlot ten;
    ten.results[dispid::kSelectedGetStart] = Variant::Long(10);
    // Every by-ref argument of SelectedGetDots comes back as 30 copies of 2.5, the 3 * 10 numbers
    // for ten points.
    ten.outputs[dispid::kSelectedGetDots] = Variant::Numbers(std::vector<double>(30, 2.5));
    const GetPointsResult many = GetPoints(ten.Calls());
    QVERIFY(many.oneArray);
    QCOMPARE(many.values, std::vector<double>(30, 2.5));
    QCOMPARE(ten.Ids(), (std::vector<int>{dispid::kSelectedGetStart, dispid::kSelectedGetDots,
                                          dispid::kSelectedGetStop}));
    // The array goes out by reference as argument 1, already sized to 30 elements.
    const Variant& sent = ten.calls[1].args[1];
    QCOMPARE(sent.Type(), std::uint16_t(vt::kPointArray | vt::kByRef));
    QCOMPARE(sent.ElementCount(), std::size_t(30));

    FakePlot none;
    // With no start result, the default Long(0) means zero points, so no reads and no stop call
    // follow.
    GetPoints(none.Calls());
    QCOMPARE(none.Ids(), std::vector<int>{dispid::kSelectedGetStart});
  }

  // A server that keeps saying yes gets no more reads than it has points.
  void getPointsStopsAtTheCount() {
    FakePlot liar;
    liar.results[dispid::kSelectedGetStart] = Variant::Long(3);
    // The reads are bounded by the count of 3: three reads give 9 values, though 1000 reads would
    // succeed.
    liar.dotsLeft = 1000;
    QCOMPARE(GetPoints(liar.Calls()).values.size(), std::size_t(9));
  }

  void changePropertiesDoublesAndWraps() {
    struct Case {
      std::int16_t width;
      double aspect;
      std::int16_t newWidth;
      double newAspect;
    };
    // The expected writes: width 30 goes to 5, 20 to 40 and 25 to 50; aspect 6.0 goes to 0.25, 1.0
    // to 2.0 and 5.0 to 10.0.
    const Case cases[] = {{30, 6.0, 5, 0.25}, {20, 1.0, 40, 2.0}, {25, 5.0, 50, 10.0}};
    for (const Case& c : cases) {
      FakePlot plot;
      plot.outputs[dispid::kDotsWidthGet] = Variant::Short(c.width);
      plot.outputs[dispid::kDotsAspectGet] = Variant::Double(c.aspect);
      plot.outputs[dispid::kDotsColorNumGet] = Variant::Short(2);
      plot.outputs[dispid::kDotsShapeGet] = Variant::Short(1);
      ChangeProperties(plot.Calls(), 11, 1200, 800);
      QCOMPARE(plot.Last(dispid::kDotsWidthSet)->args,
               (std::vector<Variant>{Variant::Long(11), Variant::Short(c.newWidth)}));
      QCOMPARE(plot.Last(dispid::kDotsAspectSet)->args[1], Variant::Double(c.newAspect));
      // Colour 2 goes to 3 and shape 1 to 2 in every case.
      QCOMPARE(plot.Last(dispid::kDotsColorNumSet)->args[1], Variant::Short(3));
      QCOMPARE(plot.Last(dispid::kDotsShapeSet)->args[1], Variant::Short(2));
      // The first call is a property put of the document width, 1200; the last is DocUpdate.
      QCOMPARE(plot.calls.front().id, dispid::kDocWidth);
      QCOMPARE(plot.calls.front().kind, invoke::kPropertyPut);
      QCOMPARE(plot.calls.front().args, std::vector<Variant>{Variant::Long(1200)});
      QCOMPARE(plot.Last(dispid::kAxeYstart)->args, std::vector<Variant>{Variant::Double(-2.0)});
      QCOMPARE(plot.Last(dispid::kDotsNameSet)->args[1], Variant::String("new name"));
      QCOMPARE(plot.Last(dispid::kDotsShowLine)->args[1], Variant::Short(1));
      QCOMPARE(plot.calls.back().id, dispid::kDocUpdate);
    }
  }

  // Nothing read (a plot without that series): the defaults 0, 0, 10 and
  // 1.0 are the starting values.
  void changePropertiesStartsFromTheDefaults() {
    FakePlot plot;
    // Forwards to the fake, so calls are still recorded in plot, but blanks every output as if no
    // property could be read.
    Invoker failing = [&plot](int id, std::uint16_t kind, const std::vector<Variant>& args) {
      CallResult r = plot.Calls()(id, kind, args);
      for (Variant& out : r.outs) out = Variant();
      return r;
    };
    ChangeProperties(failing, 0, 1200, 800);
    // The defaults go through the same rules: colour 0 and shape 0 become 1, width 10 becomes 20,
    // and aspect 1.0 becomes 2.0.
    QCOMPARE(plot.Last(dispid::kDotsColorNumSet)->args[1], Variant::Short(1));
    QCOMPARE(plot.Last(dispid::kDotsShapeSet)->args[1], Variant::Short(1));
    QCOMPARE(plot.Last(dispid::kDotsWidthSet)->args[1], Variant::Short(20));
    QCOMPARE(plot.Last(dispid::kDotsAspectSet)->args[1], Variant::Double(2.0));
  }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(VeskCommandsTest)
#include "vesk_commands_test.moc"
