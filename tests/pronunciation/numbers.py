#!/usr/bin/env python3
"""Writes the numeric block of reviewed.tsv (numbers, ordinals, percentages,
units, dates, times, money) from the sounds of the number words below, joined
as a Brazilian reads them, each item under a comment with its words. Run it and the block between the two "numeric"
marker lines of reviewed.tsv is replaced:

    python3 tests/pronunciation/numbers.py tests/pronunciation/reviewed.tsv
"""
import sys

# The sounds of each word, in the table's alphabet.
W = {
    "zero": "z 'E r u", "um": "'u~", "uma": "'u m 6", "dois": "d 'o j s",
    "duas": "d 'u 6 s", "três": "t r 'e j/- s", "quatro": "k w 'a t r u",
    "cinco": "s 'i~ k u", "seis": "s 'e j s", "sete": "s 'E tS i", "oito": "'o j t u",
    "nove": "n 'O v i", "dez": "d 'E j/- s", "onze": "'o~ z i", "doze": "d 'o z i",
    "treze": "t r 'e z i", "quatorze": "k w/- a t 'o R z i", "quinze": "k 'i~ z i",
    "dezesseis": "d/dZ e/i z e/i s 'e j s", "dezessete": "d/dZ e/i z e/i s 'E tS i",
    "dezoito": "d/dZ e/i z 'o j t u", "dezenove": "d/dZ e/i z e/i n 'O v i",
    "vinte": "v 'i~ tS i", "trinta": "t r 'i~ t 6", "quarenta": "k w a r 'e~ t 6",
    "cinquenta": "s i~ k w 'e~ t 6", "sessenta": "s e s 'e~ t 6",
    "setenta": "s e t 'e~ t 6", "oitenta": "o j t 'e~ t 6", "noventa": "n o v 'e~ t 6",
    "cem": "s 'e~ j", "cento": "s 'e~ t u", "duzentos": "d u z 'e~ t u s",
    "duzentas": "d u z 'e~ t 6 s", "trezentos": "t r e z 'e~ t u s",
    "trezentas": "t r e z 'e~ t 6 s", "quatrocentos": "k w ,a t r u s 'e~ t u s",
    "quinhentos": "k i J 'e~ t u s", "seiscentos": "s e j s 'e~ t u s",
    "setecentos": "s ,E/e tS i s 'e~ t u s", "oitocentos": ",o j t u s 'e~ t u s",
    "novecentos": "n ,O/o v i s 'e~ t u s", "mil": "m 'i w",
    "milhão": "m i L '6~ w", "milhões": "m i L 'o~ j s", "bilhão": "b i L '6~ w",
    "e": "i", "de": "dZ i", "do": "d u", "da": "d 6", "por": "p o/u R",
    "menos": "m 'e n u s", "vírgula": "v 'i R g u l 6", "cento_pc": "s 'e~ t u",
    "real": "X e 'a w", "reais": "X e 'a j s", "centavo": "s e~ t 'a v u",
    "centavos": "s e~ t 'a v u s", "dólar": "d 'O l a R", "dólares": "d 'O l a r i s",
    "euro": "'e w r u", "euros": "'e w r u s", "hora": "'O r 6", "horas": "'O r 6 s",
    "minuto": "m i n 'u t u", "minutos": "m i n 'u t u s", "meia": "m 'e j 6",
    "quilômetros": "k i l 'o~/o m e t r u s", "quilômetro": "k i l 'o~/o m e t r u",
    "quilos": "k 'i l u s", "quilo": "k 'i l u", "metros": "m 'E t r u s",
    "metro": "m 'E t r u", "centímetros": "s e~ tS 'i m e t r u s",
    "litros": "l 'i t r u s", "litro": "l 'i t r u", "graus": "g r 'a w s",
    "grau": "g r 'a w", "gramas": "g r '6~ m 6 s",
}
MONTHS = ["janeiro", "fevereiro", "março", "abril", "maio", "junho", "julho",
          "agosto", "setembro", "outubro", "novembro", "dezembro"]
W.update({
    "janeiro": "Z a n 'e j/- r u", "fevereiro": "f e v e r 'e j/- r u",
    "março": "m 'a R s u", "abril": "a b r 'i w", "maio": "m 'a j u",
    "junho": "Z 'u~/u J u", "julho": "Z 'u L u", "agosto": "a g 'o s t u",
    "setembro": "s e t 'e~ b r u", "outubro": "o w/- t 'u b r u",
    "novembro": "n o v 'e~ b r u", "dezembro": "d e z 'e~ b r u",
    "primeiro": "p r i m 'e j/- r u", "primeira": "p r i m 'e j/- r 6",
})
ORD_M = {1: "primeiro", 2: "segundo", 3: "terceiro", 4: "quarto", 5: "quinto",
         6: "sexto", 7: "sétimo", 8: "oitavo", 9: "nono", 10: "décimo",
         20: "vigésimo", 30: "trigésimo", 100: "centésimo"}
