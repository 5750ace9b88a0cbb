#!/usr/bin/env python3
"""Syllable rates at the device output, per source and speed.

Each source is spoken by kirano-say with a private Kirano.ini, through SDL's
disk driver (16-bit mono at 48000 Hz); message clips are read from the voice
pack as the player would pick them (the rapido/ version when the speed's
CORTAFALA is on). The rate is the text's syllables over the time from the
first to the last sample above -40 dBFS: the texts hold no punctuation, so
no sentence pause is counted.

  python3 bench/speeds/rates.py BUILD [--ini FILE] [--engines]
"""
import argparse
import array
import os
import re
import subprocess
import sys
import tempfile
import wave
from concurrent.futures import ThreadPoolExecutor

RATE = 48000
AUDIBLE = 32768 * 10 ** (-40 / 20)

# (source, text, syllables counted by hand)
SAID = [
    ("unit voice", "quer abandonar o jogo agora", 11),
    ("unit voice", "a linha está completa e a coluna também", 15),
    ("unit voice", "o tabuleiro tem nove quadrados pequenos", 14),
    ("number words", "1250 37 908", 20),
    ("signs", "% * + / =", 12),
]
VOWELS = "aeiouáéíóúâêôãõàü"


def last_audible(samples):
    for i in range(len(samples) - 1, -1, -1):
        if abs(samples[i]) > AUDIBLE:
            return i
    return -1


def span(samples, rate):
    first = next((i for i, v in enumerate(samples) if abs(v) > AUDIBLE), None)
    if first is None:
        return 0.0
    return (last_audible(samples) + 1 - first) / rate


def syllables(text):
    """Vowel groups of a Portuguese text; a glide i/u next to a vowel joins it."""
    words = re.findall(r"[a-záéíóúâêôãõàüç]+", text.lower())
    count = 0
    for w in words:
        count += len(re.findall(r"[aeiouáéíóúâêôãõàü]+", w))
        # hiatus in common endings: "ia", "ea", "oa" split in two syllables
        count += len(re.findall(r"[íú][aeo]|e[ao]|oa|i[aoe]s?$", w))
    return count


DISPLAY = [""]
POOL = ThreadPoolExecutor(5)
EXTRA = [""]  # --try: keys laid over the shipped ones, to try values


