// Drovik, the automation sample: the calls each command makes, in order and
// with the types it passes, the rule that the first failing call ends a
// command, the list it fills from what it reads back, and its window (run
// against a recording object in place of a Tracemont).
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <map>

#include "automation/dispatch_codes.h"
#include "drovik/button_pictures.h"
#include "drovik/drovik_window.h"
#include "drovik/sample_commands.h"
#include "drovik/variant_values.h"
#include "drovik/window_layout.h"
#include "drovik/written_lines.h"

using namespace tracemont;
using namespace tracemont::drovik;

namespace {

// One recorded call: its invoke kind, the member and the arguments; Text formats it through
// DescribeCall, in the form the expected strings take, such as call DotsUpdate(long 7).
struct Made {
  std::uint16_t kind;
  std::string member;
  std::vector<Variant> args;
  std::string Text() const { return DescribeCall(kind, member, args); }
};

// Records every call and answers from a table; the n-th call of one member
// can be made to fail.
class RecordingObject : public AutomationObject {
 public:
  // Every call in order, including the one that then throws.
  std::vector<Made> made;
  // Answers by member name; a member missing from the table answers an empty Variant.
  std::map<std::string, Variant> answers;
  // failing names the member that throws, and failingTime counts its calls down: with 5, only the
  // fifth call of that member throws, since the counter then passes zero and never reaches it
  // again.
  std::string failing;
  int failingTime = 1;
  // Receives the calls made when the object goes.
  std::vector<std::string>* lastCalls = nullptr;

  // Copies the recorded texts out, so a test can see calls made by an owner that destroys the
  // object, such as AppQuit on closing.
  ~RecordingObject() override {
    if (lastCalls) *lastCalls = Texts();
  }
  Variant Call(const std::string& member, const std::vector<Variant>& args) override {
    return Record(invoke::kMethod, member, args);
  }
  Variant Get(const std::string& property) override {
    return Record(invoke::kPropertyGet, property, {});
  }
  // The value is recorded as the single argument, so the text reads put Name = value.
  void Put(const std::string& property, const Variant& value) override {
    Record(invoke::kPropertyPut, property, {value});
  }

  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Made& m : made) texts.push_back(m.Text());
    return texts;
  }
  const Made* Find(const std::string& text) const {
    for (const Made& m : made)
      if (m.Text() == text) return &m;
    return nullptr;
  }
  // Counts calls of a member whatever their kind.
  int Count(const std::string& member) const {
    int n = 0;
    for (const Made& m : made) n += m.member == member;
    return n;
  }

 private:
  // The call is recorded before it may throw, so a failing call is counted in made.
  Variant Record(std::uint16_t kind, const std::string& member, std::vector<Variant> args) {
    made.push_back({kind, member, std::move(args)});
    if (member == failing && --failingTime == 0) throw AutomationFailure(member + ": refused");
    const auto it = answers.find(member);
    return it == answers.end() ? Variant() : it->second;
  }
};

// ResetPointList clears the rows and counts resets, so a test sees both the reset and only the
// rows added after the last one.
struct RecordingView : SampleView {
  std::vector<std::string> lines;
  std::vector<std::vector<std::string>> rows;
  int resets = 0;
  void WriteLine(const std::string& text) override { lines.push_back(text); }
  void ResetPointList() override {
    ++resets;
    rows.clear();
  }
  void AddPointRow(const std::string& x, const std::string& y, const std::string& z) override {
    rows.push_back({x, y, z});
  }
};

// The points of an ArrayVar read: X, Y, Z each, then three empty elements.
Variant Buffer(const std::vector<double>& xyz, bool emptyTail = true) {
  std::vector<Variant> items;
  for (double v : xyz) items.push_back(Variant::Double(v));
  // With emptyTail false the list ends with the last coordinate: two points give 6 items.
  if (emptyTail) items.resize(items.size() + 3);
  return Variant::Items(std::move(items));
}

using Strings = std::vector<std::string>;

}  // namespace

class DrovikTest : public QObject {
  Q_OBJECT