W.update({
    "segundo": "s e g 'u~ d u", "terceiro": "t e R s 'e j/- r u",
    "quarto": "k w 'a R t u", "quinto": "k 'i~ t u", "sexto": "s 'e s t u",
    "sétimo": "s 'E tS i m u", "oitavo": "o j t 'a v u", "nono": "n 'o~/o n u",
    "décimo": "d 'E s i m u", "vigésimo": "v i Z 'E z i m u",
    "trigésimo": "t r i Z 'E z i m u", "centésimo": "s e~ t 'E z i m u",
})

UNITS = ["zero", "um", "dois", "três", "quatro", "cinco", "seis", "sete", "oito",
         "nove", "dez", "onze", "doze", "treze", "quatorze", "quinze", "dezesseis",
         "dezessete", "dezoito", "dezenove"]
TENS = [None, None, "vinte", "trinta", "quarenta", "cinquenta", "sessenta",
        "setenta", "oitenta", "noventa"]
HUNDREDS = [None, "cento", "duzentos", "trezentos", "quatrocentos", "quinhentos",
            "seiscentos", "setecentos", "oitocentos", "novecentos"]
FEM = {"um": "uma", "dois": "duas", "duzentos": "duzentas", "trezentos": "trezentas"}


def below1000(n):
    """Words of 1..999."""
    if n == 100:
        return ["cem"]
    words = []
    h, rest = divmod(n, 100)
    if h:
        words.append(HUNDREDS[h])
    if rest:
        if words:
            words.append("e")
        if rest < 20:
            words.append(UNITS[rest])
        else:
            t, u = divmod(rest, 10)
            words.append(TENS[t])
            if u:
                words += ["e", UNITS[u]]
    return words


def joins_with_e(group):
    # The last group takes "e" only when below 100 or a round hundred.
    return group < 100 or group % 100 == 0


def number_words(n, feminine=False):
    if n == 0:
        return ["zero"]
    groups = []
    rest = n
    while rest:
        rest, g = divmod(rest, 1000)
        groups.append(g)
    words = []
    scales = [None, "mil", ("milhão", "milhões"), ("bilhão", "bilhões")]
    parts = []
    for i in reversed(range(len(groups))):
        g = groups[i]
        if not g:
            continue
        if i == 0:
            part = below1000(g)
        elif i == 1:
            part = (["mil"] if g == 1 else below1000(g) + ["mil"])
        else:
            one, many = scales[i]
            part = below1000(g) + [one if g == 1 else many]
        parts.append((i, g, part))
    for k, (i, g, part) in enumerate(parts):
        if k > 0 and k == len(parts) - 1 and i == 0 and joins_with_e(g):
            words.append("e")
        elif k > 0 and k == len(parts) - 1 and i == 1 and joins_with_e(g) and parts[k-1][0] >= 2:
            words.append("e")
        words += part
    if feminine:
        # the units and hundreds agree; "mil" and the scales do not
        out = []
        for idx, w in enumerate(words):
            nxt = words[idx + 1] if idx + 1 < len(words) else None
            if w in FEM and nxt not in ("milhão", "milhões", "bilhão"):
                out.append(FEM[w])
            else:
                out.append(w)
        words = out
    return words


VOICED_OR_VOWEL = set("aeiouáéíóúâêôãõhbdgvzmnlrj")  # h is silent


def sounds(words):
    out = []
    for i, w in enumerate(words):
        s = W[w]
        nxt = words[i + 1] if i + 1 < len(words) else None
        # a final s before a vowel or a voiced sound is voiced in connected speech
        if nxt and s.endswith(" s") and nxt[0] in VOICED_OR_VOWEL:
            s = s[:-2] + " s/z"
        out.append(s)
    return " | ".join(out)


