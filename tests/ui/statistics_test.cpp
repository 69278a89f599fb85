// The statistics on screen: the "Density", "Distribution" and "Diagram"
// pages, the correlation table with its ellipse, the ellipse panel, the
// "Filters" window, the view's recomputation and the pictures of every
// display mode checked at known pixels.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "app/ui/correl_dialog.h"
#include "app/ui/ellipse_dialog.h"
#include "app/ui/ellipse_info.h"
#include "app/ui/filters_window.h"
#include "app/ui/info_panels.h"
#include "app/ui/main_view.h"
#include "app/ui/opt_page_density.h"
#include "app/ui/opt_page_diagram.h"
#include "app/ui/opt_page_distribution.h"
#include "app/ui/options_sheet.h"
#include "approx/functions.h"
#include "base/string_ids.h"
#include "base/text.h"
#include "model/document_file.h"
#include "model/main_doc.h"
#include "platform/page_output.h"
#include "render/page_painter.h"
#include "widgets/colour_button.h"

using namespace tracemont;

namespace {

// Selecting all first makes the typed text replace the field. Typing with keys, unlike setText,
// goes through the field's editing signals.
void TypeInto(QLineEdit& field, const QString& text) {
  field.selectAll();
  QTest::keyClicks(&field, text);
}

// A cluster of `n` points of one colour round (x, y) in value units, as
// a series of the document.
CPlotDot* Cluster(CMainDoc& doc, int colour, double x, double y, int n, double spread) {
  std::vector<DotValue> points;
  for (int i = 0; i < n; ++i) {
    // Stepping by the golden angle keeps successive points from lining up.
    const double a = i * 2.399963;  // golden angle: an even disc
    // The radius spread·√((i+0.5)/n) gives each point an equal share of the disc's area. For
    // example, with n = 5 and i = 0 the radius is about 0.32·spread, and the last point stays
    // inside spread.
    const double r = spread * std::sqrt((i + 0.5) / n);
    points.emplace_back(x + r * std::cos(a), y + r * std::sin(a));
  }
  // The series gets round markers of the given colour and no name.
  return doc.NewSeriesFromValues(points, {colour, cmd::kRoundPoints, 10, 1.0}, source::kRead, std::nullopt);
}

// TM_STATS_SHOTS=<folder> keeps pictures of the windows to look at.
void Keep(QWidget& window, const char* name) {
  const QString folder = QString::fromUtf8(qgetenv("TM_STATS_SHOTS"));
  if (folder.isEmpty()) return;
  // The window is resized to its layout before the grab, so the picture shows the whole window.
  window.adjustSize();
  window.grab().save(folder + "/" + name + ".png");
}

// The pixel of a plot position in a page picture at `dpi`.
QColor PixelAt(const QImage& image, Point plot, int dpi) {
  // At dpi/100 pixels per plot unit, Y is negated because the page image rows grow downward. At
  // dpi 100, plot (250, −300) lands on pixel (250, 300).
  return image.pixelColor(plot.x * dpi / 100, -plot.y * dpi / 100);
}

}  // namespace

class StatisticsTest : public QObject {
  Q_OBJECT

 private slots:
  void densityPageDefaultsAndMarkerSizesThatFollowTheScales() {
    CMainDoc doc;
    CPlotDot* s = Cluster(doc, cmd::kRedPoints, 3, 3, 5, 1);
    // Kernel 2 and the area option are set directly in the data, so the page must show them when
    // it opens.
    doc.Data().histo.density.kernelKind = 2;
    doc.Data().histo.density.areaProportional = 1;
    COptionsSheet sheet(doc, COptionsSheet::Mode::PlotOptions);
    auto* page = sheet.FindPage<COptPageDensity>();
    QVERIFY(page);
    QVERIFY(page->Kernel(2).isChecked());
    // Restoring the defaults changes only the page; the data changes on accept.
    page->RestoreDefaults();
    QVERIFY(page->Kernel(0).isChecked());
    QVERIFY(!page->AreaProportional().isChecked());
    page->SizeFollowsScale().setChecked(true);
    // The size option alone is reported as an outline-level change.
    QCOMPARE(page->Pending(doc.Data()), OptionsPage::Impact::Outlines);
    const std::uint32_t id = s->id;
    sheet.accept();
    QCOMPARE(doc.Data().histo.density.kernelKind, 0);
    QCOMPARE(doc.Data().histo.density.areaProportional, 0);
    // The series is looked up again by the id taken before accept.
    QCOMPARE(doc.FindById(doc.Series(), id)->sizeFollowsScale, 1);  // the series follow
    QVERIFY(doc.Data().histo.recomputeNeeded);
  }

