#!/usr/bin/env python3
"""Reads a PCM WAVE file with Python's wave module and prints its channel
count, sample width, rate, frame count and every sample as an integer."""
import sys
import wave

with wave.open(sys.argv[1], "rb") as w:
    ch, width, rate, n = w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes()
    data = w.readframes(n)
out = [str(ch), str(width), str(rate), str(n)]
for i in range(0, len(data), width):
    out.append(str(int.from_bytes(data[i:i + width], "little", signed=True)))
print(" ".join(out))