# The alternatives the header of the table lists, written in by rule: a
# stressed e, i, o or u before m, n or nh nasal or oral; an a before the stress
# and before m, n or nh as a, 6 or 6~; an a after the stress and not last as a
# or 6; an i after the stress and before the last vowel as i or j.
VOW={'a','6','e','E','i','o','O','u','6~','e~','i~','o~','u~'}
NAS={'m','n','J'}
def opts(t): return t.lstrip("',").split('/')
def isv(t): return any(o in VOW for o in opts(t))
def transform_word(w):
    toks=w.split(' ')
    stress=[i for i,t in enumerate(toks) if t.startswith("'")]
    si=stress[0] if stress else None
    out=list(toks)
    for i,t in enumerate(toks):
        nxt=toks[i+1] if i+1<len(toks) else None
        nxt_is_nasal = nxt is not None and set(opts(nxt))<=NAS
        bare=t.lstrip("',"); pre=t[:len(t)-len(bare)]
        o=bare.split('/')
        # (b) a stressed e i o u before m n nh: nasal or oral
        if t.startswith("'") and nxt_is_nasal and len(o)==1 and o[0] in ('e','i','o','u','e~','i~','o~','u~'):
            v=o[0].rstrip('~'); out[i]=pre+v+'~/'+v
        # (c) pretonic a before m n nh: a, 6 or 6~
        elif si is not None and i<si and nxt_is_nasal and o==['a']:
            out[i]='a/6/6~'
        # post-tonic a not at the end
        elif si is not None and i>si and o==['a'] and i+1<len(toks) and any(isv(x) for x in toks[i+1:]):
            out[i]='a/6'
        # (a) a post-tonic i before a final vowel: vowel or glide
        elif si is not None and i>si and o==['i'] and nxt is not None and isv(nxt) and not nxt.startswith("'") \
             and all(not isv(x) for x in toks[i+2:]) :
            out[i]='i/j'
    return ' '.join(out)
def by_rule(exp):
    """The variants the table's header allows, put in as everywhere else."""
    return ' | '.join(transform_word(w) for w in exp.split(' | '))


REASONS = {}  # text -> the reviewed reason already in the table, kept


SPELLING = {"cento_pc": "cento"}


def line(kind, text, words, note=""):
    # the words as a comment above the item; the reason column is kept from
    # the review
    said = " ".join(SPELLING.get(w, w) for w in words)
    return (f"# {text} = {said}\n"
            f"{kind}\t{text}\t{by_rule(sounds(words))}\t{REASONS.get(text, '')}")


def dotted(n):
    s = str(n)
    groups = []
    while s:
        groups.insert(0, s[-3:])
        s = s[:-3]
    return ".".join(groups)


