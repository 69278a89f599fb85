// Calibrate Picture as a user goes through it: reference points clicked on
// the view (zoomed in, with the loupe), values typed, Apply; a turned scan
// straightened; the axes read off a picture drawn here.
#include "app/ui/calibrate_dialog.h"

#include <QAction>
#include <QFileInfo>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>
#include <cmath>

#include "app/ui/main_frame.h"
#include "app/ui/main_view.h"
#include "model/main_doc.h"
#include "platform/app_settings.h"
#include "platform/picture_loader.h"
#include "render/page_painter.h"
#include <QRegularExpression>
#include <QTransform>

#include "tests/ui/chart_picture.h"
#include "tests/ui/frame_fixture.h"

using namespace tracemont;

namespace {

constexpr int kCalibrate = 32965;

struct Frame : TestFrame {
  void ShowPicture(const QImage& image) {
    const QString path = dir.filePath("scan.png");
    QVERIFY(image.save(path));
    doc.Data().editor.pictureFile = path.toStdString();
    doc.Data().editor.pictureShown = 1;
    doc.ChangedWithOutlines();
  }
  CCalibrateDialog* Open() {
    frame.Action(kCalibrate)->trigger();
    return frame.findChild<CCalibrateDialog*>("CalibrateDialog");
  }
  PicturePlacement Placement() {
    const QtPicture* p = BackgroundPicture::Instance().For(doc.Data().editor, doc.Data().folder);
    return PlacePicture(p->PixelSize(), p->NaturalSize(), PlotRectOf(doc.Data()),
                        doc.Data().editor.pictureStretched != 0,
                        doc.Data().editor.pictureCentred != 0);
  }
  // Clicks the view where a picture position shows (the view zoomed in so
  // that a screen pixel is a small part of a picture pixel).
  void ClickPicture(QPointF picture) {
    const PicturePlacement at = Placement();
    CMainView& view = *frame.View();
    const QPointF page(at.PageX(picture.x()), at.PageY(picture.y()));
    const QPoint pixel(
        (page.x() * view.DisplayDpiX() / 100.0) - view.horizontalScrollBar()->value(),
        (-page.y() * view.DisplayDpiY() / 100.0) - view.verticalScrollBar()->value());
    // Scrolled there first when it is out of sight.
    if (!view.viewport()->rect().contains(pixel)) {
      view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + pixel.x() - 300);
      view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + pixel.y() - 250);
      return ClickPicture(picture);
    }
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pixel);
  }
  // The values the document's axes give a picture position.
  std::array<double, 2> ValuesAt(QPointF picture) {
    const PicturePlacement at = Placement();
    return {doc.Data().axisX.scale.FromPlot(static_cast<int>(std::lround(at.PageX(picture.x())))),
            doc.Data().axisY.scale.FromPlot(static_cast<int>(std::lround(at.PageY(picture.y()))))};
  }
};

}  // namespace

class CalibrateDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void fourClickedTicksSetTheAxesLogarithmicTooAsOneUndoStep() {
    Frame f;
    QImage image(500, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).drawRect(60, 40, 400, 300);
    f.ShowPicture(image);
    f.frame.View()->SetZoom(4.0);
    CCalibrateDialog* dialog = f.Open();
    QVERIFY(dialog && dialog->isVisible());
    const CAxeScale before = f.doc.Data().axisX.scale;

    // Picking goes from one point to the next: X1, X2, Y1, Y2 clicked in turn.
    dialog->StartPicking(0);
    QVERIFY(f.frame.View()->Picking());
    for (const QPointF p :
         {QPointF(60.5, 340.5), QPointF(460.5, 340.5), QPointF(60.5, 340.5), QPointF(60.5, 40.5)})
      f.ClickPicture(p);
    QVERIFY(!f.frame.View()->Picking());
    QVERIFY(f.doc.Series().empty());  // the clicks made no points
    for (int i = 0; i < 4; ++i) QVERIFY(dialog->PicturePoint(i));
    QVERIFY(std::abs(dialog->PicturePoint(1)->x() - 460.5) < 0.2);
    QVERIFY(std::abs(dialog->PicturePoint(3)->y() - 40.5) < 0.2);

