#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Builds and runs the benchmark twice (its code and the peers built with -O2,
then with -O3 -march=native; the library keeps its own flags both times),
pinned to one core, and writes Markdown tables and PNG plots of the
fastest repetition of each benchmark, with the raw JSON, to a new folder
build/bench-report/<time>/, or to the checked-in bench/results/ with
--update-results: results.md and throughput.png for the array operations,
single.md and single.png for one call per item. Each table is headed with
the processor, the date, the commit measured and the command.

    /usr/bin/python3 bench/report.py [--core N] [--repetitions N] [--min-time S]
        [--sizes N,N,...] [--out DIR | --update-results] [--from-json]
        [--part all|arrays|single]

Needs cmake, ninja, taskset, Google Benchmark, matplotlib for this Python
and, to compare against them, GLM, Eigen and cglm (Debian: cmake
ninja-build util-linux libbenchmark-dev python3-matplotlib libglm-dev
libeigen3-dev libcglm-dev). They are checked before anything is built."""

import argparse
import json
import platform
import shutil
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
RESULTS = ROOT / "bench" / "results"
REPORTS = ROOT / "build" / "bench-report"
BUILDS = [("bench", "-O2"), ("bench-native", "-O3 -march=native")]
PEERS = ["glm", "eigen", "cglm"]
# What a user who needs the exact results writes without the library:
# plain C in the documented order, built with -ffp-contract=off.
BASELINE = "plain-c"
ARRAY_OPS = ["transform_n", "multiply_by_n", "add_n", "add3_n", "sub_n", "sub3_n",
             "dot3_n", "normalize3_n", "quat_rotate_n", "inverse", "inverse_n", "madd_n"]
SINGLE_OPS = ["transform", "multiply"]
# One call per item, 4096 items: each call on its own item, and a chain of
# calls each on the one before's result.
EACH_OPS = ["transform_each", "transform_chain", "multiply_each", "multiply_chain"]
EACH_COUNT = 4096
EACH_LIBS = ["detmath-inline", "detmath-unchecked", "detmath-static", "detmath-shared", "glm",
             "cglm"]
INLINE_PEERS = ["glm", "cglm"]
GEOMETRY_OPS = ["dot3_each", "cross3_each", "normalize3_each", "quat_rotate_each",
                "quat_multiply_each", "add_each", "madd_each", "min_each"]
GEOMETRY_LIBS = ["detmath-inline", "detmath-static", "glm", "cglm"]
GROUPS = [1, 2, 4, 8]
# Bytes each operation moves per item, as the benchmark counts them: every
# array read once and every array written once.
BYTES_PER_ITEM = {"transform_n": 32, "multiply_by_n": 128, "add_n": 48, "add3_n": 48,
                  "sub_n": 48, "sub3_n": 48, "dot3_n": 36, "normalize3_n": 32,
                  "quat_rotate_n": 32, "inverse": 128, "inverse_n": 128, "madd_n": 48}
# The ceiling each operation is drawn against: in-place operations against
# the in-place pass, the others against memcpy.
CEILING = {"transform_n": "rmw", "multiply_by_n": "rmw", "add_n": "rmw", "add3_n": "memcpy",
           "sub_n": "rmw", "sub3_n": "memcpy", "dot3_n": "memcpy", "normalize3_n": "rmw",
           "quat_rotate_n": "rmw", "inverse": "memcpy", "inverse_n": "memcpy", "madd_n": "rmw"}


def missing_dependencies():
    """What the report needs and this machine lacks, as (what, how to get it)."""
    missing = []
    try:
        import matplotlib  # noqa: F401  (only whether it is there)
    except ImportError:
        missing.append((f"matplotlib for {sys.executable}",
                        "apt-get install python3-matplotlib, and run the report with "
                        "/usr/bin/python3"))
    for program, package in (("cmake", "cmake"), ("ninja", "ninja-build"),
                             ("taskset", "util-linux")):
        if shutil.which(program) is None:
            missing.append((program, f"apt-get install {package}"))
    return missing


def run(command):
    print("+", " ".join(command), flush=True)
    subprocess.run(command, cwd=ROOT, check=True)


# The benchmarks of one call per item (single_calls.cpp) are measured and
# reported on their own: single-*.json and single.md.
SINGLE_FILTER = ("^(transform_each|transform_chain|multiply_each|multiply_chain|transform_groups|"
                 "mode_check|dot3_each|cross3_each|normalize3_each|quat_rotate_each|"
                 "quat_multiply_each)/")


def json_path(args, preset, part):
    return args.out / (f"single-{preset}.json" if part == "single" else f"{preset}.json")


def measure(preset, args, part):
    if not args.skip_build and preset not in args.built:
        run(["cmake", "--preset", preset])
        run(["cmake", "--build", "--preset", preset, "--parallel", "4"])
        args.built.append(preset)
    out = json_path(args, preset, part)
    sizes = [f"--detmath_sizes={args.sizes}"] if args.sizes and part == "arrays" else []
    selection = SINGLE_FILTER if part == "single" else "-" + SINGLE_FILTER
    run(["taskset", "-c", str(args.core), str(ROOT / "build" / preset / "bench" / "linalg_bench"),
         *sizes,
         f"--benchmark_filter={selection}",
         f"--benchmark_repetitions={args.repetitions}",
         # Every repetition in the JSON, for the fastest of them.
         "--benchmark_report_aggregates_only=false",
         "--benchmark_display_aggregates_only=true",
         # Repetitions in random order across all benchmarks, so that ours
         # and the peers' are interleaved in one process and a burst of load
         # elsewhere on the machine falls on every library alike.
         "--benchmark_enable_random_interleaving=true",
         f"--benchmark_min_time={args.min_time}",
         "--benchmark_format=console", "--benchmark_out_format=json",
         f"--benchmark_out={out}"])
    return load(out)


def load(path):
    """{(name, size): (items per second, bytes per second)} of the fastest
    repetition of each benchmark: load elsewhere on the machine only ever
    slows a repetition down, so the fastest is the least disturbed."""
    fastest = {}
    for bench in json.loads(path.read_text())["benchmarks"]:
        if bench.get("run_type") != "iteration":
            continue
        parts = bench["run_name"].split("/")
        key = ("/".join(parts[:-1]), int(parts[-1]))
        value = (bench.get("items_per_second", 0.0), bench.get("bytes_per_second", 0.0))
        if key not in fastest or value[0] > fastest[key][0]:
            fastest[key] = value
    return fastest


def sizes_of(medians):
    return sorted({size for (name, size) in medians if name.startswith("transform_n/")})


def items(medians, op, lib, size):
    value = medians.get((f"{op}/{lib}", size))
    return value[0] if value else None


def fastest_peer(medians, op, size):
    found = [(items(medians, op, peer, size), peer) for peer in PEERS]
    found = [f for f in found if f[0]]
    return max(found) if found else (None, None)


def ceiling_items(medians, op, size):
    """The ceiling's bytes per second as items of op per second."""
    value = medians.get((f"ceiling_{CEILING[op]}", size))
    return value[1] / BYTES_PER_ITEM[op] if value else None


