"""Drive Tracemont from Python: the automation interface "Tracemont.Document".

    import tracemont

    doc = tracemont.Document()               # a Tracemont of its own, invisible
    sid = doc.DotsNew(1, 1, 50, 1.0, "x")    # members by name, as methods ...
    doc.DotsAddPoints(sid, 2, [0, 0, 1, 1, 2, 4])
    doc.DotsUpdate(sid)
    doc.AxeXname = "Time"                    # ... and properties as attributes
    status, colour = doc.DotsColorNumGet(sid)  # outputs follow the result
    doc.close()                              # or drop it: the server ends with its client

Each Document starts its own Tracemont process (``tracemont --automation``)
under a fresh name on the D-Bus session bus and talks to its object
/Document. The program is found through the TRACEMONT_SERVER environment
variable, else the record Tracemont writes at every start of its window
($XDG_DATA_HOME/velmora/automation/Tracemont.Document), else beside the
script, in this checkout's build/bin or on PATH.

Arguments take the type each member declares (a Python int sent for a
``short`` arrives as a short, a list of numbers as a point array labelled
0x2011). ``Missing`` leaves an argument out (a missing pointer); the typed
wrappers (``Short``, ``PointArray``, ``Typed`` ...) send an exact type word.
Refusals of the interface raise ``AutomationError``; methods with a status
result return its code (``S_OK``, ``S_FALSE``, ``E_POINTER``,
``E_INVALIDARG``).

Needs Debian's python3-dbus.
"""

import itertools
import os
import random
import shutil
import subprocess
import sys
import time

import dbus

__all__ = [
    "Document", "AutomationError", "Missing", "Typed", "Short", "Long", "Double", "Bool",
    "String", "PointArray", "VariantArray", "ByRef", "find_server",
    "S_OK", "S_FALSE", "E_POINTER", "E_INVALIDARG",
]

PROG_ID = "Tracemont.Document"
INTERFACE = "org.velmora.Tracemont.Document"
PATH = "/Document"
INSTANCE_PREFIX = "org.velmora.Tracemont.Instance"
ERROR_PREFIX = "org.velmora.Tracemont.Error."

# Type words.
VT_EMPTY, VT_I2, VT_I4, VT_R8, VT_BSTR, VT_BOOL, VT_VARIANT, VT_UI1 = 0, 2, 3, 5, 8, 11, 12, 17
VT_ARRAY, VT_BYREF = 0x2000, 0x4000
VT_POINT_ARRAY = VT_ARRAY | VT_UI1      # 0x2011, how point arrays are labelled
VT_DOUBLE_ARRAY = VT_ARRAY | VT_R8      # 0x2005
VT_VARIANT_ARRAY = VT_ARRAY | VT_VARIANT  # 0x200C

# Invoke kinds.
METHOD, PROPERTY_GET, PROPERTY_PUT = 1, 2, 4

# Status results, as the signed 32-bit values they travel in.
S_OK = 0
S_FALSE = 1
E_POINTER = 0x80004003 - (1 << 32)
E_INVALIDARG = 0x80070057 - (1 << 32)

_SECONDS_TO_APPEAR = 10.0
_CALL_TIMEOUT = 120.0


class AutomationError(Exception):
    """A refusal of the interface or a failure to reach the program.

    ``error`` is the short name ("TypeMismatch", "ReadOnly", "UnknownName",
    "UnknownMember", "BadArgumentCount", "Overflow", or "Start" when no
    server could be started); ``dbus_name`` the full D-Bus error name.
    """

    def __init__(self, error, message, dbus_name=""):
        super().__init__("%s: %s" % (error, message))
        self.error = error
        self.message = message
        self.dbus_name = dbus_name


class UnknownNameError(AutomationError, AttributeError):
    """A member name the object does not know."""


class _MissingType:
    def __repr__(self):
        return "tracemont.Missing"


Missing = _MissingType()


class Typed:
    """A value sent with an explicit type word (for example 0x2005)."""

    def __init__(self, vt, value):
        self.vt = vt
        self.value = value

    def __repr__(self):
        return "Typed(0x%X, %r)" % (self.vt, self.value)


