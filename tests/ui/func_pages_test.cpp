// The fitting wizard driven through its pages on known points, as a user
// clicks it: the kinds, Recalc and its table, Preview, plug-ins, Finish and
// Cancel. Set TM_GRAB_DIR to keep a picture of every page shown.
#include "approx/ui/func_pages.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "app/ui/main_frame.h"
#include "app/ui/main_view.h"
#include "approx/equation_export.h"
#include "approx/functions.h"
#include "approx/neural.h"
#include "base/text.h"
#include "approx/plugin_host.h"
#include "approx/ui/method_pictures.h"
#include "approx/ui/residual_plot.h"
#include "model/main_doc.h"
#include "model/plot_objects.h"
#include "platform/app_settings.h"
#include "widgets/number_field.h"
#include "widgets/plot_locator.h"

using namespace tracemont;

namespace {

// For x = 0 to 11 the points lie exactly on the line, so a degree-1 fit gives 1.5 and 2. The
// ranges come to X 0 to 11 and Y 1.5 to 23.5.
std::vector<DotValue> Line() {  // y = 1.5 + 2x
  std::vector<DotValue> points;
  for (int i = 0; i < 12; ++i) points.emplace_back(i, 1.5 + 2.0 * i);
  return points;
}

// 40 evenly spaced points on a circle of radius 3 around (5, 5). No x has a single y here, which
// is why the closed-spline row uses it.
std::vector<DotValue> Circle() {
  std::vector<DotValue> points;
  for (int i = 0; i < 40; ++i) {
    const double t = 2 * M_PI * i / 40;
    points.emplace_back(5 + 3 * std::cos(t), 5 + 3 * std::sin(t));
  }
  return points;
}

// A selected area of these corners in the document.
CPlotClip* SelectArea(CMainDoc& doc, const std::vector<DotValue>& corners) {
  CPlotClip* area = doc.NewArea(32853, 32781);
  // The flag is true only for the last corner.
  for (std::size_t i = 0; i < corners.size(); ++i)
    area->AddValue(corners[i], i + 1 == corners.size());
  // The area is toggled into the selection and the selected areas are counted again; the commands
  // and the wizard read the points from that selection.
  doc.ToggleAreaSelection(*area);
  doc.RecountSelectedAreas();
  return area;
}

// The points of Line() in a document shown by a main window.
struct LineInFrame {
  QTemporaryDir dir;
  AppSettings settings{dir.filePath("settings.ini")};
  CMainDoc doc;
  // The frame is made in the constructor body, after the series is added, so the window shows the
  // points from the start. Member order puts dir before settings because settings lives inside
  // dir.
  std::unique_ptr<CMainFrame> frame;
  LineInFrame() {
    doc.NewSeriesFromValues(Line(), SeriesStyle{}, 2, std::nullopt);
    frame = std::make_unique<CMainFrame>(doc, settings, QCoreApplication::applicationDirPath());
    frame->show();
  }
};

// One wizard on a fresh document, with messages and clipboard recorded.
struct Session {
  CMainDoc doc;
  CApproxDriver driver;
  std::vector<std::string> messages;
  std::string clipboard;
  // Members are built in the order they are declared, so doc and driver already exist when the
  // wizard is given the driver here.
  CFuncPages wizard{driver, {}, nullptr};
  int grabbed = 0;
  QString name;

