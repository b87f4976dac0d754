#!/usr/bin/env python3
"""Times `quillmark-cli grep` beside ripgrep, ugrep and tre-agrep on the same generated files.

For each target name it runs an exact whole-word search (quillmark-cli `Name`, rg -i -w,
ugrep -i -w) and an approximate one (quillmark-cli `name~`, ugrep -Z2 -i -w, tre-agrep -2 -i -w),
each several times in turn, and prints the median wall time and the median CPU time (user +
system, which a busy shared machine disturbs less) as MB/s, the ratio of Quillmark's speed to
each baseline's by both, peak memory, and recall and precision on the planted targets
(bench/grep/generate.py writes them with the text). A reported line counts as a hit when a
planted target starts on it or, for a word hyphenated over a line break, ends on it.

  bench/grep/run.py --cli build/release/cli/quillmark-cli [--data DIR] [--runs 3]
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FORMS = ["exact", "confusion", "two_slips", "broken", "split"]


def commands(cli, files, name):
    lower = name.lower()
    return [
        ("exact", "quillmark-cli grep", [cli, "grep", name, "--json", *files]),
        ("exact", "rg -i -w", ["rg", "-i", "-w", "-n", "-H", "--no-heading", "--color=never", name, *files]),
        ("exact", "ugrep -i -w", ["ugrep", "-i", "-w", "-n", "-H", "--color=never", name, *files]),
        ("tolerant", "quillmark-cli grep ~", [cli, "grep", lower + "~", "--json", *files]),
        ("tolerant", "ugrep -Z2 -i -w", ["ugrep", "-Z2", "-i", "-w", "-n", "-H", "--color=never", lower, *files]),
        ("tolerant", "tre-agrep -2 -i -w", ["tre-agrep", "-2", "-i", "-w", "-n", "-H", lower, *files]),
    ]


def timed_run(command, output_path):
    """Wall seconds, CPU seconds (user + system) and peak memory (KiB) of one run. Times come from
    the clock and from the child's resource usage when it is reaped (/usr/bin/time's own figures
    round to 10 ms, too coarse for runs of a few tens of milliseconds); peak memory comes from
    /usr/bin/time, whose small process is the one that forks the tool, so Python's own memory does
    not count."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as timing, open(output_path, "wb") as out:
        start = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", timing.name, *command], stdout=out,
                                 stderr=subprocess.DEVNULL)
        _, _, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        return wall, usage.ru_utime + usage.ru_stime, int(timing.read().split()[-1])


def reported_lines(output_path, is_json):
    """(file name, line) of every reported match."""
    lines = set()
    with open(output_path, encoding="utf-8", errors="replace") as output:
        for row in output:
            if is_json:
                record = json.loads(row)
                if record.get("type") == "match":
                    lines.add((os.path.basename(record["file"]), record["line"]))
                continue
            found = re.match(r"^(.*?):(\d+):", row)
            if found:
                lines.add((os.path.basename(found.group(1)), int(found.group(2))))
    return lines


def score(lines, truth, name):
    """Recall per form and overall, and precision, of reported lines against the plants."""
    plants = [(file, plant) for file, placed in truth.items() for plant in placed if plant["name"] == name]
    accepted = {(file, line) for file, plant in plants for line in plant["lines"]}
    found = {form: [0, 0] for form in FORMS}
    for file, plant in plants:
        found[plant["form"]][1] += 1
        if any((file, line) in lines for line in plant["lines"]):
            found[plant["form"]][0] += 1
    recall = {form: hits / total for form, (hits, total) in found.items()}
    recall["all"] = sum(h for h, _ in found.values()) / max(1, sum(t for _, t in found.values()))
    precision = len(lines & accepted) / len(lines) if lines else 0.0
    return recall, precision


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", required=True, help="quillmark-cli of a Release build")
    parser.add_argument("--data", default=os.path.join(tempfile.gettempdir(), "quillmark-grep-bench"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--targets", nargs="+", default=["Harrington", "Maloney"])
    parser.add_argument("--one-file", action="store_true",
                        help="search one 50 MB file instead of 64 (its own --data folder, '-one' appended)")
    args = parser.parse_args()
    generate = [sys.executable, os.path.join(HERE, "generate.py")]
    if args.one_file:
        args.data += "-one"
        generate += ["--files", "1", "--megabytes", "50"]
    if not os.path.exists(os.path.join(args.data, "targets.json")):
        subprocess.run([*generate, args.data], check=True)
    with open(os.path.join(args.data, "targets.json"), encoding="utf-8") as source:
        truth = json.load(source)
    files = [os.path.join(args.data, name) for name in sorted(truth)]
    megabytes = sum(os.path.getsize(path) for path in files) / 1e6
    print(f"{len(files)} files, {megabytes:.1f} MB, median of {args.runs} runs each\n")
    header = (f"{'target':<11}{'search':<9}{'tool':<21}{'MB/s':>7}{'QM x':>6}{'cpuMB/s':>8}{'QM x':>6}"
              f"{'peakMB':>7}{'precision':>10}{'recall':>7}")
    print(header + "".join(f"{form:>10}" for form in FORMS) + f"{'load':>6}")
    for name in args.targets:
        runs = commands(os.path.abspath(args.cli), files, name)
        times = {tool: [] for _, tool, _ in runs}
        cpu_times = {tool: [] for _, tool, _ in runs}
        peaks = {tool: 0 for _, tool, _ in runs}
        outputs = {tool: os.path.join(tempfile.gettempdir(), f"qm-grep-bench-{len(tool)}-{i}.out")
                   for i, (_, tool, _) in enumerate(runs)}
        for _ in range(args.runs):  # interleaved, so a drift in machine speed hits every tool alike
            for _, tool, command in runs:
                seconds, cpu_seconds, peak = timed_run(command, outputs[tool])
                times[tool].append(seconds)
                cpu_times[tool].append(cpu_seconds)
                peaks[tool] = max(peaks[tool], peak)
        speed = {tool: megabytes / max(statistics.median(values), 1e-3) for tool, values in times.items()}
        cpu_speed = {tool: megabytes / max(statistics.median(values), 1e-3) for tool, values in cpu_times.items()}
        for kind, tool, _ in runs:
            ours = "quillmark-cli grep" if kind == "exact" else "quillmark-cli grep ~"
            recall, precision = score(reported_lines(outputs[tool], tool.startswith("quillmark")), truth, name)
            print(f"{name:<11}{kind:<9}{tool:<21}{speed[tool]:>7.1f}{speed[ours] / speed[tool]:>6.2f}"
                  f"{cpu_speed[tool]:>8.1f}{cpu_speed[ours] / cpu_speed[tool]:>6.2f}"
                  f"{peaks[tool] / 1024:>7.0f}{precision:>10.3f}{recall['all']:>7.3f}"
                  + "".join(f"{recall[form]:>10.3f}" for form in FORMS) + f"{os.getloadavg()[0]:>6.1f}")
    print("\nQM x: Quillmark's speed divided by the tool's (above 1: Quillmark is faster), by wall and by CPU time.")
    print("load: the one-minute load average as the row is printed, this run included.")


if __name__ == "__main__":
    main()
