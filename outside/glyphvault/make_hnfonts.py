#!/usr/bin/env python3
"""Writes the glyph fonts HNGlyphsEx.hnfont (menu marks, symbols, icons) and
HNCursors.hnfont (cursor shapes) into the folder given as the argument.

The shapes are polygons in font units (1000 to the em, y up from the
baseline); see HNFont.h for the file layout. A hole is a contour that runs
the other way round from the shape around it.
"""
import math
import struct
import sys

EM, ASCENT, DESCENT, CAP, GAP = 1000, 800, 200, 700, 0


def rect(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


class Hole(list):
    """A contour that cuts a hole: written clockwise, the others anticlockwise."""


def rev(c):
    return Hole(c)


def area(c):
    return sum(c[i][0] * c[(i + 1) % len(c)][1] - c[(i + 1) % len(c)][0] * c[i][1] for i in range(len(c))) / 2


def circle(cx, cy, r, n=40):
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n)) for i in range(n)]


def ring(cx, cy, r1, r2, n=40):
    return [circle(cx, cy, r1, n), rev(circle(cx, cy, r2, n))]


def frame(x0, y0, x1, y1, w):
    return [rect(x0, y0, x1, y1), rev(rect(x0 + w, y0 + w, x1 - w, y1 - w))]


def bar(x0, y0, x1, y1, w):
    """A straight stroke of width w from one point to another."""
    dx, dy = x1 - x0, y1 - y0
    l = math.hypot(dx, dy) or 1
    nx, ny = -dy / l * w / 2, dx / l * w / 2
    return [(x0 + nx, y0 + ny), (x0 - nx, y0 - ny), (x1 - nx, y1 - ny), (x1 + nx, y1 + ny)]


def rotate(contours, angle, cx, cy):
    c, s = math.cos(angle), math.sin(angle)
    return [type(k)((cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c) for x, y in k) for k in contours]


def translate(contours, dx, dy, scale=1.0):
    return [type(k)((x * scale + dx, y * scale + dy) for x, y in k) for k in contours]


def double_arrow(length, shaft=110, head=300, headlen=260):
    """A horizontal double-headed arrow centred on the origin."""
    h = length / 2
    return [[(-h, 0), (-h + headlen, head / 2), (-h + headlen, shaft / 2), (h - headlen, shaft / 2),
             (h - headlen, head / 2), (h, 0), (h - headlen, -head / 2), (h - headlen, -shaft / 2),
             (-h + headlen, -shaft / 2), (-h + headlen, -head / 2)]]


def single_arrow(length, shaft=110, head=300, headlen=260):
    """An arrow from the origin pointing right."""
    return [[(0, shaft / 2), (length - headlen, shaft / 2), (length - headlen, head / 2), (length, 0),
             (length - headlen, -head / 2), (length - headlen, -shaft / 2), (0, -shaft / 2)]]


def star(cx, cy, r1, r2, points=5, turn=math.pi / 2):
    pts = []
    for i in range(points * 2):
        r = r1 if i % 2 == 0 else r2
        a = turn + math.pi * i / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return [pts]


def ngon(cx, cy, r, n, turn=math.pi / 2):
    return [[(cx + r * math.cos(turn + 2 * math.pi * i / n), cy + r * math.sin(turn + 2 * math.pi * i / n)) for i in range(n)]]


# ---------------------------------------------------------------------------
# Cursors: each glyph's origin on the cap line (x = 0, y = CAP) is its hot
# spot, since the cursor set puts the hot spot where the origin lands. Arrows
# have it at the tip, centred cursors at their centre.
TOP = CAP


def arrow_pointer(scale=1.0, dx=0, dy=0):
    pts = [(0, 0), (0, -1000), (230, -780), (390, -1130), (520, -1070), (370, -740), (690, -740)]
    return [[(x * scale + dx, TOP + y * scale + dy) for x, y in pts]]


def centred(contours, size=1000):
    # Shapes drawn around (0, 0) within size units: their centre becomes the
    # hot spot (the size only documents the shape's extent).
    return translate(contours, 0, TOP)


