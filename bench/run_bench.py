#!/usr/bin/env python3
"""Benchmark of slotsolve's relaxator "lagr" on generated slot models, one table per size.

  python3 bench/run_bench.py [--build build] [--out bench/out] [--sizes 100,1000,10000,100000]
                             [--kinds gap,exams] [--time-limit 300] [--jobs 4]

Steps:
  1. generate the models (bench/gen_models.py) at each size, both kinds, into OUT/models;
  2. run the in-process benchmark BUILD/bench/slotbench (Google Benchmark) on them, alone: per
     relaxator call the time of the whole call and of our own code (the call minus the time inside
     SCIPcopy, SCIPsolve, SCIPtransformProb, SCIPfreeTransform, SCIPprintOrigProblem, SCIPprintSol,
     SCIPcreate and SCIPfree of the copy);
  3. run BUILD/slotsolve -s <settings> -f <model> under /usr/bin/time -v, with the relaxator and
     with relaxing/lagr/freq = -1, each with limits/time = the time limit, JOBS runs at a time,
     each in its own directory (the trace files);
  4. print the tables and the targets, and write them to OUT/results.md (raw data: OUT/results.json);
  5. memory with the relaxator at every node: a set-covering model (bench/gen_models.py cover, 150
     columns) solved with relaxing/lagr/freq = 1 and with -1 at two node limits (--memory-nodes,
     default 100,600); peak RSS of each run and its growth per node between the two limits.
     --memory-only runs this step alone.
"""

import argparse
import concurrent.futures
import json
import math
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import gen_models  # noqa: E402

ITERATIONS = {100: 10, 1000: 5, 10000: 3, 100000: 1}


def log(msg):
    sys.stderr.write("[run_bench %s] %s\n" % (time.strftime("%H:%M:%S"), msg))
    sys.stderr.flush()


def generate(out, kinds, sizes):
    """Writes the models; returns {name: info}."""
    models = {}
    os.makedirs(os.path.join(out, "models"), exist_ok=True)
    for n in sizes:
        for kind in kinds:
            name = "%s_%d" % (kind, n)
            path = os.path.join(out, "models", name + ".lp")
            title, objective, rows, binaries = gen_models.generate(kind, n)
            with open(path, "w") as f:
                gen_models.write_lp(f, title, objective, rows, binaries)
            models[name] = {
                "kind": kind, "size": n, "path": path, "title": title,
                "vars": len(binaries), "rows": len(rows),
                "slotrows": sum(1 for r in rows if r[2] in ("=", ">=") and r[3] == 1),
                "slotnnz": gen_models.slot_nonzeros(rows),
                "nnz": sum(len(r[1]) for r in rows),
            }
            log("model %s: %s, %d variables, %d rows, %d slot-row nonzeros"
                % (name, title, len(binaries), len(rows), models[name]["slotnnz"]))
    return models


def run_inprocess(build, out, models, timelimit):
    """Runs slotbench on all models; returns {name: counters}."""
    exe = os.path.join(build, "bench", "slotbench")
    workdir = os.path.join(out, "inprocess")
    os.makedirs(workdir, exist_ok=True)
    jsonpath = os.path.join(out, "slotbench.json")
    cmd = [exe, "--time-limit", str(timelimit), "--workdir", workdir,
           "--benchmark_out=" + jsonpath, "--benchmark_out_format=json"]
    for name, m in models.items():
        cmd += ["--model", "%s=%s@%d" % (name, os.path.abspath(m["path"]), ITERATIONS.get(m["size"], 1))]
    log("in-process benchmark: " + " ".join(cmd))
    with open(os.path.join(out, "slotbench.log"), "w") as logf:
        rc = subprocess.call(cmd, stdout=logf, stderr=subprocess.STDOUT)
    if rc != 0:
        log("slotbench ended with %d (see %s)" % (rc, os.path.join(out, "slotbench.log")))
    results = {}
    if os.path.exists(jsonpath):
        with open(jsonpath) as f:
            data = json.load(f)
        for b in data.get("benchmarks", []):
            name = b["name"].split("/")[1]
            if b.get("error_occurred"):
                continue
            results[name] = b
    return results


