#!/usr/bin/env python3
"""Plays every shipped location three ways (autopilot, never thinned, held thin) with the built
game and writes docs/locations.md: each location's length, time, world objects by kind, what the
autopilot ends with, and where the two plain ways of playing end, beside what the level
generator's model (docs/locations-model.json, written by serpent_levelgen) says.

Usage: tools/levelgen/locations_doc.py [build/bin/serpent]
"""
import json
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
GAME = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build/bin/serpent")
MODEL = os.path.join(ROOT, "docs/locations-model.json")
OUT = os.path.join(ROOT, "docs/locations.md")

WAYS = {
    "autopilot": None,
    "never thinned": "0.5 tap\n",
    "held thin": "0.5 tap\n0.8 press\n",
}


def play(level, way):
    with tempfile.TemporaryDirectory() as tmp:
        args = [GAME, "--headless", "--no-audio", "--level", str(level), "--play-levels", "1",
                "--seconds", "400", "--save-dir", os.path.join(tmp, "save"),
                "--report", os.path.join(tmp, "r.json")]
        if WAYS[way] is None:
            args.append("--autoplay")
        else:
            with open(os.path.join(tmp, "input.txt"), "w") as f:
                f.write(WAYS[way])
            args += ["--input", os.path.join(tmp, "input.txt")]
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen", ALSOFT_DRIVERS="null")
        subprocess.run(args, check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(tmp, "r.json")) as f:
            r = json.load(f)
    result = r["results"][0] if r["results"] else {"result": "none", "simSeconds": r["simSeconds"]}
    return result, r.get("snake", {})


def end_text(result, snake, modelled):
    if result["result"] == "win":
        got = "wins"
    else:
        got = "%s at %.0f m (%.1f s)" % (result["result"], snake.get("distance", 0), result["simSeconds"])
    said = "wins" if modelled is None else "loses at %.0f m" % modelled
    return got, said


def main():
    with open(MODEL) as f:
        model = json.load(f)
    jobs = [(i + 1, way) for i in range(len(model)) for way in WAYS]
    with ThreadPoolExecutor(max_workers=4) as pool:
        runs = dict(zip(jobs, pool.map(lambda j: play(*j), jobs)))

    lines = [
        "# The locations",
        "",
        "Written by `tools/levelgen/locations_doc.py` from runs of the built game (headless, a fresh",
        "save for every run); the model columns come from `serpent_levelgen`'s model",
        "(`docs/locations-model.json`). After the last location the game goes on at location %d."
        % (len(model) // 2),
        "",
        "| # | theme | teaches | length (m) | autopilot time (s) | segments / coins | never thinned: measured / model | held thin: measured / model | world objects |",
        "|---|---|---|---|---|---|---|---|---|",
    ]
    times = []
    for i, m in enumerate(model, start=1):
        auto, _ = runs[(i, "autopilot")]
        never, never_snake = runs[(i, "never thinned")]
        thin, thin_snake = runs[(i, "held thin")]
        times.append(auto["simSeconds"])
        n_got, n_said = end_text(never, never_snake, m["neverThinnedLosesAt"])
        t_got, t_said = end_text(thin, thin_snake, m["heldThinLosesAt"])
        lines.append("| %d | %s | %s | %.0f | %s %.1f | %s / %s | %s / %s | %s / %s | %s |" % (
            i, m["theme"], m["teaches"], m["length"], "" if auto["result"] == "win" else auto["result"].upper(),
            auto["simSeconds"], auto.get("segments", "-"), int(auto.get("coinsWon", 0)), n_got, n_said, t_got, t_said,
            m["objects"]))
    lines += ["", "## The curve", "", "Autopilot time per location, one `#` per 2 s:", "", "```"]
    for i, t in enumerate(times, start=1):
        lines.append("%2d %5.1f s %s" % (i, t, "#" * int(round(t / 2))))
    lines += ["```", ""]
    with open(OUT, "w") as f:
        f.write("\n".join(lines))
    print("wrote", OUT)


if __name__ == "__main__":
    main()