    QVERIFY(!dialog->Apply());  // no values yet
    QVERIFY(dialog->Status().contains("value of X1"));
    dialog->SetValues(0, 0, std::nullopt);
    dialog->SetValues(1, 100, std::nullopt);
    dialog->SetValues(2, std::nullopt, 1);
    dialog->SetValues(3, std::nullopt, 1000);
    dialog->SetLogarithmic(false, true);
    const std::size_t steps = f.doc.History().UndoCount();
    QVERIFY2(dialog->Apply(), qPrintable(dialog->Status()));
    QCOMPARE(f.doc.History().UndoCount(), steps + 1);
    QVERIFY(f.doc.Data().axisY.scale.IsLogarithmic());
    // Half way along the box: 50 on X, the middle decade on Y; within
    // what a plot unit (0.01 inch) holds.
    const auto middle = f.ValuesAt({260.5, 190.5});
    QVERIFY2(std::abs(middle[0] - 50) < 0.3, qPrintable(QString::number(middle[0])));
    QVERIFY2(std::abs(std::log10(middle[1]) - 1.5) < 0.01, qPrintable(QString::number(middle[1])));
    f.doc.Undo();
    QCOMPARE(f.doc.Data().axisX.scale.k, before.k);
    QVERIFY(!f.doc.Data().axisY.scale.IsLogarithmic());
  }

  void aTurnedScanIsStraightenedAndItsAxesFollow() {
    Frame f;
    // A box turned by 3 degrees about its middle: X 0..10 along its bottom
    // edge, Y 0..5 up its left one; a dot at the values (7, 2).
    const double turn = 3.0 * M_PI / 180;
    const auto place = [&](double vx, double vy) {
      const double ux = 100 + 30 * vx - 250, uy = 350 - 50 * vy - 225;
      return QPointF(250 + ux * std::cos(turn) + uy * std::sin(turn),
                     225 - ux * std::sin(turn) + uy * std::cos(turn));
    };
    QImage image(500, 450, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing);
      p.setPen(QPen(Qt::black, 1.5));
      p.drawPolygon(QPolygonF({place(0, 0), place(10, 0), place(10, 5), place(0, 5)}));
      p.setBrush(Qt::black);
      p.drawEllipse(place(7, 2), 3, 3);
    }
    f.ShowPicture(image);
    f.frame.View()->SetZoom(4.0);
    CCalibrateDialog* dialog = f.Open();
    dialog->SetMode(CCalibrateDialog::Mode::kThreePoints);
    dialog->StartPicking(0);
    for (const QPointF p : {place(0, 0), place(10, 0), place(0, 5)}) f.ClickPicture(p);
    dialog->SetValues(0, 0, 0);
    dialog->SetValues(1, 10, 0);
    dialog->SetValues(2, 0, 5);
    QVERIFY2(dialog->Apply(), qPrintable(dialog->Status()));
    QVERIFY(dialog->Status().contains("3.0"));
    const QString shown = QString::fromStdString(f.doc.Data().editor.pictureFile);
    QVERIFY(shown.endsWith("scan-straight.png"));
    QVERIFY(QFileInfo::exists(shown));
    // Through the document's axes, the dot's values land on the dot of the
    // straightened picture.
    const QtPicture* straight =
        BackgroundPicture::Instance().For(f.doc.Data().editor, f.doc.Data().folder);
    QVERIFY(straight);
    const PicturePlacement at = f.Placement();
    const double px = at.PictureX(f.doc.Data().axisX.scale.ToPlot(7.0));
    const double py = at.PictureY(f.doc.Data().axisY.scale.ToPlot(2.0));
    QVERIFY2(qRed(straight->Image().pixel(static_cast<int>(px), static_cast<int>(py))) < 100,
             qPrintable(QString("%1 %2").arg(px).arg(py)));
    f.doc.Undo();
    QVERIFY(QString::fromStdString(f.doc.Data().editor.pictureFile).endsWith("scan.png"));
  }

  void readAxesFillsThePointsFromTheTickLabels() {
    Frame f;
    // A chart as office programs draw one: 0..500 on X, 0..0.8 on Y.
    const QImage image = DrawChart();
    f.ShowPicture(image);
    CCalibrateDialog* dialog = f.Open();
    QVERIFY2(dialog->ReadAxesFromPicture(), qPrintable(dialog->Report() + dialog->Status()));
    QVERIFY(std::abs(dialog->PicturePoint(0)->x() - 80.5) < 0.5);
    QVERIFY(std::abs(dialog->PicturePoint(1)->x() - 580.5) < 0.5);
    QVERIFY(std::abs(dialog->PicturePoint(2)->y() - 400.5) < 0.5);
    QVERIFY(std::abs(dialog->PicturePoint(3)->y() - 40.5) < 0.5);
    QVERIFY2(dialog->Apply(), qPrintable(dialog->Status()));
    const auto v = f.ValuesAt({330.5, 220.5});
    QVERIFY2(std::abs(v[0] - 250) < 2 && std::abs(v[1] - 0.4) < 0.005,
             qPrintable(QString("%1 %2").arg(v[0]).arg(v[1])));
  }

  // The same chart scanned a degree askew: read straightened, the three
  // corners of its box filled in where the turned picture has them.
  void readAxesOfATurnedScanFillsThreeCorners() {
    Frame f;
    QTransform turn;
    turn.rotate(1.0);
    const QImage upright = DrawChart();
    const QTransform where = QImage::trueMatrix(turn, upright.width(), upright.height());
    f.ShowPicture(upright.transformed(turn, Qt::SmoothTransformation));
    CCalibrateDialog* dialog = f.Open();
    QVERIFY2(dialog->ReadAxesFromPicture(), qPrintable(dialog->Report() + dialog->Status()));
    QCOMPARE(dialog->CurrentMode(), CCalibrateDialog::Mode::kThreePoints);
    QVERIFY2(dialog->Report().contains(QRegularExpression("turned by (0\\.9[5-9]|1\\.0[0-5]) ")),
             qPrintable(dialog->Report()));
    // Bottom left, bottom right and top left of the box (0..500, 0..0.8).
    const std::array<QPointF, 3> corners = {QPointF(80.5, 400.5), QPointF(580.5, 400.5), QPointF(80.5, 40.5)};
    for (int row = 0; row < 3; ++row) {
      const QPointF expected = where.map(corners[static_cast<std::size_t>(row)]);
      const QPointF read = *dialog->PicturePoint(row);
      QVERIFY2(QLineF(expected, read).length() < 2.0,
               qPrintable(QString("corner %1 at %2,%3, expected %4,%5")
                              .arg(row).arg(read.x()).arg(read.y()).arg(expected.x()).arg(expected.y())));
    }
    QVERIFY2(dialog->Apply(), qPrintable(dialog->Status()));
  }
};

QTEST_MAIN(CalibrateDialogTest)
#include "calibrate_dialog_test.moc"