 private slots:
  // Twenty points at (0.3 i, 0.4 i), each followed by DotsUpdate, and a last DotsUpdate: 1 + 40 +
  // 1 = 42 calls.
  void addOneSendsTwentyPointsEachFollowedByAnUpdate() {
    RecordingObject doc;
    doc.answers["DotsNew"] = Variant::Long(7);
    RecordingView view;
    SampleCommands commands(view);
    commands.SetObject(&doc);
    QVERIFY(commands.AddOne());

    Strings expected{"call DotsNew(short 1, short 1, short 50, short 1, string \"Norl_point\")"};
    for (int i = 1; i <= 20; ++i) {
      expected.push_back("call DotsAddPoint(long 7, double " + NumberText(i * 0.3) + ", double " +
                         NumberText(i * 0.4) + ", short 0)");
      expected.push_back("call DotsUpdate(long 7)");
    }
    expected.push_back("call DotsUpdate(long 7)");
    QCOMPARE(doc.Texts(), expected);
    // The values are the products themselves, not their rounded texts.
    QCOMPARE(doc.made[5].args[1], Variant::Double(3 * 0.3));
    QVERIFY(view.lines.empty());
  }

  // 1501 elements: 500 points of three doubles and one empty element, from index 0.
  void addArraySendsOneArrayOfVariantsWithAnEmptyLastElement() {
    RecordingObject doc;
    doc.answers["DotsNew"] = Variant::Long(9);
    RecordingView view;
    SampleCommands commands(view);
    commands.SetObject(&doc);
    QVERIFY(commands.AddArray());
    QCOMPARE(doc.Texts(),
             (Strings{"call DotsNew(short 2, short 2, short 20, short 1, string \"Norl_series\")",
                      "put ArrayId = long 9", "put ArrayVar = array of 1501 variants (0 to 1500)",
                      "call DotsUpdate(long 9)"}));
    const Variant& array = doc.made[2].args.front();
    QCOMPARE(array.Type(), vt::kVariantArray);
    QCOMPARE(array.LowerBound(), 0);
    const std::vector<Variant>& e = array.Items();
    // Point k has X = 8k/500, Y = 5k/500 and Z = k for k = 1 to 500; the first three elements are
    // k = 1, elements 1497 to 1499 are k = 500.
    QCOMPARE(e[0], Variant::Double(8.0 / 500));
    QCOMPARE(e[1], Variant::Double(5.0 / 500));
    QCOMPARE(e[2], Variant::Double(1));
    QCOMPARE(e[1497], Variant::Double(500 * (8.0 / 500)));
    QCOMPARE(e[1498], Variant::Double(500 * (5.0 / 500)));
    QCOMPARE(e[1499], Variant::Double(500));
    QVERIFY(e[1500].IsEmpty());
  }

  void propertiesAndDigitizeMakeTheirCallsAndDigitizeGoesOnWithoutAPoint() {
    RecordingObject doc;
    doc.answers["AxeXstart"] = Variant::Double(0.5);
    doc.answers["AxeXscale"] = Variant::Double(2);
    doc.answers["AxeYstart"] = Variant::Double(1);
    doc.answers["AxeYscale"] = Variant::Double(0.5);
    doc.answers["ClipNewRect"] = Variant::Long(4);
    // An answer of -1 still leads to the colour and width calls on id -1 and a DocUpdate, with no
    // line written.
    doc.answers["DotsFromPict"] = Variant::Long(-1);  // nothing digitized
    RecordingView view;
    SampleCommands commands(view);
    commands.SetObject(&doc);
    QVERIFY(commands.Properties());
    QVERIFY(commands.Digitize("/opt/drovik/money.gif"));
    // With x0 = 0.5 and kx = 2 the rectangle's right edge is 0.5 + 10 * 2 = 20.5, the sum that
    // overflows in the read-back test below.
    QCOMPARE(doc.Texts(),
             (Strings{"put DocTitle = string \"From Norl title\"", "put AxeXscale = short 2",
                      "call DocUpdate()", "put DocTitle = string \"Digitize Now\"",
                      "put DocPictFileName = string \"/opt/drovik/money.gif\"",
                      "put DocPictIs = bool true", "get AxeXstart", "get AxeXscale",
                      "get AxeYstart", "get AxeYscale",
                      "call ClipNewRect(short 2, double 2.5, double 3, double 20.5, double 5)",
                      "call ClipSelect(long 4, short 1)",
                      "call DotsFromPict(short 1, short 20, string \"FromPict\")",
                      "call DotsColorNumSet(long -1, short 2)",
                      "call DotsWidthSet(long -1, short 10)", "call DocUpdate()"}));
    QCOMPARE(doc.made[5].args.front().Int(), -1);  // true is all bits set
    QVERIFY(view.lines.empty());
  }