def g(value):
    return f"{value / 1e9:.3f}" if value else "-"


def ratio(ours, theirs):
    return f"{ours / theirs:.2f}×" if ours and theirs else "-"


def array_table(medians):
    lines = ["| operation | size | detmath | " + " | ".join(PEERS) + " | plain C |"
             " ours ÷ fastest peer | ours ÷ plain C | ceiling | ours ÷ ceiling |",
             "|---|---:|---:|" + "---:|" * len(PEERS) + "---:|---:|---:|---:|---:|"]
    for op in ARRAY_OPS:
        for size in sizes_of(medians):
            ours = items(medians, op, "detmath", size)
            peers = [g(items(medians, op, peer, size)) for peer in PEERS]
            plain = items(medians, op, BASELINE, size)
            best, _ = fastest_peer(medians, op, size)
            ceiling = ceiling_items(medians, op, size)
            lines.append(f"| `{op}` | {size} | {g(ours)} | " + " | ".join(peers) +
                         f" | {g(plain)} | {ratio(ours, best)} | {ratio(ours, plain)} |"
                         f" {g(ceiling)} ({CEILING[op]}) | {ratio(ours, ceiling)} |")
    return lines


def single_table(medians):
    lines = ["| call | detmath | cglm (out of line) | ours ÷ cglm |", "|---|---:|---:|---:|"]
    for op in SINGLE_OPS:
        ours = items(medians, op, "detmath", 256)
        theirs = items(medians, op, "cglm", 256)
        lines.append(f"| `{op}` | {g(ours)} | {g(theirs)} | {ratio(ours, theirs)} |")
    return lines


