// How a Variant travels on D-Bus: a pair (q type word, v value), so that the
// type word survives even where D-Bus has no such type. The value's D-Bus
// type follows the type word: 2 n, 3 i, 5 d, 8 s, 11 b, 17 y, 12 (qv),
// numeric arrays (0x2011, 0x2005, ...) ad, 0x200C a(qv); an empty value
// (0, also "argument missing") carries any value, which is ignored. The
// by-reference flag 0x4000 does not change the value's type.
#pragma once

#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>
#include <vector>

#include "automation/variant.h"

namespace tracemont {

struct TypedValue {
  quint16 type = 0;
  QDBusVariant value;
};

QDBusArgument& operator<<(QDBusArgument& out, const TypedValue& v);
const QDBusArgument& operator>>(const QDBusArgument& in, TypedValue& v);

// Registers TypedValue and its list with the D-Bus type system (once per
// process; every function below does it).
void RegisterTypedValue();

TypedValue ToWire(const Variant& v);
QList<TypedValue> ToWire(const std::vector<Variant>& values);

// The Variant a pair stands for; nothing, with the reason in `error`, when
// the value's D-Bus type does not fit the type word or the type word is
// not one of the interface's.
std::optional<Variant> FromWire(const TypedValue& v, QString* error);
// A D-Bus argument holding a(qv) as Variants.
std::optional<std::vector<Variant>> ListFromWire(const QDBusArgument& list, QString* error);
// A D-Bus argument holding (qv) as a Variant.
std::optional<Variant> PairFromWire(const QDBusArgument& pair, QString* error);

}  // namespace tracemont

Q_DECLARE_METATYPE(tracemont::TypedValue)
