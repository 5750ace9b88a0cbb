#!/usr/bin/env python3
"""Scoring of the intelligibility benchmark: the text normaliser that the
reference and the listener's transcript both go through, word and character
error rates, and the report per voice and per kind of item.

Standard library only, so its test runs anywhere.

  score.py report WORKDIR CORPUS [--voices a,b] [--worst N]
"""
import re
import sys
import unicodedata

# ---- numbers as Portuguese words -------------------------------------------

UNITS = ["zero", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito", "nove",
         "dez", "onze", "doze", "treze", "catorze", "quinze", "dezesseis", "dezessete",
         "dezoito", "dezenove"]
TENS = ["", "", "vinte", "trinta", "quarenta", "cinquenta", "sessenta", "setenta",
        "oitenta", "noventa"]
HUNDREDS = ["", "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos",
            "seiscentos", "setecentos", "oitocentos", "novecentos"]
# (singular, plural) of each group of three digits above the units' group.
SCALES = [("", ""), ("mil", "mil"), ("milhão", "milhões"), ("bilhão", "bilhões"),
          ("trilhão", "trilhões")]


def _below_thousand(n):
    if n < 20:
        return UNITS[n]
    if n < 100:
        tens, unit = divmod(n, 10)
        return TENS[tens] + ("" if unit == 0 else " e " + UNITS[unit])
    if n == 100:
        return "cem"
    hundreds, rest = divmod(n, 100)
    return HUNDREDS[hundreds] + ("" if rest == 0 else " e " + _below_thousand(rest))


def number_words(n):
    """A whole number in words, as Brazilians say it (masculine)."""
    if n < 0:
        return "menos " + number_words(-n)
    if n < 1000:
        return _below_thousand(n)
    groups = []
    while n:
        n, g = divmod(n, 1000)
        groups.append(g)
    if len(groups) > len(SCALES):
        return " ".join(UNITS[int(d)] for d in str(n))
    parts = []  # (group value, words), highest first
    for level in range(len(groups) - 1, -1, -1):
        g = groups[level]
        if g == 0:
            continue
        if level == 0:
            words = _below_thousand(g)
        elif level == 1:
            words = "mil" if g == 1 else _below_thousand(g) + " mil"
        else:
            single, plural = SCALES[level]
            words = _below_thousand(g) + " " + (single if g == 1 else plural)
        parts.append((g, words))
    out = parts[0][1]
    for i in range(1, len(parts)):
        g, words = parts[i]
        last = i == len(parts) - 1
        # "e" before the last group when it is under a hundred or whole hundreds.
        out += (" e " if last and (g < 100 or g % 100 == 0) else " ") + words
    return out


def digits_words(text):
    """Digits said one by one (a code, a number with leading zeros)."""
    return " ".join(UNITS[int(d)] for d in text)


ORDINALS_M = ["", "primeiro", "segundo", "terceiro", "quarto", "quinto", "sexto",
              "sétimo", "oitavo", "nono", "décimo"]
MONTHS = ["", "janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho",
          "agosto", "setembro", "outubro", "novembro", "dezembro"]

# Written forms a listener may choose that say the same words.
ABBREVIATIONS = {
    "sr": "senhor", "sra": "senhora", "dr": "doutor", "dra": "doutora",
    "prof": "professor", "profa": "professora", "av": "avenida", "pág": "página",
    "pag": "página", "etc": "etcétera", "tel": "telefone", "nº": "número",
    "no": None,  # "no" is a word too: only "nº" is expanded
}
# After a number: units said in words.
UNITS_AFTER_NUMBER = {"km": "quilômetros", "kg": "quilos", "cm": "centímetros",
                      "m": "metros", "g": "gramas", "min": "minutos", "s": "segundos"}
# Spellings of one word, the reformed one kept.
VARIANTS = {
    "quatorze": "catorze", "benvindo": "bem vindo", "idéia": "ideia", "vôo": "voo", "enjôo": "enjoo",
    "lêem": "leem", "crêem": "creem", "uma": "um", "duas": "dois",
    "porcento": "por cento", "ok": "okay", "e-mail": "email", "wi-fi": "wifi",
    "whatsapp": "whatsapp", "youtube": "youtube",
}


def _money(match, unit_one, unit_many):
    whole = int(match.group(1).replace(".", ""))
    cents = int((match.group(2) or "0").ljust(2, "0")[:2])
    out = []
    if whole:
        out.append(number_words(whole) + " " + (unit_one if whole == 1 else unit_many))
    if cents:
        out.append(number_words(cents) + (" centavo" if cents == 1 else " centavos"))
    if not out:
        out.append("zero " + unit_many)
    return " " + " e ".join(out) + " "


