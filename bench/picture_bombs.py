#!/usr/bin/env python3
"""Small pictures that are expensive to decode or draw, exported through a label.

Writes each picture into a scratch folder, makes a floppy label that shows it
(stretched, or tiled), exports the label with the given sleevix binary and
prints the wall time, peak resident memory and exit code (GNU time), and the
program's warnings. Usage:

    bench/picture_bombs.py build/release/src/app/sleevix [--timeout 120]
"""
import math
import os
import struct
import subprocess
import sys
import tempfile


def seg(marker, body):
    return b'\xff' + bytes([marker]) + struct.pack('>H', len(body) + 2) + body


DQT = seg(0xDB, b'\x00' + b'\x01' * 64)
DHT_DC = seg(0xC4, b'\x00' + bytes([1] + [0] * 15) + b'\x00')
DHT_AC = seg(0xC4, b'\x10' + bytes([1] + [0] * 15) + b'\x00')


def bmp_rle_strip():
    """RLE8, 1 x 100,000,000 pixels, 1080 bytes."""
    pal = b''.join(struct.pack('<BBBB', i, i, i, 0) for i in range(256))
    rle = b'\x00\x01'
    info = struct.pack('<IiiHHIIiiII', 40, 1, 100_000_000, 1, 8, 1, len(rle), 2835, 2835, 256, 0)
    off = 14 + 40 + len(pal)
    return b'BM' + struct.pack('<IHHI', off + len(rle), 0, 0, off) + info + pal + rle


def bmp_top_down():
    """24 bits, 4 x 4, stored top-down: a red top row over blue."""
    pix = b''.join((b'\x00\x00\xff' if y == 0 else b'\xff\x00\x00') * 4 for y in range(4))
    info = struct.pack('<IiiHHIIiiII', 40, 4, -4, 1, 24, 0, len(pix), 3780, 3780, 0, 0)
    return b'BM' + struct.pack('<IHHI', 54 + len(pix), 0, 0, 54) + info + pix


def jpeg_cmyk_progressive():
    """10000 x 10000, four components, progressive; the data is cut short."""
    sof2 = seg(0xC2, struct.pack('>BHHB', 8, 10000, 10000, 4) + b''.join(bytes([i + 1, 0x11, 0]) for i in range(4)))
    sos = seg(0xDA, bytes([4]) + b''.join(bytes([i + 1, 0x00]) for i in range(4)) + bytes([0, 0, 0]))
    return b'\xff\xd8' + DQT + sof2 + DHT_DC + sos + b'\x00' * 2000 + b'\xff\xd9'


def jpeg_app1_storm():
    """A 64 x 64 grey picture behind 100,000 APP1 segments."""
    sof0 = seg(0xC0, struct.pack('>BHHB', 8, 64, 64, 1) + bytes([1, 0x11, 0]))
    sos = seg(0xDA, bytes([1, 1, 0x00, 0, 63, 0]))
    body = DQT + sof0 + DHT_DC + DHT_AC + sos + b'\x00' * 16 + b'\xff\xd9'
    return b'\xff\xd8' + seg(0xE1, b'Exif\x00\x00' + b'\x00' * 6) * 100_000 + body


def gif_strip():
    """65535 x 1 pixels in 69 bytes."""
    g = b'GIF89a' + struct.pack('<HHBBB', 65535, 1, 0x80, 0, 0) + b'\x00\x00\x00\xff\xff\xff'
    g += b'\x2c' + struct.pack('<HHHHB', 0, 0, 65535, 1, 0) + b'\x02'
    g += b'\x02\x44\x01\x00;'
    return g


def wmf(records, box=(0, 0, 1000, 1000), inch=1440):
    recs = b''.join(records) + struct.pack('<IH', 3, 0)
    l, t, r, b = box
    ph = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, l, t, r, b, inch, 0)
    s = 0
    for i in range(0, 20, 2):
        s ^= struct.unpack('<H', ph[i:i + 2])[0]
    ph += struct.pack('<H', s)
    hdr = struct.pack('<HHHIHIH', 1, 9, 0x0300, (18 + len(recs)) // 2, 0, max(len(r) // 2 for r in records), 0)
    return ph + hdr + recs


def rec(fn, params):
    return struct.pack('<IH', 3 + len(params) // 2, fn) + params


def words(*v):
    return b''.join(struct.pack('<h', x) for x in v)


def wmf_objects():
    """999,000 object creations (6 MB)."""
    return wmf([rec(0x01F9, b'')] * 999_000)


def wmf_text_storm():
    """About 2 million characters of text with per-character advances (6 MB)."""
    s = b'W' * 32767
    txt = [rec(0x0A32, words(100 + i * 10, 0, 32767, 0) + s + b'\x00' + words(*([1] * 32767))) for i in range(61)]
    return wmf([rec(0x020B, words(0, 0)), rec(0x020C, words(1000, 1000))] + txt)


def wmf_star():
    """One polygon of 65535 points, every edge across the picture (262 KB)."""
    n = 65535
    pts = [(int(500 + 499 * math.cos(i * 2 * math.pi * 32749 / n)), int(500 + 499 * math.sin(i * 2 * math.pi * 32749 / n)))
           for i in range(n)]
    return wmf([rec(0x0324, struct.pack('<H', n) + b''.join(struct.pack('<hh', x, y) for x, y in pts))])


# name, bytes, image mode (1 stretched, 2 tiled), export format
CASES = [
    ('rle_strip.bmp', bmp_rle_strip, 2, 'png'),
    ('top_down.bmp', bmp_top_down, 1, 'png'),
    ('cmyk_progressive.jpg', jpeg_cmyk_progressive, 1, 'png'),
    ('app1_storm.jpg', jpeg_app1_storm, 1, 'png'),
    ('strip.gif', gif_strip, 2, 'pdf'),
    ('objects.wmf', wmf_objects, 1, 'png'),
    ('text_storm.wmf', wmf_text_storm, 2, 'png'),
    ('star.wmf', wmf_star, 1, 'png'),
]


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    exe = os.path.abspath(sys.argv[1])
    timeout = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[2] == '--timeout' else 120
    with tempfile.TemporaryDirectory() as d:
        for name, make, mode, fmt in CASES:
            pic = os.path.join(d, name)
            label = os.path.join(d, name + '.slx')
            # Set the path before the picture exists: --set loads the picture it is given.
            subprocess.run([exe, '--set', 'picturePath=' + pic, 'imageMode=%d' % mode, 'labelType=0', '--save', label],
                           check=True, capture_output=True)
            data = make()
            with open(pic, 'wb') as f:
                f.write(data)
            out = os.path.join(d, 'out.' + fmt)
            timing = os.path.join(d, 'time.txt')
            r = subprocess.run(['/usr/bin/time', '-f', '%e %M', '-o', timing, 'timeout', str(timeout), exe, '--export',
                                out, label], capture_output=True, text=True)
            secs, kb = open(timing).read().split()[-2:]
            warn = ' '.join(l for l in r.stderr.splitlines() if 'premature end' not in l)[:160]
            print('%-22s %7d B  mode %d  %-3s  exit %3d  %7.2f s  %7.1f MB  %s'
                  % (name, len(data), mode, fmt, r.returncode, float(secs), int(kb) / 1024, warn), flush=True)


if __name__ == '__main__':
    main()
