/*
 * Converts between Variant and a pair of a 16-bit type word and a D-Bus variant. ToWire picks the
 * D-Bus type of the value from the Variant's base type and keeps the full type word, by-reference
 * flag included. FromWire strips that flag, demands an exact match between the received value's
 * metatype and the one its type word calls for, and applies the flag again to the result. Nested
 * and array-of-pair values recurse through PairFromWire and ListFromWire. RegisterTypedValue
 * registers the struct and its list once per process under std::call_once, and ToWire,
 * ListFromWire and PairFromWire call it on entry.
 */
#include "platform/client/typed_value.h"

#include <QDBusMetaType>
#include <mutex>

namespace tracemont {

QDBusArgument& operator<<(QDBusArgument& out, const TypedValue& v) {
  out.beginStructure();
  // Written as a struct of (q, v); operator>> reads it in the same order.
  out << v.type << v.value;
  out.endStructure();
  return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, TypedValue& v) {
  in.beginStructure();
  in >> v.type >> v.value;
  in.endStructure();
  return in;
}

void RegisterTypedValue() {
  static std::once_flag once;
  // call_once keeps registration to a single run even when the first calls come from several
  // threads.
  std::call_once(once, [] {
    qDBusRegisterMetaType<TypedValue>();
    qDBusRegisterMetaType<QList<TypedValue>>();
  });
}

TypedValue ToWire(const Variant& v) {
  RegisterTypedValue();
  TypedValue t;
  t.type = v.Type();
  QVariant value;
  switch (v.BaseType()) {
    case vt::kEmpty:
      // A D-Bus variant cannot be empty, so an int 0 travels as the value, and reading ignores it.
      value = QVariant::fromValue<qint32>(0);
      break;
    case vt::kShort:
      value = QVariant::fromValue<qint16>(static_cast<qint16>(v.Int()));
      break;
    case vt::kLong:
      value = QVariant::fromValue<qint32>(v.Int());
      break;
    case vt::kDouble:
      value = QVariant::fromValue<double>(v.Real());
      break;
    case vt::kString:
      value = QVariant::fromValue(QString::fromStdString(v.Text()));
      break;
    case vt::kBool:
      value = QVariant::fromValue<bool>(v.Int() != 0);
      break;
    case vt::kByte:
      value = QVariant::fromValue<uchar>(static_cast<uchar>(v.Int()));
      break;
    case vt::kVariant:
      // A nested Variant without items becomes a pair holding an empty value; otherwise the inner
      // Variant is converted recursively, so the value is itself a (qv) struct.
      value = QVariant::fromValue(v.Items().empty() ? ToWire(Variant()) : ToWire(v.Inner()));
      break;
    case vt::kVariantArray:
      value = QVariant::fromValue(ToWire(v.Items()));
      break;
    default:
      // Numeric arrays of every element type travel as a list of doubles; only the type word keeps
      // the element type.
      if (v.IsArray()) {
        const std::vector<double>& n = v.Numbers();
        value = QVariant::fromValue(QList<double>(n.begin(), n.end()));
      } else {
        value = QVariant::fromValue<qint32>(0);  // a type word of no value
      }
      break;
  }
  t.value = QDBusVariant(value);
  return t;
}

QList<TypedValue> ToWire(const std::vector<Variant>& values) {
  QList<TypedValue> list;
  list.reserve(static_cast<qsizetype>(values.size()));
  for (const Variant& v : values) list.push_back(ToWire(v));
  return list;
}

namespace {

// Names the received type for the message: the current signature of a compound value, or else the
// metatype's name.
QString Expected(quint16 type, const char* signature, const QVariant& got) {
  QString actual = got.canConvert<QDBusArgument>()
                       ? got.value<QDBusArgument>().currentSignature()
                       : QString::fromLatin1(got.metaType().name() ? got.metaType().name() : "?");
  return QStringLiteral("type word %1 carries a value of D-Bus type %2, not %3")
      .arg(type)
      .arg(QString::fromLatin1(signature), actual);
}

// A D-Bus argument nested in the variant, when the value is one.
std::optional<QDBusArgument> Nested(const QVariant& value, const char* signature) {
  // Inside a variant, only compound values stay as a QDBusArgument; basic values arrive already
  // converted, so any other metatype is refused.
  if (value.metaType() != QMetaType::fromType<QDBusArgument>()) return std::nullopt;
  const QDBusArgument arg = value.value<QDBusArgument>();
  if (arg.currentSignature() != QLatin1String(signature)) return std::nullopt;
  return arg;
}

}  // namespace

std::optional<Variant> FromWire(const TypedValue& t, QString* error) {
  const QVariant value = t.value.variant();
  const quint16 base = vt::WithoutRef(t.type);
  const bool byRef = vt::IsByRef(t.type);
  const auto fail = [&](const char* signature) -> std::optional<Variant> {
    if (error) *error = Expected(t.type, signature, value);
    return std::nullopt;
  };
  const auto done = [&](Variant v) -> std::optional<Variant> {
    // The by-reference flag removed by WithoutRef is put back onto the result here.
    return byRef ? std::move(v).ByRef() : std::move(v);
  };
  const QMetaType type = value.metaType();
  switch (base) {
    case vt::kEmpty:
      return done(Variant());
    case vt::kShort:
      // No conversion is attempted, so, for example, an i value under the short type word fails
      // with "n" expected.
      if (type != QMetaType::fromType<qint16>()) return fail("n");
      return done(Variant::Short(value.value<qint16>()));
    case vt::kLong:
      if (type != QMetaType::fromType<qint32>()) return fail("i");
      return done(Variant::Long(value.value<qint32>()));
    case vt::kDouble:
      if (type != QMetaType::fromType<double>()) return fail("d");
      return done(Variant::Double(value.toDouble()));
    case vt::kString:
      if (type != QMetaType::fromType<QString>()) return fail("s");
      return done(Variant::String(value.toString().toStdString()));
    case vt::kBool:
      if (type != QMetaType::fromType<bool>()) return fail("b");
      return done(Variant::Bool(value.toBool()));
    case vt::kByte:
      if (type != QMetaType::fromType<uchar>()) return fail("y");
      return done(Variant::Byte(value.value<uchar>()));
    case vt::kVariant: {
      const std::optional<QDBusArgument> pair = Nested(value, "(qv)");
      if (!pair) return fail("(qv)");
      // A failing inner pair has already written its own reason into `error`.
      std::optional<Variant> inner = PairFromWire(*pair, error);
      if (!inner) return std::nullopt;
      return done(Variant::Nested(std::move(*inner)));
    }
    case vt::kVariantArray: {
      const std::optional<QDBusArgument> list = Nested(value, "a(qv)");
      if (!list) return fail("a(qv)");
      std::optional<std::vector<Variant>> items = ListFromWire(*list, error);
      if (!items) return std::nullopt;
      return done(Variant::Items(std::move(*items)));
    }
    default:
      break;
  }
  // Clearing the array bit gives the element type, and only the five numeric element types are
  // accepted as arrays.
  const quint16 element = base & ~vt::kArray;
  const bool numericArray =
      vt::IsArray(base) && (element == vt::kShort || element == vt::kLong ||
                            element == vt::kDouble || element == vt::kBool || element == vt::kByte);
  if (!numericArray) {
    if (error) *error = QStringLiteral("type word %1 is not one of the interface's").arg(t.type);
    return std::nullopt;
  }
  const std::optional<QDBusArgument> array = Nested(value, "ad");
  if (!array) return fail("ad");
  QList<double> numbers;
  *array >> numbers;
  return done(Variant::Numbers(std::vector<double>(numbers.begin(), numbers.end()), 0, base));
}

std::optional<std::vector<Variant>> ListFromWire(const QDBusArgument& list, QString* error) {
  RegisterTypedValue();
  std::vector<Variant> out;
  list.beginArray();
  while (!list.atEnd()) {
    TypedValue t;
    list >> t;
    std::optional<Variant> v = FromWire(t, error);
    if (!v) {
      // The index counts from 1: a failure at the third element reads "element 3: …". Nested lists
      // stack their prefixes, as in "element 2: element 1: …".
      if (error) *error = QStringLiteral("element %1: %2").arg(out.size() + 1).arg(*error);
      return std::nullopt;
    }
    out.push_back(std::move(*v));
  }
  list.endArray();
  return out;
}

std::optional<Variant> PairFromWire(const QDBusArgument& pair, QString* error) {
  RegisterTypedValue();
  TypedValue t;
  pair >> t;
  return FromWire(t, error);
}

}  // namespace tracemont