  void distributionPageClampsSwapsAndStepsThroughThePalettes() {
    CMainDoc doc;
    const std::vector<Palette> palettes{{255}, {65280, 16711680}};
    COptPageDistribution page(doc.Data(), palettes);
    // Previous is enabled even before the first step.
    QVERIFY(page.PreviousPalette().isEnabled());
    // The first forward step shows palette 0, and two more steps wrap from palette 1 back to 0.
    page.StepPalette(1);
    QCOMPARE(page.ShownPalette(), palettes[0]);
    page.StepPalette(1);
    page.StepPalette(1);
    QCOMPARE(page.ShownPalette(), palettes[0]);  // round again
    page.StepPalette(-1);
    QCOMPARE(page.ShownPalette(), palettes[1]);

    TypeInto(page.RangeMinimum(), "150");  // clamped to 100 %
    // "150" becomes 100 % and "0,5" becomes 2 %. Because the minimum is then above the maximum,
    // the two are swapped, giving 0.02..1.0.
    TypeInto(page.RangeMaximum(), "0,5");  // clamped to 2 %, then the two swap
    page.Quality().setValue(3);
    page.ShowMode(2).setChecked(true);
    // Validate returns false when there is nothing to report.
    QVERIFY(!page.Validate());
    page.Apply(doc.Data());
    const CHdistSettings& d = doc.Data().histo.density;
    QCOMPARE(d.range.minimum, 0.02);
    QCOMPARE(d.range.maximum, 1.0);
    QCOMPARE(d.colourScale.values, palettes[1]);
    QCOMPARE(d.quality, 3);
    // The test expects quality 3 to give a coarse width of 24 × 0.0254.
    QCOMPARE(d.coarse.width, 24 * 0.0254);
    QCOMPARE(d.showMode, 2);

    page.RestoreDefaults();
    QCOMPARE(page.ShownPalette(), Palette{0});
    QVERIFY(page.ShowMode(0).isChecked());
    QCOMPARE(page.Quality().value(), 1);
    TypeInto(page.ScaleMinimum(), "100");
    // A scale minimum of 100 is not below the scale maximum, so Validate reports a problem.
    QVERIFY(page.Validate());  // the scale needs its minimum below its maximum

    COptPageDistribution bare(doc.Data(), {});
    QVERIFY(!bare.NextPalette().isEnabled());  // no palette file
    COptionsSheet sheet(doc, COptionsSheet::Mode::PlotOptions);
    // Tabs 5, 6 and 7 are the density, distribution and diagram pages.
    for (const int tab : {5, 6, 7}) {
      sheet.Tabs().setCurrentIndex(tab);
      Keep(sheet, tab == 5 ? "page_density" : tab == 6 ? "page_distribution" : "page_diagram");
    }
  }

  void diagramCellOfTwoCentimetresIsDrawnAndSavedAsOne() {
    CMainDoc doc;
    COptionsSheet sheet(doc, COptionsSheet::Mode::PlotOptions);
    auto* page = sheet.FindPage<COptPageDiagram>();
    QVERIFY(page);
    page->Fixed().setChecked(true);
    page->CentreLines().setChecked(true);
    // The cell width is typed again after the defaults are restored, because the restore resets
    // it.
    TypeInto(page->CellWidth(), "2.0");
    page->MakeSquare();
    page->Symbol(2).setChecked(true);
    // The defaults reset the symbol but keep the fixed position and the centre lines.
    page->RestoreDefaults();  // position and centre lines stay
    QVERIFY(page->Symbol(1).isChecked());
    QVERIFY(page->Fixed().isChecked());
    QVERIFY(page->CentreLines().isChecked());
    TypeInto(page->CellWidth(), "2.0");
    TypeInto(page->CellHeight(), "0.1");  // below 0.2: taken as 0.2
    sheet.accept();
    // The 2.0 typed for the width is stored as 1.0, and the 0.1 typed for the height is raised to
    // the 0.2 minimum.
    QCOMPARE(doc.Data().histo.diagram.cell.width, 1.0);
    QCOMPARE(doc.Data().histo.diagram.cell.height, 0.2);
    QCOMPARE(doc.Data().histo.diagram.fixedPosition, 1);

    QTemporaryDir dir;
    const std::string path = dir.filePath("cells.tmr").toStdString();
    QVERIFY(doc.Save(path).ok);
    CMainDoc again;
    // Reopening the saved file gives the same cell size back.
    QVERIFY(again.Open(path).ok);
    QCOMPARE(again.Data().histo.diagram.cell.width, 1.0);
    QCOMPARE(again.Data().histo.diagram.cell.height, 0.2);
  }

