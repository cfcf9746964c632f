"""The seven sound effects, synthesised: 16-bit mono PCM at 44.1 kHz."""
import os
import shutil
import subprocess
import tempfile
import wave

import numpy as np

RATE = 44100
TARGET_RMS = 0.12   # loudness of the loud part of every effect
PEAK = 0.89         # about -1 dBFS: never clips


def t_axis(seconds):
    return np.arange(int(RATE * seconds)) / RATE


def env(n, attack, release, hold=0.0):
    """Attack-hold-exponential decay envelope over n samples."""
    t = np.arange(n) / RATE
    e = np.minimum(1.0, t / max(attack, 1e-4))
    d = np.clip(t - attack - hold, 0, None)
    return e * np.exp(-d / release)


def fade_out(x, seconds=0.01):
    n = min(len(x), int(RATE * seconds))
    x[-n:] *= np.linspace(1, 0, n)
    return x


def onepole_lp(x, cutoff):
    """One-pole low-pass; cutoff may be a per-sample array."""
    c = np.broadcast_to(np.asarray(cutoff, dtype=np.float64), x.shape)
    a = 1 - np.exp(-2 * np.pi * c / RATE)
    y = np.empty_like(x)
    s = 0.0
    for i in range(len(x)):
        s += a[i] * (x[i] - s)
        y[i] = s
    return y


def bandpass(x, centre, q=1.5):
    """State-variable band-pass; centre may sweep per sample."""
    c = np.broadcast_to(np.asarray(centre, dtype=np.float64), x.shape)
    f = 2 * np.sin(np.pi * np.minimum(c, RATE / 6) / RATE)
    damp = 1.0 / q
    low = band = 0.0
    y = np.empty_like(x)
    for i in range(len(x)):
        high = x[i] - low - damp * band
        band += f[i] * high
        low += f[i] * band
        y[i] = band
    return y


def tone(freq, seconds, harmonics=((1, 1.0),), attack=0.005, release=0.15, vibrato=0.0):
    t = t_axis(seconds)
    phase = 2 * np.pi * np.cumsum(np.broadcast_to(freq, t.shape)) / RATE
    if vibrato:
        phase += vibrato * np.sin(2 * np.pi * 5.5 * t)
    x = sum(a * np.sin(k * phase) for k, a in harmonics)
    return x * env(len(t), attack, release)


def click():
    t = t_axis(0.06)
    x = np.sin(2 * np.pi * 1650 * t) * env(len(t), 0.0008, 0.009)
    x += 0.5 * np.sin(2 * np.pi * 3300 * t) * env(len(t), 0.0005, 0.004)
    return fade_out(x, 0.005)


def whoosh(seconds, lo, hi, bright, seed):
    rnd = np.random.default_rng(seed)
    n = int(RATE * seconds)
    t = np.arange(n) / RATE
    u = t / seconds
    noise = rnd.standard_normal(n)
    sweep = lo * (hi / lo) ** np.sin(np.pi * 0.5 * np.minimum(1, u * 1.6))
    x = bandpass(noise, sweep, q=1.2)
    x += bright * bandpass(noise, sweep * 2.6, q=2.5)
    shape = np.sin(np.pi * np.clip(u, 0, 1)) ** 1.5 * np.exp(-u * 1.5)
    return fade_out(x * shape, 0.02)


def explosion():
    rnd = np.random.default_rng(17)
    seconds = 0.75
    t = t_axis(seconds)
    n = len(t)
    noise = rnd.standard_normal(n)
    rumble = onepole_lp(noise, 200 + 2800 * np.exp(-t / 0.05)) * env(n, 0.002, 0.18)
    thump_f = 40 + 110 * np.exp(-t / 0.06)
    thump = np.sin(2 * np.pi * np.cumsum(thump_f) / RATE) * env(n, 0.002, 0.16)
    x = 1.6 * rumble + 1.0 * thump
    return fade_out(x, 0.05)


def note_seq(notes, step, length, harmonics, release, gap_release=None):
    total = step * (len(notes) - 1) + length
    out = np.zeros(int(RATE * total))
    for i, (f, dur) in enumerate(notes):
        x = tone(f, dur, harmonics, attack=0.004, release=release, vibrato=0.0)
        a = int(RATE * step * i)
        out[a:a + len(x)] += x
    return fade_out(out, 0.03)


