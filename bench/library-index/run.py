#!/usr/bin/env python3
"""Times `quillmark-cli library index` on two libraries beside pdftotext -raw and mutool draw
-F txt, each run as two processes side by side over the same PDFs.

The libraries are kept in --data (under build/ by default) between runs: one written by
generate.py (invisible OCR-like text, every PDF different) and one whose text layers ocrmypdf
and tesseract made from scanned pages (make-ocr-library.py: a few originals linked many
times). For each it measures:

  cold build    `library index` with no QUILLMARK_CACHE: every PDF extracted and cached
  pdftotext     `pdftotext -raw FILE -` for every PDF, two at a time (xargs -P 2)
  mutool        `mutool draw -F txt -o /dev/null FILE` for every PDF, two at a time
  no-op build   `library index` again: nothing changed, nothing opened
  changed       `library index` after 20 PDFs spread over the folders were saved again
  half library  a cold build of the first half of the PDFs, to show memory does not grow
                with the library

and prints wall seconds, pages per second, CPU seconds, peak memory (of the largest single
process: our build, or one pdftotext/mutool process), the size of QUILLMARK_CACHE after our
runs and the ratio of our pages per second to each baseline's. Also the one-minute load
average after each run, since the machine is shared.

  bench/library-index/run.py --cli build/release/cli/quillmark-cli [--data DIR] [--pdfs 2000]
                             [--pages 10] [--libraries generated|ocr|both]
                             [--baselines "pdftotext -raw" "mutool draw -F txt"]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
# How many PDFs the incremental rebuild finds changed.
TOUCHED = 20
# Each reads every PDF's text, a process per PDF, two side by side.
BASELINES = {
    "pdftotext -raw": "sh -c 'pdftotext -raw \"$0\" - > /dev/null'",
    "mutool draw -F txt": "mutool draw -q -F txt -o /dev/null",
}


def timed(command, env=None):
    """Wall seconds, CPU seconds of the command and its children, and peak memory in MB."""
    # The command's messages go to a file: a pipe read only at the end would stop a baseline that
    # warns once a PDF (mutool) as soon as the pipe is full.
    with tempfile.NamedTemporaryFile("r", suffix=".time") as timing, tempfile.TemporaryFile() as messages:
        start = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", timing.name, *command], env=env,
                                 stdout=subprocess.DEVNULL, stderr=messages)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        messages.seek(0)
        errors = messages.read().decode(errors="replace")
        code = os.waitstatus_to_exitcode(status)
        # 3: our build listed PDFs it could not read; 123: xargs saw a baseline fail on one.
        if code not in (0, 3, 123):
            sys.exit(f"{command[0]} failed ({code}): {errors[-2000:]}")
        return wall, usage.ru_utime + usage.ru_stime, int(timing.read().split()[-1]) / 1024


def pdfs_of(folder):
    found = []
    for root, dirs, files in os.walk(folder):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d != "QUILLMARK_CACHE")
        found += [os.path.join(root, f) for f in sorted(files) if f.lower().endswith(".pdf")]
    return found


def two_at_a_time(tool, files):
    """A shell line that runs `tool FILE` for every file, two processes at a time."""
    listing = tempfile.NamedTemporaryFile("w", delete=False, suffix=".list")
    listing.write("\0".join(files))
    listing.close()
    return ["sh", "-c", f"xargs -0 -P 2 -n 1 {tool} < {listing.name}"]


def library_env(home):
    return {**os.environ, "HOME": home, "XDG_DATA_HOME": "", "XDG_CONFIG_HOME": "", "XDG_CACHE_HOME": ""}


def fresh_library(cli, folder, home):
    """A home whose working folder holds `folder` as its only library, with no cache."""
    shutil.rmtree(os.path.join(folder, "QUILLMARK_CACHE"), ignore_errors=True)
    shutil.rmtree(home, ignore_errors=True)
    os.makedirs(os.path.join(home, "work"))
    env = library_env(home)
    subprocess.run([cli, "folder", "set", os.path.join(home, "work")], env=env, check=True, stdout=subprocess.DEVNULL)
    subprocess.run([cli, "library", "add", folder, "--name", "bench"], env=env, check=True, stdout=subprocess.DEVNULL)
    return env


def load():
    return os.getloadavg()[0]


def cache_megabytes(folder):
    """What the index and text cache take on disk: QUILLMARK_CACHE's files."""
    total = 0
    for root, _, files in os.walk(os.path.join(folder, "QUILLMARK_CACHE")):
        total += sum(os.path.getsize(os.path.join(root, f)) for f in files)
    return total / 1e6


