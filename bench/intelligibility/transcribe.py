#!/usr/bin/env python3
"""The outside listener: transcribes every rendered WAV of the named voices
with a Whisper model loaded by name (Hugging Face transformers), on the
processor, in Portuguese, greedy decoding, no prompt.

  transcribe.py WORKDIR VOICE[,VOICE...] [--model NAME] [--threads N] [--batch N]
                [--items ITEMS_TSV]

Transcripts go to WORKDIR/transcripts/VOICE.tsv ("id<TAB>text"), one line as
each item is done, so a run that is stopped goes on where it was.
"""
import hashlib
import os
import sys
import time
import wave

import numpy as np

SAMPLE_RATE = 16000
WINDOW_S = 30.0  # what the model hears at once; longer items are decoded in turn


def file_digest(path):
    with open(path, "rb") as f:
        return hashlib.sha1(f.read()).hexdigest()


def read_wav(path):
    with wave.open(path, "rb") as w:
        rate, width, channels = w.getframerate(), w.getsampwidth(), w.getnchannels()
        raw = w.readframes(w.getnframes())
    if width == 2:
        x = np.frombuffer(raw, dtype="<i2").astype(np.float32) / 32768.0
    elif width == 1:
        x = (np.frombuffer(raw, dtype=np.uint8).astype(np.float32) - 128.0) / 128.0
    else:
        raise ValueError(f"{path}: {8 * width}-bit samples")
    if channels > 1:
        x = x.reshape(-1, channels).mean(axis=1)
    if rate != SAMPLE_RATE:
        import soxr
        x = soxr.resample(x, rate, SAMPLE_RATE).astype(np.float32)
    return x


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    workdir, voices = argv[0], [v for v in argv[1].split(",") if v]
    model_name, threads, batch = "openai/whisper-small", os.cpu_count() or 1, 8
    only = None
    rest = argv[2:]
    while rest:
        if rest[0] == "--model":
            model_name = rest[1]
        elif rest[0] == "--threads":
            threads = int(rest[1])
        elif rest[0] == "--batch":
            batch = int(rest[1])
        elif rest[0] == "--items":
            with open(rest[1], encoding="utf-8") as f:
                only = {line.split("\t", 1)[0] for line in f if line.strip()}
        else:
            raise SystemExit(f"unknown argument {rest[0]}")
        rest = rest[2:]

    import torch
    from transformers import WhisperForConditionalGeneration, WhisperProcessor
    torch.set_num_threads(threads)
    processor = WhisperProcessor.from_pretrained(model_name)
    model = WhisperForConditionalGeneration.from_pretrained(model_name).eval()
    options = dict(language="pt", task="transcribe", num_beams=1, do_sample=False)

    os.makedirs(f"{workdir}/transcripts", exist_ok=True)
    for voice in voices:
        folder = f"{workdir}/renders/{voice}"
        out_path = f"{workdir}/transcripts/{voice}.tsv"
        # A transcript is reused only while its rendering is the same sound:
        # the third column is the digest of the file it was made from.
        heard = {}
        if os.path.exists(out_path):
            with open(out_path, encoding="utf-8") as f:
                for line in f:
                    parts = line.rstrip("\n").split("\t")
                    if len(parts) >= 3:
                        heard[parts[0]] = parts[2]
        todo = []
        for name in sorted(os.listdir(folder)) if os.path.isdir(folder) else []:
            ident = name[:-4]
            if not name.endswith(".wav") or (only is not None and ident not in only):
                continue
            digest = file_digest(f"{folder}/{name}")
            if heard.get(ident) != digest:
                todo.append((ident, read_wav(f"{folder}/{name}"), digest))
        if not todo:
            continue
        short = [t for t in todo if len(t[1]) <= WINDOW_S * SAMPLE_RATE]
        long_ = [t for t in todo if len(t[1]) > WINDOW_S * SAMPLE_RATE]
        short.sort(key=lambda t: len(t[1]))
        started, audio_s = time.time(), sum(len(t[1]) for t in todo) / SAMPLE_RATE
        with open(out_path, "a", encoding="utf-8") as out, torch.inference_mode():
            for at in range(0, len(short), batch):
                group = short[at:at + batch]
                # An empty rendering is heard as silence.
                clips = [x if len(x) else np.zeros(SAMPLE_RATE // 10, np.float32)
                         for _, x, _ in group]
                features = processor(clips, sampling_rate=SAMPLE_RATE, return_tensors="pt")
                ids = model.generate(features.input_features, **options)
                for (ident, _, digest), text in zip(group, processor.batch_decode(
                        ids, skip_special_tokens=True)):
                    out.write(f"{ident}\t{' '.join(text.split())}\t{digest}\n")
                out.flush()
            for ident, x, digest in long_:
                # Longer than one window: the model's own long-form decoding.
                features = processor([x], sampling_rate=SAMPLE_RATE, return_tensors="pt",
                                     truncation=False, padding="longest",
                                     return_attention_mask=True)
                ids = model.generate(features.input_features,
                                     attention_mask=features.attention_mask,
                                     return_timestamps=True, **options)
                text = processor.batch_decode(ids, skip_special_tokens=True)[0]
                out.write(f"{ident}\t{' '.join(text.split())}\t{digest}\n")
                out.flush()
        spent = time.time() - started
        print(f"{voice}: {len(todo)} items, {audio_s:.0f} s of sound, transcribed in "
              f"{spent:.0f} s ({spent / len(todo):.2f} s an item)", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