def Short(v):
    return Typed(VT_I2, v)


def Long(v):
    return Typed(VT_I4, v)


def Double(v):
    return Typed(VT_R8, v)


def Bool(v):
    return Typed(VT_BOOL, v)


def String(v):
    return Typed(VT_BSTR, v)


def PointArray(values, vt=VT_POINT_ARRAY):
    return Typed(vt, list(values))


def VariantArray(values):
    return Typed(VT_VARIANT_ARRAY, list(values))


def ByRef(value):
    """A value passed by reference: the member's output comes back."""
    if isinstance(value, Typed):
        return Typed(value.vt | VT_BYREF, value.value)
    return _ByRef(value)


class _ByRef:
    def __init__(self, value):
        self.value = value


# --- values on the wire -------------------------------------------------------------


# Scalar type words and the D-Bus types that carry them.
_SCALARS = {VT_I2: dbus.Int16, VT_I4: dbus.Int32, VT_R8: dbus.Double, VT_BSTR: dbus.String,
            VT_BOOL: dbus.Boolean, VT_UI1: dbus.Byte}


def _dbus_value(vt, value):
    """The D-Bus value of a type word (its by-reference flag ignored)."""
    base = vt & ~VT_BYREF
    if base in _SCALARS:
        return _SCALARS[base](value)
    if base == VT_VARIANT:
        return _pair(value, VT_VARIANT)
    if base == VT_VARIANT_ARRAY:
        return dbus.Array([_pair(v, VT_VARIANT) for v in value], signature="(qv)")
    if base & VT_ARRAY:
        return dbus.Array([float(v) for v in value], signature="d")
    return dbus.Int32(0)  # empty, or a type word without a value


def _natural_type(value, declared):
    """The type word a plain Python value travels with for a declared type."""
    if value is None or value is Missing:
        return VT_EMPTY
    if isinstance(value, bool):
        return VT_BOOL
    if isinstance(value, int):
        if declared == VT_R8:
            return VT_R8
        if declared == VT_I2 and -(1 << 15) <= value < (1 << 15):
            return VT_I2
        if -(1 << 31) <= value < (1 << 31):
            return VT_I4
        return VT_R8  # too large for a long: the member reports the overflow
    if isinstance(value, float):
        return VT_R8
    if isinstance(value, str):
        return VT_BSTR
    if isinstance(value, (list, tuple)) or hasattr(value, "__array__"):
        values = list(value)
        if all(isinstance(v, (int, float)) and not isinstance(v, bool) for v in values):
            return VT_POINT_ARRAY
        return VT_VARIANT_ARRAY
    raise TypeError("tracemont: cannot send a %s" % type(value).__name__)


def _pair(value, declared=VT_VARIANT):
    """(q type word, v value) for a Python value."""
    by_ref = isinstance(value, _ByRef)
    if by_ref:
        value = value.value
    if isinstance(value, Typed):
        vt, raw = value.vt, value.value
    else:
        vt = _natural_type(value, declared & ~VT_BYREF)
        raw = value
        if vt == VT_R8:
            raw = float(value)
        elif vt in (VT_POINT_ARRAY, VT_VARIANT_ARRAY):
            raw = list(value)
    if by_ref:
        vt |= VT_BYREF
    return dbus.Struct((dbus.UInt16(vt), _dbus_value(vt, raw)), signature="qv", variant_level=0)


def _python(pair):
    """The Python value of a (q, v) pair: None for empty."""
    vt, value = int(pair[0]), pair[1]
    base = vt & ~VT_BYREF
    if base == VT_EMPTY:
        return None
    if base in _SCALARS:
        return {VT_R8: float, VT_BSTR: str, VT_BOOL: bool}.get(base, int)(value)
    if base == VT_VARIANT:
        return _python(value)
    if base == VT_VARIANT_ARRAY:
        return [_python(v) for v in value]
    if base & VT_ARRAY:
        return [float(v) for v in value]
    return value


