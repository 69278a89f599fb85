#!/usr/bin/env python3
"""Builds a plot in Tracemont from Python and reads back the points inside an area.

    clients/python/example.py          # prints the selected points
    clients/python/example.py --show   # also shows the plot until you close its window

A damped oscillation is sent as one point array, a rectangle area is laid
over its first swing and selected, and the points inside it are read back
three ways: all at once into an array, as the ArrayVar property, and one by
one from the end of the buffer.
"""

import math
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tracemont  # noqa: E402

RED, BLUE = 3, 1
ROUND = 2


def main():
    show = "--show" in sys.argv[1:]
    with tracemont.Document() as doc:
        doc.DocTitle = "Damped oscillation"
        doc.AxeXname, doc.AxeXunit = "Time", "s"
        doc.AxeYname, doc.AxeYunit = "Amplitude", "mm"
        doc.AxeXscale = 1.0   # one second per centimetre
        doc.AxeYstart = -5.0  # the Y axis starts at -5 mm
        doc.AxeYscale = 1.0

        series = doc.DotsNew(RED, ROUND, 15, 1.0, "oscillation")
        xy = []
        for i in range(120):
            t = i * 0.1
            xy += [t, 4.0 * math.exp(-0.25 * t) * math.sin(2.0 * t)]
        doc.DotsAddPoints(series, 2, xy)  # Z becomes the running number 0, 1, 2, ...
        doc.DotsShowLine(series, 1)
        doc.DotsUpdate(series)

        # The first swing: t from 0 to 1.6 s, amplitude above 0.
        area = doc.ClipNewRect(BLUE, 0.0, 0.0, 1.6, 4.0)
        doc.ClipNameSet(area, "first swing")
        doc.ClipSelect(area, 1)

        count = doc.SelectedGetStart(0)
        print("%d points inside \"first swing\"" % count)

        status, flat = doc.SelectedGetDots(3, tracemont.ByRef([0.0] * (3 * count)))
        assert status == tracemont.S_OK
        for i in range(count):
            x, y, z = flat[3 * i:3 * i + 3]
            print("  point %3d: t = %4.2f s, amplitude = %6.3f mm" % (z, x, y))

        as_variants = doc.ArrayVar  # X, Y, Z of each point, then three empty elements
        print("ArrayVar holds %d elements" % len(as_variants))

        status, x, y, z = doc.SelectedGetDot()  # the last buffered point
        print("last point: (%g, %g), number %d" % (x, y, z))
        doc.SelectedGetStop(0)

        if show:
            doc.Visible = True
            print("Close the Tracemont window to end.")
            while doc.Visible:
                time.sleep(0.5)


if __name__ == "__main__":
    try:
        main()
    except tracemont.AutomationError as error:
        sys.exit("example: %s" % error)
