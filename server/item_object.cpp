/*
 * Serves the item interface on the document's path. Handle looks the call's member up in a fixed
 * table and rejects unknown members and argument signatures that differ from the table's. It then
 * passes the unpacked arguments to the document or the host and packs the answer. Loading and
 * linking replace the document through the host and cancel any pending Changed signal; saving
 * writes the document's bytes. Document changes start a zero-interval single-shot timer, so
 * several changes before the event loop returns send one Changed signal, while the host's
 * ContainerUpdateRequested sends it at once.
 */
#include "server/item_object.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QSize>
#include <algorithm>
#include <span>

#include "model/document_file.h"
#include "model/main_doc.h"
#include "platform/client/bus_protocol.h"
#include "platform/client/item_protocol.h"
#include "platform/page_output.h"
#include "server/server_host.h"

namespace tracemont {
namespace {

constexpr char kInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";

// Returned as is by Introspection; its in-arguments agree with the signatures in kMembers, which
// are what Handle checks each call against.
constexpr char kIntrospection[] = R"xml(<interface name="org.velmora.Tracemont.Item">
  <method name="LoadItem"><arg name="archive" type="ay" direction="in"/><arg name="ok" type="b" direction="out"/></method>
  <method name="SaveItem"><arg name="archive" type="ay" direction="out"/></method>
  <method name="LinkTo"><arg name="path" type="s" direction="in"/><arg name="ok" type="b" direction="out"/></method>
  <method name="Extent"><arg name="extent" type="(ii)" direction="out"/></method>
  <method name="Picture"><arg name="width" type="i" direction="in"/><arg name="height" type="i" direction="in"/>
    <arg name="svg" type="ay" direction="out"/></method>
  <method name="ShowOpen"/>
  <method name="EmbedInto"><arg name="window" type="t" direction="in"/><arg name="ok" type="b" direction="out"/></method>
  <signal name="Changed"/>
</interface>
)xml";

// Each member with the D-Bus signature of its arguments.
struct Member {
  const char* name;
  const char* signature;
};
// A signature is the D-Bus types of the in-arguments in order, and an empty one means the call
// carries none: Picture(640, 480) arrives as "ii", SaveItem as "".
constexpr Member kMembers[] = {
    {item::kLoadItem, "ay"}, {item::kSaveItem, ""}, {item::kLinkTo, "s"},    {item::kExtent, ""},
    {item::kPicture, "ii"},  {item::kShowOpen, ""}, {item::kEmbedInto, "t"},
};

// A linear search of the seven entries; null for any name not listed, which Handle answers with
// UnknownMethod.
const Member* Find(const QString& name) {
  for (const Member& m : kMembers)
    if (name == QLatin1String(m.name)) return &m;
  return nullptr;
}

QByteArray ToByteArray(const std::vector<std::uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                    static_cast<qsizetype>(bytes.size()));
}

}  // namespace

// Multiplying in 64 bits before clamping keeps huge pages from overflowing: a 2100 x 2970 page
// gives 21000 x 29700, and 300000000 gives INT32_MAX.
QSize ItemExtent(int pageWidth, int pageHeight) {
  const auto times10 = [](int v) {
    return static_cast<int>(std::clamp<long long>(10LL * v, INT32_MIN, INT32_MAX));
  };
  return {times10(pageWidth), times10(pageHeight)};
}

ItemObject::ItemObject(CMainDoc& doc, ServerHost& host, QDBusConnection bus, QObject* parent)
    : QObject(parent), doc_(doc), host_(host), bus_(std::move(bus)) {
  changed_.setSingleShot(true);
  changed_.setInterval(0);
  // The zero interval and single shot coalesce a burst of document changes into one signal once
  // control returns to the event loop.
  connect(&changed_, &QTimer::timeout, this, [this] { EmitChanged(); });
  // A refresh or a closed window asks the container to take the plot now, without waiting for the
  // timer.
  connect(&host_, &ServerHost::ContainerUpdateRequested, this, [this] { EmitChanged(); });
  // Paired with the removal in the destructor, so the document never calls an item that is gone.
  doc_.AddObserver(*this);
}

ItemObject::~ItemObject() { doc_.RemoveObserver(*this); }

QString ItemObject::Name() const { return QLatin1String(item::kInterface); }

QString ItemObject::Introspection() const { return QString::fromLatin1(kIntrospection); }

bool ItemObject::Knows(const QString& member) const { return Find(member) != nullptr; }

