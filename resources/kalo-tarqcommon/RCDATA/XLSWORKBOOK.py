# The workbook server of reports by template: opens one workbook in a
# headless office suite (started here with a private profile) and serves the
# workbook operations of uiframework/reports/xls_file_workbook.h over its
# standard input and output.
#
# Protocol: one request a line, one answer a line, UTF-8. Fields are
# separated by TAB; inside a field "\\" is a backslash, "\t" a TAB and "\n" a
# line feed. Rows and columns are 1-based. An answer is "OK" followed by its
# fields, or "ERR" and a message.
#
# argv: profile folder, pipe name, workbook path.
import os
import select
import subprocess
import sys
import time

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.table import CellAddress
from com.sun.star.awt import Size, Point


def unescape(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text):
            n = text[i + 1]
            out.append({"t": "\t", "n": "\n", "\\": "\\"}.get(n, n))
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def pause(seconds):
    # A relative wait: time.sleep waits for an absolute deadline, which tools
    # that shift the process's clock move; this one lasts its length.
    select.select([], [], [], seconds)


def wait_for(proc, seconds):
    # Whether the process ended within the seconds (Popen.wait sleeps as
    # time.sleep does).
    deadline = time.monotonic() + seconds
    while proc.poll() is None:
        if time.monotonic() > deadline:
            return False
        pause(0.1)
    return True


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


# The umask the workbook's file is saved under.
USER_UMASK = os.umask(0o022)
os.umask(USER_UMASK)


