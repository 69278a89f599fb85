/*
 * Checks digitizing from the user's side: the limits dialog CDlgDigit with its validation, colour
 * picking, markers and curve preview; tracing a background picture inside a selected area;
 * DigitizeImage against JPEG noise; the main frame's picture command; and screen digitizing
 * through a BorderWindow. Pictures are made in the test, with testing::PlotPainter or by setting
 * pixels of a PixelBuffer, and saved to a temporary directory when a file is needed. Modal dialogs
 * and message boxes are answered from zero-delay timers that look up the active modal widget. When
 * TM_GRAB_DIR is set, several tests save pictures into that directory.
 */
#include "acquire/ui/digitizing.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include "../core/acquire/plot_painter.h"
#include "acquire/ui/curve_preview.h"
#include "acquire/ui/dlg_digit.h"
#include "app/ui/main_frame.h"
#include "app/ui/plot_bar.h"
#include "base/colours.h"
#include "model/main_doc.h"
#include "platform/app_settings.h"
#include "platform/border_window.h"
#include "platform/page_output.h"
#include "platform/picture_loader.h"
#include "render/page_painter.h"

using namespace tracemont;

class DigitizingTest : public QObject {
  Q_OBJECT

 private slots:
  // Accepting an untouched dialog leaves changed false and keeps each limit exact even where its
  // box shows it rounded; editing a box sets changed and keeps the value from before the edit
  // beside the new one.
  void limitsDialogMarksOnlyEditedLimitsAsChanged() {
    DigitLimits limits;
    limits.xMin = 0.1;
    limits.xMax = 2.0 / 3.0;  // more digits than a box shows
    limits.step = 10;
    {
      CDlgDigit dialog(limits);
      dialog.accept();
      QVERIFY(!dialog.Limits().changed);
      QCOMPARE(dialog.Limits().xMax, 2.0 / 3.0);  // exact, not the shown text
      // With nothing edited, oldXMax equals xMax.
      QCOMPARE(dialog.Limits().oldXMax, 2.0 / 3.0);
    }
    {
      CDlgDigit dialog(limits);
      auto* yMax = dialog.findChild<QLineEdit*>("YMax");
      QVERIFY(yMax);
      yMax->selectAll();
      QTest::keyClicks(yMax, "5");
      dialog.findChild<QSpinBox*>("Step")->setValue(30);
      dialog.accept();
      if (const QString grab = qEnvironmentVariable("TM_GRAB_DIR"); !grab.isEmpty())
        dialog.grab().save(QDir(grab).filePath("limits_dialog.png"));
      QVERIFY(dialog.Limits().changed);
      QCOMPARE(dialog.Limits().yMax, 5.0);
      // limits.yMax was never set, so the old value 1.0 is DigitLimits' default.
      QCOMPARE(dialog.Limits().oldYMax, 1.0);
      QCOMPARE(dialog.Limits().step, 30);
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    {
      CDlgDigit dialog(limits);
      auto* xMin = dialog.findChild<QLineEdit*>("XMin");
      xMin->selectAll();
      QTest::keyClicks(xMin, "abc");
      // Refusing abc opens a modal message; the timer closes it so accept returns, and the
      // dialog's result stays Rejected.
      QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
      });
      dialog.accept();  // refused: not a number
      QCOMPARE(dialog.result(), int(QDialog::Rejected));
      auto* step = dialog.findChild<QSpinBox*>("Step");
      // Equal, infinite or too distant limits are refused with a message.
      xMin->setText("0.1");
      // Three refused cases: equal limits 0.1 and 0.1; 1e400, which is beyond the range of a
      // double; and -1.7e308 to 1.7e308, whose span of 3.4e308 overflows a double.
      for (const char* max : {"0.1", "1e400", "1.7e308"}) {
        auto* xMaxBox = dialog.findChild<QLineEdit*>("XMax");
        xMaxBox->selectAll();
        QTest::keyClicks(xMaxBox, max);
        // xMin is changed only for the last case, so the first two keep 0.1.
        if (QString(max) == "1.7e308") {
          xMin->selectAll();
          QTest::keyClicks(xMin, "-1.7e308");
        }
        QString shown;
        QTimer::singleShot(0, [&shown] {
          if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->close();
          }
        });
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        // Each refusal must show a message; max names the case in the failure text.
        QVERIFY2(!shown.isEmpty(), max);
      }
      QCOMPARE(step->maximum(), DigitLimits::kMaxStep);  // may be typed
      step->setValue(49);
      // Five steps up from 49 would give 54, but the arrows stop at 50 even though kMaxStep can be
      // typed.
      step->stepBy(5);
      QCOMPARE(step->value(), 50);  // the arrows stop at 50
    }
  }

  // The curve follows a sine, so its y is known at any x; the same formula finds a point beside it
  // further down.
  void limitsDialogPicksTheCurveColourAndPreviewsWhatIsTraced() {
    // A plot with a grey grid, black text and a blue curve with a legend sample.
    testing::PlotPainter painter(400, 300);
    painter.Grid(40, Rgb(176, 176, 176));
    const auto curve = painter.Curve([](double x) { return 150 - 90 * std::sin(x / 60); }, 20, 380, 1.5,
                                     Rgb(31, 119, 180));
    // Error bars of the curve's colour.
    for (double x = 50; x < 380; x += 60) {
      const double y = 150 - 90 * std::sin(x / 60);
      painter.Segment(x, y - 14, x, y + 14, 1.5, Rgb(31, 119, 180));
      painter.Segment(x - 4, y - 14, x + 4, y - 14, 1.5, Rgb(31, 119, 180));
      painter.Segment(x - 4, y + 14, x + 4, y + 14, 1.5, Rgb(31, 119, 180));
    }
    // A white box over the top-right corner holds the legend's sample line and its label.
    painter.Fill(280, 20, 390, 60, Rgb(255, 255, 255));
    painter.Segment(290, 40, 315, 40, 1.5, Rgb(31, 119, 180));
    painter.Text(322, 45, "data", 10, 0);
    DigitLimits limits;
    CDlgDigit dialog(limits);
    QVERIFY(!dialog.findChild<QWidget*>("CurveSection")->isVisibleTo(&dialog));  // no picture: no section
    dialog.SetPicture({painter.Picture(), {0, 0, 400, 300}, cmd::kBluePoints, 96, 96, true, {}}, {});
    // The curve section appears only once a picture is set.
    QVERIFY(dialog.findChild<QWidget*>("CurveSection")->isVisibleTo(&dialog));
    // The blue class takes the grid as well: far more points than the curve.
    QVERIFY(dialog.Choice().IsClassic());
    // The classic count is kept to compare with the count after a colour is picked.
    const std::size_t classic = dialog.PreviewPoints();
    const QString grab = qEnvironmentVariable("TM_GRAB_DIR");
    // grabPreview grows the dialog by the view's shortfall from 400 by 300, saves the view with
    // Step at 20 and sets Step back to 0; it does nothing without TM_GRAB_DIR.
    const auto grabPreview = [&](const char* name) {
      if (grab.isEmpty()) return;
      // The pictures of the help: the step of a run, the picture at its size.
      dialog.findChild<QSpinBox*>("Step")->setValue(20);
      auto* view = dialog.findChild<CurvePreview*>();
      dialog.show();
      dialog.resize(dialog.width() + 400 - view->width(), dialog.height() + 300 - view->height());
      QApplication::processEvents();
      view->grab().save(QDir(grab).filePath(name));
      dialog.findChild<QSpinBox*>("Step")->setValue(0);
    };
    grabPreview("digitize-class.png");

    // A click beside the curve picks its colour; following comes on.
    auto* preview = dialog.findChild<CurvePreview*>();
    QVERIFY(preview);
    // At x = 200 the curve is at 150 - 90 sin(3.33) ≈ 150 + 17.1, truncated to 167; adding 2 gives
    // y = 169, just off the line.
    const Point beside{200, static_cast<int>(150 - 90 * std::sin(200.0 / 60)) + 2};
    dialog.PickColour(preview->ColourAt(beside));
    QVERIFY(dialog.Choice().picked);
    QVERIFY(dialog.Choice().follow);
    QCOMPARE(dialog.PreviewCurves(), std::size_t(1));
    // More than 60 points but under a quarter of the classic count.
    QVERIFY(dialog.PreviewPoints() > 60 && dialog.PreviewPoints() * 4 < classic);
    grabPreview("digitize-followed.png");
    if (!grab.isEmpty()) {
      dialog.resize(dialog.sizeHint());
      dialog.grab().save(QDir(grab).filePath("limits_dialog_picked.png"));
    }
    // Leaving the grid out and following off: the legend's sample comes back.
    dialog.ExcludeColour(Rgb(176, 176, 176));
    QCOMPARE(dialog.Choice().excluded, std::vector<Colour>{Rgb(176, 176, 176)});
    dialog.findChild<QCheckBox*>("Follow")->setChecked(false);
    QVERIFY(!dialog.Choice().follow);
    QCOMPARE(dialog.PreviewCurves(), std::size_t(1));
    grabPreview("digitize-picked.png");
    dialog.findChild<QDoubleSpinBox*>("Tolerance")->setValue(30);
    // The tolerance set in the box is also kept after accept.
    QCOMPARE(dialog.Choice().tolerance, 30.0);
    dialog.accept();
    QCOMPARE(dialog.Choice().tolerance, 30.0);
    (void)curve;
  }

  // Fifteen markers, each a single point drawn 7 wide, from (30, 250) to (366, 82) in steps of 24
  // across and 12 up.
  void limitsDialogFindsOnePointPerMarkerOfAScatterPlot() {
    testing::PlotPainter painter(400, 300);
    painter.Grid(40, Rgb(176, 176, 176));
    for (int i = 0; i < 15; ++i)
      painter.Polyline({{30.0 + i * 24, 250.0 - i * 12}}, 7, Rgb(31, 119, 180));
    DigitLimits limits;
    CDlgDigit dialog(limits);
    dialog.SetPicture({painter.Picture(), {0, 0, 400, 300}, cmd::kBluePoints, 96, 96, true, {}},
                      CurveChoice::Picked(Rgb(31, 119, 180)));
    auto* follow = dialog.findChild<QCheckBox*>("Follow");
    QVERIFY(follow->isChecked() && follow->isEnabled());
    QVERIFY(dialog.PreviewPoints() > 15);  // a curve's points: several per marker
    dialog.findChild<QCheckBox*>("Markers")->setChecked(true);
    QVERIFY(dialog.Choice().markers);
    // With markers on, exactly one point per marker is found and the status line counts them.
    QCOMPARE(dialog.PreviewPoints(), std::size_t(15));
    QCOMPARE(dialog.findChild<QLabel*>("TraceStatus")->text(), QString("15 markers"));
    // Markers mode unticks following and disables its box.
    QVERIFY(!follow->isChecked() && !follow->isEnabled());
    // A line of the colour through the plot is no marker, and is said so.
    testing::PlotPainter withLine = painter;
    withLine.Segment(20, 280, 380, 60, 2, Rgb(31, 119, 180));
    // Passing dialog.Choice() back keeps the markers setting across the new picture.
    dialog.SetPicture({withLine.Picture(), {0, 0, 400, 300}, cmd::kBluePoints, 96, 96, true, {}},
                      dialog.Choice());
    QVERIFY(dialog.findChild<QLabel*>("TraceStatus")
                ->text()
                .endsWith("1 blob too large for markers left out (a line through them?)"));
    // The plain picture is set again before markers are turned off.
    dialog.SetPicture({painter.Picture(), {0, 0, 400, 300}, cmd::kBluePoints, 96, 96, true, {}},
                      dialog.Choice());
    // Off again: the curve is followed as before.
    dialog.findChild<QCheckBox*>("Markers")->setChecked(false);
    // Unticking markers brings following back, ticked.
    QVERIFY(!dialog.Choice().markers && dialog.Choice().follow && follow->isChecked());
  }

  void pictureDigitizingTracesTheShownPictureInsideTheSelectedArea() {
    QTemporaryDir dir;
    PixelBuffer picture = PixelBuffer::Filled(200, 100);
    // A 200 by 100 picture with a red row at y = 50 from x = 10 to 189.
    for (int x = 10; x < 190; ++x) picture.Set(x, 50, Rgb(255, 0, 0));
    const QString file = dir.filePath("curve.png");
    QVERIFY(ToImage(picture).save(file));

    CMainDoc doc;
    doc.Data().editor.pictureFile = file.toStdString();
    doc.Data().editor.pictureShown = 1;
    doc.Data().editor.pictureStretched = 1;
    CPlotClip* area = doc.NewAreaAt({0, 0}, cmd::kRedPoints, cmd::kRectArea);
    // The area from (0, 0) to (300, -400) exists but is not selected, so digitizing stays refused
    // until it is toggled and the selection recounted.
    area->SetCorner({300, -400}, true);
    QVERIFY(!CanDigitizePicture(doc));
    doc.ToggleAreaSelection(*area);
    doc.RecountSelectedAreas();
    QVERIFY(CanDigitizePicture(doc));

    CPlotDot* series = DigitizePicture(doc, {cmd::kRedPoints, cmd::kRoundPoints, 10}, 96, 96, nullptr);
    QVERIFY(series);
    QCOMPARE(series->name, std::string("curve.png"));
    QCOMPARE(series->source, source::kDigitized);
    // Stretched over the plot area inside the axes, row 50 of 100 is the
    // plot area's middle (one picture row is 4 units high).
    const Rect plot = PlotRectOf(doc.Data());
    const int middle = (plot.top + plot.bottom) / 2;
    // Each point is within 6 units of the middle, a row and a half, and no point lies right of the
    // area's x of 300.
    for (const Point p : series->Outline()) {
      QVERIFY2(std::abs(p.y - middle) <= 6, std::to_string(p.y).c_str());
      QVERIFY(p.x <= 300);
    }
    // Every traced point lies on the red line of the painted page.
    doc.Data().editor.areasMarks = 0;
    const QImage page = RenderPageImage(doc.Data(), 96);
    for (const Point p : series->Outline()) {
      // Units become pixels at 96 per 100 units, and y is negated since document y runs negative
      // downward: (200, -200) becomes pixel (192, 192).
      const int px = p.x * 96 / 100;
      const int py = -p.y * 96 / 100;
      bool red = false;
      // The red pixel may be up to 4 pixels above or below the point.
      for (int dy = -4; dy <= 4 && !red; ++dy)
        red = page.pixelColor(px, py + dy) == QColor(255, 0, 0);
      QVERIFY2(red, (std::to_string(p.x) + "," + std::to_string(p.y)).c_str());
    }

    doc.Data().editor.pictureShown = 0;
    // Hiding the picture disables digitizing and For returns no picture; a file name that was
    // never saved gives none either.
    QVERIFY(!CanDigitizePicture(doc));
    QVERIFY(!BackgroundPicture::Instance().For(doc.Data().editor, doc.Data().folder));
    doc.Data().editor.pictureShown = 1;
    doc.Data().editor.pictureFile = dir.filePath("drawing.wmf").toStdString();
    QVERIFY(!BackgroundPicture::Instance().For(doc.Data().editor, doc.Data().folder));

    // The same file name read again after the file changed (a reopened
    // document, a picture made after it was first missed) shows the new one.
    const QString later = dir.filePath("later.png");
    doc.Data().editor.pictureFile = later.toStdString();
    // For a missing file For returns null; once the file is written 40 wide it returns it, and
    // after rewriting it 80 wide it returns the new width, so the same name is read again when the
    // file changed.
    QVERIFY(!BackgroundPicture::Instance().For(doc.Data().editor, doc.Data().folder));
    QVERIFY(ToImage(PixelBuffer::Filled(40, 30)).save(later));
    const QtPicture* first =
        BackgroundPicture::Instance().For(doc.Data().editor, doc.Data().folder);
    QVERIFY(first);
    QCOMPARE(first->PixelSize().cx, 40);
    QVERIFY(ToImage(PixelBuffer::Filled(80, 30)).save(later));
    QCOMPARE(
        BackgroundPicture::Instance().For(doc.Data().editor, doc.Data().folder)->PixelSize().cx,
        80);
  }

  void jpegCompressionNoiseDoesNotMoveTheTracedLine() {
    QTemporaryDir dir;
    PixelBuffer picture = PixelBuffer::Filled(300, 200);
    // A grey grid every 30 columns behind a blue line at row 160 - x/3, saved at JPEG quality 75.
    for (int x = 0; x < 300; x += 30)  // light grid
      for (int y = 0; y < 200; ++y) picture.Set(x, y, Rgb(220, 220, 220));
    const auto line = [](int x) { return 160 - x / 3; };
    for (int x = 10; x < 290; ++x) picture.Set(x, line(x), Rgb(0, 0, 255));
    const QString file = dir.filePath("line.jpg");
    QVERIFY(ToImage(picture).save(file, "JPG", 75));
    const PixelBuffer read = ToPixelBuffer(LoadPictureFile(file.toStdString()));
    QCOMPARE(read.width, 300);
    // The four corners cover the whole 300 by 200 picture.
    const auto values = DigitizeImage(read, cmd::kBluePoints, {{{0, 0}, {300, 0}, {300, 200}, {0, 200}}},
                                      0, 300, 0, 200, 10, 96);
    QVERIFY(values.size() > 100);
    for (const DotValue& v : values) {
      const double column = v.x, row = 200 - v.y;  // back to pixels
      // The tolerance is 1.5 pixels plus a third, the line's rise per column: at column 90 the
      // expected row is 130, so rows 128.17 to 131.83 pass.
      QVERIFY2(std::abs(row - (160 - column / 3)) <= 1.5 + 1.0 / 3, (std::to_string(column) + " " + std::to_string(row)).c_str());
    }
  }

  void pictureCommandRunsThroughTheLimitsDialogOnlyWhenItCanWork() {
    QTemporaryDir dir;
    PixelBuffer picture = PixelBuffer::Filled(200, 100);
    // A black row at y = 50, saved as BMP, with settings kept in the temporary directory.
    for (int x = 10; x < 190; ++x) picture.Set(x, 50, Rgb(0, 0, 0));
    const QString file = dir.filePath("scan.bmp");
    QVERIFY(ToImage(picture).save(file));
    AppSettings settings(dir.filePath("settings.ini"));
    CMainDoc doc;
    doc.Data().editor.pictureFile = file.toStdString();
    CMainFrame frame(doc, settings, QCoreApplication::applicationDirPath());
    frame.resize(1000, 700);
    frame.show();
    // A colour chosen before any border window exists tells no other window.
    frame.PlotBar()->SelectColour(cmd::kBluePoints);
    frame.PlotBar()->SelectColour(cmd::kBlackPoints);
    QAction* fromPicture = frame.Action(32816);
    // No area is selected yet, so the picture command is disabled.
    QVERIFY(!fromPicture->isEnabled());
    CPlotClip* area = doc.NewAreaAt({0, 0}, cmd::kRedPoints, cmd::kRectArea);
    area->SetCorner({500, -400}, true);
    doc.ToggleAreaSelection(*area);
    doc.RecountSelectedAreas();
    QVERIFY(!fromPicture->isEnabled());  // the picture is not shown yet
    frame.Action(32884)->trigger();
    QVERIFY(fromPicture->isEnabled());
    QVERIFY(frame.Action(32817)->isEnabled());

    // A rejected dialog adds no series; an accepted one adds one, named after the picture file.
    for (const bool accept : {false, true}) {
      bool dialogSeen = false;
      QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CDlgDigit*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialogSeen = true;
        accept ? dialog->accept() : dialog->reject();
      });
      fromPicture->trigger();
      QVERIFY(dialogSeen);
      QCOMPARE(doc.Series().size(), std::size_t(accept ? 1 : 0));
    }
    QCOMPARE(doc.Series().front()->name, std::string("scan.bmp"));
    const QString grab = qEnvironmentVariable("TM_GRAB_DIR");
    if (!grab.isEmpty()) frame.grab().save(QDir(grab).filePath("digitized.png"));
  }

  void screenDigitizingTracesThePickedColourUnderTheBorderWindow() {
    // A graph on the screen: a red line on white, 200 pixels wide.
    QLabel graph;
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 50; x < 250; ++x) image.setPixel(x, 120, qRgb(255, 0, 0));
    graph.setPixmap(QPixmap::fromImage(image));
    graph.setWindowFlag(Qt::FramelessWindowHint);
    graph.move(100, 100);
    graph.show();
    QVERIFY(QTest::qWaitForWindowExposed(&graph));
    QWidget view;
    BorderWindow& border = OpenBorderWindow(view, cmd::kRedPoints, [] {});
    // The window is placed so its frame surrounds the label: kBorder on the sides and bottom,
    // kStrip at the top.
    border.setGeometry(QRect(graph.mapToGlobal(QPoint(0, 0)), graph.size())
                           .adjusted(-BorderWindow::kBorder, -BorderWindow::kStrip, BorderWindow::kBorder,
                                     BorderWindow::kBorder));
    QVERIFY(QTest::qWaitForWindowExposed(&border));
    QTest::qWait(50);
    border.StartPicking();
    // Both skips end the test without failing where the platform cannot read the screen or does
    // not show the label under the border window.
    if (!border.IsPicking()) QSKIP("this platform cannot read the screen");
    // x = 100 lies on the red row 120, which runs from 50 to 249.
    border.PickAt({100, 120});
    if (border.PickedColour() != Rgb(255, 0, 0)) QSKIP("this platform does not show the window below");

    CMainDoc doc;
    CPlotDot* series =
        DigitizeScreen(doc, {cmd::kBlackPoints, cmd::kRoundPoints, 20}, border.FramedRect(), *border.PickedColour(), nullptr);
    QVERIFY(series);
    QCOMPARE(series->name, std::string("Screen"));
    // The axes' ranges over the frame: the line's row 120 of 200 from the top.
    const CPlaneAxe& y = doc.Data().axisY;
    // yMin and yMax are the values at both ends of the y axis; row 120 of 200 is mapped with yMax
    // at row 0 and yMin at row 200, and one hundredth of the range is allowed.
    const double yMin = y.scale.ToValue(0.0), yMax = y.scale.ToValue(y.Length());
    for (const DotValue& v : series->Values())
      QVERIFY(std::abs(v.y - MapLinear(120, 0, 200, yMax, yMin)) <= std::abs(yMax - yMin) / 100);
  }

  void borderWindowFramesTheRectangleAndPicksAFrozenPixel() {
    QWidget view;
    view.resize(400, 300);
    BorderWindow& border = OpenBorderWindow(view, cmd::kBluePoints, [] {});
    // The window opened for the view is found again from that view, and it frames a rectangle of
    // the view's size.
    QCOMPARE(&border, FindBorderWindow(view));
    QCOMPARE(border.FramedRect().size(), QSize(400, 300));
    if (const QString grab = qEnvironmentVariable("TM_GRAB_DIR"); !grab.isEmpty())
      border.grab().save(QDir(grab).filePath("border_window.png"));
    QVERIFY(!border.PickedColour());
    // Outside the pick mode a pixel cannot be picked.
    border.PickAt({5, 5});
    QVERIFY(!border.PickedColour());
    QCOMPARE(LineColourOfCommand(cmd::kBrownPoints), Rgb(165, 42, 42));
  }
};

QTEST_MAIN(DigitizingTest)
#include "digitizing_test.moc"