  void correlationTableRowsChecksGridAndEllipse() {
    CMainDoc doc;
    // Every point is selected, 30 red and 20 black, so the dialog counts all of them.
    for (CPlotDot* s : {Cluster(doc, cmd::kRedPoints, 2, 2, 30, 1), Cluster(doc, cmd::kBlackPoints, 5, 3, 20, 1)})
      for (int i = 0; i < s->PointCount(); ++i) s->SelectPoint(i);
    CCorrelDialog dialog(doc, [] { return cmd::kBrownPoints; });
    // The rows shown are 3 for red, 0 for black, 6 for the total and 1 for a colour with no
    // points, which starts unchecked.
    QCOMPARE(dialog.Field(3, 0).text(), QString("30"));
    QCOMPARE(dialog.Field(0, 0).text(), QString("20"));
    QCOMPARE(dialog.Field(6, 0).text(), QString("50"));
    QCOMPARE(dialog.Field(1, 0).text(), QString("0"));
    QVERIFY(!dialog.Check(1).isChecked());
    // The grid list has nine sizes, from "2  x  2" up to "10x10".
    QCOMPARE(dialog.GridList().count(), 9);
    QCOMPARE(dialog.GridList().itemText(0), QString("2  x  2"));
    QCOMPARE(dialog.GridList().itemText(8), QString("10x10"));

    const QString redCorrelation = dialog.Field(3, 3).text();
    // Unchecking black takes it out of the total, which drops to 30 and takes red's correlation,
    // while black's own row stays at 20.
    dialog.Check(0).setChecked(false);
    QCOMPARE(dialog.Field(6, 0).text(), QString("30"));
    QCOMPARE(dialog.Field(0, 0).text(), QString("20"));  // its own row stays
    QCOMPARE(dialog.Field(6, 3).text(), redCorrelation);
    dialog.GridList().setCurrentIndex(3);
    QVERIFY(dialog.Check(0).isChecked());  // another grid checks it again
    // Grid index 3 counts 2, 3, 4, 5 from the first entry, so the table has 5 intervals.
    QCOMPARE(dialog.Table().Intervals(), 5);

    EllipseRequest asked;
    // This replaces the style question with a stub that records the request and returns a fixed
    // style.
    dialog.SetStyleQuestion([&](const EllipseRequest& request, QWidget*) {
      asked = request;
      return std::optional<EllipseStyle>(EllipseStyle{Rgb(0, 0, 0), 20, false, true});
    });
    dialog.EllipseButton().click();
    QCOMPARE(asked.points.size(), std::size_t{50});
    // The request carries colour command 0 because the points come in two colours; the function
    // itself takes the brown colour from the dialog's callback.
    QCOMPARE(asked.colourCommand, 0);
    QCOMPARE(doc.Functions().size(), std::size_t{1});
    const CPlotFunc& f = *doc.Functions().front();
    QCOMPARE(f.ColourCommand(), cmd::kBrownPoints);  // the editor's colour for two colours
    QCOMPARE(f.samplerOption, 1);
    Keep(dialog, "correlation");
    CEllipseDialog ellipse(cmd::kRedPoints);
    Keep(ellipse, "ellipse_dialog");
  }

