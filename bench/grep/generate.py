#!/usr/bin/env python3
"""Writes OCR-like text files with planted target names, for bench/grep/run.py.

Seeded, so the same arguments always give the same files. The text is made of real words,
with the faults OCR leaves in old print: visually confusable letters (rn for m, cl for d, ...),
words hyphenated over line breaks or split by a stray space, and junk tokens between words.
Into it go the targets, each in five forms; their places are written to targets.json:

  exact       the name as printed              Harrington
  confusion   one confusable-letter misreading  Harrington -> Hamington (rr read as m)
  two_slips   a misreading and a lost letter    Harrington -> Hamngton
  broken      hyphenated over a line break      Harring-\\nton
  split       a stray space inside the word     Harr ington
"""

import argparse
import json
import os
import random

WORDS = """the of and to in a is that for it as was with be by on not he this are or his from at which
but have an they you were her she there been one all we their has would when who will more no if out
so said what up its about into than them can only other new some could time these two may then do
first any my now such like our over man me even most made after also did many before must through
back years where much your way well down should because each just those people how too little state
good very make world still own see men work long get here between both life being under never day
same another know while last might us great old year off come since against go came right used take
three county court street church market parish estate farm cattle horses wheat barley acres rent
sale auction notice meeting council vessel harbour cargo steamer arrived departed passengers mail
letter widow daughter son married funeral deceased estate executor witness magistrate constable
police charged stealing sentenced months hard labour society annual dinner toast chairman members
committee school master teacher scholars prize hymn chapel minister sermon rev esq mr mrs miss
messrs lord lady sir honourable colonel captain lieutenant regiment militia volunteers parade
weather rain frost harvest price corn bushel quarter shilling pence pound guineas bank railway
station train line company shares dividend directors report election candidate votes polling
borough mayor alderman town hall lecture concert evening admission tickets respectable inhabitants
neighbourhood lately residence premises situate freehold leasehold tenant occupation valuable
""".split()

# Background names. Names within two edits of a target (Darlington, Mahoney) are left out: any
# approximate search must find them, so they would measure the corpus, not the tools.
SURNAMES = """Smith Jones Brown Taylor Wilson Davies Evans Thomas Johnson Roberts Walker Wright Robinson
Thompson White Hughes Edwards Green Hall Wood Harris Lewis Martin Jackson Clarke Clark Turner Hill
Scott Cooper Morris Ward Moore King Watson Baker Harrison Morgan Patel Young Allen Mitchell James
Anderson Phillips Lee Bell Parker Davis Kelly Carter Harper Hunter Huntington Harding Hastings
Pennington Remington Huntingdon Melody Moloch Penberthy Whitcomb Whitby
""".split()

TARGETS = ["Harrington", "Maloney"]
FORMS = ["exact", "confusion", "two_slips", "broken", "split"]

# A letter and the pair OCR reads for it, and the reverse; see the confusion table of the
# search language.
LETTER_TO_PAIR = {"m": ["rn", "rr", "ni", "in", "nn"], "n": ["ri"], "u": ["ii"], "d": ["cl"], "w": ["vv"], "h": ["li"]}
PAIR_TO_LETTER = {pair: letter for letter, pairs in LETTER_TO_PAIR.items() for pair in pairs}
JUNK = ["~", "|", ".,", "'", "ii", "-", "»", "l", "•", ";", "i.", "1"]


def confuse(word, rng):
    """One confusable misreading: a pair read as one letter, or a letter read as a pair."""
    lower = word.lower()
    options = [(i, 2, PAIR_TO_LETTER[lower[i:i + 2]]) for i in range(len(lower) - 1) if lower[i:i + 2] in PAIR_TO_LETTER]
    options += [(i, 1, pair) for i, c in enumerate(lower) if c in LETTER_TO_PAIR for pair in LETTER_TO_PAIR[c]]
    if not options:
        return word
    i, width, replacement = rng.choice(options)
    if i == 0 and word[0].isupper():
        replacement = replacement.capitalize()
    return word[:i] + replacement + word[i + width:]