  void getMakesTheTestAreaAndListsWhatItReadsBack_data() {
    // count is SelectedGetStart's answer, buffer the ArrayVar read back, bound the line written
    // and rows the points listed.
    QTest::addColumn<int>("count");
    QTest::addColumn<Variant>("buffer");
    QTest::addColumn<QString>("bound");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("no point: only the empty element") << 0 << Buffer({}) << "ub 2" << QStringList{};
    // Twelve values plus the three empty elements make 15 items, so the upper bound is 14.
    QTest::newRow("4 points: t = 5, n stays 4")
        << 4 << Buffer({1.5, 6, 0, 2.7, 5.5, 7, 0.1 * 3, 4, 1, 5, 2, 500}) << "ub 14"
        << QStringList{"1.5 6 0", "2.7 5.5 7", "0.3 4 1", "5 2 500"};
    QTest::newRow("more counted than sent: n = t")
        << 5 << Buffer({1, 2, 3, 4, 5, 6}, false) << "ub 5" << QStringList{"1 2 3", "4 5 6"};
    // The server sends at most a bound number of points, then the empty
    // one, which is not listed.
    QTest::newRow("more buffered than sent: the empty point is not a row")
        << 12000 << Buffer({1, 2, 3, 4, 5, 6}) << "ub 8" << QStringList{"1 2 3", "4 5 6"};
    QTest::newRow("texts and whole numbers as the server sends them")
        << 1
        << Variant::Items(
               {Variant::String("a"), Variant::Long(2), Variant::String("7.5"), {}, {}, {}})
        << "ub 5" << QStringList{"a 2 7.5"};
  }

  // Get makes a 13-element area of four corners and an empty element, selects it, reads the points
  // back, writes the buffer's upper bound and lists the points.
  void getMakesTheTestAreaAndListsWhatItReadsBack() {
    QFETCH(int, count);
    QFETCH(Variant, buffer);
    QFETCH(QString, bound);
    QFETCH(QStringList, rows);
    RecordingObject doc;
    doc.answers["ClipNewEmptyRgn"] = Variant::Long(3);
    doc.answers["SelectedGetStart"] = Variant::Long(count);
    doc.answers["ArrayVar"] = buffer;
    RecordingView view;
    SampleCommands commands(view);
    commands.SetObject(&doc);
    QVERIFY(commands.Get());

    QCOMPARE(doc.Texts(),
             (Strings{"call ClipNewEmptyRgn(short 1)", "put ArrayId = long 3",
                      "put ArrayVar = array of 13 variants (0 to 12)",
                      "call ClipSelect(long 3, short 1)", "call SelectedGetStart(short 0)",
                      "get ArrayVar", "call SelectedGetStop(short 0)"}));
    const std::vector<Variant>& area = doc.made[2].args.front().Items();
    // Four corners as X, Y, Z triples with Z running 0 to 3.
    const double corners[] = {1, 5, 0, 5, 8, 1, 7, 5, 2, 5, 1, 3};
    for (int k = 0; k < 12; ++k) QCOMPARE(area[k], Variant::Double(corners[k]));
    QVERIFY(area[12].IsEmpty());

    QCOMPARE(view.resets, 1);
    // The written line is the buffer's upper bound, its item count minus one.
    QCOMPARE(view.lines, Strings{bound.toStdString()});
    QStringList listed;
    for (const auto& row : view.rows)
      listed << QString::fromStdString(row[0] + " " + row[1] + " " + row[2]);
    QCOMPARE(listed, rows);
  }

