// The container's side of an embedded plot: a proxy of the item interface
// (item_protocol.h) of a document server, and CreateItem, which starts a
// server of its own for one item.
//
//   CreatedItem made = CreateItem("Tracemont.Document");
//   if (!made.item) { report(made.error); return; }
//   made.item->LoadItem(archive);                       // or LinkTo(path)
//   const auto svg = made.item->Picture(QSize(400, 300));
//   QObject::connect(made.item.get(), &ItemProxy::Changed, ...);
//
// The item proxy takes no reference on the server: the DispatchProxy that
// CreateItem makes beside it does, and the server ends when that one is
// released (its automation members drive the same document).
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "platform/client/dispatch_proxy.h"
#include "platform/client/server_launcher.h"

namespace tracemont {

class ItemProxy : public QObject {
  Q_OBJECT

 public:
  // Binds /Document of the server `busName` and listens for its signal.
  ItemProxy(QDBusConnection connection, QString busName, QObject* parent = nullptr);
  ~ItemProxy() override;

  // Each call fails with the server's error text in `error` (for an archive
  // or file that cannot be read, the program's own message).
  bool LoadItem(const QByteArray& archive, QString* error = nullptr);
  std::optional<QByteArray> SaveItem(QString* error = nullptr);
  bool LinkTo(const QString& path, QString* error = nullptr);
  // Width and height in 0.01 mm.
  std::optional<QSize> Extent(QString* error = nullptr);
  // An SVG document of `size` pixels (empty: the plot's own size).
  std::optional<QByteArray> Picture(QSize size, QString* error = nullptr);
  bool ShowOpen(QString* error = nullptr);
  // In-place editing inside the window `window` (0 ends it); false when the
  // server cannot do it here.
  bool EmbedInto(quint64 window, QString* error = nullptr);

  // The same without waiting: `done` is called from the event loop with
  // the answer (nothing on failure).
  void PictureLater(QSize size, std::function<void(std::optional<QByteArray>)> done);
  void SaveItemLater(std::function<void(std::optional<QByteArray>)> done);

  // Milliseconds a call may take (default 30 s).
  void SetTimeout(int ms) { timeoutMs_ = ms; }
  const QString& BusName() const { return busName_; }
  // The server still owns its name on the bus.
  bool Alive() const { return alive_; }

 signals:
  // The plot changed (the server's signal).
  void Changed();
  // The server left the bus (it ended or died).
  void Gone();

 private slots:
  void OnChanged();

 private:
  QDBusMessage Message(const char* method) const;
  // The reply to `call`, or nothing with the error text.
  std::optional<QDBusMessage> Call(const QDBusMessage& call, QString* error);
  // A call of one argument answered with a boolean: whether it said true.
  bool CallForTrue(const char* method, const QVariant& argument, QString* error);
  void Later(const QDBusMessage& call, std::function<void(std::optional<QByteArray>)> done);

  QDBusConnection bus_;
  QString busName_;
  QDBusServiceWatcher watcher_;
  int timeoutMs_ = 30000;
  bool alive_ = true;
};

struct CreatedItem {
  std::unique_ptr<DispatchProxy> object;  // the automation interface; holds the reference
  std::unique_ptr<ItemProxy> item;        // null on failure
  StartedServer server;
  QString error;
};

// Starts a document server (--embedding) for the programmatic identifier,
// a process of its own, and returns both proxies of its document.
CreatedItem CreateItem(const QString& progId = QLatin1String(bus::kProgId),
                       QDBusConnection connection = QDBusConnection::sessionBus(),
                       int timeoutMs = 10000);

}  // namespace tracemont