  void ellipsePanelShowsTheEllipseAndAppliesChangesAtOnce() {
    CMainDoc doc;
    CorrelationTable table;
    // The centre is the mean of the four points: x = (0+4+1+5)/4 = 2.5 and y = (0+1+3+4)/4 = 2.
    table.Fill({std::vector<DotValue>{{0, 0}, {4, 1}, {1, 3}, {5, 4}}, {}, {}, {}, {}, {}}, 2);
    const CPlotFunc* built = BuildEllipse(doc, *EllipseRequestOf(table), cmd::kRedPoints, {Rgb(0, 0, 0), 10, false, false});
    QVERIFY(built);
    const std::uint32_t id = built->id;
    CInfoPanels panels(doc, [] { return Rect{}; }, nullptr);
    panels.Open(PanelKind::kEllipse, id, QPoint(100, 100));
    CEllipseInfo& panel = panels.EllipsePanel();
    QVERIFY(panel.isVisible());
    QVERIFY(!panels.FunctionPanel().isVisible());
    QCOMPARE(panel.CentreX().text(), QString("2.5"));
    QCOMPARE(panel.CentreY().text(), QString("2"));
    QVERIFY(panel.Formula().text().startsWith("Ellipse: "));
    QCOMPARE(panel.Correlation().text(), QString::fromStdString(Describe(built->params).deviation).trimmed());
    Keep(panel, "ellipse_panel");

    panel.Width().setValue(0);
    // The width field turns 0 into 1.
    QCOMPARE(panel.Width().value(), 1);  // 0 is taken as 1
    panel.Axis().setChecked(true);
    CPlotFunc* f = doc.FindById(doc.Functions(), id);
    // Checking Axis updates the function at once, with no Apply step.
    QCOMPARE(f->corridor, 1);
    f->name = "renamed";
    panel.Apply();
    // Apply sets the name back to the formula text, overriding the rename.
    QCOMPARE(doc.FindById(doc.Functions(), id)->name, panel.Formula().text().toStdString());

    QPushButton* remove = nullptr;
    for (QPushButton* b : panel.findChildren<QPushButton*>())
      if (b->text() == "Remove") remove = b;
    QVERIFY(remove);
    // Remove deletes the function and hides the panel.
    remove->click();
    QVERIFY(doc.Functions().empty());
    QVERIFY(!panel.isVisible());
  }

