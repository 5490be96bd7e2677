#!/usr/bin/env python3
"""Writes the shipped printer definition files (*.PRT) from their readable
sources (*.src) in this folder.

A source holds the 31 items of a definition, one a line, in file order:

    NN  token token ...      # comment

NN is the item number (1 to 31, checked). Tokens are byte names (ESC, SI,
SO, DC2, DC4, NUL), decimal byte values (0 to 254) and 'text' for literal
characters; "-" alone is an empty item. Items 7 and 8 are decimal numbers
written as 'text'. A NUL is written as byte 255, which the program turns
back into 0 when it reads the file (a definition file cannot hold byte 0).

Items are written one a line with CR LF. An item that holds a comma, a CR or
an LF, or begins or ends with a blank or a tab, or begins with a double
quote, is written between double quotes.

Usage: make_prt.py [source.src ...]   (default: every *.src here)
"""
import pathlib
import shlex
import sys

NAMES = {"NUL": 0, "SI": 15, "SO": 14, "DC2": 18, "DC4": 20, "ESC": 27}


def item_bytes(tokens, where):
    out = bytearray()
    if tokens == ["-"]:
        return bytes(out)
    for t in tokens:
        if t in NAMES:
            value = NAMES[t]
            out.append(255 if value == 0 else value)
        elif len(t) >= 2 and t[0] == t[-1] == "'":
            out += t[1:-1].encode("cp437")
        elif t.isdigit():
            value = int(t)
            if not 0 < value < 255:
                sys.exit(f"{where}: byte {value} cannot stand in a definition (use NUL for 0)")
            out.append(value)
        else:
            sys.exit(f"{where}: unknown token {t}")
    return bytes(out)


def encode(item, where):
    needs_quotes = (
        any(b in item for b in b",\r\n")
        or item[:1] in (b" ", b"\t", b'"')
        or item[-1:] in (b" ", b"\t")
    )
    if not needs_quotes:
        return item
    if b'"' in item:
        sys.exit(f"{where}: an item that needs quotes cannot hold a double quote")
    return b'"' + item + b'"'


def build(source):
    items = []
    for lineno, line in enumerate(source.read_text(encoding="ascii").splitlines(), 1):
        lexer = shlex.shlex(line, posix=False)
        lexer.whitespace_split = True
        lexer.commenters = "#"
        lexer.quotes = "'"
        tokens = list(lexer)
        if not tokens:
            continue
        where = f"{source.name}:{lineno}"
        number = int(tokens[0])
        if number != len(items) + 1:
            sys.exit(f"{where}: item {len(items) + 1} expected, found {number}")
        items.append(encode(item_bytes(tokens[1:], where), where))
    if len(items) != 31:
        sys.exit(f"{source.name}: 31 items expected, found {len(items)}")
    return b"".join(item + b"\r\n" for item in items)


def main():
    here = pathlib.Path(__file__).resolve().parent
    sources = [pathlib.Path(a) for a in sys.argv[1:]] or sorted(here.glob("*.src"))
    for source in sources:
        target = source.with_suffix(".PRT")
        target.write_bytes(build(source))
        print(f"{target.name}: written")


if __name__ == "__main__":
    main()
