# The entries of a 7z archive as an independent reader sees them: one line an
# entry with its name, Windows attributes (without the Unix-mode flag 0x8000),
# creation and modification time (Unix seconds; empty when not stored),
# separated by TAB. Reads the encoded (LZMA) header of the 7z format; only
# what an archive of plain files holds.
import lzma, struct, sys
def num(b, i):
    first = b[i]; i += 1
    mask = 0x80; value = 0
    for n in range(8):
        if first & mask == 0:
            return value | ((first & (mask - 1)) << (8 * n)), i
        value |= b[i] << (8 * n); i += 1
        mask >>= 1
    return value, i
def bits(b, i, n):
    if b[i]:
        return [True] * n, i + 1
    i += 1; out = []
    for k in range(n):
        out.append(bool(b[i + k // 8] & (0x80 >> (k % 8))))
    return out, i + (n + 7) // 8
def streams(b, i):
    info = {'packs': [], 'folders': [], 'unpack': []}
    while True:
        t = b[i]; i += 1
        if t == 0: return info, i
        if t == 6:
            info['pos'], i = num(b, i); n, i = num(b, i)
            while True:
                t = b[i]; i += 1
                if t == 0: break
                if t == 9:
                    for _ in range(n):
                        s, i = num(b, i); info['packs'].append(s)
                elif t == 10:
                    d, i = bits(b, i, n); i += 4 * sum(d)
        elif t == 7:
            i += 1; nf, i = num(b, i); i += 1
            outs = []
            for _ in range(nf):
                nc, i = num(b, i); tin = tout = 0; props = None
                for _ in range(nc):
                    flag = b[i]; i += 1; cid = b[i:i + (flag & 15)]; i += flag & 15
                    ni = no = 1
                    if flag & 0x10:
                        ni, i = num(b, i); no, i = num(b, i)
                    if flag & 0x20:
                        ps, i = num(b, i); props = b[i:i + ps]; i += ps
                    tin += ni; tout += no
                for _ in range(tout - 1):
                    _, i = num(b, i); _, i = num(b, i)
                if tin - (tout - 1) > 1:
                    for _ in range(tin - (tout - 1)):
                        _, i = num(b, i)
                info['folders'].append((bytes(cid), props)); outs.append(tout)
            i += 1
            for o in outs:
                for _ in range(o):
                    s, i = num(b, i); info['unpack'].append(s)
            while b[i] != 0:
                i += 1; d, i = bits(b, i, nf); i += 4 * sum(d)
            i += 1
        elif t == 8:
            subs = [1] * len(info['folders'])
            while b[i] != 0:
                t = b[i]; i += 1
                if t == 13:
                    for k in range(len(subs)): subs[k], i = num(b, i)
                elif t == 9:
                    for k in subs:
                        for _ in range(k - 1): _, i = num(b, i)
                elif t == 10:
                    d, i = bits(b, i, sum(subs)); i += 4 * sum(d)
            i += 1
data = open(sys.argv[1], 'rb').read()
off, size = struct.unpack_from('<QQ', data, 12)
h = data[32 + off:32 + off + size]
if h[0] == 0x17:
    info, _ = streams(h, 1)
    cid, p = info['folders'][0]
    assert cid == b'\x03\x01\x01', cid
    f = {'id': lzma.FILTER_LZMA1, 'dict_size': struct.unpack_from('<I', p, 1)[0],
         'lc': p[0] % 9, 'lp': p[0] // 9 % 5, 'pb': p[0] // 45}
    packed = data[32 + info['pos']:32 + info['pos'] + info['packs'][0]]
    h = lzma.LZMADecompressor(lzma.FORMAT_RAW, filters=[f]).decompress(packed, info['unpack'][0])
assert h[0] == 1
i = 1
while h[i] != 5:
    t = h[i]; i += 1
    if t == 4: _, i = streams(h, i)
    else: raise SystemExit('header %d' % t)
i += 1
n, i = num(h, i)
names = []; attrs = [None] * n; times = {}
while True:
    t, i = num(h, i)
    if t == 0: break
    s, i = num(h, i); p = h[i:i + s]; i += s
    if t == 0x11:
        names = p[1:].decode('utf-16-le').rstrip('\0').split('\0')
    elif t == 0x15:
        d, k = bits(p, 0, n); k += 1
        for j in range(n):
            if d[j]: attrs[j] = struct.unpack_from('<I', p, k)[0]; k += 4
    elif t in (0x12, 0x14):
        d, k = bits(p, 0, n); k += 1
        for j in range(n):
            if d[j]:
                ft = struct.unpack_from('<Q', p, k)[0]; k += 8
                times.setdefault(j, {})['c' if t == 0x12 else 'm'] = ft // 10000000 - 11644473600
for j, name in enumerate(names):
    t = times.get(j, {})
    print('%s\t%s\t%s\t%s' % (name, 'none' if attrs[j] is None else attrs[j] & 0x7FFF, t.get('c', ''), t.get('m', '')))