def _zero(declared):
    """A placeholder for an output argument the caller left out."""
    base = declared & ~VT_BYREF
    return Typed(declared, {VT_BSTR: "", VT_R8: 0.0, VT_BOOL: False}.get(base, 0))


# --- finding and starting the program -----------------------------------------------


def _registration_files(prog_id):
    home = os.environ.get("XDG_DATA_HOME") or os.path.join(os.path.expanduser("~"), ".local", "share")
    dirs = [home] + (os.environ.get("XDG_DATA_DIRS") or "/usr/local/share:/usr/share").split(":")
    return [os.path.join(d, "velmora", "automation", prog_id) for d in dirs if d]


def _exec_of(path):
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.strip()
                if line.startswith("Exec="):
                    return line[len("Exec="):].strip()
    except OSError:
        pass
    return ""


def _is_program(path):
    return bool(path) and os.path.isfile(path) and os.access(path, os.X_OK)


def find_server(prog_id=PROG_ID):
    """The path of the program serving prog_id; AutomationError when none is found."""
    variable = prog_id.split(".")[0].upper() + "_SERVER"
    if os.environ.get(variable):
        path = os.environ[variable]
        if _is_program(path):
            return path
        raise AutomationError("Start", "%s names %s, which is not an executable file" % (variable, path))
    for record in _registration_files(prog_id):
        path = _exec_of(record)
        if _is_program(path):
            return path
    program = prog_id.split(".")[0].lower()
    here = os.path.dirname(os.path.abspath(__file__))
    candidates = [
        os.path.join(os.path.dirname(os.path.abspath(sys.argv[0] or ".")), program),
        os.path.join(here, "..", "..", "build", "bin", program),
        shutil.which(program) or "",
    ]
    for path in candidates:
        if _is_program(path):
            return os.path.normpath(path)
    raise AutomationError(
        "Start", "no program serves %s: start Tracemont once so that it registers itself, "
        "or set %s to the path of the tracemont program" % (prog_id, variable))


_counter = itertools.count(1)


def _fresh_name():
    return "%s.p%d_%d_%08x" % (INSTANCE_PREFIX, os.getpid(), next(_counter), random.getrandbits(32))


def _error(exc):
    name = exc.get_dbus_name() or ""
    short = name[len(ERROR_PREFIX):] if name.startswith(ERROR_PREFIX) else name.rsplit(".", 1)[-1]
    kind = UnknownNameError if short == "UnknownName" else AutomationError
    return kind(short, exc.get_dbus_message() or "", name)


# --- the document ------------------------------------------------------------------------


class _Member:
    def __init__(self, row):
        self.id = int(row[0])
        self.name = str(row[1])
        self.kinds = int(row[2])
        self.type = int(row[3])
        self.params = [int(p) for p in row[4]]

    @property
    def is_method(self):
        return bool(self.kinds & METHOD)


