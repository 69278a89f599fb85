// The names the automation server and its clients agree on over the D-Bus
// session bus.
#pragma once

namespace tracemont::bus {

// The programmatic identifier of the plot document and the program's
// object, interface and error names.
inline constexpr char kProgId[] = "Tracemont.Document";
inline constexpr char kDocumentPath[] = "/Document";
inline constexpr char kDocumentInterface[] = "org.velmora.Tracemont.Document";
// Prefix of the well-known names the client library gives the servers it
// starts (one per creation).
inline constexpr char kInstancePrefix[] = "org.velmora.Tracemont.Instance";

// Methods of the document interface.
inline constexpr char kGetIDsOfNames[] = "GetIDsOfNames";  // (s name) -> i dispid
inline constexpr char kInvoke[] =
    "Invoke";  // (i dispid, q kind, a(qv) args) -> ((qv) result, a(qv) outs)
inline constexpr char kGetTypeInfo[] =
    "GetTypeInfo";                             // () -> a(isqqaq): id, name, kinds, type, params
inline constexpr char kAddRef[] = "AddRef";    // () -> u references the caller holds
inline constexpr char kRelease[] = "Release";  // () -> u references the caller still holds

// Errors.
inline constexpr char kErrorUnknownName[] = "org.velmora.Tracemont.Error.UnknownName";
inline constexpr char kErrorUnknownMember[] = "org.velmora.Tracemont.Error.UnknownMember";
inline constexpr char kErrorBadArgumentCount[] = "org.velmora.Tracemont.Error.BadArgumentCount";
inline constexpr char kErrorTypeMismatch[] = "org.velmora.Tracemont.Error.TypeMismatch";
inline constexpr char kErrorOverflow[] = "org.velmora.Tracemont.Error.Overflow";
inline constexpr char kErrorReadOnly[] = "org.velmora.Tracemont.Error.ReadOnly";

// The switches that start the program as a server.
inline constexpr char kAutomationSwitch[] = "--automation";
inline constexpr char kEmbeddingSwitch[] = "--embedding";
inline constexpr char kBusNameOption[] = "--bus-name";
inline constexpr char kClientOption[] = "--client";

}  // namespace tracemont::bus