def block():
    out = []
    nums = list(range(0, 101)) + list(range(101, 1000, 37)) + \
        [200, 300, 400, 500, 600, 700, 800, 900, 110, 120, 199, 999] + \
        [1000, 1001, 1010, 1020, 1099, 1100, 1101, 1200, 1234, 1500, 1999, 2000,
         2001, 2010, 2020, 2024, 2025, 2026, 2100, 2500, 2501, 3000, 3333, 5000,
         9999, 10000, 10500, 12345, 20000, 21000, 100000, 100100, 101000, 123456,
         200000, 999999, 1000000, 1000001, 1001000, 1200000, 2000000, 2500000,
         1000000000]
    seen = set()
    for n in nums:
        if n in seen:
            continue
        seen.add(n)
        text = str(n) if n < 10000 else dotted(n)
        out.append(line("number", text, number_words(n)))
    # a number agrees with a feminine noun after it
    for n, noun, nsounds in [(1, "linha", "l 'i~/i J 6"), (2, "colunas", "k o l 'u n 6 s"),
                             (21, "linhas", "l 'i~/i J 6 s"), (2, "células", "s 'E l u l 6 s"),
                             (2, "horas", None), (200, "pessoas", "p e s 'o 6 s"),
                             (32, "casas", "k 'a z 6 s"), (1, "casa", "k 'a z 6")]:
        W.setdefault(noun, nsounds)
        out.append(line("number", f"{n} {noun}", number_words(n, True) + [noun]))
    for n in [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20, 30, 100]:
        out.append(line("number", f"{n}º", [ORD_M[n]], "ordinal"))
    for n, w in [(1, "primeira"), (2, "segunda"), (3, "terceira"), (10, "décima")]:
        W.setdefault("segunda", "s e g 'u~ d 6")
        W.setdefault("terceira", "t e R s 'e j/- r 6")
        W.setdefault("décima", "d 'E s i m 6")
        out.append(line("number", f"{n}ª", [w], "ordinal"))
    out.append(line("number", "21º", ["vigésimo", "primeiro"], "ordinal"))
    for n in [1, 5, 10, 25, 50, 75, 100, 12]:
        out.append(line("number", f"{n}%", number_words(n) + ["por", "cento_pc"]))
    out.append(line("number", "3,5", ["três", "vírgula", "cinco"]))
    out.append(line("number", "0,25", ["zero", "vírgula", "vinte", "e", "cinco"]))
    out.append(line("number", "-5", ["menos", "cinco"]))
    for n, u, one, many in [(5, "km", "quilômetro", "quilômetros"),
                            (1, "km", "quilômetro", "quilômetros"),
                            (2, "kg", "quilo", "quilos"), (10, "m", "metro", "metros"),
                            (30, "cm", "centímetros", "centímetros"),
                            (2, "l", "litro", "litros"), (20, "°C", "grau", "graus"),
                            (500, "g", "gramas", "gramas")]:
        w = number_words(n) + [one if n == 1 else many]
        out.append(line("number", f"{n} {u}", w, "unit"))
    # dates
    for d, m, y in [(25, 12, 2026), (1, 1, 2000), (7, 9, 1822), (15, 11, 1889),
                    (21, 4, 1960), (31, 12, 1999), (2, 2, 2002), (10, 10, 2010),
                    (13, 5, 1888), (12, 10, 2024), (29, 2, 2028), (30, 6, 2025),
                    (1, 3, 2026), (14, 7, 1789), (5, 8, 2016), (20, 1, 2001),
                    (11, 9, 2001), (24, 3, 1945), (8, 3, 2027), (16, 4, 1999),
                    (3, 6, 2030), (19, 7, 1994), (22, 8, 2100), (28, 10, 1500),
                    (6, 1, 2019), (17, 12, 2012), (4, 11, 2035), (9, 5, 2101)]:
        day = ["primeiro"] if d == 1 else number_words(d)
        w = day + ["de", MONTHS[m - 1], "de"] + number_words(y)
        out.append(line("date", f"{d:02d}/{m:02d}/{y}", w))
    for d, m in [(25, 12), (1, 5), (7, 9), (2, 11), (15, 8)]:
        day = ["primeiro"] if d == 1 else number_words(d)
        out.append(line("date", f"{d}/{m}", day + ["de", MONTHS[m - 1]]))
    # times
    W["hora_fem"] = W["hora"]
    for h, mi in [(14, 30), (9, 0), (1, 0), (12, 15), (0, 5), (23, 59), (8, 1), (21, 0),
                  (10, 45), (2, 20), (7, 30), (16, 40), (22, 22), (13, 10), (6, 50),
                  (18, 0), (11, 11), (20, 2)]:
        hw = number_words(h, True) if h else ["zero"]
        hw = hw + (["hora"] if h == 1 else ["horas"])
        if mi:
            hw = hw + ["e"] + number_words(mi) + (["minuto"] if mi == 1 else ["minutos"])
        text = f"{h}h{mi:02d}" if mi else f"{h}h"
        out.append(line("date", text, hw, "time of day"))
    # money
    for reais, cents in [(3, 50), (1, 0), (0, 50), (1000, 0), (2, 1), (10, 0), (1, 99),
                         (100, 0), (1234, 56), (0, 1), (5, 5), (2000000, 0), (21, 10),
                         (7, 25), (300, 0), (15, 90), (1100, 0), (2500, 50), (101, 1),
                         (99, 99), (1000000, 0), (12, 30), (200, 20), (40, 0)]:
        w = []
        if reais:
            w += number_words(reais)
            if reais >= 1000000 and reais % 1000000 == 0:
                w += ["de"]
            w += ["real" if reais == 1 else "reais"]
        if cents:
            if w:
                w += ["e"]
            w += number_words(cents) + ["centavo" if cents == 1 else "centavos"]
        text = f"R$ {dotted(reais)},{cents:02d}"
        out.append(line("money", text, w))
    for n, cur, one, many in [(10, "US$", "dólar", "dólares"), (1, "US$", "dólar", "dólares"),
                              (5, "€", "euro", "euros"), (20, "€", "euro", "euros")]:
        out.append(line("money", f"{cur} {n}", number_words(n) + [one if n == 1 else many]))
    # in a sentence
    W.update({"o": "u/o", "a": "a", "lugar": "l u g 'a R", "linha": "l 'i~/i J 6",
              "às": "a s", "hoje": "'o Z i", "é": "'E", "custa": "k 'u s t 6",
              "das": "d 6/a s", "casas": "k 'a z 6 s", "lugar_": "l u g 'a R"})
    out.append(line("number", "o 1º lugar", ["o", "primeiro", "lugar"]))
    out.append(line("number", "a 2ª linha", ["a", "segunda", "linha"]))
    out.append(line("number", "50% das casas",
                    number_words(50) + ["por", "cento_pc", "das", "casas"]))
    out.append(line("date", "às 9h", ["às", "nove", "horas"]))
    out.append(line("date", "hoje é 25/12/2026",
                    ["hoje", "é"] + number_words(25) + ["de", "dezembro", "de"] +
                    number_words(2026)))
    out.append(line("money", "custa R$ 3,50",
                    ["custa", "três", "reais", "e", "cinquenta", "centavos"]))
    return out


def main():
    path = sys.argv[1]
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    start = lines.index("# >>> numeric block, written by numbers.py")
    end = lines.index("# <<< numeric block")
    for old in lines[start + 1:end]:
        fields = old.split("\t")
        if len(fields) == 4:
            REASONS[fields[1]] = fields[3]
    lines[start + 1:end] = "\n".join(block()).split("\n")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()
