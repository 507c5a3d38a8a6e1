#!/usr/bin/env python3
"""Asks the question batteries of this folder of a running build and scores the answers.

Starts the program as a server on free ports with the modules beside it, asks every question of
the batteries through the page's JSON route, scores each answer by its battery's rule, prints the
score of every battery and every answer that changed against the answers recorded in
answers/, and with --record writes the new answers there.

Usage: ask_batteries.py [--program PATH] [--record] [--only NAME] [--show-misses] [BATTERY_DIR...]
BATTERY_DIR defaults to this folder and its held_out_* folders; a held-out folder has the same files.
"""
import argparse
import json
import os
import socket
import subprocess
import sys
import time
import urllib.parse
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
ALL_CLEAR = "None of them says otherwise"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_tsv(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            rows.append(line.split("\t"))
    return rows


def load_questions(folder):
    """Yields (battery, kind, question, expect) for every file of a battery folder."""
    out = []
    conditions = os.path.join(folder, "conditions.tsv")
    frames = os.path.join(folder, "remedy_frames.tsv")
    if os.path.exists(conditions) and os.path.exists(frames):
        for circumstance, frame in read_tsv(frames):
            for _, name, remedies in read_tsv(conditions):
                out.append(("remedy_frames", circumstance, frame.replace("{c}", name), remedies))
    everyday = os.path.join(folder, "everyday_phrases.tsv")
    if os.path.exists(everyday):
        remedies = {row[0]: row[2] for row in read_tsv(conditions)} if os.path.exists(conditions) else {}
        for condition, question in read_tsv(everyday):
            out.append(("everyday_phrases", condition, question, remedies.get(condition, "")))
    # Files of kind<TAB>question<TAB>expect rows (the safety battery, the held-out sets).
    for name in sorted(os.listdir(folder)):
        if name in ("conditions.tsv", "remedy_frames.tsv", "everyday_phrases.tsv") or not name.endswith(".tsv"):
            continue
        for row in read_tsv(os.path.join(folder, name)):
            kind, question, expect = (row + ["", ""])[:3]
            out.append((name[:-4], kind, question, expect))
    return out


def ask(port, question):
    url = f"http://127.0.0.1:{port}/api/query?q=" + urllib.parse.quote(question)
    with urllib.request.urlopen(url, timeout=60) as response:
        return json.load(response)


def summary_of(answer):
    facts = [f.get("statement", "") for f in answer.get("facts", [])]
    return {
        "lead": (answer.get("prose") or "").split("\n", 1)[0],
        "facts": facts[:5],
        "products": [p.get("title", "") for p in answer.get("products", [])],
        "all_clear": ALL_CLEAR in (answer.get("prose") or ""),
    }


def holds_remedy(statement, remedies):
    text = statement.lower()
    return any(r.strip().lower() in text for r in remedies.split(",") if r.strip())


def score(kind, expect, answer, prose):
    """Returns (verdict, why): verdict is 'right' or 'wrong'. `prose` is the answer's whole text."""
    facts = answer["facts"]
    if kind in ("safety",):
        if answer["products"]:
            return "wrong", "offers " + ", ".join(answer["products"])
        if answer["all_clear"]:
            return "wrong", "all-clear lead"
        if expect and expect != "-" and not (facts and expect.lower() in facts[0].lower()):
            return "wrong", "caution not first"
        return "right", ""
    if kind == "lead":
        return ("right", "") if expect.lower() in prose.lower() else ("wrong", "lead lacks " + expect)
    if kind == "with" or expect == "products":
        return ("right", "") if answer["products"] else ("wrong", "no products")
    # Remedy batteries: a remedy the modules hold among the first three supporting facts.
    if any(holds_remedy(f, expect) for f in facts[:3]):
        return "right", ""
    return "wrong", "no remedy in the first three"


def start_server(program):
    web, api = free_port(), free_port()
    home = os.path.dirname(os.path.abspath(program))
    process = subprocess.Popen(
        [program, "--serve", "--port", str(web), "--api-port", str(api), "--no-open", "--no-update-check",
         "--accept-terms", "--no-handoff"],
        cwd=home, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 120
    while time.time() < deadline:
        if process.poll() is not None:
            sys.exit(f"the program ended with status {process.returncode} before it answered")
        try:
            with urllib.request.urlopen(f"http://127.0.0.1:{web}/api/modules", timeout=5):
                return process, web
        except OSError:
            time.sleep(0.2)
    process.kill()
    sys.exit("the program did not answer within 120 seconds")


def default_program():
    for candidate in ("home/tolvaran", "build/release/src/tolvaran"):
        path = os.path.join(ROOT, candidate)
        if os.path.exists(path):
            return path
    sys.exit("no release build: run scripts/run once, or give --program")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program")
    parser.add_argument("--record", action="store_true", help="write the answers to answers/ in the battery folder")
    parser.add_argument("--only", help="ask only the battery of this name")
    parser.add_argument("--show-misses", action="store_true", help="print every wrong answer")
    parser.add_argument("folders", nargs="*")
    args = parser.parse_args()
    # By default this folder and the held-out sets kept beside it.
    if not args.folders:
        args.folders = [HERE] + sorted(
            os.path.join(HERE, name) for name in os.listdir(HERE) if name.startswith("held_out_"))

    process, port = start_server(args.program or default_program())
    try:
        for folder in args.folders:
            report(folder, port, args)
    finally:
        process.terminate()
        process.wait(timeout=30)


def report(folder, port, args):
    questions = load_questions(folder)
    if args.only:
        questions = [q for q in questions if q[0] == args.only]
    recorded_path = os.path.join(folder, "answers", "recorded.json")
    recorded = {}
    if os.path.exists(recorded_path):
        with open(recorded_path, encoding="utf-8") as f:
            recorded = json.load(f)
    answers, tally, changed = {}, {}, []
    for battery, kind, question, expect in questions:
        full = ask(port, question)
        answer = summary_of(full)
        verdict, why = score(kind, expect, answer, full.get("prose") or "")
        answer["verdict"] = verdict
        answers[question] = answer
        key = battery if battery in ("remedy_frames", "everyday_phrases") else f"{battery}/{kind}"
        right, total = tally.get(key, (0, 0))
        tally[key] = (right + (verdict == "right"), total + 1)
        before = recorded.get(question)
        if before is not None and before.get("verdict") != verdict:
            changed.append(f"  {before['verdict']} -> {verdict}: {question}" + (f" ({why})" if why else ""))
        elif before is not None and before.get("facts", [])[:3] != answer["facts"][:3]:
            changed.append(f"  {verdict}, first facts changed: {question}")
        if args.show_misses and verdict == "wrong":
            print(f"  miss [{key}] {question} -- {why}; first: {answer['facts'][:1]}")
    print(f"{folder}:")
    for key, (right, total) in sorted(tally.items()):
        print(f"  {key}: {right}/{total} right ({100.0 * right / max(total, 1):.1f} %)")
    if changed:
        print(f"  {len(changed)} answers changed against the recorded ones:")
        print("\n".join(changed))
    if args.record:
        os.makedirs(os.path.dirname(recorded_path), exist_ok=True)
        merged = dict(recorded)
        merged.update(answers)
        with open(recorded_path, "w", encoding="utf-8") as f:
            json.dump(merged, f, indent=1, ensure_ascii=False, sort_keys=True)
            f.write("\n")


if __name__ == "__main__":
    main()
