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


def window_run(cmd, env, settle, window, cwd=None, tries=3, cores=None):
    """CPU in % of one core from `settle` to `settle + window` seconds, and RSS at the end."""
    log = tempfile.TemporaryFile()
    proc = subprocess.Popen(cmd, env=env, cwd=cwd, stdout=log, stderr=subprocess.STDOUT,
                            preexec_fn=(lambda: os.sched_setaffinity(0, cores)) if cores else None)
    try:
        time.sleep(settle)
        if proc.poll() is not None:
            log.seek(0)
            tail = log.read().decode(errors="replace").strip().splitlines()[-3:]
            if tries > 1:  # TuxMath now and then fails to reach a display that is there
                print(f"# {os.path.basename(cmd[0])} exited early ({' / '.join(tail)}); again",
                      flush=True)
                return window_run(cmd, env, settle, window, cwd, tries - 1, cores)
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


def window_figures(med, drawn_by):
    """The window's idle CPU and memory beside TuxMath's."""
    tux_cpu, tux_mem = med["tux"]
    limit = 6 * tux_cpu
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True)
    ap.add_argument("--quick", type=int, default=0)
    ap.add_argument("--build", type=int, default=0)
    ap.add_argument("--frames", type=int, default=0)
    ap.add_argument("--two-cores", default="")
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
        window_stats = {}
        pinned = {int(c) for c in a.two_cores.split(",")} if a.two_cores else None

        def tf(args, env, key):
            def run(i):
                data = os.path.join(tmp, f"data-{len(os.listdir(tmp))}-{i}")
                st = data + "-stats.json"
                # The drift on the two cores named (--two-cores), else where the script runs.
                r = window_run([binp, "--data-dir", data, "--stats", st] + args, env, 5, 10,
                               cores=pinned)
                try:
                    with open(st) as f:
                        js = json.load(f)
                    drawn_by[key] = js.get("renderer", "?")
                    window_stats.setdefault(key, []).append(js)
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
        if a.frames:  # the frame figures alone: no TuxMath, no other window figure
            cases = {k: cases[k] for k in ("start", "start_sw")}
        got = {k: [] for k in cases}
        for i in range(runs):
            for k, fn in cases.items():
                got[k].append(fn(i))
        med = {k: (statistics.median(c for c, _ in v), statistics.median(m for _, m in v))
               for k, v in got.items()}
        print(f"# {runs} run(s) of each window figure in Xvfb {display} 1280x1024, dummy audio; "
              f"CPU from 5 s to 15 s, memory at 15 s", flush=True)
        if not a.frames:
            window_figures(med, drawn_by)
        # The start screen's drift (clouds): frames drawn a second times their median cost.
        for key in ("start", "start_sw"):
            ws = window_stats.get(key, [])
            if ws:
                per_s = statistics.median(60.0 * w["framesDrawn"] / max(1, w["frames"]) for w in ws)
                ms = statistics.median(w["renderMs"]["median"] for w in ws)
                cost = per_s * ms / 10.0
                line(f"start screen drift, window ({'default' if key == 'start' else 'software'})",
                     f"{per_s:.1f} frames/s x {ms:.2f} ms = {cost:.2f} % of a core", "<= 1.9 %",
                     cost <= 1.9)
        # Render times over a level's end, headless (every frame drawn whole, as a software
        # window draws a celebration), on two cores and on all of them. "All cores" shares the
        # machine with whatever else runs, so it is the noisier of the two.
        allowed = sorted(os.sched_getaffinity(0))
        two = {int(c) for c in a.two_cores.split(",")} if a.two_cores else set(allowed[:2])
        plays = {  # name: the bot's runs in one data folder, the last one measured
            "perfect level 1": [["--autoplay", "correct"]],
            "nice try (level 1)": [["--autoplay", "random"]],
            "balloon ride (a better replay)": [["--autoplay", "random"], ["--autoplay", "correct"]],
        }

        def level_run(dev, play, cores, i):
            data = os.path.join(tmp, f"lvl-{len(os.listdir(tmp))}-{i}")
            st = data + "-stats.json"
            runs = plays[play]
            for n, bot in enumerate(runs):
                last = n == len(runs) - 1
                cmd = [binp, "--headless", "--device", dev, "--data-dir", data, "--seed", "1",
                       "--level", "1", "--autoplay-end", "quit", "--run-ms", "600000"] + bot
                subprocess.run(cmd + (["--stats", st] if last else []), env=base, check=True,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               preexec_fn=(lambda: os.sched_setaffinity(0, cores)) if last else None)
            with open(st) as f:
                return json.load(f)

        cases = [(dev, "perfect level 1") for dev in ("iPad", "iPhoneTall", "AndroidTablet")]
        cases += [("iPad", "nice try (level 1)"), ("iPad", "balloon ride (a better replay)")]
        for where, cores in (("2 cores", two), ("all cores", set(allowed))):
            for dev, play in cases:
                meds, p99s, drawn, frames, firsts = [], [], [], [], []
                for i in range(1 if a.quick else 3):
                    s = level_run(dev, play, cores, i)
                    meds.append(s["renderMs"]["median"])
                    p99s.append(s["renderMs"]["p99"])
                    frames.append(s["frames"])
                    drawn.append(s.get("framesDrawn", s["frames"]))
                    firsts.append(s.get("startupMs", 0))
                md, p99 = statistics.median(meds), statistics.median(p99s)
                strict = where == "2 cores" or dev == "AndroidTablet"
                ok = p99 <= 2.5 * md and (not strict or p99 < 16.7)
                target = "p99 <= 2.5 x median" + (", p99 < 16.7 ms" if strict else "")
                line(f"render, {play}, headless, {dev}, {where}",
                     f"p99 {p99:.1f} ms, median {md:.1f} ms", target, ok)
                print(f"#   {statistics.median(drawn):.0f} of {statistics.median(frames):.0f} frames "
                      f"drawn; start to the first frame {statistics.median(firsts):.0f} ms", flush=True)

        # Start to the first frame of the start screen, headless on two cores: the start screen's
        # pictures decoded (every frame is drawn with --stats) and its first frame drawn.
        firsts = []
        for i in range(5 if a.quick else 11):
            data = os.path.join(tmp, f"first-{i}")
            st = data + "-stats.json"
            subprocess.run([binp, "--headless", "--data-dir", data, "--run-ms", "50", "--stats", st],
                           env=base, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           preexec_fn=lambda: os.sched_setaffinity(0, two))
            with open(st) as f:
                js = json.load(f)
            firsts.append(js["startupMs"] + js["renderMs"]["max"])
        fm = statistics.median(firsts)
        line("start to the first frame drawn, start screen, 2 cores", f"{fm:.0f} ms", "< 50 ms", fm < 50)

        if a.frames:
            return 0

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
