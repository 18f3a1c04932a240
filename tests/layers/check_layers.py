#!/usr/bin/env python3
"""The source folders are layers: platform/ below core/ below ui/. A file includes only from its own layer and the
ones below it, and the folders of a layer include each other in one direction only (no cycle)."""
import os
import re
import sys

LAYERS = ["platform", "core", "ui"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def folder_of(path):
    # "core/library/Picture.h" -> "core/library"; "platform/linux/X.h" -> "platform/linux"; "platform/X.h" -> "platform"
    return os.path.dirname(path)


def main(src):
    problems = []
    edges = {}
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".cpp", ".h", ".mm")):
                continue
            path = os.path.relpath(os.path.join(root, name), src)
            layer = path.split(os.sep)[0]
            if layer not in LAYERS:
                continue
            with open(os.path.join(src, path), encoding="utf-8") as f:
                text = f.read()
            for included in INCLUDE.findall(text):
                target_layer = included.split("/")[0]
                if target_layer not in LAYERS:
                    continue  # generated headers, a folder's own neighbours
                if LAYERS.index(target_layer) > LAYERS.index(layer):
                    problems.append(f"{path} includes {included}, a layer above its own")
                here, there = folder_of(path), folder_of(included)
                if here != there:
                    edges.setdefault(here, set()).add(there)
    # A cycle between folders: a depth-first search that meets a folder still on its path.
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                problems.append("folders include each other round: " + " -> ".join(trail + [node, nxt]))
            elif nxt not in state:
                visit(nxt, trail + [node])
        state[node] = "done"

    for node in sorted(edges):
        if node not in state:
            visit(node, [])
    for problem in problems:
        print(problem)
    if not problems:
        print(f"{sum(len(v) for v in edges.values())} includes between folders, all downwards")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
