#!/usr/bin/env python3
"""Generates slot models in LP format: generalized assignment, exam timetabling and set covering.

Every instance is reproducible from its kind, size and seed.

  gen_models.py gap   --vars N [--seed S] [--cost-total T] [-o FILE]
  gen_models.py exams --vars N [--seed S] [--cost-total T] [-o FILE]
  gen_models.py cover --vars N [--seed S] [-o FILE]

Costs are drawn as integers and then scaled so that the slot rows' cheapest costs add up to T
(default 85; 0 keeps the integers). The relaxator steps its multipliers towards the value 90, so
with the optimum near but below 90 its copy without slot rows has variables of negative cost and
real work to do, at every size.
"""

import argparse
import math
import random
import sys


def write_lp(out, name, objective, rows, binaries):
    out.write("\\ %s\n" % name)
    out.write("Minimize\n obj:")
    _terms(out, objective)
    out.write("\nSubject To\n")
    for rname, terms, sense, rhs in rows:
        out.write(" %s:" % rname)
        _terms(out, terms)
        out.write(" %s %s\n" % (sense, _num(rhs)))
    out.write("Binary\n")
    for i in range(0, len(binaries), 10):
        out.write(" " + " ".join(binaries[i:i + 10]) + "\n")
    out.write("End\n")


def _num(v):
    return ("%d" % v) if float(v).is_integer() else repr(float(v))


def _terms(out, terms):
    col = 0
    for coef, var in terms:
        item = " %s %s %s" % ("-" if coef < 0 else "+", _num(abs(coef)), var)
        if col > 200:
            out.write("\n   ")
            col = 0
        out.write(item)
        col += len(item)


def gap(nvars, rng):
    """Jobs assigned to exactly one agent (slot rows), agent capacities (<= rows)."""
    agents = max(2, int(round(math.sqrt(nvars / 5.0))))
    jobs = max(2, nvars // agents)
    objective, rows, binaries = [], [], []
    weight = {}
    for i in range(agents):
        for j in range(jobs):
            v = "x_%d_%d" % (i, j)
            binaries.append(v)
            objective.append((rng.randint(100, 500), v))
            weight[i, j] = rng.randint(5, 25)
    for j in range(jobs):
        rows.append(("job_%d" % j, [(1, "x_%d_%d" % (i, j)) for i in range(agents)], "=", 1))
    for i in range(agents):
        total = sum(weight[i, j] for j in range(jobs))
        cap = int(0.8 * total / agents) + 25
        rows.append(("cap_%d" % i, [(weight[i, j], "x_%d_%d" % (i, j)) for j in range(jobs)], "<=", cap))
    return "generalized assignment, %d agents, %d jobs" % (agents, jobs), objective, rows, binaries


def exams(nvars, rng):
    """Each exam in exactly one period (slot rows), clashes of students' exams and room seats (<= rows)."""
    periods = max(3, int(round(math.sqrt(nvars / 10.0))))
    nexams = max(3, nvars // periods)
    size = [rng.randint(10, 120) for _ in range(nexams)]
    seats = int(1.3 * sum(size) / periods) + 120
    objective, rows, binaries = [], [], []
    for e in range(nexams):
        for p in range(periods):
            v = "x_%d_%d" % (e, p)
            binaries.append(v)
            # the exam's own preference for the period
            objective.append((rng.randint(10, 200), v))
    for e in range(nexams):
        rows.append(("exam_%d" % e, [(1, "x_%d_%d" % (e, p)) for p in range(periods)], "=", 1))
    # each exam shares students with one other exam
    clashes = set()
    for e in range(nexams):
        f = rng.randrange(nexams)
        if f != e:
            clashes.add((min(e, f), max(e, f)))
    for e, f in sorted(clashes):
        for p in range(periods):
            rows.append(("clash_%d_%d_%d" % (e, f, p), [(1, "x_%d_%d" % (e, p)), (1, "x_%d_%d" % (f, p))], "<=", 1))
    for p in range(periods):
        rows.append(("room_%d" % p, [(size[e], "x_%d_%d" % (e, p)) for e in range(nexams)], "<=", seats))
    return "exam timetabling, %d exams, %d periods" % (nexams, periods), objective, rows, binaries


def cover(nvars, rng):
    """Rows covered at least once (slot rows ">= 1"), columns of nearly equal cost: a long search."""
    nrows = max(2, (2 * nvars) // 3)
    objective, binaries = [], []
    covers = [[] for _ in range(nrows)]
    for j in range(nvars):
        v = "x%d" % j
        binaries.append(v)
        objective.append((rng.randint(10, 12), v))
        for r in rng.sample(range(nrows), min(nrows, rng.randint(5, 10))):
            covers[r].append(v)
    rows = [("r%d" % r, [(1, v) for v in (vs or binaries[:1])], ">=", 1) for r, vs in enumerate(covers)]
    return "set covering, %d rows, %d columns" % (nrows, nvars), objective, rows, binaries


def scale_costs(objective, rows, total):
    """Scales the costs so that the cheapest costs of the slot rows add up to total (6 significant digits)."""
    if total <= 0:
        return objective
    cost = dict((v, c) for c, v in objective)
    cheapest = sum(min(cost[v] for _, v in terms) for _, terms, sense, rhs in rows if sense == "=" and rhs == 1)
    if cheapest <= 0:
        return objective
    factor = float(total) / cheapest
    return [(float("%.6g" % (c * factor)), v) for c, v in objective]


def slot_nonzeros(rows):
    """Nonzeros of the slot rows (left-hand side 1)."""
    return sum(len(terms) for _, terms, sense, rhs in rows if sense in ("=", ">=") and rhs == 1)


def generate(kind, nvars, seed=1, cost_total=85.0):
    """(name, objective, rows, binaries) of one instance."""
    rng = random.Random(seed)
    name, objective, rows, binaries = {"gap": gap, "exams": exams, "cover": cover}[kind](nvars, rng)
    return name, scale_costs(objective, rows, cost_total), rows, binaries


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("kind", choices=["gap", "exams", "cover"])
    ap.add_argument("--vars", type=int, required=True, help="about this many binary variables")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--cost-total", type=float, default=85.0,
                    help="scale the costs so that the slot rows' cheapest costs add up to this (0: integer costs)")
    ap.add_argument("-o", "--output", default="-")
    args = ap.parse_args()
    name, objective, rows, binaries = generate(args.kind, args.vars, args.seed, args.cost_total)
    out = sys.stdout if args.output == "-" else open(args.output, "w")
    write_lp(out, name, objective, rows, binaries)
    if out is not sys.stdout:
        out.close()


if __name__ == "__main__":
    main()
