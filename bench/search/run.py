#!/usr/bin/env python3
"""Times `quillmark-cli library search` on a generated library with planted names, beside rg,
ugrep and tre-agrep over the same page texts exported as one plain file per page.

The library (generate.py, kept in --data between runs) is searched first without a search
cache (the run walks the folder, extracts every PDF and caches its text), then built with
`library index` and searched again, for each query:

  exact       Harrington              rg -i -w, ugrep -i -w
  phrase      "mr harrington"         rg -i -w, ugrep -i -w ("mr harrington")
  tolerant    harrington~             ugrep -Z2 -i -w, tre-agrep -2 -i -w
  proximity   "harrington~ maloney~"~5   (no baseline says this)

Each indexed search runs --runs times (median). It prints the time to the first result and to
the end, pages per second, CPU seconds, peak memory, ours / baseline by pages per second, and
precision (reported pages that hold a plant of the name) and recall (planted pages found) on
pages: a page counts once however many matches it has. The one-minute load average after each
run is in the last column, since the machine is shared.

  bench/search/run.py --cli build/release/cli/quillmark-cli [--data DIR] [--pdfs 2000]
                      [--pages 10] [--runs 3]
"""

import argparse
import glob
import json
import os
import runpy
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import types

HERE = os.path.dirname(os.path.abspath(__file__))
index_run = types.SimpleNamespace(**runpy.run_path(os.path.join(HERE, "..", "library-index", "run.py"), run_name="index_run"))

QUERIES = [
    ("exact", "Harrington", "Harrington", [["rg", "-i", "-w", "-l", "Harrington"], ["ugrep", "-r", "-i", "-w", "-l", "Harrington"]]),
    ("phrase", '"mr harrington"', "Harrington",
     [["rg", "-i", "-w", "-l", "mr harrington"], ["ugrep", "-r", "-i", "-w", "-l", "mr harrington"]]),
    ("tolerant", "harrington~", "Harrington",
     [["ugrep", "-r", "-Z2", "-i", "-w", "-l", "harrington"], ["tre-agrep", "-2", "-i", "-w", "-l", "harrington"]]),
    ("proximity", '"harrington~ maloney~"~5', "pair", []),
]


def streamed(command, env=None, cwd=None):
    """Seconds to the first line of output and to the end, CPU seconds, peak MB, and the lines."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as timing:
        start = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", timing.name, *command], env=env, cwd=cwd,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        first = None
        lines = []
        for line in child.stdout:
            if first is None:
                first = time.perf_counter() - start
            lines.append(line.rstrip("\n"))
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        code = os.waitstatus_to_exitcode(status)
        if code not in (0, 1):
            sys.exit(f"{command[0]} failed ({code})")
        return first or wall, wall, usage.ru_utime + usage.ru_stime, int(timing.read().split()[-1]) / 1024, lines


def export_pages(library, out):
    """One file per page from the search cache: {docHash}_p{page}.txt. Returns hash -> path."""
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    paths = {}
    for record in glob.glob(os.path.join(library, "QUILLMARK_CACHE", "cache", "*.json")):
        with open(record) as f:
            document = json.load(f)
        paths[document["docHash"]] = document["relativePath"]
        for page in document["pages"]:
            with open(os.path.join(out, f"{document['docHash']}_p{page['pageNumber']}.txt"), "w") as f:
                f.write(page["text"])
    return paths


def relevant_pages(targets, kind):
    if kind == "pair":
        return {(t["file"], t["page"]) for t in targets if t["pair"]}
    return {(t["file"], t["page"]) for t in targets if t["name"] == kind or (kind == "Harrington" and t["name"] == kind)}


def scores(found, relevant):
    hits = len(found & relevant)
    return (hits / len(found) if found else 1.0), (hits / len(relevant) if relevant else 1.0)


def our_pages(lines):
    pages = set()
    for line in lines:
        result = json.loads(line)
        if result.get("type") == "match":
            pages.add((result["relativePath"], result["pageNumber"]))
    return pages


def baseline_pages(lines, paths):
    pages = set()
    for line in lines:
        name = os.path.basename(line)
        digest, page = name[: -len(".txt")].rsplit("_p", 1)
        pages.add((paths[digest], int(page)))
    return pages


def median_run(command, runs, **where):
    results = [streamed(command, **where) for _ in range(runs)]
    results.sort(key=lambda result: result[1])
    return results[len(results) // 2]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--data", default=os.path.join(tempfile.gettempdir(), "quillmark-search-bench"))
    parser.add_argument("--pdfs", type=int, default=2000)
    parser.add_argument("--pages", type=int, default=10)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    cli = os.path.abspath(args.cli)
    data = os.path.join(args.data, f"{args.pdfs}x{args.pages}")
    library = os.path.join(data, "library")
    if not os.path.isdir(library):
        subprocess.run([sys.executable, os.path.join(HERE, "generate.py"), library, "--pdfs", str(args.pdfs),
                        "--pages", str(args.pages)], check=True)
    with open(os.path.join(data, "targets.json")) as f:
        targets = json.load(f)
    pages = args.pdfs * args.pages
    home = os.path.join(data, "home")
    search = [cli, "library", "search", "--library", "bench", "--json"]
    rows = []

    def add(name, tool, measured, found, relevant):
        first, wall, cpu, peak, _ = measured
        precision, recall = scores(found, relevant)
        rows.append((name, tool, first, wall, pages / wall, cpu, peak, precision, recall, index_run.load()))

    env = index_run.fresh_library(cli, library, home)
    measured = streamed([*search, "Harrington"], env)
    add("exact, not indexed", "quillmark-cli library search", measured, our_pages(measured[4]), relevant_pages(targets, "Harrington"))
    shutil.rmtree(os.path.join(library, "QUILLMARK_CACHE"))
    started = time.perf_counter()
    subprocess.run([cli, "library", "index", "bench"], env=env, check=True, stdout=subprocess.DEVNULL)
    print(f"library index: {time.perf_counter() - started:.1f} s", file=sys.stderr)
    paths = export_pages(library, os.path.join(data, "pages"))

    for kind, query, name, baselines in QUERIES:
        relevant = relevant_pages(targets, name)
        measured = median_run([*search, query], args.runs, env=env)
        add(kind, "quillmark-cli library search", measured, our_pages(measured[4]), relevant)
        for baseline in baselines:
            where = {"cwd": os.path.join(data, "pages")}
            command = [*baseline, "."] if baseline[0] != "tre-agrep" else ["sh", "-c", " ".join(baseline) + " -- *"]
            measured = median_run(command, args.runs, **where)
            add(kind, " ".join(baseline[:-2] if baseline[0] != "tre-agrep" else baseline[:-1]), measured,
                baseline_pages(measured[4], paths), relevant)

    print(f"{args.pdfs} PDFs, {pages} pages, {len(targets)} plants; median of {args.runs} runs (the unindexed run once)\n")
    print("| query | tool | first s | end s | pages/s | CPU s | peak MB | ours / this | precision | recall | load |")
    print("|---|---|---|---|---|---|---|---|---|---|---|")
    ours = {}
    for name, tool, first, wall, rate, cpu, peak, precision, recall, after in rows:
        if tool.startswith("quillmark"):
            ours[name] = rate
        ratio = "" if tool.startswith("quillmark") else f"{ours[name] / rate:.2f}"
        print(f"| {name} | {tool} | {first:.2f} | {wall:.2f} | {rate:.0f} | {cpu:.1f} | {peak:.0f} | {ratio} | "
              f"{precision:.3f} | {recall:.3f} | {after:.2f} |")


if __name__ == "__main__":
    main()
