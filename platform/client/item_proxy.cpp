/*
 * Turns the item interface of one document server into blocking and asynchronous calls on its
 * document object, where a failed call gives an empty result and error text instead of throwing.
 * The constructor subscribes to the server's change signal and watches the server's bus name; the
 * first time the name is unregistered, alive_ turns false and Gone is emitted. A blocking call is
 * built by Message, sent by Call with timeoutMs_, and then either its first reply argument is read
 * or checked for true. The Later path sends the call without waiting and passes a byte array, or
 * nothing, to a callback. CreateItem starts a server in embedding mode and builds an ItemProxy on
 * its bus name only when the automation object was made.
 */
#include "platform/client/item_proxy.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "platform/client/bus_protocol.h"
#include "platform/client/item_protocol.h"

namespace tracemont {
namespace {

// Prefers the readable message and falls back to the D-Bus error name when the message is empty.
QString ErrorText(const QDBusMessage& reply) {
  return reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage();
}

}  // namespace

ItemProxy::ItemProxy(QDBusConnection connection, QString busName, QObject* parent)
    : QObject(parent),
      bus_(std::move(connection)),
      busName_(std::move(busName)),
      watcher_(busName_, bus_, QDBusServiceWatcher::WatchForUnregistration) {
  // The subscription is made by name strings on the connection, so the destructor removes it with
  // the same five arguments; the two calls must stay in step.
  bus_.connect(busName_, QLatin1String(bus::kDocumentPath), QLatin1String(item::kInterface),
               QLatin1String(item::kChanged), this, SLOT(OnChanged()));
  // alive_ limits Gone to one emission, and from then on Alive() reports false.
  connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
    if (!alive_) return;
    alive_ = false;
    emit Gone();
  });
}

ItemProxy::~ItemProxy() {
  bus_.disconnect(busName_, QLatin1String(bus::kDocumentPath), QLatin1String(item::kInterface),
                  QLatin1String(item::kChanged), this, SLOT(OnChanged()));
}

void ItemProxy::OnChanged() { emit Changed(); }

QDBusMessage ItemProxy::Message(const char* method) const {
  return QDBusMessage::createMethodCall(busName_, QLatin1String(bus::kDocumentPath),
                                        QLatin1String(item::kInterface), QLatin1String(method));
}

// Any message other than a ReplyMessage, such as an error or a timeout, gives nothing. On success
// `error` is left untouched.
std::optional<QDBusMessage> ItemProxy::Call(const QDBusMessage& call, QString* error) {
  const QDBusMessage reply = bus_.call(call, QDBus::Block, timeoutMs_);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    if (error) *error = ErrorText(reply);
    return std::nullopt;
  }
  return reply;
}

bool ItemProxy::CallForTrue(const char* method, const QVariant& argument, QString* error) {
  QDBusMessage call = Message(method);
  call << argument;
  const auto reply = Call(call, error);
  // value(0) of a reply with no arguments is an invalid QVariant, and its toBool() is false. So an
  // empty reply counts as false, the same as a failed call.
  return reply && reply->arguments().value(0).toBool();
}

bool ItemProxy::LoadItem(const QByteArray& archive, QString* error) {
  return CallForTrue(item::kLoadItem, archive, error);
}

std::optional<QByteArray> ItemProxy::SaveItem(QString* error) {
  const auto reply = Call(Message(item::kSaveItem), error);
  if (!reply) return std::nullopt;
  return reply->arguments().value(0).toByteArray();
}

bool ItemProxy::LinkTo(const QString& path, QString* error) {
  return CallForTrue(item::kLinkTo, path, error);
}

std::optional<QSize> ItemProxy::Extent(QString* error) {
  const auto reply = Call(Message(item::kExtent), error);
  // A failed call already has its text written by Call, so only a reply of the wrong signature
  // writes a message here.
  if (!reply || reply->signature() != QLatin1String("(ii)")) {
    if (reply && error)
      *error = QStringLiteral("unexpected reply of signature %1").arg(reply->signature());
    return std::nullopt;
  }
  // A struct inside the reply stays a QDBusArgument and is unpacked by hand, in the same
  // width-then-height order.
  const QDBusArgument pair = reply->arguments().at(0).value<QDBusArgument>();
  int width = 0, height = 0;
  pair.beginStructure();
  pair >> width >> height;
  pair.endStructure();
  return QSize(width, height);
}

std::optional<QByteArray> ItemProxy::Picture(QSize size, QString* error) {
  QDBusMessage call = Message(item::kPicture);
  // A default QSize sends -1 and -1 as the two int arguments.
  call << size.width() << size.height();
  const auto reply = Call(call, error);
  if (!reply) return std::nullopt;
  return reply->arguments().value(0).toByteArray();
}

bool ItemProxy::ShowOpen(QString* error) {
  // The content of the reply is ignored, so any proper reply counts as success.
  return Call(Message(item::kShowOpen), error).has_value();
}

bool ItemProxy::EmbedInto(quint64 window, QString* error) {
  // Sent as an unsigned 64-bit value, so window ids of any width fit.
  return CallForTrue(item::kEmbedInto, QVariant::fromValue<qulonglong>(window), error);
}

void ItemProxy::Later(const QDBusMessage& call,
                      std::function<void(std::optional<QByteArray>)> done) {
  // The watcher is parented to this proxy, and the lambda's context is the proxy too. A call still
  // pending when the proxy is destroyed is therefore dropped without calling `done`.
  auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, timeoutMs_), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this,
          [done = std::move(done)](QDBusPendingCallWatcher* w) {
            // A reply that is not a byte array also reads as an error, so `done` gets nothing for
            // it.
            const QDBusPendingReply<QByteArray> reply = *w;
            // deleteLater is used because the watcher is still inside its own finished signal
            // here.
            w->deleteLater();
            if (reply.isError())
              done(std::nullopt);
            else
              done(reply.value());
          });
}

void ItemProxy::PictureLater(QSize size, std::function<void(std::optional<QByteArray>)> done) {
  QDBusMessage call = Message(item::kPicture);
  call << size.width() << size.height();
  Later(call, std::move(done));
}

void ItemProxy::SaveItemLater(std::function<void(std::optional<QByteArray>)> done) {
  Later(Message(item::kSaveItem), std::move(done));
}

CreatedItem CreateItem(const QString& progId, QDBusConnection connection, int timeoutMs) {
  CreatedObject made =
      CreateObject(progId, connection, timeoutMs, QLatin1String(bus::kEmbeddingSwitch));
  CreatedItem created;
  created.server = made.server;
  created.error = made.error;
  // On failure the caller still gets the server details and the error, with object and item null.
  if (!made.object) return created;
  created.object = std::move(made.object);
  // The proxy only names the server; the reference to the server is held by `object`.
  created.item = std::make_unique<ItemProxy>(connection, created.server.busName);
  return created;
}

}  // namespace tracemont
