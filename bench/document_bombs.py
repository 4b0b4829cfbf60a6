#!/usr/bin/env python3
"""Labels whose hatch or text costs grow with their size, exported through the command line.

Makes each label with `--set` in a scratch folder: a cross and a diagonal-cross hatch on a
"Create Your Own" label of 200, 400 and 1000 mm square (exported to PDF and SVG), a text of
one line of 1,000,000 characters, the longest one-line text a single command-line argument
can carry, and documents of about 8 MB and 64 MiB that hold one line of text (exported to
PNG and PDF). Exports each with the given sleevix binary and prints the exit code, wall
time, CPU time (user + system) and peak resident memory (GNU time), the size of what was
written and the first line of the program's stderr. A label the command line cannot make
is reported as not made, with the reason. A text too long for one argument is written into
the saved label's text field (a length-prefixed string) in place of a short one. Usage:

    bench/document_bombs.py build/release/src/app/sleevix [--timeout 120]
"""
import os
import struct
import subprocess
import sys
import tempfile

LABEL_CUSTOM = 4  # "Create Your Own": the only type whose size can be set
HS_CROSS = 4
HS_DIAGCROSS = 5
MAX_DOCUMENT = 64 * 1024 * 1024  # the largest .slx the program opens
ARG_LIMIT = 131072  # Linux: the longest single argument, with its terminating NUL


def hatch_fields(style, mm):
    tenths = str(mm * 10)
    return ['labelType=%d' % LABEL_CUSTOM, 'labelWidth=' + tenths, 'labelHeight=' + tenths, 'solidFill=0',
            'hatchStyle=%d' % style]


def text_fields(chars):
    return ['text=' + 'W' * chars]


MARKER = 'QZQZQZQZ'


def long_text_label(exe, chars, path):
    """A label whose text is chars W's in one line, made with a short text that is then replaced in the file:
    None when saved, else why not."""
    why = make_label(exe, ['text=' + MARKER], path)
    if why:
        return why
    data = open(path, 'rb').read()
    short = bytes([len(MARKER)]) + MARKER.encode()
    at = data.find(short)
    if at < 0:
        return 'not made: the text field was not found'
    # 0xFF, 0xFFFF, then the length as 32 bits: the form for long strings.
    text = b'\xff\xff\xff' + struct.pack('<I', chars) + b'W' * chars
    open(path, 'wb').write(data[:at] + text + data[at + len(short):])
    return None


def empty_document_size(exe, d):
    """Bytes of a saved label with an empty text."""
    path = os.path.join(d, 'empty.slx')
    subprocess.run([exe, '--set', 'text=', '--save', path], check=True, capture_output=True)
    return os.path.getsize(path)


def document_text(size, empty):
    """Characters of a one-line text that makes a document of size bytes (a long length takes 7 bytes, not 1)."""
    return size - (empty - 1 + 7)


def cases(exe, d):
    """(name, fields, formats)"""
    out = []
    for style, name in ((HS_CROSS, 'cross'), (HS_DIAGCROSS, 'diagcross')):
        for mm in (200, 400, 1000):
            out.append(('%s %d mm' % (name, mm), hatch_fields(style, mm), ('pdf', 'svg')))
    longest = ARG_LIMIT - 1 - len('text=')
    out.append(('text 1,000,000 chars', text_fields(1_000_000), ('svg', 'png', 'pdf')))
    out.append(('text %d chars' % longest, text_fields(longest), ('svg', 'png', 'pdf')))
    empty = empty_document_size(exe, d)
    for name, size in (('doc 8 MB', 8_000_000), ('doc 64 MiB', MAX_DOCUMENT)):
        out.append(('%s (%d chars)' % (name, document_text(size, empty)), text_fields(document_text(size, empty)),
                    ('png', 'pdf')))
    return out


def make_label(exe, fields, path):
    """None when the label was saved, else why not."""
    try:
        r = subprocess.run([exe, '--set'] + fields + ['--save', path], capture_output=True, text=True)
    except OSError as e:
        return 'not made: --set: %s' % e
    if r.returncode != 0:
        return 'not made: --set exit %d: %s' % (r.returncode, (r.stderr.splitlines() or [''])[0])
    return None


def export(exe, label, out, timeout, d):
    timing = os.path.join(d, 'time.txt')
    if os.path.exists(out):
        os.remove(out)
    r = subprocess.run(['/usr/bin/time', '-f', '%e %U %S %M', '-o', timing, 'timeout', str(timeout), exe, '--export',
                        out, label], capture_output=True, text=True)
    secs, user, system, kb = open(timing).read().split()[-4:]
    first = (r.stderr.splitlines() or [''])[0][:160]
    if r.returncode == 124:
        first = 'TIMEOUT after %d s' % timeout
    size = os.path.getsize(out) if os.path.exists(out) else -1
    return r.returncode, float(secs), float(user) + float(system), int(kb) / 1024, size, first


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    exe = os.path.abspath(sys.argv[1])
    timeout = int(sys.argv[3]) if len(sys.argv) > 3 and sys.argv[2] == '--timeout' else 120
    print('%-32s %-3s  %4s  %7s  %7s  %8s  %10s  %s'
          % ('case', 'fmt', 'exit', 'wall s', 'CPU s', 'peak MB', 'out KB', 'stderr'), flush=True)
    with tempfile.TemporaryDirectory() as d:
        for name, fields, formats in cases(exe, d):
            label = os.path.join(d, 'label.slx')
            if os.path.exists(label):
                os.remove(label)
            if len(fields) == 1 and len(fields[0]) >= ARG_LIMIT:
                why = long_text_label(exe, len(fields[0]) - len('text='), label)
            else:
                why = make_label(exe, fields, label)
            if why:
                for fmt in formats:
                    print('%-32s %-3s  %4s  %7s  %7s  %8s  %10s  %s' % (name, fmt, '-', '-', '-', '-', '-', why[:160]),
                          flush=True)
                continue
            for fmt in formats:
                code, secs, cpu, mb, size, first = export(exe, label, os.path.join(d, 'out.' + fmt), timeout, d)
                out_kb = '%.1f' % (size / 1024) if size >= 0 else 'none'
                print('%-32s %-3s  %4d  %7.2f  %7.2f  %8.1f  %10s  %s'
                      % (name, fmt, code, secs, cpu, mb, out_kb, first), flush=True)


if __name__ == '__main__':
    main()
