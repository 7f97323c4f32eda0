#!/usr/bin/python3
"""Audio files for scripts/ardour-cycles.sh: the known input the sessions play, and what is wrong
with an export against the render expected from that input.

  wavs.py input TAKE_LEFT TAKE_RIGHT STEREO_OUT   write the input over the recorded takes (their
                                                  length kept) and as one stereo file
  wavs.py check EXPORT EXPECTED                   print: absurd-samples lag correlation
"""
import struct
import sys

import numpy as np

ABSURD = 10.0 ** (24.0 / 20.0)  # +24 dBFS
MAX_LAG = 2048


def read_wav(path):
    """Samples (frames x channels, float64) and rate of a PCM or float WAV file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(path + " is not a WAV file")
    pos, fmt, body = 12, None, None
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        chunk = data[pos + 8:pos + 8 + size]
        if kind == b"fmt ":
            fmt = struct.unpack("<HHIIHH", chunk[:16])
            if fmt[0] == 0xFFFE:  # extensible: the sub-format's first two bytes are the real tag
                fmt = (struct.unpack("<H", chunk[24:26])[0],) + fmt[1:]
        elif kind == b"data":
            body = chunk
        pos += 8 + size + (size & 1)
    tag, channels, rate, _, _, bits = fmt
    if tag == 3 and bits == 32:
        samples = np.frombuffer(body, dtype="<f4").astype(np.float64)
    elif tag == 3 and bits == 64:
        samples = np.frombuffer(body, dtype="<f8")
    elif tag == 1 and bits == 16:
        samples = np.frombuffer(body, dtype="<i2") / 32768.0
    elif tag == 1 and bits == 24:
        raw = np.frombuffer(body, dtype=np.uint8).reshape(-1, 3).astype(np.int32)
        value = raw[:, 0] | (raw[:, 1] << 8) | (raw[:, 2] << 16)
        samples = np.where(value >= 1 << 23, value - (1 << 24), value) / float(1 << 23)
    elif tag == 1 and bits == 32:
        samples = np.frombuffer(body, dtype="<i4") / float(1 << 31)
    else:
        raise ValueError("%s: WAV format %d with %d bits is not read here" % (path, tag, bits))
    frames = len(samples) // channels
    return samples[:frames * channels].reshape(frames, channels), rate


def write_float_wav(path, samples, rate):
    samples = np.asarray(samples, dtype="<f4")
    if samples.ndim == 1:
        samples = samples[:, None]
    frames, channels = samples.shape
    body = samples.tobytes()
    header = b"RIFF" + struct.pack("<I", 36 + len(body)) + b"WAVE"
    header += b"fmt " + struct.pack("<IHHIIHH", 16, 3, channels, rate, rate * channels * 4, channels * 4, 32)
    header += b"data" + struct.pack("<I", len(body))
    with open(path, "wb") as f:
        f.write(header + body)


def known_input(frames, rate):
    """Clicks, a noise burst and a tone: every part shows a late or damaged export differently."""
    rng = np.random.default_rng(35)
    x = np.zeros((frames, 2))
    t = np.arange(frames) / rate
    for start in (0.05, 0.7, 1.3):
        i = int(start * rate)
        if i < frames:
            x[i, :] = (0.5, -0.4)
    burst = (t >= 0.2) & (t < 0.45)
    x[burst] += rng.uniform(-0.25, 0.25, size=(int(burst.sum()), 2))
    tone = (t >= 0.9) & (t < 1.2)
    x[tone, 0] += 0.2 * np.sin(2 * np.pi * 440.0 * t[tone])
    x[tone, 1] += 0.2 * np.sin(2 * np.pi * 660.0 * t[tone])
    return x


def make_input(left, right, stereo):
    take, rate = read_wav(left)
    x = known_input(len(take), rate)
    write_float_wav(left, x[:, 0], rate)
    write_float_wav(right, x[:, 1], rate)
    write_float_wav(stereo, x, rate)


def check(export_path, expected_path):
    y, _ = read_wav(export_path)
    e, _ = read_wav(expected_path)
    absurd = int(np.count_nonzero(~np.isfinite(y) | (np.abs(np.nan_to_num(y, nan=1e30)) > ABSURD)))
    n = min(len(y), len(e))
    a = np.nan_to_num(y[:n, 0], nan=0.0, posinf=0.0, neginf=0.0)
    b = e[:n, 0]
    size = 1 << int(np.ceil(np.log2(2 * n)))
    corr = np.fft.irfft(np.fft.rfft(a, size) * np.conj(np.fft.rfft(b, size)), size)
    lags = np.concatenate([np.arange(0, MAX_LAG + 1), np.arange(-MAX_LAG, 0)])
    values = np.concatenate([corr[:MAX_LAG + 1], corr[-MAX_LAG:]])
    best = int(np.argmax(values))
    lag = int(lags[best])
    norm = np.sqrt(np.dot(a, a) * np.dot(b, b))
    print(absurd, lag, "%.6f" % (values[best] / norm if norm > 0 else 0.0))


if __name__ == "__main__":
    if len(sys.argv) == 5 and sys.argv[1] == "input":
        make_input(*sys.argv[2:])
    elif len(sys.argv) == 4 and sys.argv[1] == "check":
        check(*sys.argv[2:])
    else:
        sys.exit(__doc__)