  explicit Session(QString caseName, const std::vector<DotValue>& points = Line())
      : driver(&doc, points, {}, 0, 32853), name(std::move(caseName)) {
    // Messages and clipboard text are kept in members instead of being shown, so tests can check
    // them. The lambdas capture this, so a Session must stay where it was made.
    driver.showMessage = [this](const std::string& t) { messages.push_back(t); };
    driver.putClipboard = [this](const std::string& t) { clipboard = t; };
    wizard.show();
    Grab();
  }
  // Only when TM_GRAB_DIR is set, this saves "<name>_<n>.png" with n counting up, so each grab of
  // a case gets its own file.
  void Grab() {
    const QString dir = qEnvironmentVariable("TM_GRAB_DIR");
    if (dir.isEmpty()) return;
    QCoreApplication::processEvents();  // the layout as the user sees it
    if (!dir.isEmpty())
      wizard.grab().save(QDir(dir).filePath(QString("%1_%2.png").arg(name).arg(grabbed++)));
  }
  void Next() {
    wizard.next();
    Grab();
  }
  template <class T>
  T* Find(const QString& objectName) {
    return wizard.currentPage()->findChild<T*>(objectName);
  }
  // Takes the first button whose text matches exactly and that is visible within the current page;
  // hidden buttons for other kinds are skipped. QFAIL records the failure and returns only from
  // this helper.
  void Click(const QString& text) {
    for (auto* b : wizard.currentPage()->findChildren<QAbstractButton*>())
      if (b->text() == text && b->isVisibleTo(wizard.currentPage())) {
        b->click();
        return;
      }
    QFAIL(qPrintable("no button " + text));
  }
  QStringList Columns() {
    QTreeWidget* t = Find<QTreeWidget>("CoefficientTable");
    QStringList titles;
    for (int i = 0; i < t->columnCount(); ++i) titles << t->headerItem()->text(i);
    return titles;
  }
  // The wizard's Finish button is clicked first, then the driver's Finish is called.
  void Finish() {
    wizard.button(QWizard::FinishButton)->click();
    driver.Finish();
  }
};

}  // namespace

class FuncPagesTest : public QObject {
  Q_OBJECT

 private slots:
  void pagesShowTitlesAndDirectionTexts();
  void regressionRecalcFillsTableAndFinishMakesOneFunction();
  void everyKindFitsFromThePages_data();
  void everyKindFitsFromThePages();
  void neuralTrainingCutShortSaysSoAndLeavesNoPreview();
  void bestChoosesTheExponentialForm();
  void pieceLinearShowsStepColumnsAndPointsNumber();
  void nonLinearRecalcRoundsAndPreviewDrawsTypedParameters();
  void formulaButtonsAppendTheirPieces();
  void userDefinedWithGradus();
  void userDefinedWithoutPluginShowsMessage();
  void cancelAfterRecalcsLeavesNothing();
  void copyAndFormulaButtonsFollowTheLastRecalc();
  void statisticsBesideTheTableAndResidualsOnTheLastPage();
  void picturesHaveTheirSize();
  void functionCommandsNeedASelectedArea();
  void theWizardKeepsItsWidthAndButtonsFromStepToStep_data();
  void theWizardKeepsItsWidthAndButtonsFromStepToStep();
  void placeBesideKeepsClearOfThePlot_data();
  void placeBesideKeepsClearOfThePlot();
  void theWizardOpensBesideTheSelectedPoints();
};

void FuncPagesTest::pagesShowTitlesAndDirectionTexts() {
  Session s("direction");
  // Step 1 fills its ranges from the points: XMax 11 and YMin 1.5.
  QCOMPARE(s.wizard.currentPage()->title(), QString("Approximation line (step 1 of 5)"));
  QCOMPARE(s.Find<NumberField>("XMax")->Value(), 11.0);
  QCOMPARE(s.Find<NumberField>("YMin")->Value(), 1.5);
  // Choosing X of Y changes the kind group's title and the formula text to the X = f(Y) form.
  s.Find<QRadioButton>("XofY")->click();
  s.Next();
  QCOMPARE(s.wizard.currentPage()->title(), QString("Approximation line (step 2 of 5)"));
  QCOMPARE(s.Find<QGroupBox>("KindGroup")->title(), QString("Choose function X = f( Y ) :"));
  s.Next();
  s.Next();
  QCOMPARE(s.Find<QLineEdit>("FormulaText")->text(),
           QString("Polynomial      X(Y) = a0 + a1*Y + a2*Y^2 + ..."));
  s.Next();
  QCOMPARE(s.wizard.currentPage()->title(), QString("Approximation line (step 5 of 5)"));
  // Nothing has been computed on the way through, so the formula button on the last page is
  // disabled.
  QVERIFY(!s.Find<QPushButton>("FormulaButton")->isEnabled());
}