def ns(value):
    return f"{1e9 / value:.2f}" if value else "-"


def fastest_inline_peer(medians, op):
    found = [(items(medians, op, peer, EACH_COUNT), peer) for peer in INLINE_PEERS]
    found = [f for f in found if f[0]]
    return max(found) if found else (None, None)


def ours_each(medians, op):
    """The header's form: inline where there is one, else the static call."""
    return (items(medians, op, "detmath-inline", EACH_COUNT) or
            items(medians, op, "detmath-static", EACH_COUNT))


def each_table(medians):
    lines = ["| calls | " + " | ".join(EACH_LIBS) + " | header's form ÷ fastest peer |",
             "|---|" + "---:|" * len(EACH_LIBS) + "---:|"]
    for op in EACH_OPS:
        values = [ns(items(medians, op, lib, EACH_COUNT)) for lib in EACH_LIBS]
        best, peer = fastest_inline_peer(medians, op)
        lines.append(f"| `{op}` | " + " | ".join(values) +
                     f" | {ratio(ours_each(medians, op), best)} ({peer}) |")
    return lines


def mode_table(medians):
    lines = ["| test of the floating-point mode | ns per test |", "|---|---:|"]
    for lib, text in (("stmxcsr", "`stmxcsr`, reading the mode register"),
                      ("detmath-probe", "the inline forms' addition and comparisons")):
        lines.append(f"| {text} | {ns(items(medians, 'mode_check', lib, EACH_COUNT))} |")
    return lines


def geometry_table(medians):
    lines = ["| calls | " + " | ".join(GEOMETRY_LIBS) + " | inline ÷ fastest peer |",
             "|---|" + "---:|" * len(GEOMETRY_LIBS) + "---:|"]
    for op in GEOMETRY_OPS:
        values = [ns(items(medians, op, lib, EACH_COUNT)) for lib in GEOMETRY_LIBS]
        best, peer = fastest_inline_peer(medians, op)
        ours = items(medians, op, "detmath-inline", EACH_COUNT)
        lines.append(f"| `{op}` | " + " | ".join(values) + f" | {ratio(ours, best)} ({peer}) |")
    return lines


def groups_table(medians):
    lines = ["| vectors per group | `vector_transform_n` per group | one `vector_transform` each |"
             " array ÷ single calls |", "|---:|---:|---:|---:|"]
    for group in GROUPS:
        array = items(medians, "transform_groups", "detmath-array", group)
        single = items(medians, "transform_groups", "detmath-single", group)
        lines.append(f"| {group} | {ns(array)} | {ns(single)} | {ratio(array, single)} |")
    return lines


def offset_table(medians):
    """detmath on arrays 16 bytes past a 64-byte boundary against aligned ones."""
    lines = ["| operation | size | 64-byte aligned | at 16 mod 64 | 16 mod 64 ÷ aligned |",
             "|---|---:|---:|---:|---:|"]
    for op in ARRAY_OPS:
        for size in sizes_of(medians):
            aligned = items(medians, op, "detmath", size)
            shifted = items(medians, f"{op}@16", "detmath", size)
            lines.append(f"| `{op}` | {size} | {g(aligned)} | {g(shifted)} |"
                         f" {ratio(shifted, aligned)} |")
    return lines