def settings_file(path, timelimit, relaxator, extra=()):
    with open(path, "w") as f:
        f.write("limits/time = %s\n" % timelimit)
        if not relaxator:
            f.write("relaxing/lagr/freq = -1\n")
        for line in extra:
            f.write(line + "\n")


def run_slotsolve(build, rundir, model, timelimit, relaxator, extra=()):
    """One whole run under /usr/bin/time -v; returns the parsed figures."""
    os.makedirs(rundir, exist_ok=True)
    setpath = os.path.join(rundir, "bench.set")
    settings_file(setpath, timelimit, relaxator, extra)
    exe = os.path.abspath(os.path.join(build, "slotsolve"))
    cmd = ["/usr/bin/time", "-v", "-o", "time.txt", exe, "-s", "bench.set", "-f", os.path.abspath(model)]
    with open(os.path.join(rundir, "out.log"), "w") as logf:
        rc = subprocess.call(cmd, cwd=rundir, stdout=logf, stderr=subprocess.STDOUT)
    with open(os.path.join(rundir, "out.log"), errors="replace") as f:
        text = f.read()
    with open(os.path.join(rundir, "time.txt"), errors="replace") as f:
        timing = f.read()
    res = parse_run(text, timing)
    res["rc"] = rc
    dual = os.path.join(rundir, "dual.txt")
    if relaxator and os.path.exists(dual):
        with open(dual) as f:
            vals = [float(x) for x in f.read().split() if x.strip()]
        res["lagrangian"] = max(vals) if vals else None
    return res


def _wall(timing):
    m = re.search(r"Elapsed \(wall clock\) time \(h:mm:ss or m:ss\): (\S+)", timing)
    if not m:
        return None
    secs = 0.0
    for part in m.group(1).split(":"):
        secs = secs * 60 + float(part)
    return secs


def _num(s):
    s = s.strip()
    if s in ("-", "--", ""):
        return None
    if s in ("infinity", "+infinity", "inf"):
        return math.inf
    if s in ("-infinity", "-inf"):
        return -math.inf
    try:
        return float(s)
    except ValueError:
        return None


def parse_run(text, timing):
    """SCIP's final status and bounds, the root bound, the relaxator's calls, wall time and peak memory.

    The main instance's statistics come last in the output (the copy's solving summaries come before),
    so the last occurrence of each line is taken. Root bound: the dual bound of the main instance's last
    node-log line at node 1 (the root, after its cutting rounds), or the final dual bound when the solve
    ended at the root. The copy's node-log lines are left out: they come before the relaxator's last
    progress line.
    """
    res = {"wall": _wall(timing)}
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", timing)
    res["rss_mb"] = int(m.group(1)) / 1024.0 if m else None

    def last(pattern):
        found = re.findall(pattern, text, re.M)
        return found[-1] if found else None

    res["status"] = last(r"^SCIP Status\s*:\s*(.*)$")
    res["primal"] = _num(last(r"^  Primal Bound\s*:\s*(\S+)") or "-")
    res["dual"] = _num(last(r"^  Dual Bound\s*:\s*(\S+)") or "-")
    nodes = last(r"^Solving Nodes\s*:\s*(\d+)")
    res["nodes"] = int(nodes) if nodes else None
    m = re.findall(r"^  lagr\s*:\s*(\S+)\s+(\d+)", text, re.M)
    res["relax_time"] = float(m[-1][0]) if m else None
    res["relax_calls"] = int(m[-1][1]) if m else None
    res["optimal"] = bool(res["status"] and "optimal solution found" in res["status"])

    # node log of the main instance: after the relaxator's last progress line
    cut = text.rfind("Greatlowerbound")
    main = text[cut:] if cut >= 0 else text
    root = None
    header = None
    for line in main.splitlines():
        cells = [c.strip() for c in line.split("|")]
        if len(cells) < 5:
            continue
        if "node" in cells and "dualbound" in cells:
            header = cells
            continue
        if header is None or len(cells) != len(header):
            continue
        node = cells[header.index("node")]
        try:
            nodeno = int(node)
        except ValueError:
            continue
        if nodeno > 1:
            break
        root = _num(cells[header.index("dualbound")])
    if root is None and res["nodes"] == 1:
        root = res["dual"]
    res["root"] = root
    return res