void FuncPagesTest::regressionRecalcFillsTableAndFinishMakesOneFunction() {
  Session s("regression");
  s.Next();
  s.Next();
  s.Next();
  // Recalc alone already adds one function to the document, as the count checked below shows.
  s.Click("Recalc");
  s.Grab();
  // The table shows the standard errors beside; the clipboard keeps its
  // two columns.
  QCOMPARE(s.Columns(), QStringList({"n", "An", "Std. error"}));
  QCOMPARE(s.Find<QTreeWidget>("CoefficientTable")->topLevelItemCount(), 2);
  // Two rows, a0 = 1.5 and a1 = 2, with fields separated by tabs and rows ending in CR LF; the
  // standard-error column is left out.
  QCOMPARE(s.clipboard, std::string("n\tAn\r\n0\t 1,5\r\n1\t   2\r\n"));
  QCOMPARE(s.doc.Functions().size(), std::size_t(1));
  // A changed degree without Recalc: Finish keeps the Recalc vector.
  s.Find<QSpinBox>("Degree")->setValue(3);
  s.Next();
  QVERIFY(s.Find<QPushButton>("FormulaButton")->isEnabled());
  s.Find<QSpinBox>("Width")->setValue(0);
  s.Finish();
  QCOMPARE(s.doc.Functions().size(), std::size_t(1));
  const CPlotFunc& f = *s.doc.Functions().front();
  // The degree was changed to 3, but params[2] is still 1, the value from the last Recalc.
  QCOMPARE(StoredInt(f.params[2]), 1);
  // A width of 0 is stored as a line width of 1.
  QCOMPARE(f.lineWidth, 1);
  QVERIFY(s.messages.empty());
}

// Each row gives the kind's button text, the method the fit must report, and whether to use the
// circle instead of the line.
void FuncPagesTest::everyKindFitsFromThePages_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<int>("method");
  QTest::addColumn<bool>("closedCurve");
  QTest::newRow("logistic") << "Logistic function" << method::kLogistic1 << false;
  QTest::newRow("fourier") << "Fourier" << method::kFourier << false;
  QTest::newRow("neural") << "Neural network" << method::kNeural1 << false;
  QTest::newRow("spline") << "Closed spline" << method::kClosedSpline << true;
  QTest::newRow("sections") << "Sections" << method::kSections << false;
}

void FuncPagesTest::everyKindFitsFromThePages() {
  QFETCH(QString, kind);
  QFETCH(int, method);
  QFETCH(bool, closedCurve);
  // The network starts from random weights; from seed 1 it converges on the
  // line in 58 of its 300 iterations (some other seeds never do).
  SeedNeuralRandom(1);
  // The data tag names the session, so each row's grabs get their own file names.
  Session s(QString(QTest::currentDataTag()), closedCurve ? Circle() : Line());
  s.Next();
  s.Click(kind);
  s.Next();
  s.Next();
  s.Click("Recalc");
  s.Grab();
  QVERIFY(s.messages.empty());
  QCOMPARE(s.doc.Functions().size(), std::size_t(1));
  // Recalc has already put a function of the expected method into the document; Finish keeps it as
  // the only one.
  QCOMPARE(MethodOf(s.doc.Functions().front()->params), method);
  s.Next();
  s.Finish();
  QCOMPARE(s.doc.Functions().size(), std::size_t(1));
}

void FuncPagesTest::neuralTrainingCutShortSaysSoAndLeavesNoPreview() {
  SeedNeuralRandom(1);  // the start that converges with the full 300 iterations
  Session s("neuralpoor");
  s.Next();
  s.Click("Neural network");
  s.Next();
  QSpinBox* iterations = nullptr;
  for (auto* group : s.wizard.currentPage()->findChildren<QGroupBox*>())
    if (group->title() == "Training parameters:") iterations = group->findChild<QSpinBox*>();
  QVERIFY(iterations);
  // One iteration is too few: Recalc gives a single message starting with the text below and adds
  // no function.
  iterations->setValue(1);
  s.Next();
  s.Click("Recalc");
  QCOMPARE(s.messages.size(), std::size_t(1));
  QVERIFY(s.messages[0].rfind("The number of iterations had appeared poor", 0) == 0);
  QVERIFY(s.doc.Functions().empty());
}

