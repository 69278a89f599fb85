// The axes of plots drawn by matplotlib and gnuplot (several sizes, fonts,
// linear and logarithmic axes) read off their pictures, against where the
// programs themselves put their values.
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTransform>
#include <QtTest>
#include <cmath>

#include "acquire/axes_reader.h"
#include "platform/picture_loader.h"
#include "tests/ui/chart_picture.h"

using namespace tracemont;

namespace {

// Where a plot's program put its values: coordinate = a + b w, w the value
// or its logarithm.
struct TrueAxis {
  bool logarithmic = false;
  double a = 0, b = 1;
  double At(double v) const { return a + b * (logarithmic ? std::log10(v) : v); }
};
struct Plot {
  QString name;
  TrueAxis x, y;
};

}  // namespace

class AxesReadingTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;
  std::vector<Plot> plots_;

 private slots:
  void initTestCase() {
    QProcess make;
    make.start("/usr/bin/python3",
               {TM_SOURCE_DIR "/tests/data/make_axes_pictures.py", dir_.path()});
    QVERIFY(make.waitForFinished(60000));
    QVERIFY2(make.exitCode() == 0, make.readAllStandardError().constData());
    QTextStream lines(make.readAllStandardOutput());
    while (!lines.atEnd()) {
      const QStringList f = lines.readLine().split(' ', Qt::SkipEmptyParts);
      if (f.size() != 7) continue;
      plots_.push_back({f[0],
                        {f[1] == "1", f[2].toDouble(), f[3].toDouble()},
                        {f[4] == "1", f[5].toDouble(), f[6].toDouble()}});
    }
    QVERIFY(plots_.size() >= 8);
  }

  void theAxesOfOrdinaryPlotsAreReadWithinAPixel() {
    const std::unique_ptr<TextReader> reader = MakeOcrReader();
    QVERIFY(reader->Available());
    for (const Plot& plot : plots_) {
      const PixelBuffer picture =
          ToPixelBuffer(LoadPictureFile((dir_.path() + "/" + plot.name + ".png").toStdString()));
      QVERIFY(!picture.IsEmpty());
      QElapsedTimer clock;
      clock.start();
      const AxesReading reading = ReadAxes(picture, *reader);
      const QString what = plot.name + ":\n" + QString::fromStdString(DescribeReading(reading));
      const std::optional<PictureCalibration> calibration = reading.Calibration();
      QVERIFY2(calibration, qPrintable(what));
      QVERIFY2(
          calibration->LogX() == plot.x.logarithmic && calibration->LogY() == plot.y.logarithmic,
          qPrintable(what));
      // Over the whole box: the values the reading gives at the corners and
      // the middle of the picture's plot area are where the program put them.
      const AxisMap& mx = *reading.x.map;
      const AxisMap& my = *reading.y.map;
      double worst = 0;
      for (const double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        const double px = reading.x.from + f * (reading.x.to - reading.x.from);
        const double py = reading.y.from + f * (reading.y.to - reading.y.from);
        worst = std::max(worst, std::abs(plot.x.At(mx.Value(px)) - px));
        worst = std::max(worst, std::abs(plot.y.At(my.Value(py)) - py));
      }
      QVERIFY2(worst <= 1.0, qPrintable(what + QString("worst %1 px").arg(worst)));
      qInfo("%s: within %.2f px, %lld ms", qPrintable(plot.name), worst,
            static_cast<long long>(clock.elapsed()));
    }
  }

  // A scan laid askew: plots turned a little (by Qt's own smooth turn) are
  // read straightened, and the calibration finds the values where the
  // turned picture shows them. One linear plot and one logarithmic one.
  void turnedPlotsAreReadStraightened() {
    const std::unique_ptr<TextReader> reader = MakeOcrReader();
    std::vector<const Plot*> chosen;
    for (const Plot& plot : plots_)
      if (chosen.empty() || (plot.x.logarithmic || plot.y.logarithmic)) {
        chosen.push_back(&plot);
        if (chosen.size() == 2) break;
      }
    for (const Plot* plot : chosen) {
      const QImage upright =
          LoadPictureFile((dir_.path() + "/" + plot->name + ".png").toStdString())
              .convertToFormat(QImage::Format_RGB32);
      for (const double degrees : {0.7, -1.3}) {
        QTransform turn;
        turn.rotate(degrees);
        const QImage turned = upright.transformed(turn, Qt::SmoothTransformation);
        const QTransform where = QImage::trueMatrix(turn, upright.width(), upright.height());
        const AxesReading reading = ReadAxes(ToPixelBuffer(turned), *reader);
        const QString what = QString("%1 turned by %2:\n").arg(plot->name).arg(degrees) +
                             QString::fromStdString(DescribeReading(reading));
        QVERIFY2(std::abs(reading.turnDegrees - degrees) < 0.1, qPrintable(what));
        const std::optional<PictureCalibration> calibration = reading.Calibration();
        QVERIFY2(calibration, qPrintable(what));
        // Places over the middle of the upright picture, their values by
        // the plot's own maps, found on the turned one.
        double worst = 0;
        for (const double fx : {0.25, 0.5, 0.75})
          for (const double fy : {0.25, 0.5, 0.75}) {
            const double px = fx * upright.width(), py = fy * upright.height();
            const QPointF on = where.map(QPointF(px, py));
            const auto [vx, vy] = calibration->ValueAt(on.x(), on.y());
            worst = std::max({worst, std::abs(plot->x.At(vx) - px), std::abs(plot->y.At(vy) - py)});
          }
        QVERIFY2(worst <= 1.5, qPrintable(what + QString("worst %1 px").arg(worst)));
      }
    }
  }

  // Charts drawn here: black with ticks, as office programs draw them
  // (light grey axes, grid lines where the ticks would be, grey text), and
  // with only horizontal grid lines and no vertical axis line at all (the
  // X labels placed by their middles then, within a pixel).
  void chartsWithTicksOrOnlyGridLinesAreRead() {
    const std::unique_ptr<TextReader> reader = MakeOcrReader();
    for (const auto& [office, rowsOnly] : {std::pair{false, false}, {true, false}, {true, true}}) {
      const AxesReading reading = ReadAxes(ToPixelBuffer(DrawChart(1, office, rowsOnly)), *reader);
      const QString what = QString::fromStdString(DescribeReading(reading));
      QVERIFY2(reading.x.map && reading.y.map, qPrintable(what));
      // 0 at x = 80.5 and 500 at 580.5; 0 at y = 400.5 and 0.8 at 40.5.
      const double xWithin = rowsOnly ? 1.0 : 0.6;
      QVERIFY2(std::abs(*reading.x.map->Pixel(0) - 80.5) < xWithin &&
                   std::abs(*reading.x.map->Pixel(500) - 580.5) < xWithin,
               qPrintable(what));
      QVERIFY2(std::abs(*reading.y.map->Pixel(0) - 400.5) < 0.6 &&
                   std::abs(*reading.y.map->Pixel(0.8) - 40.5) < 0.6,
               qPrintable(what));
    }
  }
};

QTEST_MAIN(AxesReadingTest)
#include "axes_reading_test.moc"
