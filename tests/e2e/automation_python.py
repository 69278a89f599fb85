"""Checks of clients/python/tracemont.py (run by automation_python.sh on a
private session bus). Prints one line per failed check; exit 1 on any."""

import os
import subprocess
import sys
import time

sys.path.insert(0, sys.argv[1])
import dbus  # noqa: E402
import tracemont  # noqa: E402

failures = 0


def check(name, expected, actual):
    global failures
    if expected != actual:
        print("FAIL %s: expected %r, got %r" % (name, expected, actual))
        failures += 1


def raises(name, error, call):
    try:
        call()
    except tracemont.AutomationError as exc:
        check(name, error, exc.error)
        return exc
    check(name, error, "no error")
    return None


def gone(name, process, seconds=5.0):
    bus = dbus.SessionBus()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if not bus.name_has_owner(name) and process.poll() is not None:
            return True
        time.sleep(0.02)
    return False


def alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


with tracemont.Document() as doc:
    # By name, as methods and attributes; by id through invoke.
    check("id of DotsNew", 21, doc.id_of("dotsnew"))
    sid = doc.DotsNew(1, 1, 50, 1.0, "x")
    check("current series", sid, doc.CurrentDotsId)
    other = doc.invoke(21, tracemont.METHOD, tracemont.Short(3), tracemont.Short(2), tracemont.Short(10),
                       1.0, "by id")
    check("by id", True, other > sid)
    check("add points", tracemont.S_OK, doc.DotsAddPoints(sid, 2, [0, 0, 1, 1, 2, 4]))
    check("update", tracemont.S_OK, doc.DotsUpdate(sid))
    doc.AxeXname = "Time"
    check("property", "Time", doc.axexname)
    doc.DocWidth = 9000
    check("clamped width", 7500, doc.DocWidth)
    check("outputs", (tracemont.S_OK, 1), doc.DotsColorNumGet(sid))
    check("name output", (tracemont.S_OK, "by id"), doc.DotsNameGet(other))
    check("missing output", (tracemont.E_POINTER, None), doc.DotsWidthGet(sid, tracemont.Missing))
    check("unknown series", (tracemont.S_FALSE, 0), doc.DotsShapeGet(sid + 100))

    # Refusals.
    exc = raises("read-only", "ReadOnly", lambda: setattr(doc, "CurrentDotsId", 3))
    check("read-only text", "Unable to write read-only property.", exc and exc.message)
    raises("string for short", "TypeMismatch", lambda: doc.DotsNew("red", 1, 50, 1.0, "x"))
    raises("short overflow", "Overflow", lambda: doc.DotsNew(1, 1, 70000, 1.0, "x"))
    raises("argument count", "BadArgumentCount", lambda: doc.invoke("DotsUpdate", tracemont.METHOD))
    raises("unknown id", "UnknownMember", lambda: doc.invoke(77, tracemont.METHOD))
    check("unknown name", True, isinstance(raises("unknown name", "UnknownName", lambda: doc.NoSuchThing),
                                           AttributeError))
    check("0x2005", tracemont.E_INVALIDARG,
          doc.DotsAddPoints(sid, 2, tracemont.PointArray([1, 2], tracemont.VT_DOUBLE_ARRAY)))

    # Selected points.
    area = doc.ClipNewRect(1, -0.5, -0.5, 1.5, 1.5)
    doc.ClipSelect(area, 1)
    check("selected", 2, doc.SelectedGetStart(0))
    check("dots", (tracemont.S_OK, [0.0, 0.0, 0.0, 1.0, 1.0, 1.0]),
          doc.SelectedGetDots(3, tracemont.ByRef([9.0] * 6)))
    check("ArrayVar", [0.0, 0.0, 0.0, 1.0, 1.0, 1.0, None, None, None], doc.ArrayVar)
    copy = doc.DotsNew(2, 0, 20, 1.0, "copy")
    doc.ArrayId = copy
    doc.ArrayVar = doc.ArrayVar  # read back as written: two points
    doc.DotsUpdate(copy)
    check("ArrayVar written", 4, doc.SelectedGetStart(0))
    check("last dot", (tracemont.S_OK, 1.0, 1.0, 1.0), doc.SelectedGetDot())
    check("stop", 3, doc.SelectedGetStop(0))
    server = doc.process
check("released", True, gone(doc.bus_name, server))

# Two clients, two processes.
first, second = tracemont.Document(), tracemont.Document()
check("two names", True, first.bus_name != second.bus_name)
check("two processes", True, first.process.pid != second.process.pid)
first.DotsNew(1, 1, 50, 1.0, "first only")
check("separate documents", -1, second.CurrentDotsId)
first.close()
second.close()

# A client that dies without releasing: its server ends.
child = subprocess.run(
    [sys.executable, "-c",
     "import os, sys; sys.path.insert(0, %r); import tracemont; d = tracemont.Document(); "
     "d.DotsNew(1, 1, 50, 1.0, 'x'); print(d.bus_name, d.process.pid, flush=True); os._exit(0)" % sys.argv[1]],
    capture_output=True, text=True, timeout=60)
name, pid = child.stdout.split()
deadline = time.monotonic() + 5
while time.monotonic() < deadline and (dbus.SessionBus().name_has_owner(name) or alive(int(pid))):
    time.sleep(0.02)
check("orphaned server ends", False, dbus.SessionBus().name_has_owner(name) or alive(int(pid)))

sys.exit(1 if failures else 0)