void FuncPagesTest::bestChoosesTheExponentialForm() {
  CMainDoc doc;
  std::vector<DotValue> points;
  // y = e^(0.3x) for x = 1 to 10.
  for (int i = 1; i <= 10; ++i) points.emplace_back(i, std::exp(0.3 * i));
  // This case builds the driver and wizard itself instead of using Session, because it needs the
  // help callback that records topics.
  CApproxDriver driver(&doc, points, {}, 0, 32853);
  std::vector<int> topics;
  CFuncPages wizard(driver, [&](int topic) { topics.push_back(topic); }, nullptr);
  wizard.show();
  wizard.next();
  wizard.next();
  wizard.button(QWizard::HelpButton)->click();
  QCOMPARE(topics, std::vector<int>{159});  // every page opens the wizard's topic
  for (auto* b : wizard.currentPage()->findChildren<QRadioButton*>())
    if (b->text() == "Best") b->click();
  wizard.next();
  wizard.currentPage()->findChild<QPushButton*>("Recalc")->click();
  QCOMPARE(doc.Functions().size(), std::size_t(1));
  QCOMPARE(MethodOf(doc.Functions().front()->params), method::kExponential);
  // Rejecting the wizard removes the function Recalc added.
  wizard.reject();
  QVERIFY(doc.Functions().empty());
}

void FuncPagesTest::pieceLinearShowsStepColumnsAndPointsNumber() {
  Session s("piecelinear");
  s.Next();
  s.Click("Piece linear");
  QCOMPARE(s.wizard.currentPage()->findChild<QLabel*>("Picture")->property("pictureId").toInt(),
           picture::kPieceLinear);
  s.Next();
  QCOMPARE(s.Find<QLineEdit>("Description")->text(), QString("Piece linear"));
  s.Next();
  QCOMPARE(s.Find<QLineEdit>("PointsNumber")->text(), QString("12"));
  QSpinBox* steps = s.Find<QSpinBox>("Steps");
  QVERIFY(steps->isVisibleTo(s.wizard.currentPage()));
  // 20 steps may be typed, but the arrows stop at the number of points.
  QCOMPARE(steps->value(), 20);
  steps->stepBy(1);
  QCOMPARE(steps->value(), 12);
  // Set back to 20 before Recalc; the table then has 12 rows, one for each point.
  steps->setValue(20);
  QVERIFY(!s.Find<QSpinBox>("Degree")->isVisibleTo(s.wizard.currentPage()));
  s.Click("Recalc");
  s.Grab();
  QCOMPARE(s.Columns(), QStringList({"X from", "X to", "Y"}));
  QCOMPARE(s.Find<QTreeWidget>("CoefficientTable")->topLevelItemCount(), 12);
  s.Next();
  s.Finish();
  QCOMPARE(s.doc.Functions().size(), std::size_t(1));
  QCOMPARE(MethodOf(s.doc.Functions().front()->params), method::kPieceLinear);
}

void FuncPagesTest::nonLinearRecalcRoundsAndPreviewDrawsTypedParameters() {
  Session s("nonlinear");
  s.Next();
  s.Click("Non-linear");
  s.Next();
  QVERIFY(!s.Find<QLineEdit>("Description")->isVisibleTo(s.wizard.currentPage()));
  // The value typed for a on the formula page becomes the starting value of the first iteration
  // parameter on the next page.
  s.Find<NumberField>("FormulaParam_a")->SetValue(1.0);
  s.Next();
  QVERIFY(!s.Find<QLineEdit>("PointsNumber")->isVisibleTo(s.wizard.currentPage()));
  QCOMPARE(s.Find<NumberField>("IterationParam_0")->Value(), 1.0);
  // A new fit offers Levenberg-Marquardt first.
  QCOMPARE(s.Find<QComboBox>("Minimizer")->currentText(), QString("Levenberg-Marquardt"));
  // While it iterates, "Error of calculus" counts the iterations.
  QStringList shown;
  QObject::connect(s.Find<QLineEdit>("ErrorOfCalculus"), &QLineEdit::textChanged,
                   [&](const QString& text) { shown << text; });
  s.Click("Recalc");
  // At least one text shown during Recalc has the form count/500.
  QVERIFY(!shown.filter(QRegularExpression("^\\d+/500$")).isEmpty());
  s.Grab();
  // The fit comes within 0.011 of the line's 1.5 and 2.
  QVERIFY(std::abs(s.Find<NumberField>("IterationParam_0")->Value() - 1.5) < 0.011);
  QVERIFY(std::abs(s.Find<NumberField>("IterationParam_1")->Value() - 2.0) < 0.011);
  QCOMPARE(s.clipboard, s.driver.fields.formulaText);
  const std::string formulaText = s.driver.fields.formulaText;

  s.wizard.back();
  s.Find<NumberField>("FormulaParam_a")->SetValue(7.0);
  s.Find<NumberField>("FormulaParam_b")->SetValue(0.0);
  // Preview with a = 7 and b = 0 replaces the earlier function, so the count stays 1. It draws the
  // typed values, giving 7 at x = 3. The formula text from the last Recalc is left as it was.
  s.Click("Preview");
  QCOMPARE(s.doc.Functions().size(), std::size_t(1));
  QVERIFY(std::abs(EvalFunction(s.doc.Functions().front()->params, 3.0) - 7.0) < 1e-9);
  QCOMPARE(s.driver.fields.formulaText, formulaText);
  s.wizard.reject();
  QVERIFY(s.doc.Functions().empty());
}