def hot(contours, x, y):
    # Shapes drawn in cap-line coordinates whose hot spot is (x, y).
    return translate(contours, -x, TOP - y)


cursors = {}
cursors['Z'] = arrow_pointer()
cursors['u'] = centred(ring(0, 0, 420, 300) + [circle(0, 0, 150)], 900)
cursors['M'] = centred(double_arrow(1000) + rotate(double_arrow(1000), math.pi / 2, 0, 0))
# The tip of the pointing finger.
cursors['U'] = hot([rect(300, -900, 700, -300), rect(300, -300, 420, 100), rect(430, -300, 540, -50),
                    rect(550, -300, 660, -80), bar(300, -520, 120, -320, 110)], 360, 100)
cursors['R'] = arrow_pointer(0.8) + translate(ring(0, 0, 190, 110) + [rect(-55, -380, 55, -250)], 760, TOP - 300)
cursors['l'] = centred(ring(0, 0, 450, 330) + [bar(-300, -300, 300, 300, 120)], 900)
cursors['s'] = arrow_pointer(0.8) + frame(420, TOP - 1150, 820, TOP - 800, 70) + frame(500, TOP - 1070, 900, TOP - 720, 70)
cursors['J'] = centred([rect(-60, -480, -10, 480), rect(10, -480, 60, 480)] +
                       translate(single_arrow(420, 90, 260, 200), 80, 0) + rotate(translate(single_arrow(420, 90, 260, 200), 80, 0), math.pi, 0, 0))
cursors['I'] = centred(rotate([rect(-60, -480, -10, 480), rect(10, -480, 60, 480)] +
                              translate(single_arrow(420, 90, 260, 200), 80, 0) +
                              rotate(translate(single_arrow(420, 90, 260, 200), 80, 0), math.pi, 0, 0), math.pi / 2, 0, 0))
cursors['q'] = arrow_pointer(0.8) + translate(ring(0, 0, 220, 150) + [bar(-150, -150, 150, 150, 70)], 700, TOP - 1000)
cursors['n'] = arrow_pointer(0.8) + frame(450, TOP - 1150, 850, TOP - 800, 70)
# Up arrow: the tip.
cursors['P'] = translate(rotate(translate(single_arrow(1000), -500, 0), math.pi / 2, 0, 0), 0, TOP - 500)
cursors['G'] = centred(double_arrow(1000))
cursors['H'] = centred(rotate(double_arrow(1000), math.pi / 2, 0, 0))
cursors['O'] = centred(rotate(double_arrow(1100), -math.pi / 4, 0, 0))
cursors['N'] = centred(rotate(double_arrow(1100), math.pi / 4, 0, 0))
cursors['A'] = centred([rect(-50, -480, 50, 480), rect(-480, -50, 480, 50)])
cursors['C'] = centred([rect(-420, -450, -340, 450)] + translate(single_arrow(600, 90, 260, 200), -300, 0))
cursors['D'] = centred([rect(340, -450, 420, 450)] + rotate(translate(single_arrow(600, 90, 260, 200), -300, 0), math.pi, 0, 0))
cursors['E'] = centred(rotate([rect(-420, -450, -340, 450)] + translate(single_arrow(600, 90, 260, 200), -300, 0), -math.pi / 2, 0, 0))
cursors['F'] = centred(rotate([rect(-420, -450, -340, 450)] + translate(single_arrow(600, 90, 260, 200), -300, 0), math.pi / 2, 0, 0))
cursors['V'] = hot([rect(250, -900, 750, -350), rect(250, -350, 750, -250)], 500, -575)
cursors['m'] = centred(double_arrow(700) + rotate(double_arrow(700), math.pi / 2, 0, 0) + ring(0, 0, 160, 90), 700)
cursors['W'] = centred([[(-400, 250), (400, 250), (0, -250)]], 800)
# The magnifier: the centre of the lens.
cursors['Q'] = hot(ring(380, -380, 340, 240) + [bar(620, -620, 900, -900, 150)], 380, -380)
# The pen: its point.
cursors['t'] = hot([bar(150, -850, 750, -250, 200), [(60, -940), (120, -760), (240, -880)]], 60, -940)
cursors['v'] = hot([rect(100, -80, 800, 0), rect(100, -1080, 800, -1000),
                    [(180, -80), (720, -80), (480, -540), (720, -1000), (180, -1000), (420, -540)]], 450, -540)

