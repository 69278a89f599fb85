// Vesk's documents without any server: the .vsk layout byte by byte, files
// that are truncated, hostile or from a newer version, the save question
// for blank items, and the tracker's geometry.
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "vesk/rect_item.h"
#include "vesk/vesk_doc.h"
#include "vesk/vesk_view.h"
#include "vesk/vsk_file.h"

using namespace vesk;

namespace {

// The four sizes are all different, so the layout test can tell from the bytes which size is
// written where.
ItemRecord Plot(QPoint position, const char* data) {
  ItemRecord r;
  r.client.progId = kTracemontClass;
  r.client.data = data;
  r.client.picture = "<svg/>";
  r.rect.position = position;
  r.rect.contentSize = QSize(590, 433);
  r.rect.naturalExtent = QSize(15000, 11000);
  r.rect.extent = QSize(14986, 10998);
  r.rect.pictureSize = QSize(566, 415);
  return r;
}

// Reads a little-endian 32-bit integer at a byte offset. Callers pass offsets that lie inside the
// array.
qint32 IntAt(const QByteArray& b, qsizetype at) {
  return qFromLittleEndian<qint32>(reinterpret_cast<const uchar*>(b.constData() + at));
}
quint16 WordAt(const QByteArray& b, qsizetype at) {
  return qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(b.constData() + at));
}

// True only when the file opened and every byte was written.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace

class VeskFileTest : public QObject {
  Q_OBJECT

 private slots:
  void writesTheLayoutOfTheFormat() {
    const QByteArray bytes = WriteVsk({Plot({10, -10}, "AB")});
    QCOMPARE(WordAt(bytes, 0), quint16(3503));
    QCOMPARE(IntAt(bytes, 2), 1);  // one item
    // Client-item record: version, kind, class, link, data, picture.
    QCOMPARE(WordAt(bytes, 6), quint16(1));
    QCOMPARE(bytes.at(8), char(0));
    // The class name is length-prefixed: 18 bytes at offsets 13 to 30, followed by the link length
    // 0 at 31 and the data length 2 at 35.
    QCOMPARE(IntAt(bytes, 9), 18);
    QCOMPARE(bytes.mid(13, 18), QByteArray("Tracemont.Document"));
    QCOMPARE(IntAt(bytes, 31), 0);
    QCOMPARE(IntAt(bytes, 35), 2);
    QCOMPARE(bytes.mid(39, 2), QByteArray("AB"));
    QCOMPARE(IntAt(bytes, 41), 6);
    // CRectItem record: marker, position, sizes first, third, second, fourth.
    const qsizetype rect = 41 + 4 + 6;
    QCOMPARE(WordAt(bytes, rect), quint16(0x5500));
    const qint32 expected[] = {10, -10, 590, 433, 15000, 11000, 14986, 10998, 566, 415};
    // The y of the position is written as given (-10), not flipped.
    for (int i = 0; i < 10; ++i) QCOMPARE(IntAt(bytes, rect + 2 + 4 * i), expected[i]);
    // The file ends right after the ten 32-bit integers: 93 bytes in all.
    QCOMPARE(bytes.size(), rect + 2 + 40);

    const VskReadResult read = ReadVsk(bytes);
    QVERIFY(read.ok);
    QCOMPARE(read.items.size(), std::size_t(1));
    // Reading and writing again gives back the same bytes, so no field is lost or reordered.
    QCOMPARE(WriteVsk(read.items), bytes);
  }

  // Every damaged file is refused with a message; none crashes or takes
  // memory beyond its size.
  void refusesDamagedFiles() {
    const QByteArray good = WriteVsk({Plot({10, -10}, "AB"), Plot({300, -10}, "CD")});
    // Every proper prefix of a two-item file, including the empty one, must fail with the
    // unexpected-format message.
    for (qsizetype n = 0; n < good.size(); ++n) {
      const VskReadResult r = ReadVsk(good.left(n));
      QVERIFY2(!r.ok, qPrintable(QString::number(n)));
      QCOMPARE(r.message, QString(kMsgUnexpectedFormat));
    }
    struct Case {
      const char* name;
      qsizetype at;
      QByteArray bytes;
      const char* message;
    };
    const qsizetype marker = 41 + 4 + 6;
    // Each case overwrites bytes at one offset. A bad magic, marker or kind gives "failed to
    // open", an item version of 2 gives "newer version", and an oversized count or length gives
    // "unexpected format" instead of an allocation.
    const Case cases[] = {
        {"magic", 0, QByteArray("\xAF\x0E", 2), kMsgFailedToOpen},
        {"marker", marker, QByteArray("\x55\x00", 2), kMsgFailedToOpen},
        {"kind", 8, QByteArray("\x07", 1), kMsgFailedToOpen},
        {"newer item", 6, QByteArray("\x02\x00", 2), kMsgNewerVersion},
        {"item count", 2, QByteArray("\xFF\xFF\xFF\x7F", 4), kMsgUnexpectedFormat},
        {"class length", 9, QByteArray("\xF0\xFF\xFF\xFF", 4), kMsgUnexpectedFormat},
        {"data length", 35, QByteArray("\x00\x00\x00\x40", 4), kMsgUnexpectedFormat},
    };
    for (const Case& c : cases) {
      QByteArray bad = good;
      bad.replace(c.at, c.bytes.size(), c.bytes);
      const VskReadResult r = ReadVsk(bad);
      QVERIFY2(!r.ok, c.name);
      QCOMPARE(r.message, QString(c.message));
    }
  }