void FuncPagesTest::formulaButtonsAppendTheirPieces() {
  Session s("buttons");
  s.Next();
  s.Click("Non-linear");
  s.Next();
  auto* formula = s.Find<QLineEdit>("Formula");
  // Each button must append exactly its piece and leave the cursor at the end. "a" and "d" come
  // with a space on both sides; the others only with a trailing one.
  const std::vector<std::pair<QString, QString>> cases{
      {"+", "+ "},  {"u^v", "^ "},  {"u^2", "^2 "}, {"pi", "pi "},
      {"sqr", "sqrt(u) "}, {"log", "log(u) "}, {"tan", "tan(u) "},
      {"Add", "abs(u) "},  // the first entry of "Functions:"
      {"a", " a "},       {"d", " d "}};
  for (const auto& [button, piece] : cases) {
    const QString before = formula->text();
    s.Click(button);
    QCOMPARE(formula->text(), before + piece);
    QCOMPARE(formula->cursorPosition(), formula->text().size());
  }
  s.wizard.reject();
}

void FuncPagesTest::userDefinedWithGradus() {
  // The plugin host is installed by a free function, not by the session, so this case installs ""
  // again at its end and later cases do not inherit it.
  InstallPluginHost(QCoreApplication::applicationDirPath().toStdString());
  Session s("gradus");
  s.Next();
  s.Click("User defined function");
  s.Next();
  QListWidget* list = s.Find<QListWidget>("PluginList");
  QVERIFY(list->isVisibleTo(s.wizard.currentPage()));
  QVERIFY(list->count() >= 1);
  s.Next();
  s.Click("Recalc");
  s.Grab();
  QVERIFY(s.messages.empty());
  QCOMPARE(s.doc.Functions().size(), std::size_t(1));
  QCOMPARE(MethodOf(s.doc.Functions().front()->params), method::kPlugin);
  s.wizard.reject();
  InstallPluginHost("");
}

void FuncPagesTest::userDefinedWithoutPluginShowsMessage() {
  QTemporaryDir empty;
  // An empty folder gives no plugins, so the list is hidden and Recalc shows the "absent" message.
  InstallPluginHost(empty.path().toStdString());
  Session s("noplugin");
  s.Next();
  s.Click("User defined function");
  s.Next();
  QVERIFY(!s.Find<QListWidget>("PluginList")->isVisibleTo(s.wizard.currentPage()));
  s.Next();
  s.Click("Recalc");
  QCOMPARE(s.messages.size(), std::size_t(1));
  QVERIFY(s.messages[0].rfind("User defined function is absent.", 0) == 0);
  QVERIFY(s.doc.Functions().empty());
  InstallPluginHost("");

  // The table was hidden on the way in (no formula text); once another kind
  // fills it, its columns share the table's real width.
  s.wizard.back();
  s.wizard.back();
  s.Click("Piece linear");
  s.Next();
  s.Next();
  s.Click("Recalc");
  s.Grab();
  QTreeWidget* table = s.Find<QTreeWidget>("CoefficientTable");
  QVERIFY(table->isVisible());
  for (int column = 0; column < 3; ++column)
    QVERIFY2(table->columnWidth(column) > table->width() / 4, qPrintable(QString::number(column)));
}

void FuncPagesTest::cancelAfterRecalcsLeavesNothing() {
  Session s("cancel");
  s.Next();
  s.Next();
  s.Next();
  // Three Recalcs at degrees 1, 2 and 3 still leave a single function; each one replaces the one
  // before.
  for (int degree : {1, 2, 3}) {
    s.Find<QSpinBox>("Degree")->setValue(degree);
    s.Click("Recalc");
  }
  QCOMPARE(s.doc.Functions().size(), std::size_t(1));
  s.wizard.reject();
  QVERIFY(s.doc.Functions().empty());
  // After reject the document has no function and is not marked modified.
  QVERIFY(!s.doc.IsModified());
}

