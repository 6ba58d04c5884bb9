#!/usr/bin/env python3
"""Writes platform/ResourceIds.h, the names of the program's resources, from the resource texts that the
program loads (content/data/resources/*.txt, read as platform/resource/ResourceStore.cpp reads them). A resource
takes its name in its text, right after its number:

    string 1100 ErrorOpening "Error opening %s"
    dialog 2023 Movie 0 0 250 176 "Create movie" caption
      control edit 4066 MovieFile "" 76 28 110 12 tabstop group autohscroll
    skin 2027 ColourWell

and the header gives it as a constant of its kind: StringId::ErrorOpening, DialogId::Movie,
ControlId::MovieFile, SkinBitmapId::ColourWell (and MenuId, AcceleratorsId, CursorId, IconId, BitmapId).
A name is a word of letters and digits that starts with a capital. One name stands for one number of its
kind, and a number of a kind has one name; a control's number is its dialog's own, so the same number may
take another name in another dialog, and a name given in several dialogs is one number in all of them.
Resources the code does not name need none.

The header is written only when its text changes, so that a change to a text alone rebuilds nothing.
Problems are printed with their file and line, and the exit code is 1.

Usage: resource_ids.py RESOURCE_FOLDER OUTPUT_HEADER
"""
import os
import re
import sys

NAME = re.compile(r"^[A-Z][A-Za-z0-9]*$")
NUMBER = re.compile(r"^-?[0-9]+$")

# The kinds in the order the header gives them, with their namespace.
KINDS = [
    ("string", "StringId", "String"),
    ("menu", "MenuId", "Menu"),
    ("accelerators", "AcceleratorsId", "Accelerators"),
    ("dialog", "DialogId", "Dialog"),
    ("control", "ControlId", "Control"),
    ("cursor", "CursorId", "Cursor"),
    ("icon", "IconId", "Icon"),
    ("bitmap", "BitmapId", "Bitmap"),
    ("skin", "SkinBitmapId", "SkinBitmap"),
]


class Problem(Exception):
    pass


def tokenize(text, source):
    """The tokens of a resource text as (text, quoted, line), as the program's own reader makes them."""
    tokens = []
    i, line, size = 0, 1, len(text)
    while i < size:
        c = text[i]
        if c == "\n":
            line += 1
            i += 1
        elif c.isspace():
            i += 1
        elif c == "#":
            while i < size and text[i] != "\n":
                i += 1
        elif c == '"':
            i += 1
            value = []
            while True:
                if i >= size or text[i] == "\n":
                    raise Problem(f"{source}:{line}: a quoted text does not end on its line")
                d = text[i]
                i += 1
                if d == '"':
                    break
                if d == "\\" and i < size:
                    e = text[i]
                    i += 1
                    value.append("\n" if e == "n" else "\t" if e == "t" else e)
                else:
                    value.append(d)
            tokens.append(("".join(value), True, line))
        else:
            start = i
            while i < size and not text[i].isspace() and text[i] != '"':
                i += 1
            tokens.append((text[start:i], False, line))
    return tokens


class Reader:
    """Walks the entries of one text and hands every named resource to found(kind, number, name, dialog,
    where)."""

    def __init__(self, tokens, source, found):
        self.tokens, self.source, self.found, self.pos = tokens, source, found, 0

    def where(self):
        line = self.tokens[min(self.pos, len(self.tokens) - 1)][2] if self.tokens else 0
        return f"{self.source}:{line}"

    def fail(self, what):
        raise Problem(f"{self.where()}: {what}")

    def at_end(self):
        return self.pos >= len(self.tokens)

    def take(self):
        if self.at_end():
            self.fail("the text ends inside an entry")
        token = self.tokens[self.pos]
        self.pos += 1
        return token

    def word(self, what):
        text, quoted, _ = self.take()
        if quoted:
            self.fail(f"{what} is expected here, not a quoted text")
        return text

    def number(self, what):
        text = self.word(what)
        if not NUMBER.match(text):
            self.fail(f"{what} is expected here, not {text!r}")
        return int(text)

    def quoted(self, what):
        text, quoted, _ = self.take()
        if not quoted:
            self.fail(f"{what} is expected here, in double quotes")
        return text

    def name(self, required=False):
        """The name after a number, on its line, when one stands there."""
        if not self.at_end():
            text, quoted, line = self.tokens[self.pos]
            if not quoted and line == self.tokens[self.pos - 1][2] and "A" <= text[:1] <= "Z":
                if not NAME.match(text):
                    self.fail(f"{text!r} is no name: a name is letters and digits, starting with a capital")
                self.pos += 1
                return text
        if required:
            self.fail("a skin picture needs its name")
        return None

    def rest_of_line(self, line):
        while not self.at_end() and self.tokens[self.pos][2] == line and not self.tokens[self.pos][1]:
            self.pos += 1

    def entries(self):
        while not self.at_end():
            where = self.where()
            kind = self.word("the kind of an entry")
            number = self.number("the number of an entry")
            line = self.tokens[self.pos - 1][2]
            name = self.name(required=kind == "skin")
            if kind not in {k for k, _, _ in KINDS} or kind == "control":
                raise Problem(f"{where}: unknown kind of entry {kind!r}")
            if name:
                self.found(kind, number, name, 0, where)
            if kind == "string":
                self.quoted("a string's text")
            elif kind in ("cursor", "icon", "bitmap"):
                self.quoted("an image's file")
                if kind == "cursor":
                    self.number("the cursor's hot spot")
                    self.number("the cursor's hot spot")
            elif kind == "menu":
                self.block(("popup",))
            elif kind == "accelerators":
                self.block(())
            elif kind == "dialog":
                self.dialog(number, line)

    def block(self, openers):
        """Past the "end" of a block, counting the blocks that open inside it."""
        depth = 1
        while depth > 0:
            text, quoted, _ = self.take()
            if not quoted and text == "end":
                depth -= 1
            elif not quoted and text in openers:
                depth += 1

    def dialog(self, dialog, line):
        for _ in range(4):
            self.number("the dialog's place and size")
        self.quoted("the dialog's caption")
        self.rest_of_line(line)
        while True:
            word = self.word("an entry of the dialog")
            if word == "end":
                return
            if word == "font":
                self.quoted("the font's family")
                self.number("the font's size")
            elif word == "control":
                self.word("the control's class")
                where = self.where()
                number = self.number("the control's number")
                control_line = self.tokens[self.pos - 1][2]
                name = self.name()
                if name:
                    if number == -1:
                        raise Problem(f"{where}: a control numbered -1 is one no code reaches; it takes no name")
                    self.found("control", number, name, dialog, where)
                self.quoted("the control's text")
                self.rest_of_line(control_line)
            else:
                self.fail(f"unknown entry {word!r} in a dialog")


