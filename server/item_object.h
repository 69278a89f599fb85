// The document server's item on the session bus: /Document offers, beside
// the automation interface, org.velmora.Tracemont.Item (item_protocol.h),
// through which a container embeds the plot (its archive in and out), links
// it to a .tmr file, draws it (extent and SVG picture), opens it for editing
// in a window of its own or in place inside the container's window, and
// hears of every change (the signal Changed).
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include "model/doc_observer.h"
#include "server/document_object.h"

namespace tracemont {

class CMainDoc;
class ServerHost;

class ItemObject : public QObject, public BusInterface, public DocObserver {
  Q_OBJECT

 public:
  // The document and the host must outlive the item; it observes the
  // document and emits its signals on `bus`.
  ItemObject(CMainDoc& doc, ServerHost& host, QDBusConnection bus, QObject* parent = nullptr);
  ~ItemObject() override;

  // BusInterface
  QString Name() const override;
  QString Introspection() const override;
  bool Knows(const QString& member) const override;
  bool ReadsOnly(const QString& member) const override;
  QDBusMessage Handle(const QDBusMessage& call) override;

  // DocObserver: every change reaches the containers once the event loop
  // is back (one signal for the steps of one operation).
  void DocumentChanged() override;
  void MarkedModified() override { DocumentChanged(); }

  // Sends Changed now.
  void EmitChanged();

 private:
  QDBusMessage LoadItem(const QDBusMessage& call);
  QDBusMessage SaveItem(const QDBusMessage& call);
  QDBusMessage LinkTo(const QDBusMessage& call);
  QDBusMessage Extent(const QDBusMessage& call) const;
  QDBusMessage Picture(const QDBusMessage& call);
  QDBusMessage EmbedInto(const QDBusMessage& call);

  CMainDoc& doc_;
  ServerHost& host_;
  QDBusConnection bus_;
  QTimer changed_;
  bool linked_ = false;
};

// The extent a container gives the plot: the page size (0.1 mm) x 10, in
// 0.01 mm, kept within 32 bits.
QSize ItemExtent(int pageWidth, int pageHeight);

}  // namespace tracemont