void FuncPagesTest::copyAndFormulaButtonsFollowTheLastRecalc() {
  Session s("copy");
  s.Next();
  s.Next();
  s.Next();
  // The copy button recalculates, then the formula text replaces the table.
  s.Find<QToolButton>("CopyFormula")->click();
  QCOMPARE(s.doc.Functions().size(), std::size_t(1));
  QCOMPARE(s.clipboard, s.driver.fields.formulaText);
  QVERIFY(s.clipboard.find("1.5") != std::string::npos);  // the point is kept
  s.Next();
  auto* name = s.Find<QLineEdit>("Name");
  QCOMPARE(name->text().toStdString(), s.driver.fields.formulaText);
  name->setText("typed");
  // Formula writes the last Recalc's text over what was typed.
  s.Click("Formula");
  QCOMPARE(name->text().toStdString(), s.driver.fields.formulaText);
  // Back to step 4 forgets the computation: Formula waits for a new Recalc.
  s.wizard.back();
  QVERIFY(!s.driver.Computed());
  s.Next();
  QVERIFY(!s.Find<QPushButton>("FormulaButton")->isEnabled());
  s.wizard.reject();
  QVERIFY(s.doc.Functions().empty());
}

void FuncPagesTest::statisticsBesideTheTableAndResidualsOnTheLastPage() {
  std::vector<DotValue> points;
  // The 0.3·sin(7.3i) term keeps the residuals from being zero. Twelve points and two coefficients
  // give the 10 degrees of freedom checked below.
  for (int i = 0; i < 12; ++i) points.emplace_back(i, 1.5 + 2.0 * i + 0.3 * std::sin(7.3 * i));
  {
    Session s("statistics", points);
    s.Next();
    s.Next();
    s.Next();
    s.Click("Recalc");
    s.Grab();
    QCOMPARE(s.Columns(), QStringList({"n", "An", "Std. error"}));
    const FitStatistics& stats = s.driver.Statistics();
    QTreeWidget* table = s.Find<QTreeWidget>("CoefficientTable");
    // The standard-error cell holds FormatG of the driver's estimate for a1.
    QCOMPARE(table->topLevelItem(1)->text(2).toStdString(), FormatG(stats.estimates[1].standardError));
    // The clipboard keeps the table's two columns.
    QVERIFY(s.clipboard.rfind("n\tAn\r\n", 0) == 0);
    const QString figures = s.Find<QLabel>("FitStatistics")->text();
    QVERIFY2(figures.contains(QString::fromUtf8("R\u00b2 = 0.99")), qPrintable(figures));
    QVERIFY2(figures.contains("Residual standard error") && figures.contains("on 10 degrees of freedom"),
             qPrintable(figures));
    // "Copy as" gnuplot: the computed function, every digit.
    auto* gnuplot = s.Find<QToolButton>("CopyEquationAs")->menu()->findChild<QAction*>("CopyAs_gnuplot");
    gnuplot->trigger();
    // The gnuplot entry copies ExportEquation of the function in the document, so the clipboard
    // must match it character for character.
    QCOMPARE(s.clipboard, ExportEquation(s.doc.Functions().front()->params, EquationForm::kGnuplot).text);
    QVERIFY(s.clipboard.rfind("f(x) = 1.", 0) == 0);
    // The last page plots the residuals of that fit, one dot a point.
    s.Next();
    auto* plot = dynamic_cast<ResidualPlot*>(s.Find<QWidget>("ResidualPlot"));
    QVERIFY(plot);
    QCOMPARE(plot->Dots(), std::size_t(12));
    QVERIFY(s.Find<QLabel>("FitSummary")->text().contains("degrees of freedom"));
    s.Grab();
  }
  {
    // The non-linear formula lists the parameters it uses with their errors.
    Session s("statistics_nonlinear", points);
    s.Next();
    s.Click("Non-linear");
    s.Next();
    s.Next();
    s.Click("Recalc");
    s.Grab();
    QCOMPARE(s.Columns(), QStringList({"Parameter", "Value", "Std. error"}));
    QTreeWidget* table = s.Find<QTreeWidget>("CoefficientTable");
    // Two rows, one for each parameter the formula uses; the second row is b.
    QCOMPARE(table->topLevelItemCount(), 2);
    QCOMPARE(table->topLevelItem(1)->text(0), QString("b"));
    QCOMPARE(s.clipboard, s.driver.fields.formulaText);  // as before: the formula text
  }
}

