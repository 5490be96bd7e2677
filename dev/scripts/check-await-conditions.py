#!/usr/bin/env python3
"""Fails on a co_await inside the condition of an if, while, for or switch,
or as the operand of !, == or !=, anywhere below src/.

GCC 12 loses the awaiting coroutine in some of these forms (it is never
resumed, or the program crashes), while other compilers are right. The
awaited result is held in a variable first, and the variable tested.

  check-await-conditions.py [SOURCE ROOT]
"""
import os
import re
import sys

root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
src = os.path.join(root, "src")


def strip(text):
    """The text with comments and string and character literals blanked."""
    text = re.sub(r"//[^\n]*", lambda m: " " * len(m.group()), text)
    text = re.sub(r"/\*.*?\*/", lambda m: re.sub(r"[^\n]", " ", m.group()), text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', lambda m: '"' + " " * (len(m.group()) - 2) + '"', text)
    return re.sub(r"'(\\.|[^'\\\n])*'", lambda m: "'" + " " * (len(m.group()) - 2) + "'", text)


def conditions(text):
    """(offset, condition text) of every if, while, for and switch."""
    for m in re.finditer(r"\b(if|while|for|switch)\s*\(", text):
        depth, i = 1, m.end()
        while i < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[i], 0)
            i += 1
        yield m.start(), text[m.end() : i - 1]


def awaits_compared_or_negated(text):
    """Offsets of the co_awaits negated by ! or whose awaited value is
    compared with == or !=."""
    for m in re.finditer(r"\bco_await\b", text):
        before = text[: m.start()].rstrip()
        while before.endswith("("):
            before = before[:-1].rstrip()
        if before.endswith("!"):
            yield m.start()
            continue
        # The awaited expression: names, member accesses and balanced
        # brackets; then what follows it.
        i = m.end()
        while i < len(text):
            while i < len(text) and text[i].isspace():
                i += 1
            if i < len(text) and text[i] in "([":
                depth, close = 1, {"(": ")", "[": "]"}[text[i]]
                open_, i = text[i], i + 1
                while i < len(text) and depth:
                    depth += (text[i] == open_) - (text[i] == close)
                    i += 1
                continue
            n = re.match(r"(\.|->|::)?\s*[A-Za-z_]\w*", text[i:])
            if n and (n.group(1) or text[i].isalpha() or text[i] == "_"):
                i += n.end()
                continue
            break
        if re.match(r"\s*\)*\s*[!=]=", text[i:]):
            yield m.start()


faults = []
for folder, _, files in os.walk(src):
    for name in sorted(files):
        if not name.endswith((".cpp", ".h")):
            continue
        path = os.path.join(folder, name)
        text = strip(open(path, encoding="utf-8", errors="replace").read())
        rel = os.path.relpath(path, root)
        for at, cond in conditions(text):
            if "co_await" in cond:
                faults.append(f"{rel}:{text.count(chr(10), 0, at) + 1}: co_await in a condition")
        for at in awaits_compared_or_negated(text):
            faults.append(f"{rel}:{text.count(chr(10), 0, at) + 1}: co_await compared or negated")
for f in sorted(set(faults)):
    print(f)
sys.exit(1 if faults else 0)
