#!/usr/bin/env python3
"""The library browser and the document viewer against baselines, in one run.

  run.py --cli build/release/cli/quillmark-cli --bench build/release/bench/quillmark-viewer-bench
         [--data DIR] [--pdfs 10000] [--pages 2000]

1. A folder of --pdfs PDFs (two pages of text each) is added to a library and indexed with
   quillmark-cli, in a home of its own under --data. quillmark-viewer-bench then lists the folder
   as the browser does, in a fresh process (cold: the index and the cached texts are read for
   the first time) and again in the same process (warm), and reports the time to the first rows,
   to the whole file list and to every page count. Baselines: `find -maxdepth 1 -printf` (the
   folder's names, sizes and times) and `cat` of every cached text (reading them, nothing more).
2. A PDF of --pages pages, each a 1700 x 2200 grey scan with its text, and one page in the
   middle drawn as the viewer shows it (3x its size in points, JPEG), beside `pdftoppm -r 216
   -jpeg` and `mutool draw -r 216` of the same page.
"""

import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import time
import zlib


def text_pdf(pages):
    objects = ["<< /Type /Catalog /Pages 2 0 R >>"]
    kids = " ".join(f"{4 + 2 * i} 0 R" for i in range(len(pages)))
    objects.append(f"<< /Type /Pages /Kids [{kids}] /Count {len(pages)} >>")
    objects.append("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>")
    for i, lines in enumerate(pages):
        content = "\n".join(f"BT /F1 10 Tf 3 Tr 72 {740 - 14 * n} Td ({line}) Tj ET" for n, line in enumerate(lines))
        objects.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents {5 + 2 * i} 0 R >>")
        objects.append(f"<< /Length {len(content)} >>\nstream\n{content}\nendstream")
    return pdf_from_objects([o.encode() for o in objects])


def pdf_from_objects(objects):
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objects):
        offsets.append(len(out))
        out += f"{i + 1} 0 obj\n".encode() + body + b"\nendobj\n"
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode()
    for offset in offsets:
        out += f"{offset:010d} 00000 n \n".encode()
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode()
    return bytes(out)


