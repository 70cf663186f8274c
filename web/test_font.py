#!/usr/bin/env python3
"""The site's font against the data: every character of every text the app
can show is in the cut-down font (none falls back to another font), and
every Arabic letter among them keeps the contextual forms the full font
gives it, which the browser joins the letters with.

    test_font.py --site build/web/site --font DejaVuSans.ttf --repo .

The texts are read here on their own terms, not by web/subset_font.py's
code: the strings of the JSON files under assets/ and scenes/, and the
string literals of the program's sources with a character beyond ASCII.
"""
import argparse
import json
import pathlib
import re
import sys

from fontTools.ttLib import TTFont

failed = 0


def check(what, ok, detail=""):
    global failed
    if ok:
        print(f"ok: {what}")
    else:
        failed += 1
        print(f"FAILED: {what}" + (f"\n{detail}" if detail else ""))


def data_texts(repo):
    def strings(value):
        if isinstance(value, str):
            yield value
        elif isinstance(value, dict):
            for item in value.values():
                yield from strings(item)
        elif isinstance(value, list):
            for item in value:
                yield from strings(item)

    for folder in ("assets", "scenes"):
        for path in sorted((repo / folder).rglob("*.json")):
            for text in strings(json.loads(path.read_text(encoding="utf-8"))):
                yield path.relative_to(repo), text


def source_texts(repo):
    literal = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
    for path in sorted((repo / "src").rglob("*.cpp")):
        for text in literal.findall(path.read_text(encoding="utf-8")):
            if any(ord(c) > 0x7F for c in text):
                yield path.relative_to(repo), text


# Forms by position in a word: the features the browser applies to Arabic.
ARABIC_FORMS = ("init", "medi", "fina")


def single_substitutions(font, tag):
    """Glyph -> glyph of the font's single substitutions under feature `tag`."""
    if "GSUB" not in font:
        return {}
    table = font["GSUB"].table
    mapping = {}
    for record in table.FeatureList.FeatureRecord:
        if record.FeatureTag != tag:
            continue
        for index in record.Feature.LookupListIndex:
            for sub in table.LookupList.Lookup[index].SubTable:
                if getattr(sub, "ExtSubTable", None) is not None:
                    sub = sub.ExtSubTable
                mapping.update(getattr(sub, "mapping", {}) or {})
    return mapping


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", required=True)
    parser.add_argument("--font", required=True, help="the full font the site's was cut from")
    parser.add_argument("--repo", required=True)
    args = parser.parse_args()
    repo = pathlib.Path(args.repo)
    site_font = pathlib.Path(args.site) / "fonts" / "DejaVuSans.woff2"
    if not site_font.is_file():
        check(f"the site's font is {site_font}", False)
        return 1
    font = TTFont(site_font)
    full = TTFont(args.font)
    check("the site's font is WOFF2", font.flavor == "woff2", f"flavor {font.flavor}")

    cmap = font.getBestCmap()
    full_cmap = full.getBestCmap()
    texts = list(data_texts(repo)) + list(source_texts(repo))
    check("texts were found in the data and the sources", len(texts) > 0)
    missing = {}
    shown = set()
    for where, text in texts:
        for c in text:
            if not c.isprintable() or ord(c) in (0x200E, 0x200F):
                continue
            shown.add(c)
            # What the full font lacks falls back in every build alike.
            if ord(c) not in cmap and ord(c) in full_cmap:
                missing.setdefault(c, str(where))
    check("every character the app shows is in the site's font", not missing,
          "\n".join(f"  U+{ord(c):04X} {c!r} from {where}" for c, where in sorted(missing.items())))

    arabic = sorted(c for c in shown if 0x0600 <= ord(c) <= 0x06FF and ord(c) in full_cmap)
    check("the texts have Arabic letters to join", len(arabic) > 0)
    lost = []
    for tag in ARABIC_FORMS:
        full_forms = single_substitutions(full, tag)
        forms = single_substitutions(font, tag)
        for c in arabic:
            if full_cmap[ord(c)] in full_forms and cmap.get(ord(c)) not in forms:
                lost.append(f"  {tag} of U+{ord(c):04X} {c}")
    check("every Arabic letter shown keeps its initial, medial and final forms", not lost, "\n".join(lost))
    # Lam with alef is one required ligature: the font's rule stays.
    ligatures = []
    if "GSUB" in font:
        ligatures = [r.FeatureTag for r in font["GSUB"].table.FeatureList.FeatureRecord]
    if "\u0644" in arabic and "\u0627" in arabic:
        check("the lam-alef ligature (rlig) stays", "rlig" in ligatures, f"features {sorted(set(ligatures))}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
