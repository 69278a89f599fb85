// What the tests of modal dialogs share: pressing a button by its text,
// acting on the next modal window once it is up, and pictures of the pages.
#pragma once

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

namespace tracemont::testing {

inline void Click(QWidget& within, const QString& text) {
  for (auto* b : within.findChildren<QPushButton*>())
    if (b->text() == text) {
      b->click();
      return;
    }
  QFAIL(qPrintable("no button " + text));
}

// Runs `act` on the next modal window once it is up, then closes that
// window unless `act` did.
template <class Act>
void OnNextModal(Act act) {
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    act(modal);
    if (modal->isVisible()) modal->close();
  });
}

// With TM_GRAB_DIR set, a picture of the dialog with each tab shown
// (NAME_0.png, NAME_1.png, ...); the first tab is shown again afterwards.
inline void GrabPages(QWidget& dialog, QTabWidget& tabs, const QString& name) {
  const QString dir = qEnvironmentVariable("TM_GRAB_DIR");
  if (dir.isEmpty()) return;
  for (int i = 0; i < tabs.count(); ++i) {
    tabs.setCurrentIndex(i);
    dialog.grab().save(QDir(dir).filePath(QString("%1_%2.png").arg(name).arg(i)));
  }
  tabs.setCurrentIndex(0);
}

}  // namespace tracemont::testing
