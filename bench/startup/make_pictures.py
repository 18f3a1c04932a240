#!/usr/bin/python3
"""Makes the benchmark's pictures: a library of N small pictures, and photo-like 8K JPEGs."""
import os
import random
import shutil
import subprocess
import sys

def library(folder, count, seed_picture):
    images = os.path.join(folder, "Images")
    os.makedirs(images, exist_ok=True)
    random.seed(7)
    words = ["beach", "tree", "sunset", "Mountain", "lake", "city", "Forest", "river", "snow", "desert"]
    names = []
    for i in range(count):
        name = f"{random.choice(words)} {i:05d}.jpg"
        shutil.copyfile(seed_picture, os.path.join(images, name))
        names.append(name)
    # The list as the program saved it when it last ended: a library in use has one.
    with open(os.path.join(folder, "wallppr.txt"), "w", newline="") as saved:
        saved.writelines(f"{name}\r\n" for name in sorted(names, key=str.casefold))

if __name__ == "__main__":
    library(sys.argv[1], int(sys.argv[2]), sys.argv[3])
