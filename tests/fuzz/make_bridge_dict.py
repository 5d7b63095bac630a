#!/usr/bin/python3
"""Writes the bridge fuzz target's dictionary to the file given: the route
texts of the page's API modules (frontend/src/api) with the four methods, and
the JSON keys of the request records (app/dto and app/model)."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parents[2]
tokens = {"GET:", "POST:", "PUT:", "DELETE:", "selections", "all", "pageNum", "pageSize", "fileName", "fileData"}

for js in (root / "frontend/src/api").rglob("*.js"):
    for quote, url in re.findall(r"url:\s*(['`])(/[^'`]*)\1", js.read_text()):
        path = re.sub(r"\$\{[^}]*\}", "1", url).split("?")[0]
        tokens.add(path)
        for method in ("GET", "POST", "PUT", "DELETE"):
            tokens.add(method + ":" + path)
        tokens.update(s for s in path.split("/") if s)

for src in list((root / "app/dto").rglob("*.cpp")) + list((root / "app/model").rglob("*.cpp")):
    text = src.read_text()
    for name in re.findall(r"REC_(?:FIELD|KEY|EMBED)\(\s*\w+\s*,\s*(\w+)\s*\)", text):
        tokens.add(name[0].lower() + name[1:])
    tokens.update(re.findall(r"\.json\(\"([^\"]+)\"\)", text))


def quoted(token):
    return '"' + "".join(c if 32 <= ord(c) < 127 and c not in '"\\' else "\\x%02x" % ord(c)
                         for c in token.encode("utf-8").decode("latin-1")) + '"'


pathlib.Path(sys.argv[1]).write_text("".join(quoted(t) + "\n" for t in sorted(tokens)))