  // The first failing call ends the command with "error " and its
  // description; what came before stays made, nothing after is made.
  void theFirstFailingCallEndsTheCommand_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<int>("time");
    QTest::addColumn<int>("calls");  // made, the failing one included
    QTest::addColumn<QStringList>("lines");
    // Ten calls: DotsNew, four AddPoint and Update pairs, then the fifth DotsAddPoint.
    QTest::newRow("S4 at its fifth point")
        << "AddOne"
        << "DotsAddPoint" << 5 << 10 << QStringList{"error DotsAddPoint: refused"};
    // Three calls: DotsNew, put ArrayId, then the failing put ArrayVar.
    QTest::newRow("S5 at the array")
        << "AddArray"
        << "ArrayVar" << 1 << 3 << QStringList{"error ArrayVar: refused"};
    QTest::newRow("S6 at the scale")
        << "Properties"
        << "AxeXscale" << 1 << 2 << QStringList{"error AxeXscale: refused"};
    // Ten calls: three puts, the four axis reads, ClipNewRect, ClipSelect and the failing
    // DotsFromPict.
    QTest::newRow("S7 at the digitizing")
        << "Digitize"
        << "DotsFromPict" << 1 << 10 << QStringList{"error DotsFromPict: refused"};
    // A failure inside the test area is written and the reading goes on.
    QTest::newRow("S8 at the test area")
        << "Get"
        << "ClipNewEmptyRgn" << 1 << 4 << QStringList{"error ClipNewEmptyRgn: refused", "ub 2"};
    // Five calls: ClipNewEmptyRgn, the two puts, ClipSelect and the failing SelectedGetStart.
    QTest::newRow("S8 at the reading")
        << "Get"
        << "SelectedGetStart" << 1 << 5 << QStringList{"error SelectedGetStart: refused"};
  }

  void theFirstFailingCallEndsTheCommand() {
    QFETCH(QString, command);
    QFETCH(QString, failing);
    QFETCH(int, time);
    QFETCH(int, calls);
    QFETCH(QStringList, lines);
    RecordingObject doc;
    doc.answers["DotsNew"] = Variant::Long(2);
    doc.answers["ArrayVar"] = Buffer({});
    doc.failing = failing.toStdString();
    doc.failingTime = time;
    RecordingView view;
    SampleCommands commands(view);
    commands.SetObject(&doc);
    const std::map<QString, std::function<bool()>> run{
        {"AddOne", [&] { return commands.AddOne(); }},
        {"AddArray", [&] { return commands.AddArray(); }},
        {"Properties", [&] { return commands.Properties(); }},
        {"Digitize", [&] { return commands.Digitize("money.gif"); }},
        {"Get", [&] { return commands.Get(); }}};
    // Only Get after a failed test area returns true; every other case here returns false.
    const bool ended = run.at(command)();
    QCOMPARE(ended, command == "Get" && failing == "ClipNewEmptyRgn");
    QCOMPARE(int(doc.made.size()), calls);
    QCOMPARE(doc.Count(failing.toStdString()), time);
    // When the command ended, the last call made is the failing one, so nothing followed it.
    if (!ended) QCOMPARE(doc.made.back().member, failing.toStdString());
    QStringList written;
    for (const std::string& line : view.lines) written << QString::fromStdString(line);
    QCOMPARE(written, lines);
  }

  // A read-back value of the wrong type ends the command right after the read: a string for
  // AxeXstart, a long for ArrayVar.
  void readBackValuesThatDoNotFitEndTheCommand() {
    RecordingObject doc;
    doc.answers["AxeXstart"] = Variant::String("left");
    doc.answers["ArrayVar"] = Variant::Long(0);
    RecordingView view;
    SampleCommands commands(view);
    commands.SetObject(&doc);
    QVERIFY(!commands.Digitize("money.gif"));
    QCOMPARE(doc.made.back().Text(), std::string("get AxeXstart"));
    QVERIFY(!commands.Get());  // ArrayVar read no array
    QCOMPARE(doc.made.back().Text(), std::string("get ArrayVar"));
    doc.answers["AxeXstart"] = Variant::Double(1e308);
    doc.answers["AxeXscale"] = Variant::Double(1e308);
    QVERIFY(!commands.Digitize("money.gif"));  // x0 + 10 kx overflows
    // All four axis values are read before the rectangle is worked out, so the overflow ends the
    // command after get AxeYscale.
    QCOMPARE(doc.made.back().Text(), std::string("get AxeYscale"));
    QCOMPARE(view.lines.size(), std::size_t(3));
    for (const std::string& line : view.lines) QVERIFY(line.starts_with("error "));
    // The third written line names the overflow.
    QVERIFY(view.lines[2].find("Overflow") != std::string::npos);
  }

  void withoutAnObjectEveryCommandSaysWhyAndClosingSaysNothing() {
    RecordingView view;
    SampleCommands commands(view);
    commands.SetObject(nullptr, "no Tracemont document (no program serves Tracemont.Document)");
    // AddOne and SetVisible write one line each, Get two and Close none: four lines, each the
    // error with the reason given to SetObject.
    QVERIFY(!commands.AddOne());
    QVERIFY(!commands.SetVisible(true));
    QVERIFY(!commands.Get());
    commands.Close();
    // Get writes twice: its test area fails and it goes on to the reading.
    QCOMPARE(view.lines,
             Strings(4, "error no Tracemont document (no program serves Tracemont.Document)"));

    RecordingObject doc;
    doc.failing = "AppQuit";
    commands.SetObject(&doc);
    // Close still calls AppQuit, but its failure writes no line.
    commands.Close();
    QCOMPARE(view.lines.size(), std::size_t(4));
    QCOMPARE(doc.Texts(), Strings{"call AppQuit()"});
  }

  void theWindowHasItsControlsWherePressesFindThem() {
    // The factory gives no object and Open is never called; only the window's controls and layout
    // are checked.
    DrovikWindow window([] { return OpenedObject{}; });
    QCOMPARE(window.windowTitle(), QStringLiteral("Tracemont automation, sample 1"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const struct {
      const char* name;
      const char* caption;
      const char* tip;
      int slot;
    } controls[] = {
        {"TestAddOne", "Add One", "Add 20 points on one", layout::kAddOne},
        {"TestAddArray", "Add Array", "Add 500 points at once", layout::kAddArray},
        {"TestProp", "Properties", "Change plot tile and scales", layout::kProperties},
        {"Digitize", "Digitize", "Add picture and digitize it", layout::kDigitize},
        {"TestGet", "Get", "Create new area and get all points selected", layout::kGet},
        {"CheckVisible", "Visible Tracemont", "Show/Hide Tracemont", layout::kVisible},
    };
    for (const auto& c : controls) {
      auto* button = window.findChild<QAbstractButton*>(c.name);
      QVERIFY2(button, c.name);
      QCOMPARE(button->text(), QString(c.caption));
      QCOMPARE(button->toolTip(), QString(c.tip));
      const QPoint centre = button->mapTo(&window, button->rect().center());
      // Each centre must be within a pixel of its slot and of the row's centre line, and every
      // control but the Visible box carries a 16 by 15 icon.
      QVERIFY2(std::abs(centre.x() - layout::SlotCentreX(c.slot)) <= 1, c.name);
      QVERIFY2(std::abs(centre.y() - layout::kRowCentreY) <= 1, c.name);
      if (c.slot != layout::kVisible) {
        QCOMPARE(button->iconSize(), QSize(16, 15));
        QVERIFY(!button->icon().isNull());
      }
    }
    // Every button picture up to ButtonPicture::kGet is 16 by 15 in RGB888.
    for (int p = 0; p <= static_cast<int>(ButtonPicture::kGet); ++p) {
      const QImage picture = DrawButtonPicture(static_cast<ButtonPicture>(p));
      QCOMPARE(picture.size(), QSize(16, 15));
      QCOMPARE(picture.format(), QImage::Format_RGB888);
    }
    auto* list = window.findChild<QTreeWidget*>("ListView1");
    QVERIFY(list);
    QCOMPARE(list->columnCount(), 3);
  }

  void theWindowDrivesItsObjectFromOpeningToClosing() {
    Strings lastCalls;
    RecordingObject* doc = nullptr;
    // The factory keeps a raw pointer to the object it hands over, so the test can inspect the
    // object the window then owns; lastCalls gets its calls when the window destroys it.
    DrovikWindow window([&] {
      auto object = std::make_unique<RecordingObject>();
      doc = object.get();
      doc->lastCalls = &lastCalls;
      doc->answers["SelectedGetStart"] = Variant::Long(1);
      doc->answers["ArrayVar"] = Buffer({2.5, 3, 0});
      return OpenedObject{std::move(object), {}};
    });
    window.Open();
    QVERIFY(doc);
    // Opening makes one call, AppInit(1), and ticks the Visible box to match.
    QCOMPARE(doc->Texts(), Strings{"call AppInit(short 1)"});
    auto* visible = window.findChild<QCheckBox*>("CheckVisible");
    QVERIFY(visible->isChecked());  // AppInit(1) showed Tracemont's window
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Get twice: one set of columns, the rows of the last reading.
    auto* list = window.findChild<QTreeWidget*>("ListView1");
    // Two presses of Get: the list keeps its three columns and holds only the row of the last
    // reading.
    for (int i = 0; i < 2; ++i)
      QTest::mouseClick(window.findChild<QPushButton*>("TestGet"), Qt::LeftButton);
    QCOMPARE(list->columnCount(), 3);
    QCOMPARE(list->headerItem()->text(2), QStringLiteral("Z"));
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("2.5"));
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("3"));
    // The first column takes a third of the viewport's width, within a pixel.
    QVERIFY(std::abs(list->header()->sectionSize(0) - list->viewport()->width() / 3) <= 1);
    auto* lines = window.findChild<WrittenLines*>();
    // Each Get writes ub 5: one point of three values plus three empty elements makes six items.
    QCOMPARE(lines->Lines(), (QStringList{"ub 5", "ub 5"}));

    // The tick box writes Visible; a write that fails leaves it as it was.
    QTest::mouseClick(visible, Qt::LeftButton);
    QCOMPARE(doc->made.back().Text(), std::string("put Visible = short 0"));
    QVERIFY(!visible->isChecked());
    doc->failing = "Visible";
    // The failing put was still made with short 1, but the box stays unticked and the error is
    // written.
    QTest::mouseClick(visible, Qt::LeftButton);
    QCOMPARE(doc->made.back().Text(), std::string("put Visible = short 1"));
    QVERIFY(!visible->isChecked());
    QCOMPARE(lines->Lines().last(), QStringLiteral("error Visible: refused"));

    // Closing quits Tracemont and gives the object back.
    QVERIFY(window.close());
    // Closing destroys the object, which writes its calls to lastCalls, AppQuit last.
    QVERIFY(!lastCalls.empty());
    QCOMPARE(lastCalls.back(), std::string("call AppQuit()"));
  }

  void aWindowWhoseObjectCouldNotBeMadeSaysSoAtEveryPress() {
    DrovikWindow window([] {
      return OpenedObject{nullptr, "no program serves Tracemont.Document"};
    });
    // Open writes the factory's reason once; each press writes the reason again inside the
    // no-document message.
    window.Open();
    auto* visible = window.findChild<QCheckBox*>("CheckVisible");
    QVERIFY(!visible->isChecked());
    window.show();
    QTest::mouseClick(window.findChild<QPushButton*>("TestAddOne"), Qt::LeftButton);
    auto* lines = window.findChild<WrittenLines*>();
    QCOMPARE(lines->Lines(),
             (QStringList{"error no program serves Tracemont.Document",
                          "error no Tracemont document (no program serves Tracemont.Document)"}));
    QVERIFY(window.close());
    // Closing adds no line when there is no object.
    QCOMPARE(lines->Lines().size(), 2);
  }
};

QTEST_MAIN(DrovikTest)
#include "drovik_test.moc"
