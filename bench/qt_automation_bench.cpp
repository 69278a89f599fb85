// The automation interface across processes: a million points sent to a
// tracemont server in one DotsAddPoints call and finished with DotsUpdate
// (goal: under 1 s), beside the same two calls on the dispatch in this
// process (the cost of the members alone); and the round trip of
// CurrentDotsId beside a bare D-Bus ping of the same server process.
// Needs a session bus (bench/run starts one) and bin/tracemont.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <cmath>
#include <memory>

#include "automation/document_dispatch.h"
#include "model/main_doc.h"
#include "platform/client/dispatch_proxy.h"

namespace tracemont {
namespace {

constexpr int kPoints = 1000000;

const Variant& MillionPoints() {
  static const Variant points = [] {
    std::vector<double> xy(2 * kPoints);
    for (int i = 0; i < kPoints; ++i) {
      xy[2 * i] = i * 1e-5;
      xy[2 * i + 1] = std::sin(i * 1e-3);
    }
    return Variant::Numbers(std::move(xy));
  }();
  return points;
}

std::unique_ptr<DispatchProxy> proxy;

// One server for the whole run, released with the application object.
DispatchProxy* Server(benchmark::State& state) {
  static QString error;
  if (!proxy && error.isEmpty()) {
    if (qEnvironmentVariableIsEmpty("TRACEMONT_SERVER"))
      qputenv("TRACEMONT_SERVER", TM_BIN_DIR "/tracemont");
    CreatedObject made = CreateObject();
    proxy = std::move(made.object);
    error = made.error;
    qAddPostRoutine([] { proxy.reset(); });
  }
  if (!proxy)
    state.SkipWithError(qPrintable(error.isEmpty() ? QStringLiteral("no server") : error));
  return proxy.get();
}

// A new empty document between runs, so that every run starts alike.
template <class Invoke>
void AddMillionPoints(benchmark::State& state, Invoke&& call) {
  const Variant& points = MillionPoints();
  for (auto _ : state) {
    state.PauseTiming();
    call(23, invoke::kMethod, std::vector<Variant>{Variant::Short(-1)});  // AppInit(-1)
    const std::int32_t id =
        call(21, invoke::kMethod,
             std::vector<Variant>{Variant::Short(3), Variant::Short(2), Variant::Short(10),
                                  Variant::Double(1.0), Variant::String("bench")})
            .Int();
    state.ResumeTiming();
    const std::int32_t added =
        call(41, invoke::kMethod,
             std::vector<Variant>{Variant::Long(id), Variant::Short(2), points})
            .Int();
    const std::int32_t updated =
        call(40, invoke::kMethod, std::vector<Variant>{Variant::Long(id)}).Int();
    if (added != 0 || updated != 0) state.SkipWithError("DotsAddPoints or DotsUpdate failed");
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
}

void BM_DotsAddPointsMillion_DBus(benchmark::State& state) {
  DispatchProxy* doc = Server(state);
  if (!doc) return;
  AddMillionPoints(state, [&](int id, std::uint16_t kind, const std::vector<Variant>& args) {
    return doc->Invoke(id, kind, args).value;
  });
}
BENCHMARK(BM_DotsAddPointsMillion_DBus)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DotsAddPointsMillion_InProcess(benchmark::State& state) {
  CMainDoc doc;
  DocumentOnlyHost host(doc);
  DocumentDispatch dispatch(doc, host);
  AddMillionPoints(state, [&](int id, std::uint16_t kind, std::vector<Variant> args) {
    return dispatch.Invoke(id, kind, args).value;
  });
}
BENCHMARK(BM_DotsAddPointsMillion_InProcess)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CurrentDotsIdRoundTrip(benchmark::State& state) {
  DispatchProxy* doc = Server(state);
  if (!doc) return;
  for (auto _ : state) benchmark::DoNotOptimize(doc->Invoke(1, invoke::kPropertyGet).value.Int());
}
BENCHMARK(BM_CurrentDotsIdRoundTrip)->Unit(benchmark::kMicrosecond);

// The peer: org.freedesktop.DBus.Peer.Ping, answered by the server's bus
// library without reaching the program's code.
void BM_PeerPingRoundTrip(benchmark::State& state) {
  DispatchProxy* doc = Server(state);
  if (!doc) return;
  const QDBusMessage ping = QDBusMessage::createMethodCall(
      doc->BusName(), QStringLiteral("/Document"), QStringLiteral("org.freedesktop.DBus.Peer"),
      QStringLiteral("Ping"));
  for (auto _ : state) {
    const QDBusMessage reply = doc->Connection().call(ping);
    if (reply.type() != QDBusMessage::ReplyMessage) state.SkipWithError("no reply to Ping");
  }
}
BENCHMARK(BM_PeerPingRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tracemont

#include "qt_bench_main.h"
