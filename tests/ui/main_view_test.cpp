/*
 * Exercises CMainView through a Fixture that owns a document, drawing settings and a shown view
 * that reads those settings through a callback. Each test builds its own Fixture, drives the
 * viewport with mouse, wheel, hover and leave events, and then checks the document, the current
 * object, cursors, zoom, scroll positions, the loupe or curve sampling. Context-menu tests arm a
 * zero-delay timer before the right press. The timer's lambda then runs while the popup is up,
 * reads its actions and closes it, so the press can return. After changing settings.tool, tests
 * call ToolChanged or RefreshLoupe when the view must react before the next event.
 */
#include "app/ui/main_view.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <cmath>

#include "app/ui/canvas_cursors.h"
#include "app/ui/commentary_panel.h"
#include "formula/formula_function.h"
#include "model/main_doc.h"

using namespace tracemont;

class MainViewTest : public QObject {
  Q_OBJECT

 private:
  // Members are built in declaration order, so doc and settings exist before the view that takes
  // doc.
  struct Fixture {
    CMainDoc doc;
    DrawingSettings settings;
    CMainView view{doc};
    Fixture() {
      // The lambda captures this and returns settings on each call, so changes a test makes to
      // f.settings after construction reach the view.
      view.SetSettingsSource([this] { return settings; });
      // Shown at a fixed size so that the viewport pixels the tests use, such as (40, 500) or a
      // hover 10 pixels from the bottom-right corner, fall inside it.
      view.resize(700, 560);
      view.show();
    }
    // Goes through the view's current zoom and scroll, so plot-based gestures stay correct after
    // SetZoom.
    QPoint At(Point plot) const { return view.ToViewport(plot); }
    // Presses at the first point, moves through every later one including the last, and releases
    // at the last, so path must hold at least one point.
    void Drag(const std::vector<Point>& path, Qt::KeyboardModifiers modifiers = {}) {
      QWidget* port = view.viewport();
      QTest::mousePress(port, Qt::LeftButton, modifiers, At(path.front()));
      for (std::size_t i = 1; i < path.size(); ++i) {
        // The button argument is NoButton and the held-buttons argument is LeftButton, so each
        // move reports a drag in progress.
        QMouseEvent move(QEvent::MouseMove, At(path[i]), port->mapToGlobal(At(path[i])), Qt::NoButton,
                         Qt::LeftButton, modifiers);
        QApplication::sendEvent(port, &move);
      }
      QTest::mouseRelease(port, Qt::LeftButton, modifiers, At(path.back()));
    }
  };

 private slots:
  void theContextMenuDisablesWhatTheFrameCannotCarryOut() {
    Fixture f;
    // A series with a selected point, so that the point commands are on.
    CPlotDot* s = f.doc.NewSeriesFromValues({DotValue(1, 1), DotValue(2, 2)}, {cmd::kRedPoints}, source::kRead,
                                            std::nullopt);
    s->SelectPoint(0);
    f.settings.colour = cmd::kRedPoints;
    // Every command id except the two listed counts as available.
    f.view.SetCommandAvailability([](int id) { return id != 33300 && id != 32796; });
    QMap<QString, bool> enabled;
    // Queued before the press so that it fires while the popup is open, after the press has shown
    // it; if no popup is active it does nothing.
    QTimer::singleShot(0, [&] {
      QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (const QAction* action : menu->actions())
        if (!action->isSeparator()) enabled[action->text()] = action->isEnabled();
      menu->close();
    });
    // The press opens the context menu, and returns only once the timer has closed it.
    QTest::mousePress(f.view.viewport(), Qt::RightButton, {}, QPoint(40, 500));
    // A non-empty map shows that the menu came up and the lambda read it.
    QVERIFY(!enabled.isEmpty());
    QCOMPARE(enabled.value("Copy all selected points"), true);
    // These two items are expected off even though a point is selected.
    QCOMPARE(enabled.value("Transformation through all selected points"), false);
    QCOMPARE(enabled.value("Build function on formula"), false);
    // The fits follow the selected points, as every item of the group does.
    QCOMPARE(enabled.value("Function through all selected points"), true);
    QCOMPARE(enabled.value("Function through Red selected point"), true);
    // The second pass, with nothing selected, checks that the fit item follows the selection.
    s->ClearSelection();
    enabled.clear();
    QTimer::singleShot(0, [&] {
      QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (const QAction* action : menu->actions())
        if (!action->isSeparator()) enabled[action->text()] = action->isEnabled();
      menu->close();
    });
    QTest::mousePress(f.view.viewport(), Qt::RightButton, {}, QPoint(40, 500));
    QCOMPARE(enabled.value("Function through all selected points"), false);
  }