def fmt(v, digits=2):
    if v is None:
        return "n/a"
    if isinstance(v, float) and math.isinf(v):
        return "inf" if v > 0 else "-inf"
    return "%.*f" % (digits, v)


def fmt_bound(v):
    if v is None:
        return "n/a"
    if math.isinf(v):
        return "inf" if v > 0 else "-inf"
    return "%.4f" % v


def result_text(r):
    if r is None:
        return "n/a"
    if r["optimal"]:
        return "opt %s" % fmt_bound(r["primal"])
    return "[%s, %s] (%s)" % (fmt_bound(r["dual"]), fmt_bound(r["primal"]),
                              (r["status"] or "?").replace("problem is solved", "").strip(" []"))


def tables(models, inproc, runs, timelimit, sizes, kinds):
    lines = []
    for n in sizes:
        lines.append("")
        lines.append("### %s binary variables" % format(n, ","))
        lines.append("")
        lines.append("| model | run | own code / call | whole call | own share | lagr calls / solve "
                     "| wall | peak RSS | best Lagrangian value | root bound | optimum or [dual, primal] at limit |")
        lines.append("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---|")
        for kind in kinds:
            name = "%s_%d" % (kind, n)
            m = models[name]
            b = inproc.get(name)
            on = runs.get((name, True))
            off = runs.get((name, False))
            label = "%s (%d vars, %d slot nnz)" % (kind, m["vars"], m["slotnnz"])
            if b is not None:
                own = "%.2f ms" % (b["own_s"] * 1e3)
                call = "%.3f s" % b["call_s"]
                share = "%.2f %%" % (100.0 * b["own_s"] / b["call_s"]) if b["call_s"] > 0 else "n/a"
            else:
                own = call = share = "n/a"
            for r, label2, cols in ((on, "lagr", (own, call, share)), (off, "freq -1", ("", "", ""))):
                if r is None:
                    continue
                calls = str(r["relax_calls"]) if r["relax_calls"] is not None else "n/a"
                lines.append("| %s | %s | %s | %s | %s | %s | %s s | %s MB | %s | %s | %s |" % (
                    label, label2, cols[0], cols[1], cols[2], calls if label2 == "lagr" else "0",
                    fmt(r["wall"], 1), fmt(r["rss_mb"], 0),
                    fmt_bound(r.get("lagrangian")) if label2 == "lagr" else "", fmt_bound(r["root"]),
                    result_text(r)))
                label = ""
    return lines


