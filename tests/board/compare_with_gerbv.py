#!/usr/bin/python3
"""Real boards against an independent renderer.

Every example board that Debian's gerbv package ships (Gerber and drill files from several
CAD tools) and gEDA pcb's example boards, exported with `pcb -x gerber`, are converted with
`gm720 board` and drawn by the driver at zoom 1 and 4, and rendered by gerbv at the same
--dpi and --origin (at four times the resolution, a pixel taken as copper where at least
half of its 16 samples are). The two pictures are compared pixel for pixel: the
intersection over union of their copper, and the largest distance from a pixel where they
disagree to the other renderer's copper, for the whole board and for each kind of object
(pads, tracks, arcs, regions, holes: the pixels within two of what that kind alone draws).
Each figure is held against tests/board/gerbv_agreement.txt; a run of the driver that
records a violation fails too. The boards are taken from the packages at test time; where
gerbv or pcb is not installed, the test is skipped (status 77).

  compare_with_gerbv.py --gm720 BUILD/gm720 [--image-compare BUILD/gm720-image-compare]
                        [--kept FILE] [--update] [--board NAME]... [--work DIR]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

import numpy as np
from PIL import Image

GERBV = "/usr/share/doc/gerbv/examples"
PCB = "/usr/share/doc/pcb-common/examples"

# name: (Gerber file, drill files), under gerbv's examples; "pcb:" boards are exported first,
# "repo:" files are this project's own.
BOARDS = {
    "am-test": ("am-test/am-test.gbx", []),
    "amacro-ref": ("amacro-ref/jj1.grb", ["amacro-ref/jj1.drl"]),
    "amacro-full": ("amacro-ref/full-ex.grb", []),
    "cslk": ("cslk/cslk.gbx", []),
    "dan": ("dan/top.gbx", []),
    "dan-step-repeat": ("dan/top_sr.gbx", []),
    "eaglecad1": ("eaglecad1/top-cop.gbx", []),
    "ekf2": ("ekf2/l0.grb", ["ekf2/drill0.exc"]),
    "exposure": ("exposure/example.grb", []),
    "hellboard": ("hellboard/hellboard.front.gbr", ["hellboard/hellboard.plated-drill.cnc"]),
    "jj": ("jj/l1-1.grb", []),
    "mentor": ("Mentor-BoardStation/artwork_1.grb", []),
    "nollezappare": ("nollezappare/EtchLayer2Bottom.gdo", ["nollezappare/ThruHolePlated.ncd"]),
    "numpres": ("numpres/numpres.pcb.output_group1.grb", ["numpres/numpres.pcb.output_plated-drill.grb"]),
    "orcad": ("orcad/rs232_cm.top", ["orcad/thruhole.tap"]),
    "protel": ("protel-pnp/SE_SG_IF_V2.GTL", ["protel-pnp/SE_SG_IF_V2.TXT"]),
    "thermal": ("thermal/dsp.GP1", []),
    "trailing": ("trailing/cd1r2.1_sieb0.off", []),
    "uwe": ("uwe/example.gbr", []),
    "blinker": ("repo:examples/boards/blinker.gbr", ["repo:examples/boards/blinker.drl"]),
    "pcb-LED": ("pcb:LED", []),
    "pcb-LED2": ("pcb:LED2", []),
    "pcb-tut1": ("pcb:tut1", []),
}
KINDS = ["pads", "tracks", "arcs", "regions", "holes"]
ZOOMS = [1, 4]


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, **kw)


def board_files(name, work):
    gerber, drills = BOARDS[name]
    if gerber.startswith("pcb:"):
        base = gerber[4:]
        prefix = os.path.join(work, base)
        r = run(["pcb", "-x", "gerber", "--gerberfile", prefix, os.path.join(PCB, base + ".pcb")], timeout=120)
        if r.returncode != 0 or not os.path.exists(prefix + ".top.gbr"):
            raise RuntimeError(f"pcb -x gerber {base}.pcb failed: {r.stderr.strip()}")
        return prefix + ".top.gbr", [prefix + ".plated-drill.cnc"]
    def where(path):
        if path.startswith("repo:"):
            return os.path.join(os.path.dirname(__file__), "..", "..", path[5:])
        return os.path.join(GERBV, path)
    return where(gerber), [where(d) for d in drills]


def fitted_mapping(gm720, gerber, drills, work):
    calls = os.path.join(work, "fit.calls")
    r = run([gm720, "board", gerber, *sum((["--drill", d] for d in drills), []), "-o", calls])
    if r.returncode != 0:
        raise RuntimeError(f"gm720 board {gerber}: {r.stderr.strip()}")
    header = open(calls).read(2000)
    m = re.search(r"Mapping: ([0-9.]+) dpi, the screen's lower-left corner at \(([-0-9.e]+), ([-0-9.e]+)\) in", header)
    # gerbv reads an origin of at most about 20 characters: five decimals of an inch are
    # a hundredth of a pixel at the largest dpi here, and both programs get the same.
    return float(m.group(1)), round(float(m.group(2)), 5), round(float(m.group(3)), 5)


def gerbv_copper(gerber, drills, dpi, ox, oy, work):
    """gerbv's picture at four times the resolution, in four tiles (gerbv takes windows of at
    most 2048 pixels), a pixel copper where half its 16 samples are."""
    # The drills first: gerbv draws its first layer on top.
    colours = ["--foreground=#0000FFFF"] * len(drills) + ["--foreground=#FF0000FF"]
    full = np.zeros((1600, 2880), dtype=bool)
    for tx in range(2):
        for ty in range(2):  # ty 0 the lower half
            png = os.path.join(work, f"gerbv{tx}{ty}.png")
            r = run(["gerbv", "--export=png", "--window=1440x800", "--border=0", f"--dpi={4 * dpi:g}",
                     f"--origin={ox + tx * 360 / dpi:.5f}x{oy + ty * 200 / dpi:.5f}", "--background=#000000",
                     *colours, "-o", png, *drills, gerber], timeout=300)
            if r.returncode != 0 or not os.path.exists(png):
                raise RuntimeError(f"gerbv {gerber}: {r.stderr.strip()[-300:]}")
            rgb = np.asarray(Image.open(png).convert("RGB"), dtype=np.uint8)
            row = (1 - ty) * 800
            full[row:row + 800, tx * 1440:tx * 1440 + 1440] = (rgb[:, :, 0] > 127) & (rgb[:, :, 2] < 128)
    Image.fromarray((full.reshape(400, 4, 720, 4).sum(axis=(1, 3)) >= 8).astype(np.uint8) * 255).save(
        os.path.join(work, "gerbv-copper.png"))
    return full.reshape(400, 4, 720, 4).sum(axis=(1, 3)) >= 8


def driver_copper(gm720, gerber, drills, dpi, ox, oy, zoom, work, only=None):
    calls = os.path.join(work, f"z{zoom}{only or ''}.calls")
    pgm = calls + ".pgm"
    args = [gm720, "board", gerber, *sum((["--drill", d] for d in drills), []), f"--dpi={dpi:g}",
            f"--origin={ox:.5f},{oy:.5f}", "--zoom", str(zoom), "-o", calls]
    if only:
        args += ["--only", only]
    r = run(args)
    if r.returncode != 0:
        raise RuntimeError(f"gm720 board: {r.stderr.strip()}")
    r = run([gm720, "run", calls, "--pgm", pgm, "-q"])
    if r.returncode != 0:
        raise RuntimeError(f"gm720 run {calls} (status {r.returncode}): {r.stderr.strip()[:400]}")
    data = open(pgm, "rb").read()
    pixels = np.frombuffer(data[-720 * 400:], dtype=np.uint8).reshape(400, 720)
    return pixels != 0, calls


def dilate(mask, radius):
    out = mask.copy()
    for dy in range(-radius, radius + 1):
        for dx in range(-radius, radius + 1):
            if dx * dx + dy * dy <= radius * radius:
                out |= np.roll(np.roll(mask, dy, axis=0), dx, axis=1)
    return out


OFFSETS = sorted(((dx, dy) for dx in range(-24, 25) for dy in range(-24, 25)), key=lambda d: d[0] ** 2 + d[1] ** 2)


def largest_distance(pixels, copper):
    """The largest distance from a pixel of `pixels` to the nearest pixel of `copper` (at most 34)."""
    todo = pixels.copy()
    if not todo.any():
        return 0.0
    if not copper.any():
        return 34.0
    padded = np.pad(copper, 24)
    for dx, dy in OFFSETS:
        shifted = padded[24 + dy:24 + dy + 400, 24 + dx:24 + dx + 720]
        found = todo & shifted
        todo &= ~found
        if not todo.any():
            return float(np.hypot(dx, dy))
    return 34.0


def agreement(ours, ref, region=None):
    """Over `region` (all the screen without one): the intersection over union, and the
    largest distance from a pixel there where the two disagree to the other's copper."""
    if region is None:
        region = np.ones_like(ours)
    a, b = ours & region, ref & region
    union = (a | b).sum()
    iou = 1.0 if union == 0 else (a & b).sum() / union
    dev = max(largest_distance(a & ~ref, ref), largest_distance(b & ~ours, ours))
    return float(iou), dev


