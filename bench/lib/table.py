#!/usr/bin/env python3
"""One table from the logs of bench/all.sh: figure, ours, peer, ratio
(ours / peer) and target, a few rows a benchmark, read from what each
benchmark prints. A benchmark that failed or printed nothing recognisable is
one row saying so, pointing at its log.
Usage: table.py LOGDIR NAME..."""
import os
import re
import statistics
import sys


def num(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


class Row:
    def __init__(self, figure, ours, unit="", peer=None, peer_name="", target="-", peer_unit=None):
        self.figure, self.ours, self.unit = figure, ours, unit
        self.peer, self.peer_name, self.target = peer, peer_name, target
        self.peer_unit = unit if peer_unit is None else peer_unit

    def cells(self):
        def show(v, unit):
            if v is None:
                return "-"
            if isinstance(v, str):
                return v
            digits = 3 if abs(v) < 1 else 2 if abs(v) < 10 else 1 if abs(v) < 100 else 0
            text = f"{v:.{digits}f}"
            return f"{text} {unit}".strip()
        ours = show(self.ours, self.unit)
        peer = show(self.peer, self.peer_unit)
        if self.peer is not None and self.peer_name:
            peer = f"{self.peer_name} {peer}"
        ratio = "-"
        if isinstance(self.ours, float) and isinstance(self.peer, float) and self.peer:
            ratio = f"{self.ours / self.peer:.2f}"
        return [self.figure, ours, peer, ratio, self.target]


def lines(text, pattern):
    return [m for m in (re.search(pattern, line) for line in text.splitlines()) if m]


def first(text, pattern):
    found = lines(text, pattern)
    return found[0] if found else None


def tab_rows(text, header_start):
    """The rows of a tab-separated table printed with a header line."""
    out, inside, header = [], False, []
    for line in text.splitlines():
        if line.startswith(header_start + "\t"):
            inside, header = True, line.split("\t")
            continue
        if inside:
            fields = line.split("\t")
            if len(fields) != len(header):
                inside = False
                continue
            out.append(dict(zip(header, fields)))
    return out


def first_window(text):
    rows = []
    window = {m.group(1): num(m.group(2)) for m in lines(text, r"^# (\S+): warm median ([\d.]+) s")}
    rss = {m.group(1): num(m.group(2)) for m in lines(text, r"^# (\S+): RSS 5 s after the window, median ([\d.]+) MiB")}
    steps = {m.group(1).strip(): num(m.group(2)) for m in lines(text, r"^  (\S.*?)\s+([\d.]+) \(n=\d+\)$")}
    vlc = window.get("vlc")
    if "vorlane" in window:
        rows.append(Row("start to first window (warm median)", window["vorlane"], "s", vlc, "VLC", "< VLC"))
        if "floor" in window:
            rows.append(Row("start to first window (warm median)", window["vorlane"], "s", window["floor"],
                            "Qt Quick floor", "<= 1.3 x floor"))
    if "first frame" in steps:
        rows.append(Row("start to first frame", steps["first frame"], "s", vlc, "VLC window", "before VLC's window"))
    if "history cards drawn" in steps:
        rows.append(Row("start to history cards drawn", steps["history cards drawn"], "s", target="< 0.300 s"))
    if "vorlane" in rss:
        rows.append(Row("RSS 5 s after the window", rss["vorlane"], "MiB", rss.get("vlc"), "VLC", "< VLC"))
    return rows


def handoff(text):
    rows = []
    m = first(text, r"^# handoff to opened: median ([\d.]+) ms, largest ([\d.]+) ms")
    if m:
        rows.append(Row("handoff: second launch to file open (median)", num(m.group(1)), "ms", target="< 300 ms"))
    m = first(text, r"^# second launch ended after: median ([\d.]+) ms")
    if m:
        rows.append(Row("handoff: second launch ended (median)", num(m.group(1)), "ms"))
    return rows


def play(what, mpv_bound):
    def parse(text):
        span = first(text, r"^== .*CPU over (\d+) s")
        found = {m.group(1): (num(m.group(2)), num(m.group(3)))
                 for m in lines(text, r"^(vorlane-\S+|mpv|vlc)\s+CPU\s+(\S+) s\s+RSS\s+(\S+) MiB")}
        seconds = span.group(1) if span else "?"
        mpv, vlc = found.get("mpv", (None, None)), found.get("vlc", (None, None))
        rows = []
        for label, (cpu, rss) in found.items():
            if not label.startswith("vorlane-"):
                continue
            renderer = label.split("-", 1)[1]
            rows.append(Row(f"CPU {what}, {seconds} s ({renderer})", cpu, "s", mpv[0], "mpv",
                            "<= mpv" if mpv_bound is None else f"<= {mpv_bound} x mpv"))
            if vlc[0] is not None and mpv_bound is not None:
                rows.append(Row(f"CPU {what}, {seconds} s ({renderer})", cpu, "s", vlc[0], "VLC", "<= VLC"))
            rows.append(Row(f"RSS {what} ({renderer})", rss, "MiB", vlc[1] if vlc[1] is not None else mpv[1],
                            "VLC" if vlc[1] is not None else "mpv", "< VLC" if vlc[1] is not None else "<= mpv"))
        return rows
    return parse


def watch_idle(text):
    a = first(text, r"^idle, watching (\d+) songs: ([\d.]+) s CPU over (\d+) s")
    b = first(text, r"^idle, not watching:\s+([\d.]+) s CPU")
    if not a:
        return []
    return [Row(f"CPU idle watching {a.group(1)} songs, {a.group(3)} s", num(a.group(2)), "s",
                num(b.group(1)) if b else None, "not watching", "within noise")]


def index(text):
    rows = []
    full = first(text, r"^index_full\t.*\tfiles (\d+)\tfiles_per_s ([\d.]+)")
    # mpd-index.sh: run, full_s, full_cpu, nochange_s, nochange_cpu, ..., songs
    mpd = [l.split("\t") for l in text.splitlines() if re.match(r"^\d+\t[\d.]+\t", l)]
    mpd_full = statistics.median(float(f[1]) for f in mpd) if mpd else None
    mpd_nochange = statistics.median(float(f[3]) for f in mpd) if mpd else None
    mpd_songs = num(mpd[0][7]) if mpd else None
    if full:
        peer = mpd_songs / mpd_full if mpd_full and mpd_songs else None
        rows.append(Row(f"index {full.group(1)} files, full", num(full.group(2)), "files/s", peer, "mpd",
                        ">= 2x mpd"))
    rescan = first(text, r"^index_rescan\t.*fraction_of_full ([\d.]+)")
    if rescan:
        peer = 100 * mpd_nochange / mpd_full if mpd_full else None
        rows.append(Row("rescan unchanged, % of full", 100 * num(rescan.group(1)), "%", peer, "mpd", "< 5 %"))
    covers = first(text, r"^covers_grid\talbums (\d+)\t.*median_ms ([\d.]+)\t.*floor_read_ms ([\d.]+)")
    if covers:
        rows.append(Row(f"{covers.group(1)} album pictures at once", num(covers.group(2)), "ms",
                        num(covers.group(3)), "reading the files"))
    size = first(text, r"^== queries at (\d+) rows")
    for q in tab_rows(text, "query"):
        rows.append(Row(f"clause {q['query']}" + (f" at {size.group(1)} rows" if size else ""),
                        num(q["library_median_ms"]), "ms", num(q["floor_median_ms"]), "SQLite",
                        q["target_ms"] + " ms" if q["target_ms"] != "-" else "-"))
    return rows


def index_watch(text):
    rows = []
    idle = first(text, r"^watch_idle\tseconds (\d+)\tcpu_ms_not_watching ([\d.]+)\tcpu_ms_watching ([\d.]+)")
    if idle:
        rows.append(Row(f"index library idle watching, {idle.group(1)} s", num(idle.group(3)), "ms CPU",
                        num(idle.group(2)), "not watching", "within noise"))
    setup = first(text, r"^watch_setup\tms ([\d.]+)")
    if setup:
        rows.append(Row("watches put in place", num(setup.group(1)), "ms"))
    latency = first(text, r"^watch_latency\ttrials \d+\tadded_median_ms ([\d.]+)\tadded_max_ms ([\d.]+)")
    if latency:
        rows.append(Row("file added to change reply (median)", num(latency.group(1)), "ms",
                        target=f"< 2000 ms (max {latency.group(2)})"))
    return rows


FLOOR_OF = {"RequestFilterTimeGroupList(qp) albums": "albums", "RequestFilterTimeGroupList(qq) films": "films",
            "RequestHistory history": "history", "SearchList(abc) rare": "search_rare",
            "SearchList(river) common": "search_common"}


def queries(text):
    size = first(text, r"^== application functions at (\d+) rows")
    floor = {q["query"]: num(q["floor_median_ms"]) for q in tab_rows(text, "query")}
    rows = []
    for f in tab_rows(text, "function"):
        name = f["function"]
        rows.append(Row(f"{name}" + (f" at {size.group(1)} rows" if size else ""), num(f["median_ms"]), "ms",
                        floor.get(FLOOR_OF.get(name)), "SQLite" if name in FLOOR_OF else ""))
    return rows


def library(text):
    rows = []
    peers = {m.group(1): num(m.group(2)) for m in lines(text, r"(Elisa|Haruna) ([\d.]+) MiB")}
    # One section per renderer: "== albums tab, N songs, renderer MODE".
    for section in re.split(r"^(?===)", text, flags=re.M):
        mode = first(section, r"^== albums tab, .* renderer (\w+)")
        tag = f", {mode.group(1)}" if mode else ""
        drawn = first(section, r"^start to albums tab fully drawn: ([\d.]+) ms")
        albums = first(section, r"^albums: (\d+)")
        if drawn:
            rows.append(Row(f"albums tab fully drawn ({albums.group(1) if albums else '?'} albums{tag})",
                            num(drawn.group(1)), "ms", target="< 1000 ms"))
        rss = first(section, r"^RSS after scrolling to the end: ([\d.]+) MiB")
        if rss:
            rows.append(Row(f"RSS after scrolling the albums{tag}", num(rss.group(1)), "MiB", peers.get("Elisa"),
                            "Elisa idle (published)", "< 300 MiB"))
        frames = first(section, r"^scrolled .* longest ([\d.]+) ms \(target 50\)")
        if frames:
            rows.append(Row(f"longest frame scrolling the albums{tag}", num(frames.group(1)), "ms",
                            target="<= 50 ms"))
    return rows


def strip(text):
    found = {}
    for m in lines(text, r"^(folder of .*?:)\s+longest UI-thread stall\s+([\d.]+) ms .*longest frame\s+([\d.]+) ms"):
        found.setdefault(m.group(1), []).append((num(m.group(2)), num(m.group(3))))
    alone = next((v for k, v in found.items() if "picture(s)" in k), None)
    rows = []
    for label, values in found.items():
        if "picture(s)" in label:
            continue
        stall = statistics.median(v[0] for v in values)
        frame = statistics.median(v[1] for v in values)
        rows.append(Row(f"strip, {label.rstrip(':')}: longest stall", stall, "ms",
                        statistics.median(v[0] for v in alone) if alone else None, "one picture"))
        rows.append(Row(f"strip, {label.rstrip(':')}: longest frame", frame, "ms",
                        statistics.median(v[1] for v in alone) if alone else None, "one picture"))
    return rows


def search(text):
    rows = []
    size = first(text, r"^== search dialog at (\d+) rows")
    at = f" at {size.group(1)} rows" if size else ""
    m = first(text, r"^keystroke to results drawn\s+median\s+([\d.]+) ms\s+p95\s+([\d.]+) ms")
    if m:
        rows.append(Row("search: key to results drawn, p95" + at, num(m.group(2)), "ms", target="< 50 ms"))
        rows.append(Row("search: key to results drawn, median" + at, num(m.group(1)), "ms"))
    m = first(text, r"^index alone, first page\s+median\s+([\d.]+) ms")
    floor = {q["query"]: num(q["floor_median_ms"]) for q in tab_rows(text, "query")}
    if m:
        rows.append(Row("search: index alone, first page (median)" + at, num(m.group(1)), "ms",
                        floor.get("search_page_common"), "SQLite, common word"))
    return rows


def lyrics(text):
    rows = []
    h = first(text, r"^header alone, lyric line following: ([\d.]+) s CPU over (\d+) s")
    t = first(text, r"^text view following:\s+([\d.]+) s CPU")
    if t:
        rows.append(Row(f"CPU, text view following a song, {h.group(2) if h else '?'} s", num(t.group(1)), "s",
                        num(h.group(1)) if h else None, "header alone", "<= 1.3x header"))
    p = first(text, r"^lyric_parse_100000_bytes ([\d.]+) ms")
    if p:
        rows.append(Row("lyric of 100,000 bytes parsed", num(p.group(1)), "ms", target="< 2 ms"))
    return rows


PARSERS = {"first-window": first_window, "handoff": handoff, "play": play("playing a song", 0.8),
           "play-idle": play("idle", None), "play-video": play("playing 1080p video", 0.6), "watch-idle": watch_idle,
           "index": index, "index-watch": index_watch, "queries": queries, "library": library, "strip": strip,
           "search": search, "lyrics": lyrics}


def main():
    logs, names = sys.argv[1], sys.argv[2:]
    table = [["figure", "ours", "peer", "ratio", "target"]]
    for name in names:
        log = os.path.join(logs, name + ".log")
        text = open(log, encoding="utf-8", errors="replace").read() if os.path.exists(log) else ""
        status = open(os.path.join(logs, name + ".status")).read().split() if os.path.exists(
            os.path.join(logs, name + ".status")) else ["?"]
        rows = PARSERS[name](text)
        if status[0] != "0" or not rows:
            why = f"exited {status[0]}" if status[0] != "0" else "no figures"
            table.append([f"{name}: {why}, see {name}.log / {name}.err", "-", "-", "-", "-"])
        table.extend(row.cells() for row in rows)
    widths = [max(len(r[i]) for r in table) for i in range(5)]
    for r in table:
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())


if __name__ == "__main__":
    main()