class Document:
    """A Tracemont document in a server process of its own.

    Members are reached by name (any letter case): methods as methods,
    properties as attributes. ``invoke`` calls a member by dispatch id or
    name with raw arguments.
    """

    def __init__(self, prog_id=PROG_ID, bus=None, timeout=_SECONDS_TO_APPEAR, program=None):
        self._closed = True
        self._bus = bus if bus is not None else dbus.SessionBus()
        self._program = program or find_server(prog_id)
        self._name = _fresh_name()
        command = [self._program, "--automation", "--bus-name", self._name,
                   "--client", self._bus.get_unique_name()]
        try:
            self._process = subprocess.Popen(command, stdin=subprocess.DEVNULL, start_new_session=True)
        except OSError as exc:
            raise AutomationError("Start", "cannot start %s: %s" % (self._program, exc)) from None
        deadline = time.monotonic() + timeout
        while not self._bus.name_has_owner(self._name):
            if self._process.poll() is not None:
                raise AutomationError("Start", "%s ended (exit code %s) before it appeared on the session "
                                      "bus" % (self._program, self._process.returncode))
            if time.monotonic() > deadline:
                self._process.terminate()
                raise AutomationError("Start", "%s did not appear on the session bus as %s within %g s"
                                      % (self._program, self._name, timeout))
            time.sleep(0.01)
        proxy = self._bus.get_object(self._name, PATH, introspect=False)
        self._iface = dbus.Interface(proxy, INTERFACE)
        self._iface.AddRef()
        self._closed = False
        self._ids = {}
        self._members = {m.id: m for m in (_Member(r) for r in self._iface.GetTypeInfo())}

    # Attributes of the object itself start with "_"; every other name is a member.
    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        member = self._member(name)
        if member.is_method:
            return lambda *args: self._call(member, args)
        return self.invoke(member.id, PROPERTY_GET)

    def __setattr__(self, name, value):
        if name.startswith("_"):
            object.__setattr__(self, name, value)
            return
        member = self._member(name)
        if member.type == VT_VARIANT and isinstance(value, (list, tuple)):
            value = VariantArray(value)  # ArrayVar takes an array of variants, as it reads
        self._invoke(member.id, PROPERTY_PUT, [_pair(value, member.type)])

    def __dir__(self):
        return sorted(set(super().__dir__()) | {m.name for m in self._members.values()})

    def id_of(self, name):
        """The dispatch id of a member name (GetIDsOfNames)."""
        key = name.lower()
        if key not in self._ids:
            try:
                self._ids[key] = int(self._iface.GetIDsOfNames(name))
            except dbus.DBusException as exc:
                raise _error(exc) from None
        return self._ids[key]

    def _member(self, name):
        return self._members[self.id_of(name)]

    def invoke(self, member, kind, *args):
        """Calls a member (dispatch id or name) as METHOD, PROPERTY_GET or
        PROPERTY_PUT with the arguments as given (a put passes the value
        last). Returns the result, followed by the outputs of by-reference
        arguments when there are any."""
        dispid = member if isinstance(member, int) else self.id_of(member)
        result, outs = self._invoke(dispid, kind, [_pair(a) for a in args])
        refs = [_python(o) for a, o in zip(args, outs) if int(o[0]) & VT_BYREF]
        return (result, *refs) if refs else result

    def _call(self, member, args):
        args = list(args)
        if len(args) < len(member.params):
            # Outputs left out get a placeholder of their type.
            for declared in member.params[len(args):]:
                args.append(ByRef(_zero(declared)) if declared & VT_BYREF else Missing)
        pairs = []
        for value, declared in zip(args, member.params + [VT_VARIANT] * len(args)):
            if declared & VT_BYREF and value is not Missing and not isinstance(value, _ByRef) \
                    and not (isinstance(value, Typed) and value.vt & VT_BYREF):
                value = ByRef(value)
            pairs.append(_pair(value, declared))
        result, outs = self._invoke(member.id, METHOD, pairs)
        refs = [_python(outs[i]) for i, declared in enumerate(member.params)
                if declared & VT_BYREF and i < len(outs)]
        return (result, *refs) if refs else result

    def _invoke(self, dispid, kind, pairs):
        if self._closed:
            raise AutomationError("Closed", "the document was released")
        try:
            result, outs = self._iface.Invoke(dbus.Int32(dispid), dbus.UInt16(kind),
                                              dbus.Array(pairs, signature="(qv)"), timeout=_CALL_TIMEOUT)
        except dbus.DBusException as exc:
            raise _error(exc) from None
        return _python(result), list(outs)

    @property
    def bus_name(self):
        return self._name

    @property
    def process(self):
        return self._process

    def close(self, wait=5.0):
        """Gives the document back; its server then ends (unless a window
        it showed is still open). Waits up to `wait` seconds for it."""
        if self._closed:
            return
        self._closed = True
        try:
            self._iface.Release()
        except dbus.DBusException:
            pass  # gone already (AppQuit)
        if wait:
            try:
                self._process.wait(timeout=wait)
            except subprocess.TimeoutExpired:
                pass

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def __del__(self):
        try:
            self.close(wait=0)
        except Exception:  # noqa: BLE001 - never raise from a finaliser
            pass
