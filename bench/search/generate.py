#!/usr/bin/env python3
"""Writes a library for bench/search/run.py: the OCR'd-looking PDFs of bench/library-index, with
the target names of bench/grep planted in them, and targets.json saying where.

About one page in PLANT_EVERY holds a plant: Harrington or Maloney in one of the forms of
bench/grep (exact, a confusable misreading, a misreading and a lost letter, split by a stray
space; the form broken over a line break becomes a split, a placed OCR word cannot hold a line
break). Some exact plants are "Mr Harrington", and some Harrington plants are followed by
"and Maloney" (for the phrase and proximity queries). The base text is the same as
bench/library-index/generate.py writes for the same seed; the plants come from a second
random stream.

  generate.py OUT [--pdfs 2000] [--pages 10] [--seed 1]
"""

import argparse
import json
import os
import random
import runpy
import types

HERE = os.path.dirname(os.path.abspath(__file__))


def load(name, path):
    return types.SimpleNamespace(**runpy.run_path(os.path.join(HERE, "..", path), run_name=name))


# Both generators are called generate.py; each is loaded under a name of its own.
grep = load("grep_generate", "grep/generate.py")
library = load("library_generate", "library-index/generate.py")

PLANT_EVERY = 25
PLANT_FORMS = ["exact", "confusion", "two_slips", "split"]
WORDS_BEFORE_PLANT = 300  # a plant replaces one of the first this many words of its page


class Planter:
    """Puts at most one plant into the page being written, through the generator's word source."""

    def __init__(self, seed):
        self.rng = random.Random(seed * 7919 + 17)
        self.plants = []
        self.file = ""
        self.page = 0
        self.token = None
        self.countdown = 0
        self.words = library.ocr_word
        self.content = library.page_content

    def page_content(self, rng, printed=False):
        self.page += 1
        self.token = None
        if self.rng.random() < 1 / PLANT_EVERY:
            self.token = self.plan()
            self.countdown = self.rng.randrange(WORDS_BEFORE_PLANT)
        return self.content(rng, printed)

    def ocr_word(self, rng):
        word = self.words(rng)
        if self.token is not None:
            if self.countdown == 0:
                word, self.token = self.token, None
            self.countdown -= 1
        return word

    def plan(self):
        name = self.rng.choice(grep.TARGETS)
        form = self.rng.choice(PLANT_FORMS)
        token = grep.plant_form(name, form, self.rng)
        mr = form == "exact" and self.rng.random() < 0.5
        pair = name == "Harrington" and self.rng.random() < 0.3
        if mr:
            token = "Mr " + token
        if pair:
            token += " and " + grep.plant_form("Maloney", "exact", self.rng)
        self.plants.append({"file": self.file, "page": self.page, "name": name, "form": form, "mr": mr, "pair": pair})
        return token


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("out")
    parser.add_argument("--pdfs", type=int, default=2000)
    parser.add_argument("--pages", type=int, default=10)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    planter = Planter(args.seed)
    # write_pdf finds its helpers in the generator's own globals (runpy hands out a copy of them).
    hooks = library.write_pdf.__globals__
    hooks["page_content"] = planter.page_content
    hooks["ocr_word"] = planter.ocr_word
    rng = random.Random(args.seed)
    for n in range(args.pdfs):
        relative = f"{1850 + n % 40}/{library.MONTHS[n // 40 % 12]}/gazette-{n:05d}.pdf"
        os.makedirs(os.path.dirname(os.path.join(args.out, relative)), exist_ok=True)
        planter.file, planter.page = relative, 0
        library.write_pdf(os.path.join(args.out, relative), args.pages, rng)
    with open(os.path.join(args.out, "..", "targets.json"), "w") as f:
        json.dump(planter.plants, f, indent=2)
    print(f"{args.pdfs} PDFs, {args.pdfs * args.pages} pages, {len(planter.plants)} plants in {args.out}")


if __name__ == "__main__":
    main()