def clear_jingle():
    # C6, E6, G6, then the top C held: bright and rising
    bright = ((1, 1.0), (2, 0.35), (3, 0.2), (4, 0.08))
    notes = [(1046.5, 0.16), (1318.5, 0.16), (1568.0, 0.16), (2093.0, 0.6)]
    out = np.zeros(int(RATE * 1.1))
    for i, (f, d) in enumerate(notes):
        x = tone(f, d + 0.2, bright, attack=0.003, release=0.09 if i < 3 else 0.28, vibrato=0.0 if i < 3 else 0.02)
        a = int(RATE * 0.11 * i)
        out[a:a + len(x)] += x[: len(out) - a]
    return fade_out(out, 0.05)


def miss_tone():
    # two falling notes, a little flat and soft-edged
    soft = ((1, 1.0), (2, 0.25), (3, 0.12))
    out = np.zeros(int(RATE * 0.8))
    for i, (f0, f1, d) in enumerate(((784.0, 770.0, 0.22), (523.3, 490.0, 0.5))):
        t = t_axis(d)
        freq = np.linspace(f0, f1, len(t))
        x = tone(freq, d, soft, attack=0.006, release=0.12 if i == 0 else 0.25, vibrato=0.15 * i)
        a = int(RATE * 0.2 * i)
        out[a:a + len(x)] += x
    return fade_out(out, 0.04)


def applause(seconds=2.0):
    rnd = np.random.default_rng(2)
    n = int(RATE * seconds)
    out = np.zeros(n)
    clap_len = int(RATE * 0.03)
    ce = env(clap_len, 0.0006, 0.006)
    # many hands, each clapping at its own pace
    for _ in range(26):
        period = rnd.uniform(0.11, 0.2)
        tclap = rnd.uniform(0, period)
        centre = rnd.uniform(900, 2400)
        while tclap < seconds:
            a = int(RATE * tclap)
            burst = rnd.standard_normal(clap_len) * ce * rnd.uniform(0.5, 1.0)
            m = min(clap_len, n - a)
            out[a:a + m] += burst[:m] * (1 + 0.3 * np.sin(centre))
            tclap += period * rnd.uniform(0.9, 1.1)
    out = bandpass(out, 1600, q=0.8) + 0.3 * out
    t = np.arange(n) / RATE
    shape = np.minimum(1, t / 0.12) * np.where(t > seconds - 0.7, np.clip((seconds - t) / 0.7, 0, 1), 1)
    return fade_out(out * shape, 0.02)


def normalise(x):
    x = x - np.mean(x)
    win = int(RATE * 0.05)
    frames = [x[i:i + win] for i in range(0, max(1, len(x) - win + 1), win // 2)]
    rms = np.array([np.sqrt(np.mean(f * f)) for f in frames if len(f)])
    loud = rms[rms >= rms.max() * 0.3]
    level = np.sqrt(np.mean(loud ** 2)) if len(loud) else 1.0
    x = x * (TARGET_RMS / level)
    peak = np.max(np.abs(x))
    if peak > PEAK:
        x = x * (PEAK / peak)
    return x


def write_wav(path, x):
    pcm = np.round(np.clip(x, -1, 1) * 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


EFFECTS = {
    "cursor27.wav": click,
    "fire00.wav": lambda: whoosh(0.45, 300, 1800, 0.25, 100),
    "fire01.wav": lambda: whoosh(0.8, 500, 4200, 0.8, 101),
    "bom17_b.wav": explosion,
    "power32.wav": clear_jingle,
    "fm007.wav": miss_tone,
}


def write_all(out):
    os.makedirs(out, exist_ok=True)
    for name, fn in EFFECTS.items():
        write_wav(os.path.join(out, name), normalise(fn()))
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "clap.wav")
        write_wav(wav, normalise(applause()))
        mp3 = os.path.join(tmp, "clap.mp3")
        # constant bit rate and no ID3 tag, so the bytes depend only on the samples
        subprocess.run(["lame", "--quiet", "-b", "128", "-m", "m", "-q", "2", "--noreplaygain",
                        "--cbr", wav, mp3], check=True)
        shutil.copyfile(mp3, os.path.join(out, "Clapping_short.mp3"))
