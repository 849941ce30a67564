#!/usr/bin/env python3
"""Quelt beside KildClient, measured in one run by the peer harness (../shared/peer-bench or
$PEER_BENCH): idle wake-ups and CPU, launch to connected, server line to day file. Prints each
figure with its goal. Run through bench/peer_figures.sh."""

import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
HARNESS = os.environ.get("PEER_BENCH", os.path.join(HERE, "../../shared/peer-bench"))
BUILD = os.environ.get("QUELT_BUILD_DIR", os.path.join(HERE, "../build"))
ROUNDS = int(os.environ.get("QUELT_PEER_ROUNDS", 3))
IDLE_SECONDS = os.environ.get("QUELT_IDLE_SECONDS", "30")
# Idle is measured from 3 s after connect, the harness's own default: a client left alone from
# start must have settled by then (Quelt's unused caret rests after 2 s).
IDLE_SETTLE = os.environ.get("QUELT_IDLE_SETTLE", "3")
PUSH_LINES = os.environ.get("QUELT_PUSH_LINES", "500")


def bench(out, client, test, *extra):
    args = [sys.executable, os.path.join(HARNESS, "bench.py"), client, test, "--out", out, *extra]
    if test == "idle":
        args += ["--duration", IDLE_SECONDS, "--settle", IDLE_SETTLE]
    if test == "push":
        # Lines land anywhere in the 100 ms tick: the median of n lines wanders by some
        # 50 / sqrt(n) ms, 7 ms for 50 lines, 2 ms for 500.
        args += ["--count", PUSH_LINES]
    if client == "custom":
        # The program's port is fixed: a private network namespace gives it one of its own.
        args = ["unshare", "--net", "sh", "-c", 'ip link set lo up && exec "$@"', "sh", *args]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def main():
    work = tempfile.mkdtemp(prefix="quelt-peers-")
    program = os.path.join(work, "q", "quelt")
    os.makedirs(os.path.dirname(program))
    shutil.copy2(os.path.join(BUILD, "qt/quelt"), program)
    out = os.path.join(work, "results.jsonl")
    quelt = ["--name", "quelt", "--ui", "x11", "--port", "4000", "--cmd", program,
             "--log", os.path.join(work, "q", "quelt*.log")]
    env_path = os.environ.get("PATH", "") + ":/usr/games"
    os.environ["PATH"] = env_path
    for _ in range(ROUNDS):
        for test in ("idle", "push"):
            bench(out, "kildclient", test)
            bench(out, "custom", test, *quelt)
            for f in os.listdir(os.path.dirname(program)):
                if f.endswith(".log"):
                    os.remove(os.path.join(os.path.dirname(program), f))

    runs = [json.loads(line) for line in open(out)]
    failed = [r for r in runs if "error" in r]
    for r in failed:
        print(f"failed: {r['client']} {r['test']}: {r['error']}", file=sys.stderr)

    def median(client, test, key, sub=None):
        values = []
        for r in runs:
            if r["client"] == client and r["test"] == test and "error" not in r:
                v = r.get(key)
                if sub and isinstance(v, dict):
                    v = v.get(sub)
                if v is not None:
                    values.append(v)
        return statistics.median(values) if values else float("nan")

    q, k = "quelt", "kildclient"
    rows = [
        ("wake-ups per second, idle, all threads",
         median(q, "idle", "ctxsw_per_s"), median(k, "idle", "ctxsw_per_s"), "/s", 1,
         lambda qv, kv: qv <= 10.5, "at most 10.5"),
        (f"idle CPU per {IDLE_SECONDS} s (schedstat)",
         median(q, "idle", "cpu_ms_schedstat"), median(k, "idle", "cpu_ms_schedstat"), "ms", 1,
         lambda qv, kv: qv <= 0.3 * kv, "at most 0.3x KildClient's"),
        ("launch to connected",
         median(q, "idle", "launch_to_connect_s") * 1000,
         median(k, "idle", "launch_to_connect_s") * 1000, "ms", 0,
         lambda qv, kv: qv <= 0.5 * kv, "at most 0.5x KildClient's"),
        ("server line to day file, median",
         median(q, "push", "log_latency", "median_ms"),
         median(k, "push", "log_latency", "median_ms"), "ms", 1,
         lambda qv, kv: qv <= 53, "at most 53 ms"),
        ("server line to day file, p90",
         median(q, "push", "log_latency", "p90_ms"),
         median(k, "push", "log_latency", "p90_ms"), "ms", 1,
         lambda qv, kv: qv <= 95, "at most 95 ms"),
    ]
    print(f"\nmedians of {ROUNDS} rounds, Quelt and KildClient alternating in one run; idle: "
          f"{IDLE_SECONDS} s measured after {IDLE_SETTLE} s connected")
    print(f"{'figure':<42} {'Quelt':>10} {'KildClient':>11} {'ratio':>6}  goal")
    for name, qv, kv, unit, nd, ok, goal in rows:
        mark = "met" if ok(qv, kv) else "NOT met"
        print(f"{name:<42} {qv:>7.{nd}f} {unit:<2} {kv:>8.{nd}f} {unit:<2} {qv / kv:>6.2f}  "
              f"{goal}: {mark}")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