class Office:
    def __init__(self, profile, pipe):
        self.pipe = pipe
        # The office makes its pipes in the shared /tmp with the umask's
        # mode: under 077 no other system user can connect to them.
        self.proc = subprocess.Popen(
            ["soffice", "--headless", "--invisible", "--nologo", "--norestore",
             "--nodefault", "--nolockcheck",
             "-env:UserInstallation=" + uno.systemPathToFileUrl(profile),
             "--accept=pipe,name=%s;urp;StarOffice.ComponentContext" % pipe],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            umask=0o077)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.monotonic() + 120
        while True:
            try:
                self.ctx = resolver.resolve(
                    "uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
                break
            except Exception:
                if self.proc.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError("office suite did not start")
                pause(0.2)
        self.smgr = self.ctx.ServiceManager
        self.desktop = self.smgr.createInstanceWithContext("com.sun.star.frame.Desktop", self.ctx)

    def stop(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        if not wait_for(self.proc, 30):
            self.proc.kill()
            self.proc.wait()


class Workbook:
    def __init__(self, office, path):
        self.office = office
        self.path = path
        self.doc = office.desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))
        if self.doc is None or not hasattr(self.doc, "Sheets"):
            raise RuntimeError("not a workbook: " + path)
        sheets = self.doc.Sheets
        self.sheet = sheets.getByIndex(0) if sheets.Count > 0 else None

    def cell(self, r, c):
        return self.sheet.getCellByPosition(c - 1, r - 1)

    def text_of(self, cell):
        kind = cell.Type.value
        if kind == "FORMULA":
            return cell.Formula
        if kind == "EMPTY":
            return ""
        if kind == "VALUE":
            v = cell.Value
            return str(int(v)) if v == int(v) else repr(v)
        return cell.String

    def op_sheet(self, name):
        wanted = name.strip().upper()
        sheets = self.doc.Sheets
        for i in range(sheets.Count):
            s = sheets.getByIndex(i)
            if s.Name.strip().upper() == wanted:
                self.sheet = s
                self.doc.CurrentController.setActiveSheet(s)
                return []
        raise LookupError(name)

    def op_delrows(self, first, last):
        first, last = int(first), int(last)
        if last >= first:
            self.sheet.Rows.removeByIndex(first - 1, last - first + 1)
        return []

    def op_copyrows(self, first, last, target):
        first, last, target = int(first), int(last), int(target)
        n = last - first + 1
        if n <= 0:
            return []
        self.sheet.Rows.insertByIndex(target - 1, n)
        if first >= target:
            first += n
            last += n
        src = self.sheet.getCellRangeByPosition(0, first - 1, 1023, last - 1).RangeAddress
        dst = CellAddress()
        dst.Sheet = src.Sheet
        dst.Column = 0
        dst.Row = target - 1
        self.sheet.copyRange(dst, src)
        for k in range(n):
            self.sheet.Rows.getByIndex(target - 1 + k).Height = \
                self.sheet.Rows.getByIndex(first - 1 + k).Height
        return []

    def op_get(self, r, c):
        return [self.text_of(self.cell(int(r), int(c)))]

    def op_range(self, r, count):
        r, count = int(r), int(count)
        if count <= 0:
            return []
        return [self.text_of(self.cell(r, c)) for c in range(1, count + 1)]

    def op_name(self):
        return [self.sheet.Name]

    def op_maxrc(self):
        cursor = self.sheet.createCursor()
        cursor.gotoEndOfUsedArea(False)
        a = cursor.RangeAddress
        return [str(a.EndRow + 1), str(a.EndColumn + 1)]

    def op_pagebreak(self, r, c):
        self.sheet.Rows.getByIndex(int(r) - 1).IsStartOfNewPage = True
        return []

    def op_embed(self, path, r, c):
        provider = self.office.smgr.createInstanceWithContext(
            "com.sun.star.graphic.GraphicProvider", self.office.ctx)
        graphic = provider.queryGraphic((prop("URL", uno.systemPathToFileUrl(path)),))
        shape = self.doc.createInstance("com.sun.star.drawing.GraphicObjectShape")
        shape.Graphic = graphic
        size = graphic.Size100thMM
        if size.Width <= 0 or size.Height <= 0:
            px = graphic.SizePixel
            size = Size(px.Width * 2540 // 96, px.Height * 2540 // 96)
        cell = self.cell(int(r), int(c))
        self.sheet.DrawPage.add(shape)
        shape.Size = size
        shape.Position = Point(cell.Position.X, cell.Position.Y)
        shape.Anchor = cell
        return []

    def op_format(self, r, c):
        cell = self.cell(int(r), int(c))
        fmt = self.doc.NumberFormats.getByKey(cell.NumberFormat)
        return [fmt.FormatString]

    def op_setformula(self, r, c, text):
        self.cell(int(r), int(c)).Formula = text
        return []

    def op_setvalue(self, r, c, value):
        self.cell(int(r), int(c)).Value = float(value)
        return []

    def op_setstring(self, r, c, text):
        self.cell(int(r), int(c)).String = text
        return []

    def op_hpages(self, count):
        self.page_style().ScaleToPagesX = int(count)
        return []

    def op_vpages(self, count):
        self.page_style().ScaleToPagesY = int(count)
        return []

    def page_style(self):
        styles = self.doc.StyleFamilies.getByName("PageStyles")
        return styles.getByName(self.sheet.PageStyle)

    def op_save(self):
        sheets = self.doc.Sheets
        first = None
        for i in range(sheets.Count):
            s = sheets.getByIndex(i)
            if not s.IsVisible:
                continue
            if first is None:
                first = s
            cursor = s.createCursor()
            cursor.gotoEndOfUsedArea(False)
            end = cursor.RangeAddress.EndRow
            s.getCellRangeByPosition(0, 0, 0, end).Rows.OptimalHeight = True
        if first is not None:
            self.doc.CurrentController.setActiveSheet(first)
        try:
            mode = os.stat(self.path).st_mode & 0o7777
        except OSError:
            mode = 0o666 & ~USER_UMASK
        self.doc.storeToURL(uno.systemPathToFileUrl(self.path),
                            (prop("FilterName", "MS Excel 97"), prop("Overwrite", True)))
        # Saved by the office under its private umask: the file gets the
        # mode it had, or the one the user's umask gives a new file.
        os.chmod(self.path, mode)
        return []

    def op_close(self, flag="0"):
        self.doc.close(True)
        self.doc = None
        return []


def main():
    profile, pipe, path = sys.argv[1], sys.argv[2], sys.argv[3]
    stdin = open(sys.stdin.fileno(), "r", encoding="utf-8", newline="\n")
    stdout = open(sys.stdout.fileno(), "w", encoding="utf-8", newline="\n")
    office = None
    try:
        try:
            office = Office(profile, pipe)
            book = Workbook(office, path)
            stdout.write("OK\n")
        except Exception as e:
            stdout.write("ERR\t" + escape(str(e)) + "\n")
            stdout.flush()
            return
        stdout.flush()
        for line in stdin:
            fields = [unescape(f) for f in line.rstrip("\n").split("\t")]
            try:
                answer = getattr(book, "op_" + fields[0])(*fields[1:])
                stdout.write("\t".join(["OK"] + [escape(a) for a in answer]) + "\n")
            except Exception as e:
                stdout.write("ERR\t" + escape(type(e).__name__ + ": " + str(e)) + "\n")
            stdout.flush()
            if fields[0] == "close":
                break
    finally:
        if office is not None:
            office.stop()


main()