  void filtersWindowReportsTheChosenFilter() {
    CFiltersWindow window;
    Keep(window, "filters");
    QSignalSpy chosen(&window, &CFiltersWindow::FilterChosen);
    // Clicking a choice emits FilterChosen once, carrying that choice's number.
    window.Choice(4).click();
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.front().front().toInt(), 4);
    window.SetFilter(5);
    QCOMPARE(window.Filter(), 5);
    // SetFilter changes the shown filter without emitting.
    QCOMPARE(chosen.count(), 1);  // showing a filter tells nobody
  }

  void theViewRecomputesOutsidePaintingWithProgress() {
    CMainDoc doc;
    Cluster(doc, cmd::kRedPoints, 5, 5, 400, 2);
    CMainView view(doc);
    view.resize(600, 500);
    view.show();
    QSignalSpy progress(&view, &CMainView::DistributionProgress);
    doc.SetDistributionMode(cmd::kDistribution);  // posts the recomputation
    // QTRY_VERIFY runs the event loop until the posted recomputation reports progress.
    QTRY_VERIFY(!progress.isEmpty());
    const QList<QVariant> last = progress.back();
    // The last report has equal done and total counts, so the recomputation has finished.
    QCOMPARE(last[0].toInt(), last[1].toInt());  // done
    QVERIFY(!view.Distribution().NeedsRecompute(doc.Data()));
    // A range area from a click of the density variant of the Information tool.
    CanvasInput click{doc.Series().front()->Outline()[0], false};
    DrawingSettings settings;
    settings.tool = tool::kDensityInformation;
    // The view reads the tool through this lambda, which captures settings by reference.
    view.SetSettingsSource([&] { return settings; });
    // A press on the series' first outline point with the density Information tool adds one range
    // area of at least three points.
    view.Canvas().ButtonDown(click);
    QCOMPARE(doc.Areas().size(), std::size_t{1});
    QVERIFY(QString::fromStdString(doc.Areas().front()->name).startsWith(QString::fromStdString(LoadStr(str::kAreaRange))));
    QVERIFY(doc.Areas().front()->PointCount() >= 3);
  }

  // Each display mode drawn, checked where its picture must (and must not) be.
  void everyDisplayModeDrawsAtItsPlace() {
    CMainDoc doc;
    // A dense red disc round (4.5, 5.5) cm and a sparse blue one round
    // (10.5, 3.5) cm, off the axis grid lines.
    Cluster(doc, cmd::kRedPoints, 4.5, 5.5, 300, 0.8);
    Cluster(doc, cmd::kBluePoints, 10.5, 3.5, 40, 1.2);
    DocumentData& d = doc.Data();
    // At 100 dpi, PixelAt maps plot coordinates straight to pixels.
    const int dpi = 100;  // one pixel per plot unit
    // One spot lies in the middle of the red disc and one in empty space between the two discs.
    const Point red{d.axisX.scale.ToPlot(4.5), d.axisY.scale.ToPlot(5.5)};
    const Point empty{d.axisX.scale.ToPlot(7.5), d.axisY.scale.ToPlot(7.5)};

    // TM_STATS_SHOTS=<folder> keeps the pictures to look at.
    const QString shots = QString::fromUtf8(qgetenv("TM_STATS_SHOTS"));
    const auto render = [&](const char* name) {
      QImage image = RenderPageImage(d, dpi);
      if (!shots.isEmpty()) image.save(shots + "/" + name + ".png");
      return image;
    };
    d.histo.mode = distribution::kNone;
    QImage none = render("none");
    // With no distribution mode, the red markers show at the disc centre.
    QVERIFY(PixelAt(none, red, dpi).red() > 200 && PixelAt(none, red, dpi).green() < 220);

    d.histo.mode = distribution::kDensity;
    d.histo.density.byColour = 0;
    // A single dark-blue tone colours the density, so the peak is blue and empty space stays
    // white.
    d.histo.density.colourScale.values = {static_cast<std::int32_t>(Rgb(0, 0, 160))};
    QImage density = render("density");
    const QColor peak = PixelAt(density, red, dpi);
    QVERIFY2(peak.blue() > 150 && peak.red() < 120, qPrintable(peak.name()));
    QCOMPARE(PixelAt(density, empty, dpi), QColor(Qt::white));
    d.histo.density.showMode = 2;  // gradient tones, mixed bilinearly over larger cells
    const QColor smooth = PixelAt(render("gradient"), red, dpi);
    // Gradient tones allow more red at the peak than the plain density does.
    QVERIFY2(smooth.blue() > 150 && smooth.red() < 160, qPrintable(smooth.name()));
    d.histo.density.showMode = 0;
    d.histo.density.byColour = 1;  // mixed from the points: red where the red points are
    const QColor mixed = PixelAt(render("mixed"), red, dpi);
    // Mixing by colour paints the spot red because only red points lie there.
    QVERIFY2(mixed.red() > 200 && mixed.green() < 150 && mixed.blue() < 150, qPrintable(mixed.name()));

    d.histo.mode = distribution::kDiagram;
    d.histo.diagram.fixedPosition = 1;
    d.histo.diagram.trendLines = 0;
    QImage diagram = render("diagram");
    // The fullest square holds a white circle as large as the square.
    CHstat squares;
    // The squares are recomputed from the same data to find the cell that holds the red disc.
    squares.Recompute(PlotRectOf(d), DistributionSeries(d), d.histo.diagram);
    const auto hit = squares.Locate(red);
    QVERIFY(hit);
    const Rect cell = squares.PlotRect(hit->column, hit->row);
    QCOMPARE(PixelAt(diagram, cell.Centre(), dpi), QColor(Qt::white));
    // The darker of two adjacent pixels on the left side is taken, so the outline is found
    // whichever pixel column it lands on.
    const int edge = std::min(PixelAt(diagram, {cell.left, cell.Centre().y}, dpi).lightness(),
                              PixelAt(diagram, {cell.left + 1, cell.Centre().y}, dpi).lightness());
    QVERIFY(edge < 100);  // its black outline touches the square's side
    QCOMPARE(PixelAt(diagram, empty, dpi), QColor(Qt::white));

    d.histo.mode = distribution::kOccupation;
    QImage occupation = render("occupation");
    // The occupation picture must differ from the plain markers one.
    QVERIFY(occupation != none);  // the marker areas, not the markers
  }
};

QTEST_MAIN(StatisticsTest)
#include "statistics_test.moc"