def collect(folder):
    """Every named resource of the folder's texts: {kind: {name: (number, [dialogs], where)}}."""
    names = {kind: {} for kind, _, _ in KINDS}
    numbers = {}  # (kind, number, dialog) -> (name, where)
    problems = []

    def found(kind, number, name, dialog, where):
        known = names[kind].get(name)
        if known and known[0] != number:
            problems.append(f"{where}: {name} names {kind} {number}, but {known[2]} gave it to {kind} {known[0]}")
            return
        key = (kind, number, dialog)
        other = numbers.get(key)
        if other and other[0] != name:
            place = f" of dialog {dialog}" if kind == "control" else ""
            problems.append(f"{where}: {kind} {number}{place} is named {name}, but {other[1]} named it {other[0]}")
            return
        numbers[key] = (name, where)
        if known:
            if dialog not in known[1]:
                known[1].append(dialog)
        else:
            names[kind][name] = (number, [dialog], where)

    texts = sorted(f for f in os.listdir(folder) if f.endswith(".txt"))
    if not texts:
        problems.append(f"{folder}: holds no resource texts")
    for text in texts:
        path = os.path.join(folder, text)
        try:
            with open(path, encoding="utf-8") as source:
                Reader(tokenize(source.read(), path), path, found).entries()
        except Problem as problem:
            problems.append(str(problem))
        except OSError as error:
            problems.append(f"{path}: cannot be read: {error}")
    return names, problems


def header(names):
    out = [
        "// The names of the program's resources, made by the build from the resource texts",
        "// (content/data/resources/*.txt) with cmake/resource_ids.py. Do not edit: a resource takes its name",
        "// in its text, beside its number.",
        "#pragma once",
        "",
        "#include <array>",
        "#include <cstdint>",
        "",
    ]
    for kind, space, _ in KINDS:
        entries = sorted(names[kind].items(), key=lambda item: (item[1][0], item[0]))
        out.append(f"namespace {space} {{")
        out += [f"constexpr int32_t {name} = {number};" for name, (number, _, _) in entries]
        out += [f"}} // namespace {space}", ""]
    out += [
        "// Every name above with its kind and number, and the dialogs that hold a named control: what the",
        "// program's loaded resources must hold.",
        "enum class ResourceKind { " + ", ".join(label for _, _, label in KINDS) + " };",
        "",
        "struct ResourceName {",
        "    ResourceKind kind;",
        "    int32_t id;",
        "    const char* name;",
        "    int32_t dialog; // the dialog of a control; 0 for every other kind",
        "};",
        "",
    ]
    table = []
    for kind, space, label in KINDS:
        entries = sorted(names[kind].items(), key=lambda item: (item[1][0], item[0]))
        for name, (_, dialogs, _) in entries:
            for dialog in sorted(dialogs):
                table.append(f"    {{ResourceKind::{label}, {space}::{name}, \"{name}\", {dialog}}},")
    out += [f"inline constexpr std::array<ResourceName, {len(table)}> ResourceNames{{{{"] + table + ["}};", ""]
    return "\n".join(out)


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[-1])
        return 2
    folder, output = sys.argv[1], sys.argv[2]
    names, problems = collect(folder)
    if problems:
        print("The resource texts name their resources wrongly:")
        for problem in problems:
            print("  " + problem)
        return 1
    text = header(names)
    try:
        with open(output, encoding="utf-8") as existing:
            if existing.read() == text:
                return 0
    except OSError:
        pass
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    with open(output + ".new", "w", encoding="utf-8") as out:
        out.write(text)
    os.replace(output + ".new", output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