def start_xvfb():
    """A private X display for the console window; returns the process."""
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "640x480x24",
                             "-nolisten", "tcp"], pass_fds=(w,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        DISPLAY[0] = ":" + f.readline().strip()
    return proc


def write_ini(folder, speed, ini_text, engine):
    cfg = os.path.join(folder, "Kirano")
    os.makedirs(cfg, exist_ok=True)
    with open(os.path.join(cfg, "Kirano.ini"), "w", encoding="cp1252") as f:
        # Only the keys that differ: the shipped Kirano.ini stays the fallback.
        f.write(EXTRA[0] + "\n[TRADUTOR]\nVELOCIDADE=%d\n" % speed)
        if engine:
            kind, rate = engine
            f.write("SAPI=Sim\n[SERVFALA]\nTIPOSAPI=%d\nVELOCIDADE=%d\n" % (kind, rate))


def say(build, text, speed, ini_text, engine=None):
    with tempfile.TemporaryDirectory() as tmp:
        write_ini(tmp, speed, ini_text, engine)
        raw = os.path.join(tmp, "out.raw")
        env = dict(os.environ, DISPLAY=DISPLAY[0], XDG_RUNTIME_DIR=tmp, XDG_CONFIG_HOME=tmp, HOME=tmp, SDL_AUDIODRIVER="disk",
                   SDL_DISKAUDIOFILE=raw, SDL_AUDIO_FREQUENCY=str(RATE))
        try:
            subprocess.run([os.path.join(build, "bin", "kirano-say"), "--", text], env=env,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=40, check=False)
        except subprocess.TimeoutExpired:
            return array.array("h")  # an engine that never answered
        data = array.array("h")
        if os.path.exists(raw):
            with open(raw, "rb") as f:
                data.frombytes(f.read())
        return data


def clip_seconds(path):
    with wave.open(path) as w:
        frames = w.readframes(w.getnframes())
        rate, width = w.getframerate(), w.getsampwidth()
    if width == 2:
        data = array.array("h")
        data.frombytes(frames)
    else:
        data = array.array("h", ((b - 128) * 256 for b in frames))
    return span(data, rate)


def ini_keys(text):
    keys, section = {}, ""
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith(";"):
            continue
        if line.startswith("["):
            section = line.strip("[]").upper()
        elif "=" in line and section == "SINTETIZADOR":
            k, v = line.split("=", 1)
            keys[k.strip().upper()] = v.strip()
    return keys


def on(value):
    return bool(value) and value[0].upper() != "N"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--ini")
    ap.add_argument("--engines", action="store_true")
    ap.add_argument("--try", dest="trial", help="an INI whose keys are laid over the shipped ones")
    o = ap.parse_args()
    if o.trial:
        with open(o.trial, encoding="cp1252") as f:
            EXTRA[0] = f.read()
    xvfb = start_xvfb()
    try:
        report(o)
    finally:
        xvfb.terminate()
        xvfb.wait()


def report(o):
    ini_path = o.ini or os.path.join(o.build, "share", "karumi", "Kirano.ini")
    if not os.path.exists(ini_path):
        ini_path = os.path.join(o.build, "etc", "Kirano.ini")
    with open(ini_path, encoding="cp1252") as f:
        ini_text = f.read()
    keys = ini_keys(ini_text)
    keys.update(ini_keys(EXTRA[0]))
    table = {}
    with open(os.path.join(os.path.dirname(__file__), "..", "..", "data", "mensagens.tsv"),
              encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or "\t" not in line:
                continue
            k, t = line.rstrip("\n").split("\t")[:2]
            table[k] = t
    game = os.path.join(o.build, "share", "karumi", "som", "quadrim")
    rows = []
    for n in range(1, 6):
        row = {}
        sums = {}
        spans = list(POOL.map(lambda item: span(say(o.build, item[1], n, ini_text), RATE), SAID))
        for (source, text, syl), s in zip(SAID, spans):
            sums.setdefault(source, [0, 0.0])
            sums[source][0] += syl
            sums[source][1] += s
        for source, (syl, s) in sums.items():
            row[source] = syl / s if s else 0.0
        fast = on(keys.get("CORTAFALA%d" % n, ""))
        boost = 1.5 if on(keys.get("RAPIDINHO%d" % n, "")) else 1.0
        folder = os.path.join(game, "rapido") if fast else game
        syl, seconds = 0, 0.0
        for k, t in table.items():
            path = os.path.join(folder, k + ".wav")
            if os.path.exists(path):
                syl += syllables(t)
                seconds += clip_seconds(path) / boost
        row["message clips"] = syl / seconds if seconds else 0.0
        rows.append(row)
    names = list(rows[0].keys())
    print("%-14s" % "source" + "".join("  speed %d" % n for n in range(1, 6)))
    for name in names:
        print("%-14s" % name + "".join("  %7.2f" % r[name] for r in rows))
    if o.engines:
        text = "quer abandonar o jogo agora a linha está completa e a coluna também"
        syl = 26
        for kind, label in ((3, "Velna"), (4, "espeak-ng")):
            line = "%-14s" % label
            rates = (-10, -5, 0, 5, 10)
            spans = POOL.map(lambda r: span(say(o.build, text, 3, ini_text, (kind, r)), RATE), rates)
            for rate, s in zip(rates, spans):
                line += "  %+3d:%5.2f" % (rate, syl / s if s else 0.0)
            print(line)


if __name__ == "__main__":
    sys.exit(main())
