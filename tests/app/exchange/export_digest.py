#!/usr/bin/env python3
"""Recomputes the digest of exported notifications from their bytes.

Written apart from the program, with the standard library only, from the
rules that app/exchange/dom_text.h records: the document is written back as
one Unicode text (declaration without encoding, empty elements as <a/>,
namespace declarations before the other attributes, & < > escaped in text,
& < > " in attribute values), the first ds:DigestValue is emptied, every
character of code 32 or lower is dropped, and the MD5 of the UTF-16LE code
units is printed in upper-case hexadecimal.

Usage: export_digest.py [--check] FILE...   prints "<computed> <stored>" per
file, the stored value being the text the file's ds:DigestValue holds ("-"
if empty); with --check the exit status is 1 unless every file holds its own
digest.
"""
import hashlib
import sys
import xml.parsers.expat


def escape(text, attribute):
    text = text.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;')
    return text.replace('"', '&quot;') if attribute else text


class Writer:
    def __init__(self):
        self.out = []
        self.pending = False  # a start tag whose '>' or '/>' is not written yet
        self.digest_depth = None
        self.depth = 0
        self.stored = []
        self.found = False

    def content(self, text):
        if self.digest_depth is not None:
            self.stored.append(text)
            return
        if self.pending:
            self.out.append('>')
            self.pending = False
        self.out.append(text)

    def decl(self, version, encoding, standalone):
        self.out.append('<?xml version="%s"' % version)
        if standalone == 1:
            self.out.append(' standalone="yes"')
        elif standalone == 0:
            self.out.append(' standalone="no"')
        self.out.append('?>')

    def start(self, name, attrs):
        self.content('')
        self.depth += 1
        pairs = list(zip(attrs[0::2], attrs[1::2]))
        pairs = ([p for p in pairs if p[0] == 'xmlns' or p[0].startswith('xmlns:')] +
                 [p for p in pairs if not (p[0] == 'xmlns' or p[0].startswith('xmlns:'))])
        self.out.append('<' + name)
        for key, value in pairs:
            self.out.append(' %s="%s"' % (key, escape(value, True)))
        self.pending = True
        if name == 'ds:DigestValue' and not self.found:
            self.found = True
            self.digest_depth = self.depth

    def end(self, name):
        if self.digest_depth == self.depth:
            self.digest_depth = None
        if self.pending:
            self.out.append('/>')
            self.pending = False
        else:
            self.out.append('</%s>' % name)
        self.depth -= 1


def digest(data):
    w = Writer()
    p = xml.parsers.expat.ParserCreate()
    p.ordered_attributes = True
    in_cdata = [False]
    p.XmlDeclHandler = w.decl
    p.StartElementHandler = w.start
    p.EndElementHandler = w.end
    p.CharacterDataHandler = lambda t: w.content(t if in_cdata[0] else escape(t, False))

    def cdata(start):
        in_cdata[0] = start
        w.content('<![CDATA[' if start else ']]>')

    p.StartCdataSectionHandler = lambda: cdata(True)
    p.EndCdataSectionHandler = lambda: cdata(False)
    p.CommentHandler = lambda t: w.content('<!--%s-->' % t)
    p.ProcessingInstructionHandler = lambda t, d: w.content('<?%s %s?>' % (t, d) if d else '<?%s?>' % t)
    p.Parse(data, True)
    if not w.found:
        raise ValueError('no ds:DigestValue')
    text = ''.join(ch for ch in ''.join(w.out) if ord(ch) > 32)
    return hashlib.md5(text.encode('utf-16-le')).hexdigest().upper(), ''.join(w.stored).strip() or '-'


if __name__ == '__main__':
    check = sys.argv[1:2] == ['--check']
    failed = False
    for name in sys.argv[1 + check:]:
        with open(name, 'rb') as f:
            computed, stored = digest(f.read())
        print('%s %s' % (computed, stored))
        failed = failed or computed != stored
    sys.exit(1 if check and failed else 0)
