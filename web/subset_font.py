#!/usr/bin/env python3
"""Writes the page's font: the TrueType font cut down to the characters the
app can show, as WOFF2.

    subset_font.py FONT.ttf OUT.woff2 REPO

The characters come from the data, so that a new text is covered without a
list to keep: every string of every JSON file under assets/ and scenes/, the
non-ASCII characters of the program's sources (texts still written in the
code) and of the page's own HTML and script, and printable ASCII, which
numbers, sizes and names need. The layout tables stay whole for what is
kept: the browser joins Arabic letters with the font's own contextual forms.
"""
import json
import pathlib
import sys

from fontTools import subset


def json_strings(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for key, item in value.items():
            yield key
            yield from json_strings(item)
    elif isinstance(value, list):
        for item in value:
            yield from json_strings(item)


def shown_characters(repo):
    chars = {chr(c) for c in range(0x20, 0x7F)}
    for folder in ("assets", "scenes"):
        for path in sorted((repo / folder).rglob("*.json")):
            with open(path, encoding="utf-8") as f:
                for text in json_strings(json.load(f)):
                    chars.update(text)
    sources = [p for p in (repo / "src").rglob("*") if p.suffix in (".cpp", ".h", ".js")]
    sources.append(repo / "web" / "index.html")
    for path in sorted(sources):
        chars.update(c for c in path.read_text(encoding="utf-8") if ord(c) > 0x7F)
    # Controls and marks of layout only: nothing to draw.
    return sorted(c for c in chars if c.isprintable() or c == "\u00a0")


def main():
    if len(sys.argv) != 4:
        sys.exit("usage: subset_font.py FONT.ttf OUT.woff2 REPO")
    font_path, out_path, repo = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3])
    options = subset.Options()
    options.flavor = "woff2"
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.hinting = False
    options.desubroutinize = True
    font = subset.load_font(font_path, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in shown_characters(repo)])
    subsetter.subset(font)
    subset.save_font(font, out_path, options)


if __name__ == "__main__":
    main()