def targets(models, inproc, runs, sizes, kinds):
    lines = ["", "### Targets", ""]
    for kind in kinds:
        for n in (10000, 100000):
            b = inproc.get("%s_%d" % (kind, n))
            if b is None or n not in sizes:
                continue
            share = b["own_s"] / b["call_s"] if b["call_s"] > 0 else float("nan")
            lines.append("- own code <= 1%% of the call, %s %d: %.2f %% -> %s"
                         % (kind, n, 100 * share, "met" if share <= 0.01 else "MISSED"))
    for kind in kinds:
        lo = inproc.get("%s_1000" % kind)
        hi = inproc.get("%s_100000" % kind)
        if lo is None or hi is None:
            continue
        growth = hi["own_s"] / lo["own_s"] if lo["own_s"] > 0 else float("inf")
        nnz = models["%s_100000" % kind]["slotnnz"] / float(models["%s_1000" % kind]["slotnnz"])
        lines.append("- own-time growth 10^3 -> 10^5, %s: x%.1f against slot-row nonzeros x%.1f (limit x%.1f) -> %s"
                     % (kind, growth, nnz, 1.2 * nnz, "met" if growth <= 1.2 * nnz else "MISSED"))
    for n in sizes:
        for kind in kinds:
            name = "%s_%d" % (kind, n)
            on, off = runs.get((name, True)), runs.get((name, False))
            if on is None or off is None or not on["rss_mb"] or not off["rss_mb"]:
                continue
            ratio = on["rss_mb"] / off["rss_mb"]
            lines.append("- peak memory with / without, %s: %.2f (limit 2.2) -> %s"
                         % (name, ratio, "met" if ratio <= 2.2 else "MISSED"))
    for n in sizes:
        for kind in kinds:
            name = "%s_%d" % (kind, n)
            on, off = runs.get((name, True)), runs.get((name, False))
            if on is None or off is None:
                continue
            if on["optimal"] and off["optimal"]:
                same = abs(on["primal"] - off["primal"]) <= 1e-6 * max(1.0, abs(off["primal"]))
                lines.append("- same optimum, %s: %s / %s -> %s" % (
                    name, fmt_bound(on["primal"]), fmt_bound(off["primal"]), "met" if same else "MISSED"))
            else:
                lines.append("- same optimum, %s: not both finished (with: %s, without: %s)"
                             % (name, result_text(on), result_text(off)))
    return lines


MEMORY_VARS = 150


