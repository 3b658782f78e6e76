"""Runs the figures of bench/measure.sh and prints one line per figure with its target.

Window figures run in one Xvfb session shared with TuxMath, interleaved run by run so that a
busy moment of the machine falls on both alike; each is the median of the runs.
"""
import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

TICK = os.sysconf("SC_CLK_TCK")
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime of every thread


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0


def stop(proc):
    if proc.poll() is None:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def window_run(cmd, env, settle, window, cwd=None, tries=3):
    """CPU in % of one core from `settle` to `settle + window` seconds, and RSS at the end."""
    log = tempfile.TemporaryFile()
    proc = subprocess.Popen(cmd, env=env, cwd=cwd, stdout=log, stderr=subprocess.STDOUT)
    try:
        time.sleep(settle)
        if proc.poll() is not None:
            log.seek(0)
            tail = log.read().decode(errors="replace").strip().splitlines()[-3:]
            if tries > 1:  # TuxMath now and then fails to reach a display that is there
                print(f"# {os.path.basename(cmd[0])} exited early ({' / '.join(tail)}); again",
                      flush=True)
                return window_run(cmd, env, settle, window, cwd, tries - 1)
            raise RuntimeError(f"{cmd[0]} exited early with status {proc.returncode}: {tail}")
        t0, c0 = time.monotonic(), cpu_ticks(proc.pid)
        time.sleep(window)
        t1, c1 = time.monotonic(), cpu_ticks(proc.pid)
        mem = rss_mb(proc.pid)
    finally:
        stop(proc)
    return 100.0 * (c1 - c0) / TICK / (t1 - t0), mem


