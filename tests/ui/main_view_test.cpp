#include "app/ui/main_view.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTimer>
#include <QtTest>

#include "app/ui/canvas_cursors.h"
#include "app/ui/commentary_panel.h"
#include "formula/formula_function.h"
#include "model/main_doc.h"

using namespace tracemont;

class MainViewTest : public QObject {
  Q_OBJECT

 private:
  struct Fixture {
    CMainDoc doc;
    DrawingSettings settings;
    CMainView view{doc};
    Fixture() {
      view.SetSettingsSource([this] { return settings; });
      view.resize(700, 560);
      view.show();
    }
    QPoint At(Point plot) const { return view.ToViewport(plot); }
    void Drag(const std::vector<Point>& path, Qt::KeyboardModifiers modifiers = {}) {
      QWidget* port = view.viewport();
      QTest::mousePress(port, Qt::LeftButton, modifiers, At(path.front()));
      for (std::size_t i = 1; i < path.size(); ++i) {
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
    f.view.SetCommandAvailability([](int id) { return id != 33300 && id != 32796; });
    QMap<QString, bool> enabled;
    QTimer::singleShot(0, [&] {
      QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
      if (!menu) return;
      for (const QAction* action : menu->actions())
        if (!action->isSeparator()) enabled[action->text()] = action->isEnabled();
      menu->close();
    });
    QTest::mousePress(f.view.viewport(), Qt::RightButton, {}, QPoint(40, 500));
    QVERIFY(!enabled.isEmpty());
    QCOMPARE(enabled.value("Copy all selected points"), true);
    QCOMPARE(enabled.value("Transformation through all selected points"), false);
    QCOMPARE(enabled.value("Build function on formula"), false);
    // The fits follow the selected points, as every item of the group does.
    QCOMPARE(enabled.value("Function through all selected points"), true);
    QCOMPARE(enabled.value("Function through Red selected point"), true);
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
        if (action->text() == "Edit commentary") action->trigger();
      }
      menu->close();
    });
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
    f.Drag({{140, -140}, {250, -200}, {320, -260}});
    QCOMPARE(f.doc.Areas().size(), std::size_t{1});
    QCOMPARE(f.view.CurrentObjectId(), f.doc.Areas().front()->id);
    f.settings.tool = tool::kDropPoints;
    f.view.Canvas().ToolChanged();
    f.Drag({{400, -300}, {430, -310}, {460, -320}});
    QCOMPARE(f.view.CurrentObjectId(), f.doc.Series().front()->id);
    f.settings.tool = tool::kSelect;
    f.view.Canvas().ToolChanged();
    QTest::mouseClick(f.view.viewport(), Qt::LeftButton, {}, f.At({200, -200}));
    QCOMPARE(f.view.CurrentObjectId(), f.doc.Areas().front()->id);
  }

  void mouseGesturesOnTheViewDrawSeriesAndAreasUndoably() {
    Fixture f;
    f.settings.tool = tool::kDropPoints;
    f.settings.colour = cmd::kBluePoints;
    std::vector<Point> path;
    for (int x = 150; x <= 300; x += 15) path.push_back({x, -150 - (x - 150) / 3});
    f.Drag(path);
    QCOMPARE(f.doc.Series().size(), std::size_t{1});
    QVERIFY(f.doc.Series().front()->PointCount() >= 8);
    QCOMPARE(f.doc.Series().front()->ColourCommand(), cmd::kBluePoints);

    f.settings.tool = tool::kRectArea;
    f.view.Canvas().ToolChanged();
    f.Drag({{140, -140}, {250, -200}, {320, -260}});
    QCOMPARE(f.doc.Areas().size(), std::size_t{1});
    QVERIFY(f.doc.Areas().front()->Bounds().Normalized().Contains({300, -240}));
    QCOMPARE(f.view.viewport()->cursor().shape(), Qt::BitmapCursor);

    if (const QByteArray out = qgetenv("TM_VIEW_SHOT"); !out.isEmpty()) f.view.grab().save(QString::fromUtf8(out));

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
    QCOMPARE(cursor.hotSpot(), CanvasCursorPicture(CanvasCursor::kMagnifier).hotSpot());
    f.view.Canvas().MagnifierCommand();
    QTest::mouseMove(f.view.viewport(), f.At({210, -200}));
    QCOMPARE(f.view.viewport()->cursor().shape(), Qt::ArrowCursor);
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
    f.view.SetSamplingBudget(std::chrono::milliseconds(0));

    // Cancelled while it samples: the curve is left undrawn and held, and
    // later paints do not start over on it.
    QTimer canceller;
    QObject::connect(&canceller, &QTimer::timeout, [&] {
      if (auto* progress = f.view.findChild<QProgressDialog*>("CurveProgress")) progress->cancel();
    });
    canceller.start(20);
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(f.view.SampleStaleCurves(), 1);
    QVERIFY2(clock.elapsed() < 800, std::to_string(clock.elapsed()).c_str());
    canceller.stop();
    QVERIFY(function->CurveHeld());
    f.view.grab();
    QVERIFY(function->CurveStale());

    // Refresh draws it: the paint leaves it (no budget), the queued
    // catch-up samples it.
    f.view.ReleaseHeldCurves();
    f.view.grab();
    QVERIFY(function->CurveStale());
    QTRY_VERIFY_WITH_TIMEOUT(!function->CurveStale(), 20000);
    QCOMPARE(function->curve.size(), std::size_t{1000 * 101});
  }
};

QTEST_MAIN(MainViewTest)
#include "main_view_test.moc"