def memory_runs(build, out, timelimit, nodelimits, jobs):
    """Peak RSS with the relaxator at every node and without it, at each node limit; returns the lines."""
    path = os.path.join(out, "models", "cover_%d.lp" % MEMORY_VARS)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    title, objective, rows, binaries = gen_models.generate("cover", MEMORY_VARS, cost_total=0)
    with open(path, "w") as f:
        gen_models.write_lp(f, title, objective, rows, binaries)

    runs = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        futures = {}
        for nodes in nodelimits:
            for relax in (True, False):
                rundir = os.path.join(out, "memory", "nodes%d_%s" % (nodes, "freq1" if relax else "off"))
                extra = ["limits/nodes = %d" % nodes] + (["relaxing/lagr/freq = 1"] if relax else [])
                futures[pool.submit(run_slotsolve, build, rundir, path, timelimit, relax, extra)] = (nodes, relax)
        for fut in concurrent.futures.as_completed(futures):
            runs[futures[fut]] = fut.result()

    lines = ["", "### Memory with the relaxator at every node", "",
             "%s (`gen_models.py cover --vars %d`); `limits/nodes` as given, `relaxing/lagr/freq` 1 "
             "against -1; peak RSS of the whole run (`/usr/bin/time -v`)." % (title, MEMORY_VARS), "",
             "| node limit | freq 1: nodes | relaxator calls | peak RSS MB | freq -1: nodes | peak RSS MB |",
             "|---:|---:|---:|---:|---:|---:|"]
    for nodes in nodelimits:
        on, off = runs[(nodes, True)], runs[(nodes, False)]
        lines.append("| %d | %s | %s | %s | %s | %s |" % (nodes, on["nodes"], on["relax_calls"], fmt(on["rss_mb"], 1),
                                                      off["nodes"], fmt(off["rss_mb"], 1)))
    if len(nodelimits) >= 2:
        lo, hi = nodelimits[0], nodelimits[-1]
        for relax, label in ((True, "freq 1"), (False, "freq -1")):
            a, b = runs[(lo, relax)], runs[(hi, relax)]
            if a["rss_mb"] is not None and b["rss_mb"] is not None and a["nodes"] and b["nodes"] and b["nodes"] > a["nodes"]:
                lines.append("")
                lines.append("Growth %s from %d to %d nodes: %.1f MB, %.1f KB per node."
                             % (label, a["nodes"], b["nodes"], b["rss_mb"] - a["rss_mb"],
                                (b["rss_mb"] - a["rss_mb"]) * 1024.0 / (b["nodes"] - a["nodes"])))
    return lines


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build")
    ap.add_argument("--out", default=os.path.join(HERE, "out"))
    ap.add_argument("--sizes", default="100,1000,10000,100000")
    ap.add_argument("--kinds", default="gap,exams")
    ap.add_argument("--time-limit", type=float, default=300.0, help="limits/time of every run (seconds)")
    ap.add_argument("--jobs", type=int, default=4, help="slotsolve runs at a time (the in-process part runs alone)")
    ap.add_argument("--skip-inprocess", action="store_true")
    ap.add_argument("--memory-nodes", default="100,600", help="node limits of the memory runs")
    ap.add_argument("--memory-only", action="store_true", help="run the memory step alone")
    args = ap.parse_args()

    sizes = [int(s) for s in args.sizes.split(",") if s]
    kinds = [k for k in args.kinds.split(",") if k]
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    started = time.time()
    nodelimits = sorted(int(s) for s in args.memory_nodes.split(",") if s)

    if args.memory_only:
        text = "\n".join(memory_runs(args.build, out, args.time_limit, nodelimits, args.jobs)[1:]) + "\n"
        print(text)
        with open(os.path.join(out, "memory.md"), "w") as f:
            f.write(text)
        return

    models = generate(out, kinds, sizes)
    inproc = {} if args.skip_inprocess else run_inprocess(args.build, out, models, args.time_limit)
    for name, b in sorted(inproc.items()):
        log("in-process %s: call %.3f s, own %.2f ms, solves %.0f, copies %.0f"
            % (name, b["call_s"], b["own_s"] * 1e3, b["solve_n"], b["copy_n"]))

    runs = {}
    jobs = [(name, relax) for name in sorted(models, key=lambda k: -models[k]["size"]) for relax in (True, False)]
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = {}
        for name, relax in jobs:
            rundir = os.path.join(out, "runs", "%s_%s" % (name, "lagr" if relax else "off"))
            futures[pool.submit(run_slotsolve, args.build, rundir, models[name]["path"], args.time_limit,
                                relax)] = (name, relax)
        for fut in concurrent.futures.as_completed(futures):
            name, relax = futures[fut]
            r = fut.result()
            runs[(name, relax)] = r
            log("slotsolve %s %s: %s s, %s MB, %s" % (name, "lagr" if relax else "off", fmt(r["wall"], 1),
                                                    fmt(r["rss_mb"], 0), result_text(r)))

    head = ["## slotsolve benchmark", "",
            "Machine: %d cores (nproc), %s; time limit %g s per slotsolve run (the copy gets what remains of it); "
            "%d slotsolve runs at a time; in-process benchmark alone, %s iterations per size."
            % (os.cpu_count() or 0, os.uname().machine, args.time_limit, args.jobs,
               "/".join("%d" % ITERATIONS.get(n, 1) for n in sizes)),
            "Total benchmark time: %.0f s." % (time.time() - started)]
    body = tables(models, inproc, runs, args.time_limit, sizes, kinds) + targets(models, inproc, runs, sizes, kinds)
    body += memory_runs(args.build, out, args.time_limit, nodelimits, args.jobs)
    text = "\n".join(head + body) + "\n"
    print(text)
    with open(os.path.join(out, "results.md"), "w") as f:
        f.write(text)
    with open(os.path.join(out, "results.json"), "w") as f:
        json.dump({"models": models, "inprocess": inproc,
                   "runs": {"%s/%s" % (k[0], "lagr" if k[1] else "off"): v for k, v in runs.items()}},
                  f, indent=1)


if __name__ == "__main__":
    main()
