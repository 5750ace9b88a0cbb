#!/usr/bin/env python3
"""The intelligibility benchmark's scoring: the normaliser both texts go
through, the error rates and the report. Usage: intelligibility_score_test.py
BENCH_FOLDER (the folder of score.py)."""
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, sys.argv.pop(1) if len(sys.argv) > 1 else "bench/intelligibility")
import score  # noqa: E402


class NumberWords(unittest.TestCase):
    def test_numbers_as_brazilians_say_them(self):
        table = [
            (0, "zero"), (14, "catorze"), (16, "dezesseis"), (21, "vinte e um"),
            (100, "cem"), (101, "cento e um"), (110, "cento e dez"), (999, "novecentos e noventa e nove"),
            (1000, "mil"), (1001, "mil e um"), (1200, "mil e duzentos"),
            (1234, "mil duzentos e trinta e quatro"), (1987, "mil novecentos e oitenta e sete"),
            (2027, "dois mil e vinte e sete"), (15300, "quinze mil e trezentos"),
            (100000, "cem mil"), (1000000, "um milhão"), (2000000, "dois milhões"),
            (2500000, "dois milhões e quinhentos mil"),
            (1000001, "um milhão e um"), (-4, "menos quatro"),
        ]
        for n, words in table:
            with self.subTest(n=n):
                self.assertEqual(score.number_words(n), words)


class Normalize(unittest.TestCase):
    def test_written_forms_and_spoken_forms_meet(self):
        # Each pair: what a listener may write, and the words it stands for.
        table = [
            ("Linha 3, coluna 5.", "linha três coluna cinco"),
            ("R$ 15,50", "quinze reais e cinquenta centavos"),
            ("R$ 1.200,00", "mil e duzentos reais"),
            ("R$ 0,99", "noventa e nove centavos"),
            ("R$ 1,00", "um real"),
            ("US$ 20", "vinte dólares"),
            ("50%", "cinquenta por cento"),
            ("14h30", "catorze horas e trinta"),
            ("12h15min", "doze horas e quinze minutos"),
            ("10:21", "dez e vinte e um"),
            ("05/01/2027", "cinco de janeiro de dois mil e vinte e sete"),
            ("1º de maio", "primeiro de maio"),
            ("2ª", "segunda"),
            ("nº 42", "número quarenta e dois"),
            ("Sr. Silva", "senhor silva"),
            ("5 km", "cinco quilômetros"),
            ("3,5", "três vírgula cinco"),
            ("Falta 2,3,8.", "falta dois três oito"),
            ("versão 2.3", "versão dois ponto três"),
            ("12.345", "doze mil trezentos e quarenta e cinco"),
            ("CEP 01310", "cep zero um três um zero"),
            ("-4 graus", "menos quatro graus"),
            ("Quatorze", "catorze"),
            ("Tranqüilo", "tranquilo"),
            ("Bem-vindo", "bem vindo"),
            ("Benvindo", "bem vindo"),
            ("uma hora", "um hora"),
            ("*** Fogos de artifício! ***", "fogos de artifício"),
            ("$ - calcula a solução", "calcula a solução"),
            ("Qual número? Cinco.", "qual número cinco"),
        ]
        for written, words in table:
            with self.subTest(written=written):
                self.assertEqual(" ".join(score.normalize(written)), words)
                self.assertEqual(score.normalize(written), score.normalize(words))

    def test_accents_and_words_stay_apart(self):
        # What the listener must still tell apart after normalising.
        for a, b in [("avó", "avô"), ("pé", "pê"), ("mão", "mao"), ("sede", "sedê"),
                     ("casa", "caça"), ("três", "treze"), ("no", "número")]:
            with self.subTest(a=a, b=b):
                self.assertNotEqual(score.normalize(a), score.normalize(b))


class ErrorRates(unittest.TestCase):
    def test_edits(self):
        table = [
            ([], [], 0), (["a"], [], 1), ([], ["a", "b"], 2),
            (["a", "b", "c"], ["a", "b", "c"], 0),
            (["a", "b", "c"], ["a", "x", "c"], 1),
            (["a", "b", "c"], ["a", "c"], 1),
            (["a", "b"], ["b", "a"], 2),
            ("kitten", "sitting", 3),
        ]
        for ref, hyp, n in table:
            with self.subTest(ref=ref, hyp=hyp):
                self.assertEqual(score.edit_distance(ref, hyp), n)

    def test_item_errors_after_normalising(self):
        table = [
            # reference, hypothesis, word edits, words, character edits, characters
            ("Linha três, coluna cinco.", "linha 3 coluna 5", 0, 4, 0, 23),
            ("mão", "Mãe.", 1, 1, 1, 3),
            ("mão", "", 1, 1, 3, 3),
            ("cinco reais", "R$ 5", 0, 2, 0, 11),
            ("cinco reais", "é o cifrão 5.", 4, 2, 12, 11),
        ]
        for ref, hyp, we, w, ce, c in table:
            with self.subTest(ref=ref, hyp=hyp):
                self.assertEqual(score.item_errors(ref, hyp), (we, w, ce, c))


class Report(unittest.TestCase):
    def test_rates_per_voice_and_kind_and_the_worst_first(self):
        with tempfile.TemporaryDirectory() as work:
            corpus = os.path.join(work, "corpus.tsv")
            with open(corpus, "w", encoding="utf-8") as f:
                f.write("# id\tkind\taction\targument\texpected\n"
                        "w-1\tword\ttext\tmão\tmão\n"
                        "w-2\tword\ttext\tpão\tpão\n"
                        "s-1\tsentence\ttext\tum dois três quatro\tum dois três quatro\n")
            os.makedirs(os.path.join(work, "transcripts"))
            with open(os.path.join(work, "transcripts", "good.tsv"), "w", encoding="utf-8") as f:
                f.write("w-1\tMão.\nw-2\tpão\ns-1\t1 2 3 4\n")
            with open(os.path.join(work, "transcripts", "bad.tsv"), "w", encoding="utf-8") as f:
                f.write("w-1\tmãe\nw-2\tpão\ns-1\tum dois três\n")
            with open(os.path.join(work, "transcripts", "looping.tsv"), "w",
                      encoding="utf-8") as f:
                f.write("w-1\tmão\nw-2\tpão\ns-1\t" + "um dois três quatro " * 3 + "\n")
            out = io.StringIO()
            score.report(work, corpus, ["good", "bad", "looping"], worst=2, out=out)
            lines = out.getvalue().splitlines()
        self.assertIn("good         3     0.0     0.0", lines)
        # bad: 2 word edits of 6 words; characters: 1 of 6 + 7 of 19.
        self.assertIn("bad          3    33.3    32.0", lines)
        # looping: 8 words and 40 characters too many, counted as its 4 words
        # and 19 characters.
        self.assertIn("looping      3    66.7    76.0", lines)
        self.assertEqual(lines[lines.index("WER % per kind (CER % in brackets)") + 2].split(),
                         ["word", "0.0", "(", "0.0)", "50.0", "(16.7)", "0.0", "(", "0.0)"])
        worst = lines[lines.index("worst 2 of bad") + 1:]
        self.assertTrue(worst[0].strip().startswith("w-1"), worst)
        self.assertTrue(worst[1].strip().startswith("s-1"), worst)
        # The list of the worst shows an item's own rate, beyond 100 %.
        self.assertEqual(lines[lines.index("worst 2 of looping") + 1].split()[:2],
                         ["s-1", "200%"])


if __name__ == "__main__":
    unittest.main(verbosity=1)
