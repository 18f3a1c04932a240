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
    for i in range(count):
        name = f"{random.choice(words)} {i:05d}.jpg"
        shutil.copyfile(seed_picture, os.path.join(images, name))

if __name__ == "__main__":
    library(sys.argv[1], int(sys.argv[2]), sys.argv[3])
