/*
 * Checks HelpSystem against help folders written into temporary directories and against the
 * shipped data folder. Pop-up texts are looked up from a command id, through an id-to-text table,
 * into a string file. Topic numbers map to HTML pages, with the index page as the fallback. A
 * dialog's Help button reaches whichever HelpSystem is current. Each test builds its own
 * HelpSystem on a folder, and the third test relies on HelpSystem::Current() being set only while
 * an instance lives.
 */
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "widgets/help_system.h"

using namespace tracemont;

namespace {

// Parent folders are made first because each QTemporaryDir starts empty and the help files sit in
// subfolders such as StrRes and HTML. A failing QVERIFY here only returns from this helper, but it
// still marks the test as failed.
void WriteFile(const QString& path, const QByteArray& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

// The program's own data folder in the source tree.
QString SourceDataFolder() { return QStringLiteral(TM_SOURCE_DIR "/data"); }

}  // namespace

class HelpSystemTest : public QObject {
  Q_OBJECT

 private slots:
  void popupTextsFollowTheTableLookupRules() {
    QTemporaryDir dir;
    WriteFile(dir.filePath("StrRes/HelpEnglish.lng"),
              "[Strings]\n11102=Click an object to see its values.\n11500=First line|second line\n");
    WriteFile(dir.filePath("lang.lng"), "[Main]\nlang=Deutsch\n");
    const HelpSystem help(dir.path());
    QCOMPARE(QString::fromStdString(help.Language()), QString("Deutsch"));

    // Two commands sharing a text show the same pop-up.
    QCOMPARE(help.WhatsThisText(32814), QString("Click an object to see its values."));
    // Commands 32814 and 32815 must resolve to the same text id in the command table, so their
    // pop-ups compare equal.
    QCOMPARE(help.WhatsThisText(32815), help.WhatsThisText(32814));
    // A '|' in the stored text comes back as a line break.
    QCOMPARE(help.WhatsThisText(33300), QString("First line\nsecond line"));

    // Nothing, silently: an id not in the table, a text missing from the
    // file, a row with text id 0, a row after the end of the table.
    QVERIFY(help.WhatsThisText(4242).isEmpty());
    // ShowPopup reports false when there is no text, even with a null parent widget.
    QVERIFY(!help.ShowPopup(nullptr, {10, 10}, 4242, CommandHelpTable()));
    QVERIFY(help.WhatsThisText(57600).isEmpty());
    // Row 7 points at text id 0, and the {0, 0} row ends the table. Row 8 therefore is never
    // reached, even though text 11102 exists in the file.
    const HelpPair table[] = {{7, 0}, {0, 0}, {8, 11102}};
    QVERIFY(help.PopupText(7, table).isEmpty());
    QVERIFY(help.PopupText(8, table).isEmpty());
  }

  void topicsOpenTheirPageOrTheIndexAndMissingHelpIsSilent() {
    QTemporaryDir dir;
    HelpSystem help(dir.path());
    // The topic paths are built whether or not the pages exist: topic 0 gives the index and topic
    // 182 gives its numbered page.
    QVERIFY(help.TopicFile(0).endsWith("/HTML/index.html"));
    QVERIFY(help.TopicFile(182).endsWith("/HTML/topic-182.html"));
    // With neither the page nor the index on disk, ShowTopic fails and leaves ShownPage empty.
    QVERIFY(!help.ShowTopic(182));  // no pages at all
    QVERIFY(help.ShownPage().isEmpty());
    QCOMPARE(QString::fromStdString(help.Language()), QString("???"));

    WriteFile(dir.filePath("HTML/index.html"), "<html><body>Contents</body></html>");
    WriteFile(dir.filePath("HTML/topic-182.html"), "<html><body>Plot options</body></html>");
    // Dialog 188 maps to topic 182, so the pages written just above are enough.
    QVERIFY(help.ShowDialogHelp(188));  // "Axie X" page: plot options topic
    QVERIFY(help.ShownPage().toLocalFile().endsWith("topic-182.html"));
    // A topic with no page of its own falls back to the index.
    QVERIFY(help.ShowTopic(999));  // no such page: the index
    QVERIFY(help.ShownPage().toLocalFile().endsWith("index.html"));
  }

  void aDialogsHelpButtonOpensItsTopicThroughTheProgramsHelp() {
    // With no HelpSystem alive, the free ShowDialogHelp must simply return.
    ShowDialogHelp(164);  // no help system yet: nothing happens
    QTemporaryDir dir;
    WriteFile(dir.filePath("HTML/index.html"), "<html><body>Contents</body></html>");
    WriteFile(dir.filePath("HTML/topic-146.html"), "<html><body>Points in and out</body></html>");
    {
      // Constructing the instance registers it as Current(); leaving this block at its closing
      // brace clears that again.
      HelpSystem help(dir.path());
      QCOMPARE(HelpSystem::Current(), &help);
      QDialogButtonBox buttons(QDialogButtonBox::Ok);
      // The Help button added to the box shows the topic for dialog 145, which is page 146.
      AddDialogHelp(buttons, 145);
      buttons.button(QDialogButtonBox::Help)->click();
      QVERIFY(help.ShownPage().toLocalFile().endsWith("topic-146.html"));
    }
    QCOMPARE(HelpSystem::Current(), nullptr);
    // Called again after the instance is destroyed, so the cleared registration must be honoured.
    ShowDialogHelp(164);
  }

  void shippedHelpCoversEveryCommandAndDialogTopic() {
    const HelpSystem help(SourceDataFolder());
    for (const HelpPair& row : CommandHelpTable()) {
      // A row with id 0 ends the command table, as in the local table of the first test.
      if (row.id == 0) break;
      QVERIFY2(!help.WhatsThisText(static_cast<int>(row.id)).isEmpty(), qPrintable(QString::number(row.id)));
    }
    // Every dialog id from 100 to 299 must map to a page that exists on disk; falling back to the
    // index counts as existing only if that page is there.
    for (int dialog = 100; dialog < 300; ++dialog) {
      const QString page = help.TopicFile(HelpTopicForDialog(dialog));
      QVERIFY2(QFileInfo::exists(page), qPrintable(page));
    }
  }
};

QTEST_MAIN(HelpSystemTest)
#include "help_system_test.moc"