  void aCommentaryUnderTheClickCanBeRemovedOrEdited() {
    Fixture f;
    CPlotText* text = f.doc.NewCommentary({200, -200}, 0);
    text->SetText("note");
    QStringList items;
    QTimer::singleShot(0, [&] {
      QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (QAction* action : menu->actions()) {
        if (action->isSeparator()) continue;
        items << action->text();
        // Triggered while the menu is still open; the check afterwards expects the panel to show
        // the commentary's text.
        if (action->text() == "Edit commentary") action->trigger();
      }
      menu->close();
    });
    // Pressing at the centre of the commentary's bounds hits it whatever size its text gives it.
    const Rect box = text->Bounds();
    QTest::mousePress(f.view.viewport(), Qt::RightButton, {},
                      f.At({(box.left + box.right) / 2, (box.top + box.bottom) / 2}));
    QVERIFY(items.contains("Remove commentary"));
    QVERIFY(items.contains("Edit commentary"));
    QVERIFY(f.view.CommentaryPanelOpen());
    QCOMPARE(f.view.CommentaryPanel().TextBox()->toPlainText(), QString("note"));
    QCOMPARE(f.view.CurrentObjectId(), text->id);
  }

  void theObjectWorkedOnBecomesTheCurrentOne() {
    Fixture f;
    f.settings.tool = tool::kRectArea;
    // The drag runs from (140, -140) to (320, -260), so the later click at (200, -200) lies inside
    // the new area.
    f.Drag({{140, -140}, {250, -200}, {320, -260}});
    QCOMPARE(f.doc.Areas().size(), std::size_t{1});
    QCOMPARE(f.view.CurrentObjectId(), f.doc.Areas().front()->id);
    f.settings.tool = tool::kDropPoints;
    // Called after each tool switch so that the canvas uses the new tool for the next gesture.
    f.view.Canvas().ToolChanged();
    f.Drag({{400, -300}, {430, -310}, {460, -320}});
    QCOMPARE(f.view.CurrentObjectId(), f.doc.Series().front()->id);
    f.settings.tool = tool::kSelect;
    f.view.Canvas().ToolChanged();
    // A select click on the area makes it current again, taking over from the series drawn last.
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.At({200, -200}));
    QCOMPARE(f.view.CurrentObjectId(), f.doc.Areas().front()->id);
  }

  void mouseGesturesOnTheViewDrawSeriesAndAreasUndoably() {
    Fixture f;
    f.settings.tool = tool::kDropPoints;
    f.settings.colour = cmd::kBluePoints;
    std::vector<Point> path;
    // Sends 11 points from x = 150 to 300, with y falling by a third of the x offset (x = 300
    // gives y = -200); the check below allows fewer points to land.
    for (int x = 150; x <= 300; x += 15) path.push_back({x, -150 - (x - 150) / 3});
    f.Drag(path);
    QCOMPARE(f.doc.Series().size(), std::size_t{1});
    QVERIFY(f.doc.Series().front()->PointCount() >= 8);
    QCOMPARE(f.doc.Series().front()->ColourCommand(), cmd::kBluePoints);

    f.settings.tool = tool::kRectArea;
    f.view.Canvas().ToolChanged();
    f.Drag({{140, -140}, {250, -200}, {320, -260}});
    QCOMPARE(f.doc.Areas().size(), std::size_t{1});
    // Normalized because the drag's corners may be stored in either order; (300, -240) lies
    // between them.
    QVERIFY(f.doc.Areas().front()->Bounds().Normalized().Contains({300, -240}));
    QCOMPARE(f.view.viewport()->cursor().shape(), Qt::BitmapCursor);

    // With TM_VIEW_SHOT set, a picture of the view is saved to that path.
    if (const QByteArray out = qgetenv("TM_VIEW_SHOT"); !out.isEmpty()) f.view.grab().save(QString::fromUtf8(out));

    // Each gesture is its own undo step, undone newest first: the area, then the series.
    QVERIFY(f.doc.Undo());
    QVERIFY(f.doc.Areas().empty());
    QVERIFY(f.doc.Undo());
    QVERIFY(f.doc.Series().empty());
  }

  void theMagnifierShowsItsCursorWhileArmed() {
    Fixture f;
    f.view.Canvas().MagnifierCommand();
    QTest::mouseMove(f.view.viewport(), f.At({200, -200}));
    const QCursor cursor = f.view.viewport()->cursor();
    QCOMPARE(cursor.shape(), Qt::BitmapCursor);
    // Comparing the hot spot tells the magnifier picture apart from other bitmap cursors.
    QCOMPARE(cursor.hotSpot(), CanvasCursorPicture(CanvasCursor::kMagnifier).hotSpot());
    // A second command disarms it; the cursor goes back to an arrow at the next move.
    f.view.Canvas().MagnifierCommand();
    QTest::mouseMove(f.view.viewport(), f.At({210, -200}));
    QCOMPARE(f.view.viewport()->cursor().shape(), Qt::ArrowCursor);
  }

  // One notch is an angle delta of 120. The event carries no pixel delta and is sent straight to
  // the widget.
  static void Wheel(QWidget* port, QPoint at, QPoint angle, Qt::KeyboardModifiers modifiers = {}) {
    QWheelEvent wheel(at, port->mapToGlobal(at), QPoint(), angle, Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(port, &wheel);
  }
  // The pointer moves over the view without a button (sent directly: the
  // window system drops a move to where the pointer already is).
  static void Hover(QWidget* port, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, port->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(port, &move);
  }
  static QPoint Scroll(const CMainView& view) {
    return {view.horizontalScrollBar()->value(), view.verticalScrollBar()->value()};
  }

  void ctrlWheelZoomsAboutThePointerTheWheelAndMiddleDragScroll() {
    Fixture f;
    QWidget* port = f.view.viewport();
    // From a zoom at which the page is larger than the view, so that it can
    // be scrolled to keep the pointer's place.
    f.view.SetZoom(2.0);
    QSignalSpy zoomed(&f.view, &CMainView::ZoomChanged);
    const QPoint pointer(430, 170);
    const Point under = f.view.ToPlot(pointer);
    // Allows one plot unit on each axis for rounding.
    const auto near = [](Point a, Point b) { return std::abs(a.x - b.x) <= 1 && std::abs(a.y - b.y) <= 1; };
    for (int notch = 1; notch <= 4; ++notch) {
      // Each notch multiplies the zoom by kZoomStep: after four, 2 × kZoomStep⁴.
      Wheel(port, pointer, {0, 120}, Qt::ControlModifier);
      QCOMPARE(f.view.Zoom(), 2.0 * std::pow(CMainView::kZoomStep, notch));
      QVERIFY2(near(f.view.ToPlot(pointer), under), "the page position under the pointer stays there");
    }
    // The display resolution is the screen's pixels per inch times the zoom, rounded.
    QCOMPARE(f.view.DisplayDpiX(), static_cast<int>(std::lround(f.view.PixelsPerInchX() * f.view.Zoom())));
    // Four notches down in one event return to 2.0. The count of 5 shows one ZoomChanged per wheel
    // event, not per notch.
    Wheel(port, pointer, {0, -480}, Qt::ControlModifier);
    QCOMPARE(f.view.Zoom(), 2.0);
    QVERIFY(near(f.view.ToPlot(pointer), under));
    QCOMPARE(zoomed.count(), 5);
    // Held at its limits; a fine wheel zooms by part of a step.
    Wheel(port, pointer, {0, 120 * 40}, Qt::ControlModifier);
    QCOMPARE(f.view.Zoom(), CMainView::kMaxZoom);
    f.view.SetZoom(1.0);
    Wheel(port, pointer, {0, -120 * 40}, Qt::ControlModifier);
    QCOMPARE(f.view.Zoom(), CMainView::kMinZoom);
    f.view.SetZoom(2.0);
    // Half a notch (60) scales by the square root of the step, so the zoom follows kZoomStep
    // raised to delta / 120.
    Wheel(port, pointer, {0, 60}, Qt::ControlModifier);
    QCOMPARE(f.view.Zoom(), 2.0 * std::sqrt(CMainView::kZoomStep));

    // The wheel scrolls down and up, with Shift (or a sideways wheel) across;
    // the document is untouched.
    f.view.SetZoom(4.0);
    const QPoint start = Scroll(f.view);
    QVERIFY(start.x() >= 100 && start.y() >= 100);
    // One notch scrolls by the system's wheel lines times the scroll bar's single step, in pixels.
    const int notch = QApplication::wheelScrollLines() * f.view.verticalScrollBar()->singleStep();
    Wheel(port, pointer, {0, -120});
    QCOMPARE(Scroll(f.view), start + QPoint(0, notch));
    // Shift turns a vertical notch into a horizontal one: +120 moves left by a notch, and a
    // sideways -120 moves right again.
    Wheel(port, pointer, {0, 120}, Qt::ShiftModifier);
    QCOMPARE(Scroll(f.view), start + QPoint(-notch, notch));
    Wheel(port, pointer, {-120, 0});
    QCOMPARE(Scroll(f.view), start + QPoint(0, notch));

    // A middle drag moves the page with the pointer and is no tool gesture.
    f.settings.tool = tool::kDropPoints;
    const QPoint before = Scroll(f.view);
    // The pointer goes from (300, 300) to (250, 220), a move of (-50, -80). The scroll values grow
    // by (50, 80), so the page follows the pointer.
    QTest::mousePress(port, Qt::MiddleButton, {}, {300, 300});
    QMouseEvent move(QEvent::MouseMove, QPointF(250, 220), port->mapToGlobal(QPointF(250, 220)), Qt::NoButton,
                     Qt::MiddleButton, {});
    QApplication::sendEvent(port, &move);
    QCOMPARE(port->cursor().shape(), Qt::ClosedHandCursor);
    QTest::mouseRelease(port, Qt::MiddleButton, {}, {250, 220});
    QCOMPARE(Scroll(f.view), before + QPoint(50, 80));
    // Although the drop-points tool is active, the middle drag adds nothing and leaves the
    // document unmodified.
    QVERIFY(f.doc.Series().empty());
    QVERIFY(!f.doc.IsModified());
  }

  void pointsLandUnderThePointerAtAnyZoom() {
    Fixture f;
    f.settings.tool = tool::kDropPoints;
    f.settings.colour = cmd::kRedPoints;
    f.settings.size = 30;
    f.view.SetZoom(2.5, {100, 100});
    const QPoint pixel(333, 222);
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, pixel);
    QCOMPARE(f.doc.Series().size(), std::size_t{1});
    // The marker (a red ring filled pink) is painted round the pixel that
    // was clicked.
    const QImage shot = f.view.viewport()->grab().toImage();
    // Within 40 pixels each way, pixels whose red exceeds green by at least 40 count as the
    // marker; their mean offset is its centre relative to the click.
    double sumX = 0, sumY = 0;
    int reddish = 0;
    for (int dy = -40; dy <= 40; ++dy)
      for (int dx = -40; dx <= 40; ++dx) {
        const QColor c = shot.pixelColor(pixel + QPoint(dx, dy));
        if (c.red() < c.green() + 40) continue;
        sumX += dx;
        sumY += dy;
        ++reddish;
      }
    // More than 100 such pixels shows that a marker was painted, not stray pixels.
    QVERIFY(reddish > 100);
    // Within the page's own step, a plot unit (0.01 inch), at this zoom.
    const double unit = f.view.DisplayDpiX() / 100.0;
    QVERIFY2(std::abs(sumX / reddish) <= unit && std::abs(sumY / reddish) <= unit,
             (std::to_string(sumX / reddish) + " " + std::to_string(sumY / reddish)).c_str());
  }

  void theLoupeEnlargesThePixelsRoundThePointerOfThePointTools() {
    Fixture f;
    SeriesStyle style;
    style.colourCommand = cmd::kBluePoints;
    style.size = 25;
    std::vector<DotValue> values;
    // Twelve points with y = 1 + 0.1·i², so the markers spread over the page.
    for (int i = 0; i < 12; ++i) values.emplace_back(1 + 0.25 * i, 1 + 0.1 * i * i);
    CPlotDot* series = f.doc.NewSeriesFromValues(values, style, source::kRead, std::nullopt);
    QWidget* port = f.view.viewport();
    // Three pixels right of and two above the fourth point's place, so part of its marker lies
    // round the pointer.
    const QPoint pointer = f.At(series->Outline()[3]) + QPoint(3, -2);

    // Without a point tool there is no loupe; the view as it is then.
    Hover(port, pointer);
    QVERIFY(f.view.LoupeRect().isEmpty());
    const QImage plain = port->grab().toImage();

    f.settings.tool = tool::kErase;
    // Recomputes the loupe for the new tool without waiting for another move.
    f.view.RefreshLoupe();
    const QRect loupe = f.view.LoupeRect();
    // Each of the 2·kLoupeHalf + 1 pixels across is drawn as a kLoupeZoom-wide block.
    const int side = (2 * CMainView::kLoupeHalf + 1) * CMainView::kLoupeZoom;
    QCOMPARE(loupe.size(), QSize(side, side));
    QVERIFY(!loupe.contains(pointer));
    const QImage shot = port->grab().toImage();
    // Every pixel round the pointer is a block of the loupe (its frame and
    // the middle pixel's outline aside).
    int differing = 0, coloured = 0;
    // Skips the outer ring, where the frame is drawn, and the 3×3 pixels round the middle, where
    // the outline is drawn.
    for (int j = 1; j < 2 * CMainView::kLoupeHalf; ++j)
      for (int i = 1; i < 2 * CMainView::kLoupeHalf; ++i) {
        if (std::abs(i - CMainView::kLoupeHalf) <= 1 && std::abs(j - CMainView::kLoupeHalf) <= 1) continue;
        const QRgb source = plain.pixel(pointer + QPoint(i - CMainView::kLoupeHalf, j - CMainView::kLoupeHalf));
        // Samples the centre of block (i, j). It must match the unmagnified pixel at offset (i −
        // kLoupeHalf, j − kLoupeHalf) from the pointer.
        const QPoint block = loupe.topLeft() + QPoint(i * CMainView::kLoupeZoom + CMainView::kLoupeZoom / 2,
                                                      j * CMainView::kLoupeZoom + CMainView::kLoupeZoom / 2);
        if (shot.pixel(block) != source) ++differing;
        // Counts bluish source pixels, showing that the blue marker lies under the magnified area.
        if (qBlue(source) > 100 && qRed(source) < 100) ++coloured;
      }
    QCOMPARE(differing, 0);
    QVERIFY2(coloured > 5, "the marker is under the loupe");
    if (const QByteArray out = qgetenv("TM_LOUPE_SHOT"); !out.isEmpty()) shot.save(QString::fromUtf8(out));

    // Near the corner it stays inside the view; it goes with the pointer,
    // when switched off and with other tools.
    Hover(port, QPoint(port->width() - 10, port->height() - 10));
    QVERIFY(port->rect().contains(f.view.LoupeRect()));
    f.settings.tool = tool::kDropPoints;
    Hover(port, pointer);
    // Back at the same pointer with another point tool, the rectangle is the same, so its place
    // depends on the pointer.
    QCOMPARE(f.view.LoupeRect(), loupe);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&f.view, &leave);
    QVERIFY(f.view.LoupeRect().isEmpty());
    Hover(port, pointer);
    f.view.SetLoupeEnabled(false);
    QVERIFY(f.view.LoupeRect().isEmpty());
    f.view.SetLoupeEnabled(true);
    f.settings.tool = tool::kRectArea;
    f.view.RefreshLoupe();
    QVERIFY(f.view.LoupeRect().isEmpty());
    // Another gesture (taking reference points) may ask for it.
    f.view.SetLoupeRequested(true);
    QCOMPARE(f.view.LoupeRect(), loupe);
    f.view.SetLoupeRequested(false);
    QVERIFY(f.view.LoupeRect().isEmpty());
  }

  void costlyCurvesAreDrawnAfterThePaintWithAProgressThatCanBeCancelled() {
    Fixture f;
    // A family of a thousand curves, each costly (orders near 1000 go to
    // the library's recurrence): about a second for the whole family.
    FormulaCurve family;
    family.yText = "besseljn(1000,u*900+v)+besseljn(999,u*900+v)";
    family.uMax = 2;
    family.useV = true;
    family.vMax = 999;
    family.vStep = 1;
    CPlotFunc* function =
        f.doc.NewFunction(BuildFormulaParams(family),
                          {DotValue(0, 0), DotValue(0, 2), DotValue(2, 2), DotValue(2, 0)}, {});
    QVERIFY(function);
    function->MarkCurveStale();  // as read from a file
    // With a budget of zero, a paint samples nothing itself.
    f.view.SetSamplingBudget(std::chrono::milliseconds(0));

    // Cancelled while it samples: the curve is left undrawn and held, and
    // later paints do not start over on it.
    QTimer canceller;
    // Polls every 20 ms and cancels the dialog named CurveProgress once it exists.
    QObject::connect(&canceller, &QTimer::timeout, [&] {
      if (auto* progress = f.view.findChild<QProgressDialog*>("CurveProgress")) progress->cancel();
    });
    canceller.start(20);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(f.view.SampleStaleCurves(), 1);
    // Uncancelled, sampling takes about a second, so finishing under 800 ms shows the cancel
    // stopped it.
    QVERIFY2(clock.elapsed() < 800, std::to_string(clock.elapsed()).c_str());
    canceller.stop();
    QVERIFY(function->CurveHeld());
    // A paint after the cancel leaves the held curve stale instead of starting over.
    f.view.grab();
    QVERIFY(function->CurveStale());

    // Refresh draws it: the paint leaves it (no budget), the queued
    // catch-up samples it.
    f.view.ReleaseHeldCurves();
    f.view.grab();
    QVERIFY(function->CurveStale());
    // The catch-up runs from the event loop, so the check polls for up to 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!function->CurveStale(), 20000);
    // One thousand curves (v from 0 to 999 in steps of 1) of 101 samples each.
    QCOMPARE(function->curve.size(), std::size_t{1000 * 101});
  }
};

QTEST_MAIN(MainViewTest)
#include "main_view_test.moc"