def scanned_pdf(pages, width=1700, height=2200):
    """One shared grey scan under every page, with the page's text drawn invisibly over it."""
    rng = random.Random(1)
    rows = bytearray()
    for y in range(height):
        rows += b"\x00" + bytes(200 + rng.randrange(40) if (y // 30) % 2 else 235 for _ in range(width))
    scan = zlib.compress(bytes(rows), 6)
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None, b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
               f"<< /Type /XObject /Subtype /Image /Width {width} /Height {height} /ColorSpace /DeviceGray "
               f"/BitsPerComponent 8 /Filter /FlateDecode /DecodeParms << /Predictor 15 /Columns {width} >> /Length {len(scan)} >>\nstream\n".encode()
               + scan + b"\nendstream"]
    kids = []
    for page in range(pages):
        text = "\n".join(f"BT /F1 10 Tf 3 Tr 72 {740 - 14 * n} Td (Page {page + 1} line {n} of the register) Tj ET" for n in range(40))
        content = f"q 612 0 0 792 0 0 cm /Scan Do Q\n{text}"
        kids.append(f"{len(objects) + 1} 0 R")
        objects.append(f"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
                       f"/XObject << /Scan 4 0 R >> >> /Contents {len(objects) + 2} 0 R >>".encode())
        objects.append(f"<< /Length {len(content)} >>\nstream\n{content}\nendstream".encode())
    objects[1] = f"<< /Type /Pages /Kids [{' '.join(kids)}] /Count {pages} >>".encode()
    return pdf_from_objects(objects)


def timed(command, env=None):
    start = time.perf_counter()
    subprocess.run(command, check=True, env=env, stdout=subprocess.DEVNULL, shell=isinstance(command, str))
    return (time.perf_counter() - start) * 1000


def load():
    return os.getloadavg()[0]


def prepare_library(args, env, folder):
    if not os.path.isdir(folder):
        os.makedirs(folder)
        document = text_pdf([[f"Line {n} of the minutes of the county court" for n in range(30)]] * 2)
        for n in range(args.pdfs):
            with open(os.path.join(folder, f"Issue {n + 1}.pdf"), "wb") as out:
                out.write(document)
    work = os.path.join(args.data, "work")
    os.makedirs(work, exist_ok=True)
    subprocess.run([args.cli, "folder", "set", work], check=True, env=env, stdout=subprocess.DEVNULL)
    listed = subprocess.run([args.cli, "library", "list", "--json"], check=True, env=env, capture_output=True, text=True).stdout
    libraries = [json.loads(line) for line in listed.splitlines() if line.strip()]
    library = os.path.dirname(folder)
    if not libraries:
        subprocess.run([args.cli, "library", "add", library], check=True, env=env, stdout=subprocess.DEVNULL)
        start = time.perf_counter()
        subprocess.run([args.cli, "library", "index", os.path.basename(library)], check=True, env=env, stdout=subprocess.DEVNULL)
        print(f"indexed {args.pdfs} PDFs in {time.perf_counter() - start:.1f} s")
        listed = subprocess.run([args.cli, "library", "list", "--json"], check=True, env=env, capture_output=True, text=True).stdout
        libraries = [json.loads(line) for line in listed.splitlines() if line.strip()]
    return work, libraries[0]["id"]


def listing(args, env):
    library = os.path.join(args.data, "Library")
    folder = os.path.join(library, "Folder")
    work, library_id = prepare_library(args, env, folder)
    out = subprocess.run([args.bench, "list", library, "Folder", work, library_id, "3"], check=True, env=env,
                         capture_output=True, text=True).stdout.split("\n")
    runs = [line.split() for line in out if line.startswith("list")]
    cache = os.path.join(library, "QUILLMARK_CACHE", "cache")
    find_ms = timed(["find", folder, "-maxdepth", "1", "-name", "*.pdf", "-printf", "%s %T@ %p\n"])
    cat_ms = timed(f"find '{cache}' -name '*.json' -print0 | xargs -0 cat > /dev/null")
    print(f"\nlisting a folder of {args.pdfs} PDFs (load {load():.1f})")
    print("| run | first rows ms | file list ms | page counts ms | find -printf ms | cat cached texts ms | ours / find | ours / cat |")
    print("|---|---|---|---|---|---|---|---|")
    for name, run in zip(["cold", "warm", "warm"], runs):
        first, files, counts = (float(v) for v in run[1:4])
        print(f"| {name} | {first:.1f} | {files:.1f} | {counts:.1f} | {find_ms:.1f} | {cat_ms:.1f} | {files / find_ms:.2f} | {counts / cat_ms:.2f} |")


def page(args):
    pdf = os.path.join(args.data, f"register-{args.pages}.pdf")
    if not os.path.exists(pdf):
        with open(pdf, "wb") as out:
            out.write(scanned_pdf(args.pages))
    middle = args.pages // 2
    out = subprocess.run([args.bench, "page", pdf, str(middle), "3"], check=True, capture_output=True, text=True).stdout.split("\n")
    ours = [float(line.split()[1]) for line in out if line.startswith("page")]
    size = next(line.split()[2:4] for line in out if line.startswith("page"))
    target = os.path.join(args.data, "page-out")
    pdftoppm = min(timed(["pdftoppm", "-r", "216", "-f", str(middle), "-l", str(middle), "-jpeg", "-jpegopt", "quality=90", pdf, target]) for _ in range(3))
    mutool = min(timed(["mutool", "draw", "-q", "-r", "216", "-F", "pnm", "-o", "/dev/null", pdf, str(middle)]) for _ in range(3))
    best = min(ours)
    print(f"\npage {middle} of a {args.pages}-page PDF, {size[0]} x {size[1]} pixels (load {load():.1f})")
    print("| tool | ms (best of 3) | ours / tool |")
    print("|---|---|---|")
    print(f"| quillmark (viewer page, JPEG) | {best:.1f} | 1.00 |")
    print(f"| pdftoppm -r 216 -jpeg | {pdftoppm:.1f} | {best / pdftoppm:.2f} |")
    print(f"| mutool draw -r 216 (raster only) | {mutool:.1f} | {best / mutool:.2f} |")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", required=True)
    parser.add_argument("--bench", required=True)
    parser.add_argument("--data", default="/tmp/quillmark-viewer-bench")
    parser.add_argument("--pdfs", type=int, default=10000)
    parser.add_argument("--pages", type=int, default=2000)
    args = parser.parse_args()
    args.cli = os.path.abspath(args.cli)
    args.bench = os.path.abspath(args.bench)
    os.makedirs(args.data, exist_ok=True)
    home = os.path.join(args.data, "home")
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"), XDG_CACHE_HOME=os.path.join(home, ".cache"))
    for key in ("HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
        os.makedirs(env[key], exist_ok=True)
    for tool in ("pdftoppm", "mutool"):
        if not shutil.which(tool):
            sys.exit(f"{tool} is needed (scripts/setup --bench)")
    listing(args, env)
    page(args)


if __name__ == "__main__":
    main()
