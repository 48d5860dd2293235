#!/usr/bin/env python3
"""Draws the framework's small pictures ("im_" names) and writes them where
kalo-uiframework-widgets embeds them: bitmap resources under "#2", raw
BMP or PNG data under RCDATA. Run from the tree's top folder."""
import os
import struct
import zlib

ROOT = os.path.join("resources", "kalo-uiframework-widgets")
FUCHSIA = (255, 0, 255)
BLACK = (0, 0, 0)
RED = (192, 0, 0)
WHITE = (255, 255, 255)
OCHRE = (224, 176, 48)


def canvas(size, colour=FUCHSIA):
    return [[colour] * size for _ in range(size)]


def bmp(rows):
    """A 24-bit BMP: rows stored bottom-up, each padded to four bytes."""
    height, width = len(rows), len(rows[0])
    stride = (width * 3 + 3) & ~3
    pixels = b""
    for row in reversed(rows):
        line = b"".join(bytes((b, g, r)) for (r, g, b) in row)
        pixels += line + b"\0" * (stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    offset = 14 + len(info)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + pixels


def png(rows):
    """An 8-bit RGB PNG without interlacing."""
    height, width = len(rows), len(rows[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def three_lines():
    rows = canvas(16)
    for y in (4, 7, 10):
        for x in range(3, 13):
            rows[y][x] = rows[y + 1][x] = BLACK
    return rows


def close_cross():
    rows = canvas(16)
    for i in range(4, 12):
        rows[i][i] = rows[i][15 - i] = RED
    return rows


def ellipsis():
    rows = canvas(16)
    for x in (3, 7, 11):
        for dx in (0, 1):
            rows[10][x + dx] = rows[11][x + dx] = BLACK
    return rows


def magnifier():
    """A ring with its glass and a handle down to the right."""
    rows = canvas(16)
    for y in range(16):
        for x in range(16):
            d = ((x - 6) ** 2 + (y - 6) ** 2) ** 0.5
            if 3.6 <= d <= 5.0:
                rows[y][x] = BLACK
            elif d < 3.6:
                rows[y][x] = WHITE
    for i in range(10, 15):
        rows[i][i] = rows[i][i - 1] = BLACK
    return rows


def pen():
    """A pencil from the bottom left up to the right."""
    rows = canvas(16)
    for i in range(3, 13):
        rows[15 - i][i] = rows[15 - i][i + 1] = BLACK
        rows[14 - i][i] = OCHRE
    rows[13][2] = rows[14][1] = BLACK
    return rows


GREY = (128, 128, 128)


def tree_box(sign):
    """The node of a code-table tree: a grey square on a clear margin, with
    a plus, a minus or nothing inside (13 x 13)."""
    rows = canvas(13)
    for y in range(1, 12):
        for x in range(1, 12):
            rows[y][x] = GREY if x in (1, 11) or y in (1, 11) else WHITE
    if sign:
        for x in range(3, 10):
            rows[6][x] = BLACK
    if sign == "+":
        for y in range(3, 10):
            rows[y][6] = BLACK
    return rows


def tree_leaf():
    """A leaf of the tree: a smaller empty square."""
    rows = canvas(13)
    for y in range(3, 10):
        for x in range(3, 10):
            rows[y][x] = GREY if x in (3, 9) or y in (3, 9) else WHITE
    return rows


def tree_dot():
    """One level of indentation."""
    rows = canvas(13)
    for y in range(5, 8):
        for x in range(5, 8):
            rows[y][x] = BLACK
    return rows


def request_tree():
    """The request designer's picture: a tree of three boxes, a list above
    two conditions hung on its stem."""
    rows = canvas(16)

    def box(left, top, fill):
        for y in range(top, top + 4):
            for x in range(left, left + 5):
                edge = x in (left, left + 4) or y in (top, top + 3)
                rows[y][x] = BLACK if edge else fill

    box(1, 1, OCHRE)
    for y in range(5, 13):
        rows[y][3] = BLACK
    for y in (7, 12):
        for x in range(4, 8):
            rows[y][x] = BLACK
    box(8, 5, WHITE)
    box(8, 10, WHITE)
    return rows


BLUE = (0, 64, 192)


def undo_arrow():
    """Undo: a stroke bent back to the left, its head pointing left."""
    rows = canvas(16)
    for y in range(16):
        for x in range(16):
            d = ((x - 8) ** 2 + (y - 9) ** 2) ** 0.5
            if 3.5 <= d <= 5.2 and (y >= 9 or x >= 8):
                rows[y][x] = BLUE
    for dy in range(-3, 4):  # the head, at the upper stroke's left end
        for dx in range(0, 4 - abs(dy)):
            rows[4 + dy][4 + dx] = BLUE
    return rows


def window_caption():
    """Renaming a window: a window whose title bar holds a text caret."""
    rows = canvas(16)
    for y in range(2, 14):
        for x in range(1, 15):
            edge = x in (1, 14) or y in (2, 13)
            rows[y][x] = BLACK if edge else (BLUE if y < 6 else WHITE)
    for y in range(3, 6):
        rows[y][4] = WHITE
    for x in (3, 5):
        rows[3][x] = rows[5][x] = WHITE
    for x in range(6, 12):
        rows[4][x] = WHITE
    return rows


def colour_dot(fill):
    """A disc of the row colour with a dark rim: the legend of a colouring."""
    rows = canvas(16)
    for y in range(16):
        for x in range(16):
            d = (x - 7.5) ** 2 + (y - 7.5) ** 2
            if d <= 30:
                rows[y][x] = fill
            elif d <= 42:
                rows[y][x] = (64, 64, 64)
    return rows


def error_mark():
    """A red disc with a white exclamation mark."""
    rows = colour_dot(RED)
    for y in range(3, 10):
        rows[y][7] = rows[y][8] = WHITE
    for y in (11, 12):
        rows[y][7] = rows[y][8] = WHITE
    return rows


def padlock():
    """A padlock: an ochre body under a grey shackle."""
    rows = canvas(16)
    for y in range(7, 15):
        for x in range(3, 13):
            rows[y][x] = BLACK if y in (7, 14) or x in (3, 12) else OCHRE
    for y in range(2, 7):
        rows[y][5] = rows[y][10] = (96, 96, 96)
    for x in range(5, 11):
        rows[2][x] = (96, 96, 96)
    rows[10][7] = rows[10][8] = rows[11][7] = rows[11][8] = BLACK
    return rows


def write(kind, name, data, root=ROOT):
    folder = os.path.join(root, kind)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


write("#2", "im_ThreeLines", bmp(three_lines()))
write("RCDATA", "im_Close", png(close_cross()))
write("RCDATA", "im_Ellipsis", bmp(ellipsis()))
write("RCDATA", "im_Magnifier", bmp(magnifier()))
write("RCDATA", "im_Pen", bmp(pen()))
write("#2", "im_buttonplus", bmp(tree_box("+")))
write("#2", "im_buttonminus", bmp(tree_box("-")))
write("#2", "im_buttonBOX", bmp(tree_leaf()))
write("#2", "im_dot", bmp(tree_dot()))
write("RCDATA", "imConstructor", png(request_tree()))
write("RCDATA", "im_Undo", png(undo_arrow()))
write("RCDATA", "im_Rename", png(window_caption()))

# The program's own pictures: the legends of the registration lists' colours
# and status icons.
APP = os.path.join("resources", "kalo-app")
write("RCDATA", "icon_color_normal", png(colour_dot(WHITE)), APP)
write("RCDATA", "icon_color_error", png(colour_dot((255, 175, 175))), APP)
write("RCDATA", "icon_color_warning", png(colour_dot((255, 255, 197))), APP)
write("RCDATA", "icon_registration_haserrors", png(error_mark()), APP)
write("RCDATA", "icon_registration_lock", png(padlock()), APP)

# The report designer's tool bar and the root nodes of its merges tree.
GREY = (128, 128, 128)
LIGHT = (192, 192, 192)
BLUE = (40, 80, 176)
GREEN = (0, 144, 48)
PAPER = (255, 255, 240)


def box(rows, x0, y0, x1, y1, fill=LIGHT, edge=GREY):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            rows[y][x] = edge if y in (y0, y1) or x in (x0, x1) else fill


def hline(rows, y, x0, x1, colour=BLACK, step=1):
    for x in range(x0, x1 + 1, step):
        rows[y][x] = colour


def vline(rows, x, y0, y1, colour=BLACK, step=1):
    for y in range(y0, y1 + 1, step):
        rows[y][x] = colour


# Two boxes and the guide line they are put against: (x0, y0, x1, y1) each,
# then the line's direction, position and dot step.
GUIDED = {
    "Left": ((3, 3, 10, 6), (3, 9, 13, 12), vline, 2, 1),
    "Right": ((5, 3, 12, 6), (2, 9, 12, 12), vline, 13, 1),
    "WidthCenter": ((4, 3, 11, 6), (2, 9, 13, 12), vline, 8, 2),
    "Top": ((3, 3, 6, 10), (9, 3, 12, 13), hline, 2, 1),
    "Bottom": ((3, 5, 6, 12), (9, 2, 12, 12), hline, 13, 1),
    "HeightCenter": ((3, 4, 6, 11), (9, 2, 12, 13), hline, 8, 2),
}


def align(kind):
    """Two grey boxes put against a black guide line, or spaced evenly."""
    rows = canvas(16)
    if kind in GUIDED:
        first, second, line, at, step = GUIDED[kind]
        box(rows, *first), box(rows, *second)
        line(rows, at, 1, 14, BLACK, step)
    elif kind == "SpaceHor":
        for x in (1, 6, 11):
            box(rows, x, 4, x + 3, 11)
        hline(rows, 13, 1, 14)
        vline(rows, 1, 12, 14), vline(rows, 14, 12, 14)
    elif kind == "SpaceVer":
        for y in (1, 6, 11):
            box(rows, 4, y, 11, y + 3)
        vline(rows, 13, 1, 14)
        hline(rows, 1, 12, 14), hline(rows, 14, 12, 14)
    elif kind == "CenterHorBand":
        box(rows, 0, 2, 15, 13, PAPER, BLUE)
        box(rows, 5, 5, 10, 10)
        vline(rows, 8, 3, 12, BLACK, 2)
    elif kind == "CenterVerBand":
        box(rows, 0, 2, 15, 13, PAPER, BLUE)
        box(rows, 3, 6, 12, 9)
        hline(rows, 8, 1, 14, BLACK, 2)
    elif kind == "Width":
        box(rows, 3, 6, 12, 9), box(rows, 3, 11, 12, 14)
        hline(rows, 2, 3, 12)
        for d in (1, 2):
            rows[2 - d][3 + d] = rows[2 + d][3 + d] = BLACK
            rows[2 - d][12 - d] = rows[2 + d][12 - d] = BLACK
    elif kind == "Height":
        box(rows, 6, 3, 9, 12), box(rows, 11, 3, 14, 12)
        vline(rows, 2, 3, 12)
        for d in (1, 2):
            rows[3 + d][2 - d] = rows[3 + d][2 + d] = BLACK
            rows[12 - d][2 - d] = rows[12 - d][2 + d] = BLACK
    return rows


def text_lines(kind):
    """Lines of text in a frame: justified, or at its top, middle or bottom."""
    rows = canvas(16)
    if kind == "Width":
        for y in (3, 6, 9, 12):
            hline(rows, y, 2, 13)
        return rows
    box(rows, 1, 1, 14, 14, WHITE, GREY)
    top = {"Top": 3, "Middle": 6, "Bottom": 9}[kind]
    for y in (top, top + 2, top + 4):
        hline(rows, y, 3, 12)
    return rows


GLYPHS = {
    "BoldZhe": ["XX..X..XX", ".XX.X.XX.", "..XXXXX..", "..XXXXX..", ".XX.X.XX.", "XX..X..XX",
                "XX..X..XX"],
    "SlantKa": ["..X...X", "..X..X.", ".X..X..", ".XXX...", ".X..X..", "X....X.", "X.....X"],
    "Che": ["X...X", "X...X", "X...X", ".XXXX", "....X", "....X", "....X"],
    "A": ["..X..", ".X.X.", "X...X", "X...X", "XXXXX", "X...X", "X...X"],
}


def glyph(rows, name, x0, y0, colour=BLACK, bold=False):
    for dy, line in enumerate(GLYPHS[name]):
        for dx, c in enumerate(line):
            if c == "X":
                rows[y0 + dy][x0 + dx] = colour
                if bold:
                    rows[y0 + dy][x0 + dx + 1] = colour


def font(kind):
    rows = canvas(16)
    if kind == "Bold":
        glyph(rows, "BoldZhe", 3, 4)
    elif kind == "Italic":
        glyph(rows, "SlantKa", 4, 4)
    elif kind == "Underline":
        glyph(rows, "Che", 5, 3)
        hline(rows, 12, 3, 12)
    elif kind == "Color":
        glyph(rows, "A", 5, 2)
        for y in (11, 12, 13):
            hline(rows, y, 2, 13, RED)
    elif kind == "Setting":
        glyph(rows, "A", 1, 4, BLUE)
        glyph(rows, "A", 8, 4, BLACK, bold=True)
    return rows


def rotation(angle):
    """An arrow of text direction at the angle; none: a turning arrow."""
    rows = canvas(16)
    if angle is None:
        glyph(rows, "A", 5, 5)
        for y in range(16):
            for x in range(16):
                d = ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5
                if 6.2 <= d <= 7.2 and not (x > 8 and y < 7):
                    rows[y][x] = BLUE
        rows[1][10] = rows[2][10] = rows[2][11] = rows[3][12] = BLUE
        return rows
    steps = {0: (1, 0), 45: (1, -1), 90: (0, -1), 180: (-1, 0), 270: (0, 1)}
    dx, dy = steps[angle]
    x, y = 8 - 5 * dx, 8 - 5 * dy
    for _ in range(11):
        if 0 <= x < 16 and 0 <= y < 16:
            rows[y][x] = BLACK
        x, y = x + dx, y + dy
    hx, hy = 8 + 5 * dx, 8 + 5 * dy
    # The head: two short strokes back from the tip, square to the shaft
    # on a diagonal, at 45 degrees to it otherwise.
    if dx and dy:
        backs = ((-dx, 0), (0, -dy))
    else:
        backs = ((-dx - dy, -dy + dx), (-dx + dy, -dy - dx))
    for k in (1, 2):
        for sx, sy in backs:
            px, py = hx + sx * k, hy + sy * k
            if 0 <= px < 16 and 0 <= py < 16:
                rows[py][px] = BLACK
    return rows


def border(kind):
    """A dotted square with its drawn sides solid, or with a shadow."""
    rows = canvas(16)
    for k in range(2, 14, 2):
        rows[2][k] = rows[13][k] = rows[k][2] = rows[k][13] = GREY
    sides = {"Top": "T", "Bottom": "B", "Left": "L", "Right": "R", "All": "TBLR", "None": "",
             "Shadow": "TBLR"}[kind]
    if "T" in sides:
        hline(rows, 2, 2, 13)
    if "B" in sides:
        hline(rows, 13, 2, 13)
    if "L" in sides:
        vline(rows, 2, 2, 13)
    if "R" in sides:
        vline(rows, 13, 2, 13)
    if kind == "Shadow":
        hline(rows, 14, 4, 14, GREY), hline(rows, 15, 4, 14, GREY)
        vline(rows, 14, 4, 14, GREY), vline(rows, 15, 4, 15, GREY)
    return rows


def page(rows):
    for y in range(1, 15):
        for x in range(3, 13):
            rows[y][x] = BLACK if y in (1, 14) or x in (3, 12) else WHITE
    for k in range(4):
        rows[1 + k][9 + k] = BLACK
        for x in range(9 + k + 1, 13):
            rows[1 + k][x] = FUCHSIA
    vline(rows, 9, 1, 4), hline(rows, 4, 9, 12)


def report(kind):
    rows = canvas(16)
    if kind == "Create":
        page(rows)
        for y in (7, 9, 11):
            hline(rows, y, 5, 10, GREY)
    elif kind == "Open":
        for y in range(5, 14):
            for x in range(1, 15):
                rows[y][x] = BLACK if y in (5, 13) or x in (1, 14) else OCHRE
        hline(rows, 4, 1, 6)
        hline(rows, 8, 2, 13, (248, 216, 96))
    elif kind == "Save":
        box(rows, 1, 1, 14, 14, BLUE, BLACK)
        box(rows, 4, 1, 11, 6, WHITE, BLACK)
        box(rows, 4, 9, 11, 14, LIGHT, BLACK)
        rows[11][6] = rows[12][6] = BLACK
    elif kind == "Run":
        page(rows)
        for y in range(16):
            for x in range(16):
                d = ((x - 9) ** 2 + (y - 9) ** 2) ** 0.5
                if 2.4 <= d <= 3.5:
                    rows[y][x] = BLACK
        for i in range(12, 15):
            rows[i][i] = rows[i][i - 1] = BLACK
    return rows


def dataset(locked):
    """A table: a blue head row over a grid, with a padlock when locked."""
    rows = canvas(16)
    for y in range(2, 14):
        for x in range(1, 15):
            edge = y in (2, 13) or x in (1, 14) or y in (6, 10) or x in (5, 10)
            rows[y][x] = BLACK if edge else (BLUE if y < 6 else WHITE)
    if locked:
        for y in range(10, 16):
            for x in range(9, 16):
                rows[y][x] = BLACK if y in (10, 15) or x in (9, 15) else OCHRE
        for y in (7, 8, 9):
            rows[y][10] = rows[y][14] = GREY
        hline(rows, 7, 10, 14, GREY)
        rows[12][12] = rows[13][12] = BLACK
    return rows


TARQ = os.path.join("resources", "kalo-tarqks-widgets")
for kind in ("Left", "WidthCenter", "Right", "Top", "HeightCenter", "Bottom", "SpaceHor",
             "SpaceVer", "CenterHorBand", "CenterVerBand", "Width", "Height"):
    write("RCDATA", "im_Align_" + kind, png(align(kind)), TARQ)
for kind in ("Width", "Top", "Middle", "Bottom"):
    write("RCDATA", "im_TextAlign_" + kind, png(text_lines(kind)), TARQ)
for kind in ("Bold", "Italic", "Underline", "Color", "Setting"):
    write("RCDATA", "im_Font_" + kind, png(font(kind)), TARQ)
write("RCDATA", "im_Text_Rotation", png(rotation(None)), TARQ)
for angle in (0, 45, 90, 180, 270):
    write("RCDATA", "im_Text_Rotation_%d" % angle, png(rotation(angle)), TARQ)
for kind in ("Top", "Bottom", "Left", "Right", "All", "None", "Shadow"):
    write("RCDATA", "im_Border_" + kind, png(border(kind)), TARQ)
for kind in ("Create", "Open", "Save", "Run"):
    write("RCDATA", "im_Report_" + kind, png(report(kind)), TARQ)
write("RCDATA", "im_DataSet", png(dataset(False)), TARQ)
write("RCDATA", "im_DataSetLock", png(dataset(True)), TARQ)

# The cell text dialog's tool bar, each picture named like its button.


def expression():
    """"fx" in a box: an expression."""
    rows = canvas(16)
    box(rows, 0, 2, 15, 13, WHITE, GREY)
    for y in range(4, 12):
        rows[y][4] = BLUE
    hline(rows, 4, 4, 7, BLUE)
    hline(rows, 7, 3, 6, BLUE)
    for i in range(4):
        rows[7 + i][8 + i] = BLACK
        rows[10 - i][8 + i] = BLACK
    return rows


def aggregate():
    """A sum sign."""
    rows = canvas(16)
    hline(rows, 2, 3, 12)
    hline(rows, 13, 3, 12)
    for i in range(5):
        rows[3 + i][4 + i] = BLACK
        rows[12 - i][4 + i] = BLACK
    rows[3][12] = rows[12][12] = BLACK
    return rows


def number_format():
    """"0,0" over a line: a display format."""
    rows = canvas(16)
    for x0 in (1, 9):
        box(rows, x0, 3, x0 + 5, 11, PAPER, BLACK)
    rows[11][7] = rows[12][7] = rows[12][6] = GREEN
    hline(rows, 14, 1, 14, GREEN)
    return rows


def word_wrap():
    """Two lines of text and an arrow bending back to the start of the next."""
    rows = canvas(16)
    hline(rows, 3, 1, 13)
    hline(rows, 7, 1, 9)
    for y in range(3, 11):
        rows[y][13] = BLUE
    hline(rows, 10, 5, 13, BLUE)
    for i in range(1, 3):
        rows[10 - i][5 + i] = BLUE
        rows[10 + i][5 + i] = BLUE
    hline(rows, 13, 1, 6)
    return rows


write("RCDATA", "ExprB", png(expression()), TARQ)
write("RCDATA", "AggregateB", png(aggregate()), TARQ)
write("RCDATA", "LocalFormatB", png(number_format()), TARQ)
write("RCDATA", "WordWrapB", png(word_wrap()), TARQ)