def bandwidth_table(medians):
    lines = ["| size (vectors) | in-place read-modify-write GB/s | memcpy GB/s |",
             "|---:|---:|---:|"]
    for size in sizes_of(medians):
        rmw = medians.get(("ceiling_rmw", size), (0, 0))[1]
        copy = medians.get(("ceiling_memcpy", size), (0, 0))[1]
        lines.append(f"| {size} | {rmw / 1e9:.1f} | {copy / 1e9:.1f} |")
    return lines


def check(label, value, goal):
    if value is None:
        return f"| {label} | not measured | {goal}× | |"
    return f"| {label} | {value:.2f}× | {goal}× | {'met' if value >= goal else '**not met**'} |"


def targets(o2, native):
    def vs_peer(medians, op, size):
        ours = items(medians, op, "detmath", size)
        best, _ = fastest_peer(medians, op, size)
        return ours / best if ours and best else None

    def vs_ceiling(medians, op, size, ceiling):
        ours = medians.get((f"{op}/detmath", size))
        roof = medians.get((f"ceiling_{ceiling}", size))
        return ours[1] / roof[1] if ours and roof and roof[1] else None

    def vs_baseline(medians, op, size):
        ours = items(medians, op, "detmath", size)
        plain = items(medians, op, BASELINE, size)
        return ours / plain if ours and plain else None

    def vs_cglm(medians, op):
        ours = items(medians, op, "detmath", 256)
        theirs = items(medians, op, "cglm", 256)
        return ours / theirs if ours and theirs else None

    big = max(sizes_of(o2), default=None)
    lines = ["| target | measured | goal | |", "|---|---:|---:|---|"]
    for size in (256, 4096, 65536):
        lines.append(check(f"`vector_transform_n` ÷ fastest peer, {size}, -O2",
                           vs_peer(o2, "transform_n", size), 1.8))
    for size in (256, 4096, 65536):
        lines.append(check(f"`vector_transform_n` ÷ fastest peer, {size}, -O3 -march=native",
                           vs_peer(native, "transform_n", size), 1.3))
    lines.append(check(f"`vector_transform_n` ÷ in-place read-modify-write, {big}",
                       vs_ceiling(o2, "transform_n", big, "rmw"), 0.9))
    for size in (256, 65536):
        lines.append(check(f"`matrix_multiply_by_n` ÷ fastest peer, {size}, -O2",
                           vs_peer(o2, "multiply_by_n", size), 2.0))
    for op in ("add_n", "add3_n"):
        for size in (256, 4096):
            lines.append(check(f"`vector_{op}` ÷ fastest peer, {size}, -O2",
                               vs_peer(o2, op, size), 1.3))
    lines.append(check(f"`vector_add3_n` bytes/s ÷ memcpy bytes/s, {big}",
                       vs_ceiling(o2, "add3_n", big, "memcpy"), 1.0))
    for op, public in (("dot3_n", "vector_dot3_n"), ("normalize3_n", "vector_normalize3_n"),
                       ("quat_rotate_n", "quat_rotate_n"), ("inverse", "matrix_inverse")):
        lines.append(check(f"`{public}` ÷ fastest peer, 4096, -O2", vs_peer(o2, op, 4096), 1.5))
    for op, public in (("transform_n", "vector_transform_n"),
                       ("multiply_by_n", "matrix_multiply_by_n"), ("add_n", "vector_add_n")):
        for size in (256, 4096, 65536):
            lines.append(check(f"`{public}` ÷ plain C, {size}, -O2",
                               vs_baseline(o2, op, size), 1.0))
    lines.append(check("`vector_transform` ÷ cglm `glmc_mat4_mulv`", vs_cglm(o2, "transform"), 1.0))
    lines.append(check("`matrix_multiply` ÷ cglm `glmc_mat4_mul`", vs_cglm(o2, "multiply"), 1.0))
    return lines