def read_kept(path):
    kept = {}
    if os.path.exists(path):
        for line in open(path):
            if line.strip() and not line.startswith("#"):
                board, zoom, kind, iou, dev = line.split()
                kept[(board, int(zoom), kind)] = (float(iou), float(dev))
    return kept


def write_kept(path, figures):
    with open(path, "w") as f:
        f.write("# The agreement of gm720 board with gerbv, held by tests/board/compare_with_gerbv.py:\n"
                "# board, zoom, kind, the least intersection over union, the largest distance (pixels)\n"
                "# from a disagreeing pixel to the other renderer's copper. Written by --update from a\n"
                "# run, the union rounded down and the distance up, so that the same run passes.\n")
        for (board, zoom, kind), (iou, dev) in sorted(figures.items()):
            f.write(f"{board} {zoom} {kind} {np.floor(iou * 1000) / 1000:.3f} {np.ceil(dev * 100 - 1e-9) / 100:.2f}\n")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--gm720", required=True)
    p.add_argument("--image-compare")
    p.add_argument("--kept", default=os.path.join(os.path.dirname(__file__), "gerbv_agreement.txt"))
    p.add_argument("--update", action="store_true")
    p.add_argument("--board", action="append")
    p.add_argument("--work")
    a = p.parse_args()
    if shutil.which("gerbv") is None or not os.path.isdir(GERBV):
        print("gerbv and its examples are not installed (apt-get install gerbv): skipped")
        return 77
    names = a.board or list(BOARDS)
    if shutil.which("pcb") is None or not os.path.isdir(PCB):
        print("gEDA pcb and its examples are not installed (apt-get install pcb): its boards skipped")
        names = [n for n in names if not BOARDS[n][0].startswith("pcb:")]
    kept = read_kept(a.kept)
    figures, failures = {}, []
    for name in names:
        work = a.work and os.path.join(a.work, name) or tempfile.mkdtemp(prefix=f"gm720-board-{name}-")
        os.makedirs(work, exist_ok=True)
        try:
            gerber, drills = board_files(name, work)
            dpi, ox, oy = fitted_mapping(a.gm720, gerber, drills, work)
            ref = gerbv_copper(gerber, drills, dpi, ox, oy, work)
            line = [f"{name}: {dpi:g} dpi"]
            for zoom in ZOOMS:
                ours, calls = driver_copper(a.gm720, gerber, drills, dpi, ox, oy, zoom, work)
                figures[(name, zoom, "all")] = agreement(ours, ref)
                for kind in KINDS:
                    alone, _ = driver_copper(a.gm720, gerber, drills, dpi, ox, oy, zoom, work, kind)
                    if alone.any():
                        figures[(name, zoom, kind)] = agreement(ours, ref, dilate(alone, 2))
                iou, dev = figures[(name, zoom, "all")]
                line.append(f"zoom {zoom} IoU {iou:.3f} deviation {dev:.2f}")
                if a.image_compare:
                    r = run([a.image_compare, calls], timeout=1800)
                    if r.returncode != 0:
                        failures.append(f"{name}: the image differs from the hosted build: "
                                        f"{(r.stdout + r.stderr).strip()[-400:]}")
                    else:
                        line.append("the image the same")
            print(", ".join(line), flush=True)
        except (RuntimeError, subprocess.TimeoutExpired) as e:
            failures.append(f"{name}: {e}")
            continue
        finally:
            if not a.work:
                shutil.rmtree(work, ignore_errors=True)
    if a.update:
        # The boards not measured keep what they had.
        merged = {k: v for k, v in kept.items() if k[0] not in names}
        merged.update(figures)
        write_kept(a.kept, merged)
        print(f"wrote {a.kept}")
    else:
        for key, (iou, dev) in sorted(figures.items()):
            if key not in kept:
                failures.append(f"{key[0]} zoom {key[1]} {key[2]}: no kept figures (run with --update)")
                continue
            kiou, kdev = kept[key]
            if iou < kiou:
                failures.append(f"{key[0]} zoom {key[1]} {key[2]}: intersection over union {iou:.4f}, "
                                f"below the kept {kiou:.3f}")
            if dev > kdev + 1e-9:
                failures.append(f"{key[0]} zoom {key[1]} {key[2]}: largest deviation {dev:.2f} pixels, "
                                f"above the kept {kdev:.2f}")
        for key in kept:
            if key[0] in names and key not in figures:
                failures.append(f"{key[0]} zoom {key[1]} {key[2]}: kept, but not measured")
    for f in failures:
        print("FAIL", f)
    print(f"{len(names)} boards, {len(figures)} figures, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
