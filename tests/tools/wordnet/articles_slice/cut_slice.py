#!/usr/bin/env python3
"""Cuts the article rules' slice of the WordNet 3.0 database out of Debian's wordnet-base.

usage: cut_slice.py <wordnet-dict-folder> <senses.txt> <out-folder>

senses.txt lists one noun sense a line, "word" for its first sense or "word offset"; '#' starts a
comment. The slice holds each sense, the other senses of its words, the synsets its pointers
reach, its broader terms up to the top, the other kinds of its broader terms and instances of its
classes, the glosses that use its words, its head word and its broader terms' words (at most CAP
and BROADER_CAP of each), and the nouns of FILE_NOUNS, so that the glosses' uses the article
rules count read about as they do in the whole database. Pointers to synsets outside the slice
are left out; index lines list the slice's senses only.
"""
import re
import sys
from pathlib import Path

CAP = 15  # glosses kept per word of a sense
BROADER_CAP = 3  # glosses kept per word of a broader term
KIN = 6  # other kinds or instances kept per broader term
# Lexicographer files whose nouns the rules read as a whole (mass_noun_files.h): so many of their
# one-sense nouns, defined counted ("a ...") or not, used in one to three glosses, are kept with
# those glosses.
FILE_NOUNS = {("05", False): 45, ("05", True): 30,   # noun.animal
              ("26", False): 45,                      # noun.state
              ("27", False): 45, ("27", True): 30}   # noun.substance
POS = {"n": "noun", "v": "verb", "a": "adj", "r": "adv"}
EXCEPTIONS = {"noun": "noun.exc", "verb": "verb.exc", "adj": "adj.exc", "adv": "adv.exc"}


def parse_data(path):
    synsets = {}
    for line in path.read_text(encoding="latin-1").splitlines():
        if line.startswith("  "):
            continue
        head, _, gloss = line.partition(" | ")
        t = head.split()
        offset, w_cnt = t[0], int(t[3], 16)
        words = [t[4 + 2 * i] for i in range(w_cnt)]
        at = 4 + 2 * w_cnt
        p_cnt = int(t[at])
        pointers = [t[at + 1 + 4 * i: at + 5 + 4 * i] for i in range(p_cnt)]
        for pointer in pointers:
            pointer.append("a" if pointer[2] == "s" else pointer[2])  # satellites are in data.adj
        rest = t[at + 1 + 4 * p_cnt:]
        synsets[offset] = {"t": t, "words": words, "pointers": pointers, "rest": rest, "gloss": gloss}
    return synsets


def licence(path):
    """The licence lines that open a WordNet file (two spaces first, which readers skip)."""
    lines = path.read_text(encoding="latin-1").splitlines()
    return "".join(l + "\n" for l in lines if l.startswith("  "))