# ---------------------------------------------------------------------------
# Menu marks and symbols, drawn in the cap area (0..CAP).
MID = CAP / 2
glyphs = {}
glyphs['a'] = [[(300, MID + 250), (600, MID), (300, MID - 250)]]  # submenu arrow
glyphs['b'] = [[(120, MID), (220, MID + 100), (380, MID - 60), (720, MID + 280), (820, MID + 180), (380, MID - 260)]]  # check
glyphs['c'] = frame(170, MID - 330, 830, MID + 330, 70)  # empty check box
glyphs['d'] = [rect(200, MID + 140, 800, MID + 220), rect(200, MID - 40, 800, MID + 40), rect(200, MID - 220, 800, MID - 140)]
glyphs['e'] = star(500, MID, 340, 140)
glyphs['f'] = [circle(500, MID, 300)]
glyphs['g'] = [rect(220, MID - 280, 780, MID + 280)]
glyphs['h'] = [[(500, MID + 340), (840, MID), (500, MID - 340), (160, MID)]]
glyphs['i'] = [[(500, MID + 300), (820, MID - 260), (180, MID - 260)]]
glyphs['j'] = ring(500, MID, 330, 260)  # radio circle
glyphs['k'] = [bar(230, MID - 270, 770, MID + 270, 110), bar(230, MID + 270, 770, MID - 270, 110)]
glyphs['l'] = [circle(500, MID, 170)]  # radio dot
glyphs['\uf07e'] = [rect(280, 0, 430, CAP), rect(570, 0, 720, CAP)]  # hold
for code in range(1, 240):
    # Icons: regular shapes that differ by code, so that each reads apart.
    kind = code % 4
    n = 3 + (code // 4) % 6
    if kind == 0:
        shape = ngon(500, MID, 330, n)
    elif kind == 1:
        shape = star(500, MID, 340, 150, n)
    elif kind == 2:
        shape = [ngon(500, MID, 340, n)[0], rev(ngon(500, MID, 200, n)[0])]
    else:
        shape = ngon(500, MID, 340, n) + [rev(circle(500, MID, 120))]
    glyphs[chr(0xF400 + code)] = shape


def write_font(path, table, advance=1000, extra_advances=None):
    extra_advances = extra_advances or {}
    items = sorted(((ord(k), v) for k, v in table.items()), key=lambda kv: kv[0])
    items.append((0x20, []))  # the space
    items = sorted(dict(items).items())
    header = b'HNFT' + struct.pack('<HHhhhhII', 1, EM, ASCENT, DESCENT, CAP, GAP, len(items), 0)
    outlines = b''
    entries = b''
    base = len(header) + 12 * len(items)
    for code, contours in items:
        data = struct.pack('<H', len(contours))
        for c in contours:
            hole = isinstance(c, Hole)
            if (area(c) > 0) == hole:
                c = list(reversed(c))
            data += struct.pack('<H', len(c))
            for x, y in c:
                data += struct.pack('<hh', int(round(x)), int(round(y)))
        adv = extra_advances.get(code, advance if code != 0x20 else advance // 3)
        entries += struct.pack('<IhHI', code, adv, 0, base + len(outlines))
        outlines += data
    with open(path, 'wb') as f:
        f.write(header + entries + outlines)


if __name__ == '__main__':
    out = sys.argv[1] if len(sys.argv) > 1 else '.'
    write_font(out + '/HNGlyphsEx.hnfont', glyphs)
    write_font(out + '/HNCursors.hnfont', cursors, advance=1000)