  // A file that cannot be read leaves the document that was open; sizes
  // from a hostile file are brought back within reach.
  void aFailedOpenKeepsTheDocument() {
    QTemporaryDir dir;
    const QString good = dir.filePath("good.vsk"), bad = dir.filePath("bad.vsk");
    ItemRecord huge = Plot({-2000000000, 2000000000}, "AB");
    // Extreme positions and a negative width still open; the page rect must come back with width
    // at least 1, height at most 100000 and |x| at most 1000000.
    huge.rect.contentSize = QSize(-5, 2000000000);
    QVERIFY(WriteFile(good, WriteVsk({Plot({10, -10}, "AB"), huge})));
    // Cutting the file to 30 bytes ends it inside the class name.
    QVERIFY(WriteFile(bad, WriteVsk({Plot({10, -10}, "AB")}).left(30)));
    CVeskDoc doc;
    QVERIFY(doc.Open(good).ok);
    QCOMPARE(doc.Items().size(), std::size_t(2));
    const QRect far = doc.Items()[1]->PageRect();
    QVERIFY(far.width() >= 1 && far.height() <= 100000 && std::abs(far.x()) <= 1000000);

    const SaveResult failed = doc.Open(bad);
    QVERIFY(!failed.ok);
    QCOMPARE(failed.message, QString(kMsgUnexpectedFormat));
    // The failed open leaves both items and the path of good.vsk in place.
    QCOMPARE(doc.Items().size(), std::size_t(2));
    QCOMPARE(QFileInfo(doc.Path()).fileName(), QString("good.vsk"));
    QVERIFY(!doc.Open(dir.filePath("missing.vsk")).ok);
  }

  // Blank items (an embedding without data): the save asks first, and
  // "No" cancels it leaving the file as it was.
  void asksBeforeSavingBlankItems() {
    QTemporaryDir dir;
    const QString path = dir.filePath("blank.vsk");
    CVeskDoc doc;
    doc.Add(std::make_unique<CRectItem>(Plot({10, -10}, "")));
    QStringList asked;
    // The question is asked once, with kMsgBlankItems as its text. Answering no means no file is
    // written and the document stays modified.
    const SaveResult refused = doc.Save(path, [&](const QString& q) {
      asked << q;
      return false;
    });
    QVERIFY(!refused.ok);
    QCOMPARE(refused.message, QString(kMsgFailedToSave));
    QCOMPARE(asked, QStringList{kMsgBlankItems});
    QVERIFY(!QFile::exists(path));
    QVERIFY(doc.IsModified());
    QVERIFY(doc.Save(path, [](const QString&) { return true; }).ok);
    QVERIFY(!doc.IsModified());

    CVeskDoc full;
    full.Add(std::make_unique<CRectItem>(Plot({10, -10}, "AB")));
    QVERIFY(
        full.Save(path, [](const QString&) -> bool { qFatal("asked without blank items"); }).ok);
  }

  // Item geometry: the extent and the page rectangle follow each other as
  // Change Properties and Restore need.
  void itemSizesFollowTheExtent() {
    CRectItem item(Plot({10, -20}, "AB"));
    // Position (10, -20) gives a page rect at (10, 20): the stored y is the negated page y.
    QCOMPARE(item.PageRect(), QRect(10, 20, 590, 433));
    item.SetExtent(QSize(12000, 8000));
    // An extent of 12000 x 8000 gives a page size of 472 x 314, and RestoreSize goes back to 590 x
    // 433.
    QCOMPARE(item.PageRect().size(), QSize(472, 314));
    QCOMPARE(item.Record().rect.extent, QSize(12000, 8000));
    QVERIFY(item.RestoreSize());
    QCOMPARE(item.PageRect().size(), QSize(590, 433));
    item.MoveTo(QPoint(30, 40));
    // MoveTo stores the page point with y negated again.
    QCOMPARE(item.Record().rect.position, QPoint(30, -40));
  }

  void trackerHandlesAndDrags() {
    const QRect r(100, 100, 200, 100);
    struct Case {
      QPoint at;
      TrackerHit hit;
      QPoint delta;
      QRect after;
    };
    const Case cases[] = {
        {{102, 102}, TrackerHit::TopLeft, {-10, -20}, QRect(90, 80, 210, 120)},
        {{297, 197}, TrackerHit::BottomRight, {15, 5}, QRect(100, 100, 215, 105)},
        {{200, 102}, TrackerHit::Top, {50, 30}, QRect(100, 130, 200, 70)},
        {{297, 150},
         TrackerHit::Right,
         {-500, 0},
         QRect(100, 100, 14, 100)},  // never below the minimum
        {{150, 150}, TrackerHit::Inside, {5, 6}, QRect(105, 106, 200, 100)},
        {{50, 50}, TrackerHit::None, {0, 0}, r},
    };
    for (const Case& c : cases) {
      // The handle size is 7. A point within the handles of the corners or edges hits that handle,
      // a point inside hits Inside, and a point outside hits None.
      QCOMPARE(HitTracker(r, c.at, 7), c.hit);
      // The minimum is 14, so dragging the right edge 500 px left leaves a width of 14 rather than
      // a negative rect.
      if (c.hit != TrackerHit::None) QCOMPARE(DragTracker(r, c.hit, c.delta, 14), c.after);
    }
  }
};

QTEST_MAIN(VeskFileTest)
#include "vesk_file_test.moc"
