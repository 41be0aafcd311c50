#!/usr/bin/env python3
"""Counts the wall's windows that show a picture, from Xvfb's screen file (-fbdir).

Usage: soak_pictures.py <Xvfb_screen0> <windows> <count file> <log file> [period s]

Finds the wall's cells once from the 1- to 4-pixel lines of one colour that run across it
(the grid's borders, drawn whether or not a window shows a picture), then every period
writes the number of cells whose lower part is a picture (no colour covers half of it;
an empty window is one flat colour with a small mark) to <count file>, and appends
"<unix time>,<count>" to <log file> each time the count changes. Before the grid is found
the count is -1. Ends when the screen file goes away or on a signal.
"""
import mmap
import os
import struct
import sys
import time
from collections import Counter


class Screen:
    def __init__(self, path):
        self.file = open(path, "rb")
        self.map = mmap.mmap(self.file.fileno(), 0, access=mmap.ACCESS_READ)
        # XWD header: big-endian 32-bit fields; the pixels follow the header and colour map.
        fields = struct.unpack(">25I", self.map[:100])
        header_size, self.width, self.height = fields[0], fields[4], fields[5]
        self.bpp, self.bpl, ncolours = fields[11], fields[12], fields[19]
        if self.bpp != 32:
            raise SystemExit(f"soak_pictures: {self.bpp} bits a pixel, 32 expected")
        self.base = header_size + 12 * ncolours

    def pixel(self, x, y):
        at = self.base + y * self.bpl + 4 * x
        return self.map[at:at + 3]


def lines(screen, along_x, positions, samples):
    """Runs of 1 to 4 positions whose samples are at least 90 % one colour: (start, end, colour)."""
    flat = []
    for p in positions:
        colours = Counter(screen.pixel(p, s) if along_x else screen.pixel(s, p) for s in samples)
        colour, n = colours.most_common(1)[0]
        flat.append(colour if n >= 0.9 * len(samples) else None)
    runs, start = [], None
    for i in range(len(flat) + 1):
        same = i < len(flat) and flat[i] is not None and start is not None and flat[i] == flat[start]
        if same:
            continue
        if start is not None and flat[start] is not None and 1 <= i - start <= 4:
            runs.append((positions[start], positions[i - 1], flat[start]))
        start = i if i < len(flat) else None
    return runs


def cells_between(runs):
    """The widest set of equal gaps (within 2 px) between consecutive border runs."""
    best = []
    for i in range(len(runs)):
        chain = []
        for a, b in zip(runs[i:], runs[i + 1:]):
            gap = (a[1] + 1, b[0])
            if chain and abs((gap[1] - gap[0]) - (chain[0][1] - chain[0][0])) > 2:
                break
            if gap[1] - gap[0] < 16:
                break
            chain.append(gap)
        if len(chain) > len(best):
            best = chain
    return best


def find_grid(screen, windows):
    w, h = screen.width, screen.height
    columns = lines(screen, True, list(range(w)), list(range(h // 10, h * 9 // 10, 8)))
    xs = cells_between(columns)
    if not xs:
        return None
    border = Counter(c for _, _, c in columns).most_common(1)[0][0]
    span = list(range(xs[0][0], xs[-1][1], 4))
    rows = [r for r in lines(screen, False, list(range(h)), span) if r[2] == border]
    ys = cells_between(rows)
    if len(xs) * len(ys) != windows:
        return None
    return [(x0, y0, x1, y1) for (y0, y1) in ys for (x0, x1) in xs]


def shows_picture(screen, cell):
    x0, y0, x1, y1 = cell
    top = y0 + (y1 - y0) * 3 // 10  # below the window's title strip
    colours = Counter(screen.pixel(x, y) for y in range(top, y1, 3) for x in range(x0 + 2, x1 - 2, 3))
    total = sum(colours.values())
    return total > 0 and colours.most_common(1)[0][1] < total // 2


def main():
    path, windows, count_path, log_path = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
    period = float(sys.argv[5]) if len(sys.argv) > 5 else 0.5
    for _ in range(100):  # Xvfb makes the file as it starts
        if os.path.exists(path):
            break
        time.sleep(0.1)
    screen = Screen(path)
    grid, last = None, None
    while os.path.exists(path):
        if grid is None:
            grid = find_grid(screen, windows)
        count = -1 if grid is None else sum(shows_picture(screen, c) for c in grid)
        with open(count_path + ".new", "w") as f:
            f.write(f"{count}\n")
        os.replace(count_path + ".new", count_path)
        if count != last:
            with open(log_path, "a") as f:
                f.write(f"{time.time():.2f},{count}\n")
            last = count
        time.sleep(period)


if __name__ == "__main__":
    main()