def start_xvfb():
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24",
                             "-nolisten", "tcp"], pass_fds=(w,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(w)
    with os.fdopen(r) as f:
        num = f.readline().strip()
    if not num:
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + num


def verdict(ok):
    return "ok" if ok else "MISSED"


def line(name, value, target, ok):
    print(f"{name:<58} {value:<34} target {target:<34} {verdict(ok)}", flush=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--quick", type=int, default=0)
    ap.add_argument("--build", type=int, default=0)
    a = ap.parse_args()
    binp = os.path.abspath(a.bin)
    builddir = os.path.dirname(binp)
    runs = 1 if a.quick else 5
    tmp = tempfile.mkdtemp(prefix="tf-measure-")
    xvfb = None
    try:
        base = dict(os.environ)
        base["SDL_AUDIODRIVER"] = "dummy"
        base.pop("SDL_RENDER_DRIVER", None)
        base.pop("SDL_VIDEODRIVER", None)
        xvfb, display = start_xvfb()
        base["DISPLAY"] = display

        tap = os.path.join(tmp, "next.jsonl")
        with open(tap, "w") as f:  # the instructions' Next button, then the first question waits
            f.write('{"t": 2500, "tap": [574, 42]}\n')
        soft = dict(base, SDL_RENDER_DRIVER="software")
        gl = dict(base, SDL_RENDER_DRIVER="opengl")
        home = os.path.join(tmp, "home")
        os.makedirs(home)
        tux = dict(base, HOME=home)

        drawn_by = {}

        def tf(args, env, key):
            def run(i):
                data = os.path.join(tmp, f"data-{len(os.listdir(tmp))}-{i}")
                st = data + "-stats.json"
                r = window_run([binp, "--data-dir", data, "--stats", st] + args, env, 5, 10)
                try:
                    with open(st) as f:
                        drawn_by[key] = json.load(f).get("renderer", "?")
                except (OSError, ValueError):
                    pass
                return r
            return run

        cases = {
            "tux": lambda i: window_run(["/usr/games/tuxmath", "--windowed", "--nosound"], tux, 5, 10,
                                        cwd=home),
            "start": tf([], base, "start"),
            "start_sw": tf([], soft, "start_sw"),
            "start_gl": tf([], gl, "start_gl"),
            "question": tf(["--level", "1", "--input", tap], base, "question"),
            "question_sw": tf(["--level", "1", "--input", tap], soft, "question_sw"),
        }
        got = {k: [] for k in cases}
        for i in range(runs):
            for k, fn in cases.items():
                got[k].append(fn(i))
        med = {k: (statistics.median(c for c, _ in v), statistics.median(m for _, m in v))
               for k, v in got.items()}
        tux_cpu, tux_mem = med["tux"]
        limit = 6 * tux_cpu
        print(f"# {runs} run(s) of each window figure in Xvfb {display} 1280x1024, dummy audio; "
              f"CPU from 5 s to 15 s, memory at 15 s", flush=True)
        print(f"# the window drew with: default {drawn_by.get('start', '?')}; "
              f"SDL_RENDER_DRIVER=software {drawn_by.get('start_sw', '?')}; "
              f"SDL_RENDER_DRIVER=opengl {drawn_by.get('start_gl', '?')}", flush=True)
        for key, what in (("start", "idle CPU, start screen, window (default)"),
                          ("start_sw", "idle CPU, start screen, window (software)"),
                          ("question", "idle CPU, question waits, window (default)"),
                          ("question_sw", "idle CPU, question waits, window (software)")):
            c = med[key][0]
            line(what, f"{c:.2f} % (TuxMath {tux_cpu:.2f} %)", f"<= 6 x TuxMath = {limit:.2f} %",
                 c <= limit)
        # OpenGL emulated on the CPU (no GPU here) is not what the game chooses; kept on record.
        c = med["start_gl"][0]
        line("idle CPU, start screen, window, OpenGL forced", f"{c:.2f} %", "record", True)
        m = med["start"][1]
        line("resident memory after 15 s, window", f"{m:.0f} MB (TuxMath {tux_mem:.0f} MB)",
             "< 110 MB", m < 110)

        # Render times over a perfect level 1, headless.
        for dev, extra in (("iPad", False), ("AndroidTablet", True)):
            meds, p99s, drawn, frames, cpus = [], [], [], [], []
            for i in range(1 if a.quick else 3):
                st = os.path.join(tmp, f"stats-{dev}-{i}.json")
                subprocess.run([binp, "--headless", "--device", dev, "--data-dir",
                                os.path.join(tmp, f"lvl-{dev}-{i}"), "--seed", "1", "--level", "1",
                                "--autoplay", "correct", "--autoplay-end", "quit", "--run-ms",
                                "600000", "--stats", st], env=base, check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                with open(st) as f:
                    s = json.load(f)
                meds.append(s["renderMs"]["median"])
                p99s.append(s["renderMs"]["p99"])
                frames.append(s["frames"])
                drawn.append(s.get("framesDrawn", s["frames"]))
            md, p99 = statistics.median(meds), statistics.median(p99s)
            ok = p99 <= 2.5 * md and (not extra or p99 < 16.7)
            target = "p99 <= 2.5 x median" + (", p99 < 16.7 ms" if extra else "")
            line(f"render p99, perfect level 1, headless --stats, {dev}",
                 f"p99 {p99:.1f} ms, median {md:.1f} ms", target, ok)
            print(f"#   {dev}: {statistics.median(drawn):.0f} of {statistics.median(frames):.0f} "
                  f"frames drawn", flush=True)

        # Headless start to exit.
        data = os.path.join(tmp, "startup")
        cmd = [binp, "--headless", "--data-dir", data, "--run-ms", "1"]
        subprocess.run(cmd, env=base, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times = []
        for _ in range(10 if a.quick else 20):
            t = time.perf_counter()
            subprocess.run(cmd, env=base, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           check=True)
            times.append((time.perf_counter() - t) * 1000)
        st = statistics.median(times)
        line("headless start to exit (--run-ms 1)", f"{st:.0f} ms", "< 40 ms", st < 40)

        # Audio devices: SDL's disk driver writes a file once a device is opened.
        def opens_device(cmd, cwd=None):
            raw = os.path.join(tmp, "audio.raw")
            if os.path.exists(raw):
                os.remove(raw)
            env = dict(base, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw, SDL_DISKAUDIODELAY="0")
            env["SDL_VIDEODRIVER"] = "dummy"
            subprocess.run(cmd, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            return os.path.exists(raw)

        opened = []
        if opens_device(cmd):
            opened.append("the game headless")
        # Each test in a process of its own, as CTest runs them, each with its own disk file.
        tests = os.path.join(builddir, "tallyfruit_tests")
        if os.path.exists(tests):
            listing = subprocess.run([tests, "--gtest_list_tests"], capture_output=True, text=True,
                                     cwd=builddir).stdout
            names, suite = [], ""
            for l in listing.splitlines():
                if not l.startswith(" "):
                    suite = l.split()[0]
                elif l.strip():
                    names.append(suite + l.split()[0])
            tdir = os.path.join(tmp, "tests")
            os.makedirs(tdir)

            def one(i_name):
                i, name = i_name
                raw = os.path.join(tdir, f"{i}.raw")
                env = dict(base, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw,
                           SDL_DISKAUDIODELAY="0", SDL_VIDEODRIVER="dummy")
                t = time.perf_counter()
                subprocess.run([tests, "--gtest_filter=" + name], env=env, cwd=builddir,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                return time.perf_counter() - t, os.path.exists(raw), name

            from concurrent.futures import ThreadPoolExecutor
            with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
                res = list(pool.map(one, enumerate(names)))
            dev = [r for r in res if r[1]]
            # The sound-file checks decode the samples themselves: the one reason to open it. So
            # does the damaged-asset test, whose truncated sound must be found by decoding it.
            decoding = ("SoundFiles.", "DamagedAssets.TheGameRunsLeavesTheItemOut")
            others = [r for r in dev if not r[2].startswith(decoding)]
            line("test processes that open an audio device", f"{len(dev)} of {len(res)}",
                 "only those that decode samples", not others)
            if dev:
                print("#   " + ", ".join(sorted(r[2] for r in dev))[:400], flush=True)
            line("headless tests, summed time of the test processes",
                 f"{sum(r[0] for r in res):.1f} s", "record", True)
        line("audio device opened by the game headless", ", ".join(opened) or "none",
             "none", not opened)

        if a.build:
            bdir = os.path.join(tmp, "build")
            subprocess.run(["cmake", "-S", ROOT, "-B", bdir, "-DCMAKE_BUILD_TYPE=Release"],
                           check=True, stdout=subprocess.DEVNULL)
            t = time.perf_counter()
            subprocess.run(["cmake", "--build", bdir, "-j", str(os.cpu_count() or 2)], check=True,
                           stdout=subprocess.DEVNULL)
            line(f"clean Release build, {os.cpu_count()} cores", f"{time.perf_counter() - t:.0f} s",
                 "record", True)
    finally:
        if xvfb:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