def single_targets(o2, native):
    def each_vs(medians, op, peer_medians, peer):
        ours = ours_each(medians, op)
        theirs = (fastest_inline_peer(peer_medians, op)[0] if peer is None else
                  items(peer_medians, op, peer, EACH_COUNT))
        return ours / theirs if ours and theirs else None

    lines = ["| target | measured | goal | |", "|---|---:|---:|---|"]
    lines.append(check("one `vector_transform` per item ÷ fastest inline peer, 4096, -O2",
                       each_vs(o2, "transform_each", o2, None), 1.0))
    lines.append(check("one `vector_transform` per item ÷ fastest inline peer, 4096, "
                       "-O3 -march=native", each_vs(native, "transform_each", native, None), 0.9))
    lines.append(check("one `matrix_multiply` per item ÷ fastest peer, 4096, -O2",
                       each_vs(o2, "multiply_each", o2, None), 1.3))
    lines.append(check("one `matrix_multiply` per item, -O3 -march=native ÷ GLM at -O2",
                       each_vs(native, "multiply_each", o2, "glm"), 1.0))
    lines.append(check("one `matrix_multiply` per item ÷ cglm's fused form, -O3 -march=native",
                       each_vs(native, "multiply_each", native, "cglm"), 1.0))
    for group in GROUPS:
        array = items(o2, "transform_groups", "detmath-array", group)
        single = items(o2, "transform_groups", "detmath-single", group)
        lines.append(check(f"`vector_transform_n` on {group} ÷ {group} inline calls, -O2",
                           array / single if array and single else None, 1.0))
    return lines