void FuncPagesTest::picturesHaveTheirSize() {
  for (int id : {301, 302, 303, 304, 305, 319, 320, 321, 322}) {
    const QPixmap p = MethodPicture(id);
    // Every picture, for each of these ids, is 128 x 168.
    QCOMPARE(p.size(), QSize(128, 168));
    const QString dir = qEnvironmentVariable("TM_GRAB_DIR");
    if (!dir.isEmpty()) p.save(QDir(dir).filePath(QString("picture_%1.png").arg(id)));
  }
}

void FuncPagesTest::functionCommandsNeedASelectedArea() {
  LineInFrame f;
  CMainDoc& doc = f.doc;
  CMainFrame& frame = *f.frame;
  frame.resize(1000, 700);
  // With no area selected, both commands are disabled.
  QVERIFY(!frame.Action(32875)->isEnabled());
  QVERIFY(!frame.Action(32874)->isEnabled());
  QCOMPARE(frame.Action(32875)->statusTip(),
           QString("Build aproximation function on all selected points"));
  QCOMPARE(frame.Action(32874)->toolTip(), QString("Function on Colored Points"));
  // "Approximation..." sits in the Points menu; the colour-filtered fit is
  // for the view's context menu only.
  QStringList menusWithFit, menusWithColouredFit;
  for (QAction* entry : frame.menuBar()->actions()) {
    const QMenu* menu = entry->menu();
    if (!menu) continue;
    if (menu->actions().contains(frame.Action(32875))) menusWithFit << menu->title();
    if (menu->actions().contains(frame.Action(32874))) menusWithColouredFit << menu->title();
  }
  QCOMPARE(menusWithFit, QStringList{"&Points"});
  QVERIFY(menusWithColouredFit.isEmpty());

  // These corners enclose all twelve points, with x from 0 to 11 and y from 1.5 to 23.5, so the
  // command becomes enabled.
  CPlotClip* area = SelectArea(doc, {{-1, -1}, {-1, 30}, {12, 30}, {12, -1}});
  QVERIFY(frame.Action(32875)->isEnabled());

  bool walked = false;
  // trigger() does not return until the modal wizard closes, so this zero-delay timer runs from
  // inside the wizard's event loop. It checks the 12 points, steps to the last page and clicks
  // Finish. If no modal widget is found, walked stays false.
  QTimer::singleShot(0, [&] {
    auto* wizard = dynamic_cast<CFuncPages*>(QApplication::activeModalWidget());
    if (!wizard) return;
    QCOMPARE(wizard->Driver().fields.points, 12);
    for (int i = 0; i < 4; ++i) wizard->next();
    walked = true;
    wizard->button(QWizard::FinishButton)->click();
  });
  frame.Action(32875)->trigger();
  QVERIFY(walked);
  QCOMPARE(doc.Functions().size(), std::size_t(1));
  const QString grab = qEnvironmentVariable("TM_GRAB_DIR");
  if (!grab.isEmpty()) frame.grab().save(QDir(grab).filePath("frame.png"));

  // A selected area without points: the message, no wizard.
  doc.ToggleAreaSelection(*area);
  SelectArea(doc, {{100, 100}, {100, 200}, {200, 200}, {200, 100}});
  QString message;
  QTimer::singleShot(0, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      message = box->text();
      box->close();
    }
  });
  // The same command, now with only the empty area selected, shows a message box instead of the
  // wizard, and the function count stays 1.
  frame.Action(32875)->trigger();
  QCOMPARE(message, QString("There are no points in areas selected"));
  QCOMPARE(doc.Functions().size(), std::size_t(1));
}

void FuncPagesTest::theWizardKeepsItsWidthAndButtonsFromStepToStep_data() {
  QTest::addColumn<QString>("kind");
  for (const char* kind :
       {"Regression line", "Neural network", "Non-linear", "User defined function", "Sections"})
    QTest::newRow(kind) << kind;
}