def _number(match):
    text = match.group(0)
    if re.fullmatch(r"\d{1,3}(\.\d{3})+", text):
        return " " + number_words(int(text.replace(".", ""))) + " "
    groups = re.split(r"[.,]", text)
    if len(groups) > 2:
        # Digits listed with commas or dots between them.
        return " " + " ".join(_number_plain(g) for g in groups) + " "
    if "," in text:
        a, b = text.split(",", 1)
        return " " + _number_plain(a) + " vírgula " + _number_plain(b) + " "
    if "." in text:
        a, b = text.split(".", 1)
        return " " + _number_plain(a) + " ponto " + _number_plain(b) + " "
    return " " + _number_plain(text) + " "


def _number_plain(digits):
    if len(digits) > 1 and digits.startswith("0"):
        return digits_words(digits)
    return number_words(int(digits))


def normalize(text):
    """The words of a text, normalised: lower case, accents kept, signs and
    punctuation gone, numbers, dates, times, money and common abbreviations
    written as Portuguese words."""
    t = unicodedata.normalize("NFC", text).lower()
    t = t.replace("’", "'").replace("–", "-").replace("—", "-").replace("\u00a0", " ")
    t = t.replace("ü", "u")
    # Money before numbers.
    t = re.sub(r"r\$\s*(\d[\d.]*)(?:,(\d{1,2}))?(?:\s*mil\b)?",
               lambda m: _money(m, "real", "reais") if not m.group(0).rstrip().endswith("mil")
               else " " + number_words(int(m.group(1).replace(".", ""))) + " mil reais ", t)
    t = re.sub(r"us\$\s*(\d[\d.]*)(?:,(\d{1,2}))?", lambda m: _money(m, "dólar", "dólares"), t)
    t = re.sub(r"€\s*(\d[\d.]*)(?:,(\d{1,2}))?", lambda m: _money(m, "euro", "euros"), t)
    t = re.sub(r"(\d)\s*%", r"\1 por cento", t)
    # Times: 14h30, 12h15min, 7h, 10:21.
    t = re.sub(r"\b(\d{1,2})h(\d{2})(min)?\b",
               lambda m: f" {number_words(int(m.group(1)))} horas e "
                         f"{number_words(int(m.group(2)))}{' minutos' if m.group(3) else ''} ", t)
    t = re.sub(r"\b(\d{1,2})h\b", lambda m: f" {number_words(int(m.group(1)))} horas ", t)
    t = re.sub(r"\b(\d{1,2}):(\d{2})\b",
               lambda m: f" {number_words(int(m.group(1)))} e {number_words(int(m.group(2)))} ", t)
    # Dates: 05/01/2027, 31/03.
    def date(m):
        day, month = int(m.group(1)), int(m.group(2))
        if not 1 <= month <= 12:
            return m.group(0)
        out = f" {number_words(day)} de {MONTHS[month]}"
        if m.group(3):
            out += f" de {number_words(int(m.group(3)))}"
        return out + " "
    t = re.sub(r"\b(\d{1,2})/(\d{1,2})(?:/(\d{4}))?\b", date, t)
    # Ordinals up to the tenth.
    def ordinal(m):
        n = int(m.group(1))
        if not 1 <= n <= 10:
            return m.group(0)
        word = ORDINALS_M[n]
        return " " + (word[:-1] + "a" if m.group(2) == "ª" else word) + " "
    t = re.sub(r"\b(\d{1,2})\s*([ºª°])", ordinal, t)
    t = t.replace("nº", " número ")
    # A number and its unit.
    t = re.sub(r"(\d)\s*(km|kg|cm|min|m|g|s)\b",
               lambda m: m.group(1) + " " + UNITS_AFTER_NUMBER[m.group(2)], t)
    t = re.sub(r"(?:(?<=\s)|^)-(?=\d)", " menos ", t)
    t = re.sub(r"\d+(?:[.,]\d+)*", _number, t)
    words = []
    for w in re.split(r"[^\w'-]+|(?<!\w)[-']|[-'](?!\w)", t):
        w = w.strip("-'")
        if not w or w == "_":
            continue
        w = w.replace("_", " ")
        expanded = ABBREVIATIONS.get(w)
        w = expanded if expanded else w
        w = VARIANTS.get(w, w)
        for part in re.split(r"[-' ]+", w):
            part = VARIANTS.get(part, part)
            words.extend(p for p in part.split() if p)
    return words


# ---- error rates -------------------------------------------------------------

