#!/usr/bin/env python3
"""Times `quillmark-cli library index` on a generated library beside pdftotext -raw and
mutool draw -F txt, each run as two processes side by side over the same PDFs.

It generates the library (bench/library-index/generate.py, kept in --data between runs),
then measures:

  cold build    `library index` with no QUILLMARK_CACHE: every PDF extracted and cached
  pdftotext     `pdftotext -raw FILE -` for every PDF, two at a time (xargs -P 2)
  mutool        `mutool draw -F txt -o /dev/null FILE` for every PDF, two at a time
  no-op build   `library index` again: nothing changed, nothing opened
  half library  a cold build of the first half of the PDFs, to show memory does not grow
                with the library

and prints wall seconds, pages per second, CPU seconds, peak memory (of the largest single
process: our build, or one pdftotext/mutool process) and the ratio of our pages per second to
each baseline's. Also the one-minute load average after each run, since the machine is shared.

  bench/library-index/run.py --cli build/release/cli/quillmark-cli [--data DIR] [--pdfs 2000]
                             [--pages 10]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def timed(command, env=None):
    """Wall seconds, CPU seconds of the command and its children, and peak memory in MB."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as timing:
        start = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", timing.name, *command], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        errors = child.stderr.read().decode(errors="replace")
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


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--data", default=os.path.join(tempfile.gettempdir(), "quillmark-library-bench"))
    parser.add_argument("--pdfs", type=int, default=2000)
    parser.add_argument("--pages", type=int, default=10)
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    library = os.path.join(args.data, f"library-{args.pdfs}x{args.pages}")
    if not os.path.isdir(library):
        subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), library, "--pdfs", str(args.pdfs),
                        "--pages", str(args.pages)], check=True)
    files = pdfs_of(library)
    pages = len(files) * args.pages
    home = os.path.join(args.data, "home")

    rows = []
    env = fresh_library(cli, library, home)
    rows.append(("cold build", *timed([cli, "library", "index", "bench"], env), load()))
    rows.append(("pdftotext -raw, 2 processes", *timed(two_at_a_time("sh -c 'pdftotext -raw \"$0\" - > /dev/null'", files)), load()))
    rows.append(("mutool draw -F txt, 2 processes", *timed(two_at_a_time("mutool draw -q -F txt -o /dev/null", files)), load()))
    rows.append(("no-op build", *timed([cli, "library", "index", "bench"], env), load()))

    half = os.path.join(args.data, "half")
    shutil.rmtree(half, ignore_errors=True)
    os.makedirs(half)
    for file in files[: len(files) // 2]:
        target = os.path.join(half, os.path.relpath(file, library))
        os.makedirs(os.path.dirname(target), exist_ok=True)
        os.link(file, target)
    env = fresh_library(cli, half, home)
    half_row = ("cold build, half the PDFs", *timed([cli, "library", "index", "bench"], env), load())

    ours = pages / rows[0][1]
    print(f"{len(files)} PDFs, {pages} pages\n")
    print("| run | seconds | pages/s | CPU s | peak MB | ours / this | load |")
    print("|---|---|---|---|---|---|---|")
    for name, wall, cpu, peak, after in rows:
        rate = pages / wall
        ratio = "" if name in ("cold build", "no-op build") else f"{ours / rate:.2f}"
        print(f"| {name} | {wall:.2f} | {rate:.0f} | {cpu:.1f} | {peak:.0f} | {ratio} | {after:.2f} |")
    name, wall, cpu, peak, after = half_row
    print(f"| {name} | {wall:.2f} | {pages / 2 / wall:.0f} | {cpu:.1f} | {peak:.0f} | | {after:.2f} |")


if __name__ == "__main__":
    main()
