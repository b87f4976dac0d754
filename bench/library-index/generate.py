#!/usr/bin/env python3
"""Writes a library of OCR'd-looking PDFs, for bench/library-index/run.py and for any benchmark
that needs a large library (searching it, opening pages in the viewer).

Seeded, so the same arguments always give the same files. Every page is what an OCR tool
makes of a scan: an image drawn over the whole page, and over it the recognised text drawn
invisibly (text render mode 3), word by word, each word placed and stretched to where it
was found, in the order the engine read it. The words are the register and newspaper
vocabulary of bench/grep/generate.py, with its OCR faults. The PDFs go into year and month
folders, as a digitised archive is laid out.

  generate.py OUT [--pdfs 2000] [--pages 10] [--seed 1]
"""

import argparse
import os
import random
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "grep"))
from generate import SURNAMES, WORDS  # noqa: E402

PAGE_WIDTH = 612
PAGE_HEIGHT = 792
LINES_PER_PAGE = 48
WORDS_PER_LINE = (6, 12)
FONT_SIZE = 9.5
MONTHS = ["01-January", "02-February", "03-March", "04-April", "05-May", "06-June", "07-July",
          "08-August", "09-September", "10-October", "11-November", "12-December"]
# A grey "scan" small enough that the benchmark measures text, not image decoding (an
# extractor never decodes it); its stream is still read from the file like a real one.
SCAN_SIDE = 96


def escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


def ocr_word(rng):
    word = rng.choice(SURNAMES) if rng.random() < 0.08 else rng.choice(WORDS)
    if rng.random() < 0.04 and "m" in word:
        word = word.replace("m", "rn", 1)
    if rng.random() < 0.02:
        word += rng.choice([",", ".", ";", "'"])
    return word


def page_content(rng, printed=False):
    # Render mode 3 draws nothing: the recognised text over a scan. A printed page (mode 0) is
    # what bench/library-index/make-ocr-library.py scans and gives to real OCR software.
    parts = [f"q {PAGE_WIDTH} 0 0 {PAGE_HEIGHT} 0 0 cm /Scan Do Q", "BT 0 Tr" if printed else "BT 3 Tr"]
    y = PAGE_HEIGHT - 60
    for _ in range(LINES_PER_PAGE):
        x = 54 + rng.uniform(-3, 3)
        for _ in range(rng.randint(*WORDS_PER_LINE)):
            word = ocr_word(rng)
            width = len(word) * FONT_SIZE * 0.62
            stretch = rng.uniform(92, 108)
            parts.append(f"/F1 {FONT_SIZE} Tf {stretch:.1f} Tz 1 0 0 1 {x:.2f} {y + rng.uniform(-0.6, 0.6):.2f} Tm ({escape(word)}) Tj")
            x += width * stretch / 100 + FONT_SIZE * 0.5
            if x > PAGE_WIDTH - 60:
                break
        y -= 14
    parts.append("ET")
    return zlib.compress("\n".join(parts).encode("latin-1"), 6)


def write_pdf(path, pages, rng, printed=False):
    scan = zlib.compress(bytes(rng.randrange(180, 256) for _ in range(SCAN_SIDE * SCAN_SIDE)), 6)
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        None,  # the page tree, once the pages are numbered
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
        b"/BitsPerComponent 8 %s/Filter /FlateDecode /Length %d >>\nstream\n"
        % (SCAN_SIDE, SCAN_SIDE, b"/Decode [0.6 1] " if printed else b"", len(scan))
        + scan + b"\nendstream",
    ]
    kids = []
    for _ in range(pages):
        content = page_content(rng, printed)
        kids.append(len(objects) + 1)
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d %d] /Resources << /Font << /F1 3 0 R >> "
                       b"/XObject << /Scan 4 0 R >> >> /Contents %d 0 R >>" % (PAGE_WIDTH, PAGE_HEIGHT, len(objects) + 2))
        objects.append(b"<< /Filter /FlateDecode /Length %d >>\nstream\n" % len(content) + content + b"\nendstream")
    objects[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(b"%d 0 R" % k for k in kids), pages)
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)


def archive_folder(out, n):
    """The year and month folder of the library's n-th PDF, made when missing."""
    folder = os.path.join(out, str(1850 + n % 40), MONTHS[n // 40 % 12])
    os.makedirs(folder, exist_ok=True)
    return folder


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("--pdfs", type=int, default=2000)
    parser.add_argument("--pages", type=int, default=10)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    for n in range(args.pdfs):
        write_pdf(os.path.join(archive_folder(args.out, n), f"gazette-{n:05d}.pdf"), args.pages, rng)
    print(f"{args.pdfs} PDFs, {args.pdfs * args.pages} pages in {args.out}")


if __name__ == "__main__":
    main()