def edit_distance(ref, hyp):
    """Fewest substitutions, deletions and insertions that turn ref into hyp."""
    previous = list(range(len(hyp) + 1))
    for i, r in enumerate(ref, 1):
        current = [i] + [0] * len(hyp)
        for j, h in enumerate(hyp, 1):
            current[j] = min(previous[j] + 1, current[j - 1] + 1,
                             previous[j - 1] + (r != h))
        previous = current
    return previous[-1]


def item_errors(reference, hypothesis):
    """(word edits, reference words, character edits, reference characters)."""
    ref, hyp = normalize(reference), normalize(hypothesis)
    ref_chars, hyp_chars = " ".join(ref), " ".join(hyp)
    return (edit_distance(ref, hyp), len(ref), edit_distance(ref_chars, hyp_chars),
            len(ref_chars))


def capped(errors):
    """An item counts at most as wholly wrong: a listener that loops on a
    phrase it imagined must not outweigh the rest of the corpus."""
    we, w, ce, c = errors
    return min(we, w), w, min(ce, c), c


class Tally:
    def __init__(self):
        self.word_edits = self.words = self.char_edits = self.chars = self.items = 0

    def add(self, errors):
        we, w, ce, c = errors
        self.word_edits += we
        self.words += w
        self.char_edits += ce
        self.chars += c
        self.items += 1

    def wer(self):
        return 100.0 * self.word_edits / self.words if self.words else float("nan")

    def cer(self):
        return 100.0 * self.char_edits / self.chars if self.chars else float("nan")


# ---- files -------------------------------------------------------------------

def read_corpus(path):
    items = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            ident, kind, action, argument, expected = line.rstrip("\n").split("\t")
            items.append({"id": ident, "kind": kind, "action": action,
                          "argument": argument, "expected": expected})
    return items


def read_transcripts(path):
    out = {}
    try:
        with open(path, encoding="utf-8") as f:
            for line in f:
                parts = line.rstrip("\n").split("\t")
                if len(parts) >= 2:
                    out[parts[0]] = parts[1]
    except FileNotFoundError:
        pass
    return out


def report(workdir, corpus_path, voices, worst=20, out=sys.stdout):
    items = read_corpus(corpus_path)
    by_id = {i["id"]: i for i in items}
    kinds = []
    for i in items:
        if i["kind"] not in kinds:
            kinds.append(i["kind"])
    totals, per_kind, scored = {}, {}, {}
    for v in voices:
        heard = read_transcripts(f"{workdir}/transcripts/{v}.tsv")
        totals[v] = Tally()
        per_kind[v] = {k: Tally() for k in kinds}
        scored[v] = []
        for ident, hyp in heard.items():
            item = by_id.get(ident)
            if not item:
                continue
            e = item_errors(item["expected"], hyp)
            totals[v].add(capped(e))
            per_kind[v][item["kind"]].add(capped(e))
            scored[v].append((e[0] / max(e[1], 1), e[2] / max(e[3], 1), ident, hyp))
    w = max(len(v) for v in voices) if voices else 5
    print("error rates over the corpus, each item counted at most 100 % wrong", file=out)
    print(f"{'voice':<{w}}  items   WER %   CER %", file=out)
    for v in voices:
        t = totals[v]
        print(f"{v:<{w}}  {t.items:5d}  {t.wer():6.1f}  {t.cer():6.1f}", file=out)
    print(file=out)
    print("WER % per kind (CER % in brackets)", file=out)
    print("kind".ljust(14) + "".join(f"{v[:13]:>14}" for v in voices), file=out)
    for k in kinds:
        cells = []
        for v in voices:
            t = per_kind[v][k]
            cells.append(f"{t.wer():5.1f} ({t.cer():4.1f})" if t.items else "-")
        print(k.ljust(14) + "".join(f"{c:>14}" for c in cells), file=out)
    for v in voices:
        print(file=out)
        print(f"worst {worst} of {v}", file=out)
        for wr, cr, ident, hyp in sorted(scored[v], key=lambda s: (-s[0], -s[1], s[2]))[:worst]:
            item = by_id[ident]
            print(f"  {ident:<10} {100 * wr:5.0f}%  \"{item['expected']}\" -> \"{hyp}\"",
                  file=out)


def main(argv):
    if len(argv) >= 3 and argv[0] == "report":
        voices = []
        worst = 20
        rest = argv[3:]
        while rest:
            if rest[0] == "--voices":
                voices = [v for v in rest[1].split(",") if v]
                rest = rest[2:]
            elif rest[0] == "--worst":
                worst = int(rest[1])
                rest = rest[2:]
            else:
                raise SystemExit(f"unknown argument {rest[0]}")
        report(argv[1], argv[2], voices, worst)
        return 0
    if len(argv) == 2 and argv[0] == "normalize":
        print(" ".join(normalize(argv[1])))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
