#!/usr/bin/env python3
"""Writes a library whose text layers real OCR software made, for bench/library-index/run.py.

A few originals are printed (generate.py's pages with the words drawn visibly over a light
paper tone), scanned (`mutool draw` at 150 dpi, grey), and given to `ocrmypdf` (tesseract
underneath) one page at a time, as an archive makes its searchable PDFs; the pages of each
original are joined again with `mutool merge`. The library is then those originals linked
many times into generate.py's year and month folders: a scanned page is large (about 230 kB)
and OCR takes about half a minute of CPU a page, so 2,000 distinct files would cost gigabytes
and hours. Hard links are the same bytes under other names, which is all the index sees (it
opens each path); run.py changes a file by writing a fresh copy over it, never through a link.

  make-ocr-library.py OUT [--pdfs 2000] [--pages 10] [--originals 3] [--seed 2]

The originals are kept beside OUT (ocr-originals-{pages}p) so that a second library reuses them.
"""

import argparse
import os
import random
import runpy
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
generate = runpy.run_path(os.path.join(HERE, "generate.py"), run_name="library_generate")
SCAN_DPI = 150


def ocr_original(path, pages, rng):
    """A PDF of `pages` scanned pages, each with ocrmypdf's text layer."""
    with tempfile.TemporaryDirectory() as work:
        printed = os.path.join(work, "printed.pdf")
        generate["write_pdf"](printed, pages, rng, printed=True)
        subprocess.run(["mutool", "draw", "-q", "-r", str(SCAN_DPI), "-c", "gray", "-o",
                        os.path.join(work, "scan-%03d.png"), printed], check=True, stderr=subprocess.DEVNULL)
        recognised = []
        for page in range(1, pages + 1):
            scan = os.path.join(work, f"scan-{page:03d}.png")
            recognised.append(os.path.join(work, f"ocr-{page:03d}.pdf"))
            subprocess.run(["ocrmypdf", "--quiet", "--jobs", "1", "--output-type", "pdf", "--optimize", "0",
                            "--image-dpi", str(SCAN_DPI), "-l", "eng", scan, recognised[-1]],
                           check=True, env={**os.environ, "OMP_THREAD_LIMIT": "1"})
        subprocess.run(["mutool", "merge", "-o", path + ".part", *recognised], check=True)
        os.replace(path + ".part", path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("--pdfs", type=int, default=2000)
    parser.add_argument("--pages", type=int, default=10)
    parser.add_argument("--originals", type=int, default=3)
    parser.add_argument("--seed", type=int, default=2)
    args = parser.parse_args()
    kept = os.path.join(os.path.dirname(os.path.abspath(args.out)), f"ocr-originals-{args.pages}p")
    os.makedirs(kept, exist_ok=True)
    rng = random.Random(args.seed)
    originals = []
    for n in range(args.originals):
        originals.append(os.path.join(kept, f"original-{n}.pdf"))
        # Drawn whether or not the file is kept, so the same seed gives the same originals.
        page_rng = random.Random(rng.random())
        if not os.path.exists(originals[-1]):
            ocr_original(originals[-1], args.pages, page_rng)
    for n in range(args.pdfs):
        target = os.path.join(generate["archive_folder"](args.out, n), f"register-{n:05d}.pdf")
        if not os.path.exists(target):
            os.link(originals[n % len(originals)], target)
    print(f"{args.pdfs} PDFs, {args.pdfs * args.pages} pages in {args.out}")


if __name__ == "__main__":
    main()