// Saving counts as reading: the content stays as it was, though it may clear the modified flag.
bool ItemObject::ReadsOnly(const QString& member) const {
  return member == QLatin1String(item::kSaveItem) || member == QLatin1String(item::kExtent) ||
         member == QLatin1String(item::kPicture);
}

// Restarting a running timer keeps one pending signal, however many changes come first.
void ItemObject::DocumentChanged() { changed_.start(); }

void ItemObject::EmitChanged() {
  // Stopping first keeps a pending timer from sending a second Changed right after this one.
  changed_.stop();
  bus_.send(QDBusMessage::createSignal(QLatin1String(bus::kDocumentPath),
                                       QLatin1String(item::kInterface),
                                       QLatin1String(item::kChanged)));
}

QDBusMessage ItemObject::Handle(const QDBusMessage& call) {
  const Member* member = Find(call.member());
  if (member == nullptr)
    return call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                 QStringLiteral("%1 has no method %2").arg(Name(), call.member()));
  // The comparison is exact: LinkTo called with an integer gets InvalidArgs with "LinkTo takes
  // (s), not (i)", so each handler below can read its arguments without checking their types.
  if (call.signature() != QLatin1String(member->signature))
    return call.createErrorReply(
        QLatin1String(kInvalidArgs),
        QStringLiteral("%1 takes (%2), not (%3)")
            .arg(call.member(), QLatin1String(member->signature), call.signature()));
  const QString name = call.member();
  if (name == QLatin1String(item::kLoadItem)) return LoadItem(call);
  if (name == QLatin1String(item::kSaveItem)) return SaveItem(call);
  if (name == QLatin1String(item::kLinkTo)) return LinkTo(call);
  if (name == QLatin1String(item::kExtent)) return Extent(call);
  if (name == QLatin1String(item::kPicture)) return Picture(call);
  if (name == QLatin1String(item::kEmbedInto)) return EmbedInto(call);
  // Only ShowOpen reaches here: Find accepted the member and every other member returned above.
  host_.ShowOpen();
  return call.createReply();
}

QDBusMessage ItemObject::LoadItem(const QDBusMessage& call) {
  const QByteArray bytes = call.arguments().at(0).toByteArray();
  const FileResult loaded = host_.LoadArchive(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                    static_cast<std::size_t>(bytes.size())));
  // Cleared even when loading fails, so a later SaveItem treats the plot as embedded and clears
  // the modified flag.
  linked_ = false;
  // The container has what it just gave: no signal for the load itself.
  changed_.stop();
  if (!loaded.ok)
    return call.createErrorReply(QLatin1String(item::kErrorBadArchive),
                                 QString::fromStdString(loaded.message));
  return call.createReply(true);
}

QDBusMessage ItemObject::SaveItem(const QDBusMessage& call) {
  // Objects the document would purge are left out by the writer itself, so
  // saving changes nothing (it may run while a dialog holds objects).
  QDBusMessage reply = call.createReply(ToByteArray(DocumentBytes(doc_.Data())));
  // An embedded plot is saved once its container has it.
  if (!linked_) doc_.SetModified(false);
  return reply;
}

// linked_ follows the result, so after a failed link SaveItem clears the modified flag as for an
// embedded plot.
QDBusMessage ItemObject::LinkTo(const QDBusMessage& call) {
  const FileResult opened = host_.OpenLinkedFile(call.arguments().at(0).toString());
  // Opening the file changed the document on purpose; the container already knows of it.
  changed_.stop();
  linked_ = opened.ok;
  if (!opened.ok)
    return call.createErrorReply(QLatin1String(item::kErrorBadArchive),
                                 QString::fromStdString(opened.message));
  return call.createReply(true);
}

// Built as one structure so the reply's signature is (ii), as introspected, rather than two
// separate integers.
QDBusMessage ItemObject::Extent(const QDBusMessage& call) const {
  const QSize extent = ItemExtent(doc_.Data().pageWidth, doc_.Data().pageHeight);
  QDBusArgument pair;
  pair.beginStructure();
  pair << extent.width() << extent.height();
  pair.endStructure();
  return call.createReply(QVariant::fromValue(pair));
}

QDBusMessage ItemObject::Picture(const QDBusMessage& call) {
  const QSize size(call.arguments().at(0).toInt(), call.arguments().at(1).toInt());
  return call.createReply(RenderPlotSvg(doc_.Data(), size));
}

QDBusMessage ItemObject::EmbedInto(const QDBusMessage& call) {
  // A window id of 0 makes the host end in-place editing and answer true; other ids return
  // whatever the host reports.
  return call.createReply(host_.EmbedInto(call.arguments().at(0).toULongLong()));
}

}  // namespace tracemont
