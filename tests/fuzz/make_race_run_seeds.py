#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_race_run from meeting days made by pavu-sample.

Each seed is one byte choosing the meeting day's racecourse, the race-card file, the separator line and
the horse-record file (see fuzz_targets.h). Days are cut small: one or two races of a few runners, so
that the fuzzer's mutations fall on fields that are read.

    build/bin/pavu-sample --out DAYS --days 10 --seed 11 --runners 5 --reject-share 0.2
    build/bin/pavu-sample --out DAYS --days 2 --seed 5 --date 970105 --course 5,8
    python3 make_race_run_seeds.py DAYS corpus/fuzz_race_run
"""

import os
import sys

SEPARATOR = b"\n#HORSE-RECORDS#\n"
# Racecourse digit of the file name -> index in the racecourse table (札幌 … 小倉).
SELECTOR = {str(d): d - 1 for d in range(1, 10)}
SELECTOR["0"] = 9


def lines(path):
    with open(path, "rb") as f:
        data = f.read()
    out = data.split(b"\r\n")
    return out[:-1] if out and out[-1] == b"" else out


def runners(card_line):
    field = card_line[105:107].strip()
    return int(field) if field.isdigit() else 0


def races(card, horses):
    """(card line, its horse-record lines) for every race of a day."""
    at = 0
    for line in card:
        n = runners(line)
        yield line, horses[at:at + n]
        at += n


def seed(selector, chosen):
    card = b"".join(line + b"\r\n" for line, _ in chosen)
    horse = b"".join(h + b"\r\n" for _, hs in chosen for h in hs)
    return bytes([selector]) + card + SEPARATOR + horse


def main(days, out):
    os.makedirs(out, exist_ok=True)
    written = 0
    for name in sorted(os.listdir(days)):
        if not (name.startswith("R") and name.endswith(".JRA")):
            continue
        code = name[1:8]
        day = list(races(lines(os.path.join(days, name)), lines(os.path.join(days, "H" + name[1:]))))
        small = [race for race in day if 4 <= len(race[1]) <= 6]
        if small:
            with open(os.path.join(out, f"day-{code}-one-race"), "wb") as f:
                f.write(seed(SELECTOR[code[6]], small[:1]))
            written += 1
        pair = [race for race in day if 4 <= len(race[1]) <= 9][:2]
        if len(pair) == 2 and not small:
            with open(os.path.join(out, f"day-{code}-two-races"), "wb") as f:
                f.write(seed(SELECTOR[code[6]], pair))
            written += 1
    # The shapes of failure: no horse-record file, an empty race-card file, a race card of one empty line.
    for name, data in {
        "no-horse-record-file": bytes([4]) + b"96121555 01R\r\n",
        "empty-race-card": bytes([4]) + SEPARATOR,
        "empty-race-card-line": bytes([4]) + b"\r\n" + SEPARATOR,
    }.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        written += 1
    print(f"{written} seeds in {out}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