def rewrite(files):
    """Each file written again with the same bytes and a new time, as an editor saves it: a new
    file renamed over the old one, so a hard-linked copy elsewhere stays as it was."""
    for file in files:
        shutil.copyfile(file, file + ".part")
        os.replace(file + ".part", file)


def measure(cli, library, files, pages, data, baselines):
    """The rows for one library: (name, seconds, pages counted, CPU s, peak MB, index MB, load)."""
    home = os.path.join(data, "home")
    rows = []
    env = fresh_library(cli, library, home)
    rows.append(("cold build", *timed([cli, "library", "index", "bench"], env), pages, cache_megabytes(library), load()))
    for name in baselines:
        rows.append((f"{name}, 2 processes", *timed(two_at_a_time(BASELINES[name], files)), pages, None, load()))
    rows.append(("no-op build", *timed([cli, "library", "index", "bench"], env), pages, cache_megabytes(library), load()))
    changed = files[:: max(1, len(files) // TOUCHED)][:TOUCHED]
    rewrite(changed)
    rows.append((f"after {len(changed)} files changed", *timed([cli, "library", "index", "bench"], env), pages,
                 cache_megabytes(library), load()))

    half = os.path.join(data, "half")
    shutil.rmtree(half, ignore_errors=True)
    os.makedirs(half)
    for file in files[: len(files) // 2]:
        target = os.path.join(half, os.path.relpath(file, library))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        os.link(file, target)
    env = fresh_library(cli, half, home)
    rows.append(("cold build, half the PDFs", *timed([cli, "library", "index", "bench"], env), pages // 2,
                 cache_megabytes(half), load()))
    shutil.rmtree(half)
    return rows


def print_rows(title, files, pages, rows):
    ours = pages / rows[0][1]
    print(f"\n{title}: {len(files)} PDFs, {pages} pages\n")
    print("| run | seconds | pages/s | CPU s | peak MB | index MB | ours / this | load |")
    print("|---|---|---|---|---|---|---|---|")
    for name, wall, cpu, peak, counted, index, after in rows:
        rate = counted / wall
        ratio = f"{ours / rate:.2f}" if name.endswith("processes") else ""
        size = "" if index is None else f"{index:.1f}"
        print(f"| {name} | {wall:.2f} | {rate:.0f} | {cpu:.1f} | {peak:.0f} | {size} | {ratio} | {after:.2f} |")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--data", default=os.path.join(HERE, "..", "..", "build", "bench-data", "library-index"))
    parser.add_argument("--pdfs", type=int, default=2000)
    parser.add_argument("--pages", type=int, default=10)
    parser.add_argument("--libraries", choices=("generated", "ocr", "both"), default="both")
    parser.add_argument("--baselines", nargs="+", choices=list(BASELINES), default=list(BASELINES))
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    data = os.path.abspath(args.data)
    makers = {"generated": ("generate.py", "library"), "ocr": ("make-ocr-library.py", "ocr")}
    for kind in ("generated", "ocr"):
        if args.libraries not in (kind, "both"):
            continue
        script, prefix = makers[kind]
        library = os.path.join(data, f"{prefix}-{args.pdfs}x{args.pages}")
        if not os.path.isdir(library):
            # Made under another name first, so an interrupted run never measures half a library.
            shutil.rmtree(library + ".part", ignore_errors=True)
            subprocess.run([sys.executable, os.path.join(HERE, script), library + ".part", "--pdfs", str(args.pdfs),
                            "--pages", str(args.pages)], check=True)
            os.rename(library + ".part", library)
        files = pdfs_of(library)
        pages = len(files) * args.pages
        print_rows(f"{kind} library", files, pages, measure(cli, library, files, pages, data, args.baselines))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