def plot(o2, native, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    ops = ["transform_n", "multiply_by_n", "add_n", "add3_n"]
    colours = {"detmath": "tab:red", "glm": "tab:blue", "eigen": "tab:green", "cglm": "tab:orange",
               BASELINE: "tab:gray"}
    fig, axes = plt.subplots(2, 2, figsize=(12, 8.5))
    for ax, op in zip(axes.flat, ops):
        sizes = sizes_of(o2)
        for lib in ["detmath"] + PEERS + [BASELINE]:
            for medians, style, flags in ((o2, "-", "-O2"), (native, "--", "-O3 -march=native")):
                if lib == "detmath" and medians is native:
                    continue  # the library's own flags are the same in both builds
                ys = [items(medians, op, lib, s) for s in sizes]
                if not any(ys):
                    continue
                label = "detmath" if lib == "detmath" else f"{lib} {flags}"
                ax.plot(sizes, [y / 1e9 if y else None for y in ys], style, marker="o",
                        color=colours[lib], label=label)
        roof = [ceiling_items(o2, op, s) for s in sizes]
        ax.plot(sizes, [r / 1e9 if r else None for r in roof], ":", color="black", linewidth=2,
                label=f"bandwidth ceiling ({CEILING[op]}, same bytes)")
        ax.set_xscale("log", base=2)
        ax.set_ylim(bottom=0)
        ax.set_xticks(sizes)
        ax.set_xticklabels([str(s) for s in sizes])
        unit = "matrices" if op == "multiply_by_n" else "vectors"
        ax.set_title(op)
        ax.set_xlabel(f"array size ({unit})")
        ax.set_ylabel(f"G {unit} / s")
        ax.grid(True, which="both", alpha=0.3)
        ax.legend(fontsize=7)
    fig.suptitle("Throughput on one core (fastest repetition); higher is better")
    fig.tight_layout()
    fig.savefig(path, dpi=110)


def plot_each(o2, native, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    colours = {"detmath-inline": "tab:red", "detmath-unchecked": "salmon",
               "detmath-static": "darkred", "detmath-shared": "rosybrown", "glm": "tab:blue",
               "cglm": "tab:orange"}
    fig, axes = plt.subplots(1, 2, figsize=(12, 5), sharey=True)
    for ax, (medians, flags) in zip(axes, ((o2, "-O2"), (native, "-O3 -march=native"))):
        width = 0.8 / len(EACH_LIBS)
        for k, lib in enumerate(EACH_LIBS):
            values = [items(medians, op, lib, EACH_COUNT) for op in EACH_OPS]
            xs = [i + (k - len(EACH_LIBS) / 2 + 0.5) * width for i in range(len(EACH_OPS))]
            ax.bar(xs, [1e9 / v if v else 0 for v in values], width, label=lib,
                   color=colours[lib])
        ax.set_xticks(range(len(EACH_OPS)))
        ax.set_xticklabels(EACH_OPS, fontsize=8)
        ax.set_title(f"one call per item, benchmark built with {flags}")
        ax.set_ylabel("ns per call")
        ax.grid(True, axis="y", alpha=0.3)
    axes[0].legend(fontsize=7)
    fig.suptitle("One call per item on one core (fastest repetition); lower is better")
    fig.tight_layout()
    fig.savefig(path, dpi=110)


def processor():
    """The processor as /proc/cpuinfo gives it: name, family and model, and
    which of the instruction sets the kernels use it has; else lscpu's name."""
    try:
        fields = {}
        for line in Path("/proc/cpuinfo").read_text().splitlines():
            if not line.strip():
                break  # the first processor's block is enough
            key, _, value = line.partition(":")
            fields[key.strip()] = value.strip()
        flags = fields.get("flags", "").split()
        sets = [name for name, flag in (("SSE2", "sse2"), ("AVX2", "avx2"), ("FMA", "fma"),
                                        ("AVX-512F", "avx512f")) if flag in flags]
        return (f"{fields.get('model name', 'unknown')} (family {fields.get('cpu family', '?')}, "
                f"model {fields.get('model', '?')}; {', '.join(sets) or 'no SSE2'})")
    except OSError:
        pass
    try:
        for line in subprocess.run(["lscpu"], capture_output=True, text=True).stdout.splitlines():
            if line.startswith("Model name:"):
                return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return "unknown"


def commit():
    """The commit measured, and whether the tree had changes beyond the
    results themselves (figures of such a tree name no commit exactly)."""
    def git(*arguments):
        return subprocess.run(["git", *arguments], cwd=ROOT, capture_output=True,
                              text=True).stdout.strip()
    head = git("rev-parse", "HEAD") or "unknown"
    dirty = git("status", "--porcelain", "--untracked-files=no", "--", ".",
                ":(exclude)bench/results")
    return head + (" with uncommitted changes" if dirty else "")


def compiler():
    return subprocess.run(["c++", "--version"], capture_output=True,
                          text=True).stdout.splitlines()[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--core", type=int, default=2)
    parser.add_argument("--repetitions", type=int, default=9)
    parser.add_argument("--min-time", default="0.1")
    parser.add_argument("--sizes", help="array sizes to measure, as N,N,... "
                        "(default: the benchmark's own)")
    where = parser.add_mutually_exclusive_group()
    where.add_argument("--out", type=Path,
                       help="a new or empty folder for the results "
                       "(default: build/bench-report/<date>-<time>)")
    where.add_argument("--update-results", action="store_true",
                       help="write to bench/results, the figures in the repository")
    parser.add_argument("--skip-build", action="store_true")
    parser.add_argument("--built", action="append", default=[], metavar="PRESET",
                        help="a preset the caller has built already (the bench-report target)")
    parser.add_argument("--from-json", action="store_true",
                        help="rewrite the tables and plots from the JSON of an earlier run "
                        "in the folder given by --out or --update-results")
    parser.add_argument("--command", help="the command to name in the tables' headers "
                        "(default: this script's command line)")
    parser.add_argument("--part", choices=["all", "arrays", "single"], default="all",
                        help="measure only the array operations or only the single calls")
    args = parser.parse_args()
    if args.repetitions < 1:
        parser.error("--repetitions must be 1 or more")

    missing = missing_dependencies()
    if missing:
        for what, how in missing:
            print(f"{parser.prog}: needs {what}: {how}", file=sys.stderr)
        return 1

    if args.update_results:
        args.out = RESULTS
    elif args.from_json:
        if args.out is None:
            parser.error("--from-json needs the folder of the earlier run: --out or "
                         "--update-results")
    else:
        if args.out is None:
            args.out = REPORTS / time.strftime("%Y%m%d-%H%M%S")
        if args.out.exists() and any(args.out.iterdir()):
            parser.error(f"{args.out} is not empty; name a new folder")
    args.out.mkdir(parents=True, exist_ok=True)

    parts = ["arrays", "single"] if args.part == "all" else [args.part]
    for part in parts:
        if args.from_json:
            o2, native = (load(json_path(args, preset, part)) for preset, _ in BUILDS)
        else:
            o2, native = (measure(preset, args, part) for preset, _ in BUILDS)
        if part == "arrays":
            write_arrays(o2, native, args)
        else:
            write_single(o2, native, args)
    return 0


def header(args):
    """Processor, date, commit and command, then how the figures were taken."""
    command = " ".join(["bench/report.py", *sys.argv[1:]])
    return [f"Processor: {processor()} ({platform.machine()}); compiler: {compiler()}.",
            f"Date: {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}.",
            f"Commit: {commit()}",
            f"Command: `{args.command or command}`",
            "",
            f"Pinned to CPU {args.core} with taskset; every repetition of every benchmark "
            "runs in one process in random order, ours and the peers' interleaved; each "
            f"figure is the fastest of {args.repetitions} repetitions of at least "
            f"{args.min_time} s. Peers are compiled into the benchmark with the build's flags; "
            "detmath keeps its own; plain C is the documented order in plain scalar C, built "
            "with the build's flags and -ffp-contract=off, and gives the library's bits on "
            "every lane that is not a NaN (checked before anything is timed)."]


def write_arrays(o2, native, args):
    text = header(args) + [
        "", "G items (vectors or matrices) per second. Every array starts on a 64-byte "
        "boundary, except in the tables of detmath at 16 mod 64.", "", "### Targets", ""]
    text += targets(o2, native)
    for (preset, flags), medians in zip(BUILDS, (o2, native)):
        text += ["", f"### Array operations, benchmark built with `{flags}`", ""]
        text += array_table(medians)
        text += ["", f"### detmath at 16 bytes past a 64-byte boundary, `{flags}`", ""]
        text += offset_table(medians)
        text += ["", f"### Single calls (256 calls a pass), `{flags}`", ""]
        text += single_table(medians)
    text += ["", "### Bandwidth ceiling (bytes read plus bytes written), `-O2` run", ""]
    text += bandwidth_table(o2)
    (args.out / "results.md").write_text("\n".join(text) + "\n")
    plot(o2, native, args.out / "throughput.png")
    print(f"wrote {args.out / 'results.md'} and {args.out / 'throughput.png'}")


def write_single(o2, native, args):
    text = header(args) + [
        "", "ns per call or per vector (lower is better); ratios are throughput ratios "
        "(higher is better for ours). detmath-unchecked is the inline arithmetic without the "
        "checks that send NaN results and other floating-point modes to the library: what "
        "the checks cost.", "", "### Targets", ""]
    text += single_targets(o2, native)
    for (preset, flags), medians in zip(BUILDS, (o2, native)):
        text += ["", f"### One call per item, 4096 items, ns per call, `{flags}`", ""]
        text += each_table(medians)
        text += ["", f"### Geometry, one call per item, 4096 items, ns per call, `{flags}`", ""]
        text += geometry_table(medians)
        text += ["", f"### Array form on small groups against single calls, ns per vector, "
                 f"`{flags}`", ""]
        text += groups_table(medians)
    text += ["", "### What a test of the floating-point mode costs, `-O2` run", ""]
    text += mode_table(o2)
    (args.out / "single.md").write_text("\n".join(text) + "\n")
    plot_each(o2, native, args.out / "single.png")
    print(f"wrote {args.out / 'single.md'} and {args.out / 'single.png'}")


if __name__ == "__main__":
    sys.exit(main())