def main():
    folder, senses_file, out = Path(sys.argv[1]), Path(sys.argv[2]), Path(sys.argv[3])
    data = {p: parse_data(folder / f"data.{s}") for p, s in POS.items()}
    index = {}
    for p, s in POS.items():
        for line in (folder / f"index.{s}").read_text(encoding="latin-1").splitlines():
            if line.startswith("  "):
                continue
            index[(p, line.split()[0])] = line
    keep = set()
    targets = []
    for line in senses_file.read_text().splitlines():
        line = line.split("#")[0].strip()
        if not line:
            continue
        parts = line.rsplit(" ", 1)
        if len(parts) == 2 and parts[1].isdigit():
            lemma, offset = parts[0], parts[1].zfill(8)
        else:
            lemma = line
            entry = index.get(("n", lemma.lower().replace(" ", "_")))
            if entry is None:
                sys.exit(f"no noun {lemma!r}")
            offset = entry.split()[-int(entry.split()[2])]
        if offset not in data["n"]:
            sys.exit(f"no noun synset {offset} for {lemma!r}")
        targets.append(offset)

    def add(pos, offset):
        keep.add((pos, offset))

    words = set()
    broader_words = set()
    for offset in targets:
        synset = data["n"][offset]
        add("n", offset)
        # The word's other senses, whose uses the glosses' may be ("copper" the metal).
        for w in synset["words"]:
            entry = index.get(("n", w.lower()))
            if entry:
                for other in entry.split()[-int(entry.split()[2]):]:
                    add("n", other)
        words.update(w.replace("_", " ") for w in synset["words"])
        for symbol, target, _, _, pos in synset["pointers"]:
            add(pos, target)
            if symbol in ("@", "@i"):
                broader_words.update(w.replace("_", " ") for w in data[pos][target]["words"])
                kin = [t for s, t, ps, _, _ in data[pos][target]["pointers"] if s in ("~", "~i") and ps == "n"]
                for other in kin[:KIN]:
                    add("n", other)
    # Broader terms up to the top, of every noun kept so far.
    todo = [o for p, o in keep if p == "n"]
    while todo:
        offset = todo.pop()
        for symbol, target, pos, _, _ in data["n"][offset]["pointers"]:
            if symbol in ("@", "@i") and pos == "n" and ("n", target) not in keep:
                add("n", target)
                todo.append(target)
    # Head words of nouns of several words ("down" of "swan's down", "cut" of "cut of pork").
    for w in list(words):
        head = w.split(" of ")[0].split(" ")[-1]
        words.add(head)
    glosses = [(p, o, s["gloss"]) for p in POS for o, s in data[p].items()]
    tokens = {}
    for p, o, g in glosses:
        for token in set(re.findall(r"[a-z][a-z-]*", g.lower())):
            tokens.setdefault(token, []).append((p, o))
    caps = {w: BROADER_CAP for w in broader_words}
    caps.update({w: CAP for w in words})
    for w in sorted(caps):
        flags = 0 if w[:1].isupper() else re.IGNORECASE
        pattern = re.compile(r"(?<![\w-])" + re.escape(w) + r"s?(?![\w-])", flags)
        first = re.findall(r"[a-z][a-z-]*", w.lower())
        candidates = set(tokens.get(first[0], []) + tokens.get(first[0] + "s", [])) if first else set()
        candidates = sorted(candidates, key=lambda use: ("nvar".index(use[0]), use[1]))
        found = [(p, o) for p, o in candidates if pattern.search(data[p][o]["gloss"])]
        for p, o in found[:caps[w]]:
            add(p, o)

    for (lex_file, counted), wanted in FILE_NOUNS.items():
        taken = 0
        for (ip, lemma), line in sorted(index.items()):
            t = line.split()
            if taken == wanted or ip != "n" or t[2] != "1" or "_" in lemma or not lemma.isalpha():
                continue
            offset = t[-1]
            gloss = data["n"][offset]["gloss"].lower().lstrip("(")
            if data["n"][offset]["t"][1] != lex_file or gloss.startswith(("a ", "an ", "one ")) != counted:
                continue
            uses = [u for u in tokens.get(lemma, []) if u != ("n", offset)]
            if 1 <= len(uses) <= 3:
                add("n", offset)
                for u in uses:
                    add(*u)
                taken += 1

    out.mkdir(parents=True, exist_ok=True)
    lemmas = set()
    for p, s in POS.items():
        lines = []
        for offset in sorted(o for ps, o in keep if ps == p):
            synset = data[p][offset]
            t = synset["t"]
            w_cnt = int(t[3], 16)
            kept = [ptr[:4] for ptr in synset["pointers"] if (ptr[4], ptr[1]) in keep]
            fields = t[: 4 + 2 * w_cnt] + [f"{len(kept):03d}"] + [x for ptr in kept for x in ptr] + synset["rest"]
            lines.append(" ".join(fields) + " | " + synset["gloss"])
            lemmas.update((p, re.sub(r"\(.*\)$", "", w).lower()) for w in synset["words"])
        (out / f"data.{s}").write_text(licence(folder / f"data.{s}") + "".join(l + "\n" for l in lines),
                                       encoding="latin-1")
        entries = []
        for (ip, lemma), line in sorted(index.items()):
            if ip != p:
                continue
            t = line.split()
            n = int(t[2])
            offsets = [o for o in t[-n:] if (p, o) in keep]
            if not offsets:
                continue
            p_cnt = int(t[3])
            symbols = t[4: 4 + p_cnt]
            tagged = min(int(t[5 + p_cnt]), len(offsets))
            entries.append(" ".join([t[0], p, str(len(offsets)), str(p_cnt)] + symbols +
                                    [str(len(offsets)), str(tagged)] + offsets) + "  ")
        (out / f"index.{s}").write_text(licence(folder / f"index.{s}") + "".join(l + "\n" for l in entries),
                                        encoding="latin-1")
        exceptions = folder / EXCEPTIONS[s]
        if exceptions.exists():
            rows = [l for l in exceptions.read_text(encoding="latin-1").splitlines()
                    if len(l.split()) > 1 and (p, l.split()[1]) in lemmas]
            (out / EXCEPTIONS[s]).write_text("".join(l + "\n" for l in rows), encoding="latin-1")
    (out / "senses").write_text("".join(o + "\n" for o in targets))
    # Tag counts of the senses' own words only, which name their entities (sense_uses.h).
    names = {w.lower() for o in targets for w in data["n"][o]["words"]}
    counts = [l for l in (folder / "cntlist.rev").read_text(encoding="latin-1").splitlines()
              if l.split("%")[0] in names]
    (out / "cntlist.rev").write_text("".join(l + "\n" for l in counts), encoding="latin-1")


if __name__ == "__main__":
    main()