void FuncPagesTest::theWizardKeepsItsWidthAndButtonsFromStepToStep() {
  QFETCH(QString, kind);
  Session s("width_" + kind);
  const int width = s.wizard.width();
  const auto buttonAt = [&] {
    return s.wizard.button(QWizard::CancelButton)->mapTo(&s.wizard, QPoint(0, 0)).x();
  };
  const int cancel = buttonAt();
  s.Next();
  QCOMPARE(s.wizard.width(), width);
  s.Click(kind);
  for (int step = 3; step <= 5; ++step) {
    s.Next();
    QApplication::processEvents();
    // Page ids start at 0, so step n has id n - 1.
    QCOMPARE(s.wizard.currentId(), step - 1);
    QCOMPARE(s.wizard.width(), width);
    // The Cancel button's x within the wizard must not move from step to step.
    QCOMPARE(buttonAt(), cancel);
  }
}

void FuncPagesTest::placeBesideKeepsClearOfThePlot_data() {
  // A 1280 x 900 screen; the dialog is 400 x 300 (and its frame).
  QTest::addColumn<QRect>("keep");
  QTest::addColumn<QRect>("rather");
  QTest::addColumn<QRect>("expected");  // where the dialog (with frame) may lie
  // The plot's right edge is at 100 + 600 = 700, and the allowed area starts 8 past it, at 708,
  // leaving 1280 - 708 = 572, enough for the 408-wide dialog. The left case mirrors this: 500 - 8
  // = 492. The below case starts at y 500 + 8 = 508.
  QTest::newRow("room right of the plot")
      << QRect(300, 300, 50, 50) << QRect(100, 100, 600, 500) << QRect(708, 0, 572, 900);
  QTest::newRow("room left of the plot")
      << QRect(900, 300, 50, 50) << QRect(500, 100, 700, 500) << QRect(0, 0, 492, 900);
  QTest::newRow("room below only")
      << QRect(300, 300, 50, 50) << QRect(0, 0, 1280, 500) << QRect(0, 508, 1280, 392);
  QTest::newRow("the plot fills the screen: the selection stays clear")
      << QRect(100, 100, 200, 150) << QRect(0, 0, 1280, 900) << QRect(308, 0, 972, 900);
  QTest::newRow("no plot, nothing selected: inside the screen")
      << QRect() << QRect() << QRect(0, 0, 1280, 900);
}

void FuncPagesTest::placeBesideKeepsClearOfThePlot() {
  QFETCH(QRect, keep);
  QFETCH(QRect, rather);
  QFETCH(QRect, expected);
  const QRect screen(0, 0, 1280, 900);
  const QPoint at = PlaceBeside(QSize(400, 300), screen, keep, rather);
  // The dialog is grown by 8 in width and 32 in height to stand for its frame, as in the data.
  const QRect placed(at, QSize(400 + 8, 300 + 32));
  QVERIFY2(expected.contains(placed), qPrintable(QString("at %1, %2").arg(at.x()).arg(at.y())));
  QVERIFY(!placed.intersects(keep));
}

void FuncPagesTest::theWizardOpensBesideTheSelectedPoints() {
  LineInFrame f;
  CMainDoc& doc = f.doc;
  CMainFrame& frame = *f.frame;
  SelectArea(doc, {{-1, -1}, {-1, 6}, {3, 6}, {3, -1}});
  QRect placed;
  QRect selection;
  QTimer::singleShot(0, [&] {
    QWidget* wizard = QApplication::activeModalWidget();
    if (!wizard) return;
    placed = QRect(wizard->pos(), wizard->size());
    selection = frame.View()->SelectionOnScreen();
    wizard->close();
  });
  frame.Action(32875)->trigger();
  QVERIFY(!selection.isEmpty());
  QVERIFY(frame.View()->PlotAreaOnScreen().intersects(selection));
  // Where PlaceBeside puts it (the cases above), not centred over the frame.
  const QRect screen = frame.screen()->availableGeometry();
  // The expected spot is PlaceBeside's result for the selection grown by 8 on every side, with the
  // plot area as the region to keep clear.
  QCOMPARE(placed.topLeft(), PlaceBeside(placed.size(), screen, selection.adjusted(-8, -8, 8, 8),
                                         frame.View()->PlotAreaOnScreen()));
  QVERIFY(placed.center() != frame.geometry().center());
}

QTEST_MAIN(FuncPagesTest)
#include "func_pages_test.moc"