def drop_letter(word, rng):
    i = rng.randrange(1, len(word) - 1)
    return word[:i] + word[i + 1:]


def plant_form(name, form, rng):
    """The text of one planted target (it may hold a line break or a space)."""
    if form == "exact":
        return rng.choice([name, name, name.upper()])
    if form == "confusion":
        return confuse(name, rng)
    if form == "two_slips":
        return drop_letter(confuse(name, rng), rng)
    cut = rng.randrange(3, len(name) - 2)
    return name[:cut] + ("-\n" if form == "broken" else " ") + name[cut:]


def noisy_word(rng):
    word = rng.choice(SURNAMES) if rng.random() < 0.08 else rng.choice(WORDS)
    if rng.random() < 0.1:
        word = word.capitalize()
    if rng.random() < 0.04:
        word = confuse(word, rng)
    if rng.random() < 0.08:
        word += rng.choice([",", ".", ";", ":"])
    return word


class Page:
    """Lines of about 70 characters; long words are hyphenated over the break now and then."""

    def __init__(self, rng):
        self.rng = rng
        self.lines = []
        self.current = []
        self.width = 0

    def add(self, token):
        if self.width + len(token.split("\n")[0]) > 70 and self.current:
            if len(token) > 6 and "\n" not in token and " " not in token and self.rng.random() < 0.15:
                cut = len(token) // 2
                self.current.append(token[:cut] + "-")
                self.break_line()
                token = token[cut:]
            else:
                self.break_line()
        self.current.append(token)
        self.width += len(token) + 1
        if "\n" in token:
            head, tail = token.rsplit("\n", 1)
            self.current[-1] = head
            self.break_line()
            self.current.append(tail)
            self.width = len(tail) + 1

    def break_line(self):
        self.lines.append(" ".join(self.current))
        self.current = []
        self.width = 0

    def line_number(self):
        """1-based number of the line the next token goes on (it may still wrap)."""
        return len(self.lines) + 1

    def text(self):
        if self.current:
            self.break_line()
        return "\n".join(self.lines) + "\n"


def write_file(path, size, plants, rng):
    """Writes about `size` bytes; returns the planted targets with their lines."""
    page = Page(rng)
    placed = []
    written = 0
    plant_at = sorted(rng.randrange(0, size) for _ in plants)
    queue = list(zip(plant_at, plants))
    while written < size:
        if queue and written >= queue[0][0]:
            _, (name, form) = queue.pop(0)
            token = plant_form(name, form, rng)
            if page.width + len(token.split("\n")[0]) > 70:
                page.break_line()
            line = page.line_number()
            page.add(token)
            lines = [line, line + 1] if "\n" in token else [line]
            placed.append({"name": name, "form": form, "text": token, "lines": lines})
            written += len(token) + 1
            continue
        token = rng.choice(JUNK) if rng.random() < 0.03 else noisy_word(rng)
        page.add(token)
        written += len(token) + 1
    with open(path, "w", encoding="utf-8") as out:
        out.write(page.text())
    return placed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out", help="folder to write into (created)")
    parser.add_argument("--megabytes", type=float, default=52)
    parser.add_argument("--files", type=int, default=64)
    parser.add_argument("--plants", type=int, default=160, help="per target and form")
    parser.add_argument("--seed", type=int, default=1850)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.out, exist_ok=True)
    plants = [(name, form) for name in TARGETS for form in FORMS for _ in range(args.plants)]
    rng.shuffle(plants)
    per_file = [plants[i::args.files] for i in range(args.files)]
    size = int(args.megabytes * 1_000_000 / args.files)
    truth = {}
    for index, file_plants in enumerate(per_file):
        name = f"page-{index:03d}.txt"
        truth[name] = write_file(os.path.join(args.out, name), size, file_plants, rng)
    with open(os.path.join(args.out, "targets.json"), "w", encoding="utf-8") as out:
        json.dump(truth, out, indent=2)


if __name__ == "__main__":
    main()
