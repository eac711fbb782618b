// Index library benchmark: loads libutils.so with dlopen, as the application
// does, and times calls end to end (entry point -> library threads -> reply
// copied by the post function).
//
//   index_bench index   LIB CORPUS WORKDIR [RUNS]
//       full index of CORPUS into a fresh data dir, then a rescan with
//       nothing changed; files/s and the rescan as a fraction of the full run.
//   index_bench rescan  LIB CORPUS WORKDIR [RUNS]
//       unchanged rescans only (for profiling them).
//   index_bench watch   LIB CORPUS WORKDIR [SECONDS] [TRIALS]
//       indexes CORPUS, then the CPU time of the whole process over SECONDS
//       idle without watching and SECONDS idle watching CORPUS (same run),
//       the time to put the watches in place, and over TRIALS files copied
//       into CORPUS (then removed), the time from the copy to the pending
//       wire_wait_changes call being answered.
//   index_bench covers  LIB CORPUS WORKDIR [ALBUMS] [RUNS]
//       a grid of ALBUMS (200) album folders with a picture asking for them
//       at once: wire_frameimageascache for one song of each, all sent before
//       any reply is awaited; the first round (nothing remembered) and the
//       median of RUNS more, next to reading the same picture files directly.
//   index_bench odd     LIB WORKDIR
//       a folder with one 256 MB and one 1 GB sparse file of zeros named .mp3
//       (a preallocated download): the time to index it, wire_marknget of a
//       normal song sent 50 ms into that indexing, wire_tagimage of each, and
//       unloading the library while the folder is being indexed.
//   index_bench queries LIB WORKDIR [ROWS] [RUNS] [QUERY...]
//       fills a data dir with ROWS synthetic rows (through the library's own
//       schema), then times the albums, films, history and search clauses as
//       the application sends them, next to raw SQLite running the same
//       statement on the same file (the floor). INDEX_BENCH_REUSE=1 keeps
//       the rows of an earlier run in WORKDIR.
//
// Prints one line per figure: ours (median, min) next to the floor, and the
// target where there is one.
#include "folded_search.h"
#include "library_clauses.h"
#include "utils.h"

#include <sqlite3.h>

#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Reply {
    bool ok = false;
    std::string error;
    int64_t number = 0;
    size_t values = 0;  // values copied (a stand-in for decoding work)
    size_t records = 0; // IXD records in the reply
    size_t bytes = 0;   // length of a bytes reply
};

std::mutex g_mutex;
std::condition_variable g_cv;
std::map<int64_t, Reply> g_replies;

// Deep walk of the reply, copying every text as the bridge's decoder would.
size_t copyTree(const utils_value &v, std::vector<std::string> &sink, size_t &records) {
    switch (v.kind) {
    case UTILS_TEXT:
    case UTILS_BYTES:
        sink.emplace_back(reinterpret_cast<const char *>(v.as.bytes.data), static_cast<size_t>(v.as.bytes.len));
        return 1;
    case UTILS_ARRAY: {
        if (v.as.array.len == 12 && v.as.array.items[0].kind == UTILS_INT64)
            ++records;
        size_t n = 1;
        for (int64_t i = 0; i < v.as.array.len; ++i)
            n += copyTree(v.as.array.items[i], sink, records);
        return n;
    }
    default:
        return 1;
    }
}

bool post(int64_t port, const utils_reply *reply) {
    Reply r;
    r.ok = reply->is_error == 0;
    if (!r.ok) {
        r.error = std::string(reply->code) + ": " + reply->message;
    } else {
        if (reply->value.kind == UTILS_INT64)
            r.number = reply->value.as.int64;
        if (reply->value.kind == UTILS_BYTES)
            r.bytes = static_cast<size_t>(reply->value.as.bytes.len);
        std::vector<std::string> sink;
        r.values = copyTree(reply->value, sink, r.records);
        if (reply->value.kind == UTILS_ARRAY)
            r.number = reply->value.as.array.len;
    }
    {
        std::lock_guard lock(g_mutex);
        g_replies[port] = std::move(r);
    }
    g_cv.notify_all();
    return true;
}

struct Lib {
    void *h = nullptr;
    wire_uint_8_list *(*alloc)(int32_t) = nullptr;
    int64_t nextPort = 1;

    explicit Lib(const char *path) {
        h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!h) {
            std::fprintf(stderr, "dlopen: %s\n", dlerror());
            std::exit(1);
        }
        alloc = reinterpret_cast<decltype(alloc)>(dlsym(h, "new_uint_8_list_0"));
        reinterpret_cast<void (*)(utils_post_fn)>(dlsym(h, "store_dart_post_cobject"))(post);
    }
    ~Lib() { dlclose(h); }
    template <typename F>
    F fn(const char *name) { return reinterpret_cast<F>(dlsym(h, name)); }
    wire_uint_8_list *text(const std::string &s) {
        auto *l = alloc(static_cast<int32_t>(s.size()));
        if (!s.empty())
            std::memcpy(l->ptr, s.data(), s.size());
        return l;
    }
    Reply wait(int64_t port) {
        std::unique_lock lock(g_mutex);
        g_cv.wait(lock, [&] { return g_replies.count(port) > 0; });
        Reply r = g_replies[port];
        g_replies.erase(port);
        if (!r.ok) {
            std::fprintf(stderr, "error reply: %s\n", r.error.c_str());
            std::exit(1);
        }
        return r;
    }
    Reply indexFolder(const std::string &dir, const std::string &folder) {
        int64_t p = nextPort++;
        fn<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *)>("wire_indexfolder")(p, text(dir), text(folder));
        return wait(p);
    }
    Reply status(const std::string &dir) {
        int64_t p = nextPort++;
        fn<void (*)(int64_t, wire_uint_8_list *)>("wire_status")(p, text(dir));
        return wait(p);
    }
    Reply grouped(const std::string &dir, const std::string &filter, const std::string &order, int by) {
        int64_t p = nextPort++;
        fn<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *, wire_uint_8_list *, int32_t, int32_t)>(
            "wire_get_group_list_indexes")(p, text(dir), text(filter), text(order), by, 2025);
        return wait(p);
    }
    // Sends wire_wait_changes; the reply is collected with wait().
    int64_t sendWaitChanges(const std::string &dir, const std::vector<std::string> &folders, int64_t since) {
        int64_t p = nextPort++;
        auto *list = fn<wire_StringList *(*)(int32_t)>("new_StringList_0")(static_cast<int32_t>(folders.size()));
        for (size_t i = 0; i < folders.size(); ++i)
            list->ptr[i] = text(folders[i]);
        fn<void (*)(int64_t, wire_uint_8_list *, wire_StringList *, int64_t)>("wire_wait_changes")(p, text(dir), list,
                                                                                                   since);
        return p;
    }
    int64_t sendFrameImage(const std::string &dir, const std::string &path) {
        int64_t p = nextPort++;
        fn<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *, int32_t)>("wire_frameimageascache")(
            p, text(dir), text(path), 0);
        return p;
    }
    Reply query(const std::string &dir, const std::string &clause) {
        int64_t p = nextPort++;
        fn<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *)>("wire_getindexbyquery")(p, text(dir), text(clause));
        return wait(p);
    }
};

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Timing {
    double median, min; // wall ms
    double cpuMedian;   // CPU ms of the whole process (every thread), which
                        // other programs on a busy machine inflate far less
};

double processCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

template <typename F>
Timing timeIt(int runs, F f) {
    for (int i = 0; i < 3; ++i) // warm-up: the library answers on any of its three reader threads
        f();
    std::vector<double> t, c;
    for (int i = 0; i < runs; ++i) {
        const double c0 = processCpuMs();
        auto t0 = Clock::now();
        f();
        t.push_back(ms(Clock::now() - t0));
        c.push_back(processCpuMs() - c0);
    }
    std::sort(t.begin(), t.end());
    std::sort(c.begin(), c.end());
    return {t[t.size() / 2], t.front(), c[c.size() / 2]};
}

int runIndex(const char *lib, const std::string &corpus, const std::string &work, int runs) {
    Lib l(lib);
    std::vector<double> full, rescan, fullCpu, rescanCpu;
    int64_t files = 0;
    for (int r = 0; r < runs; ++r) {
        std::string dir = work + "/index-run" + std::to_string(r);
        std::filesystem::remove_all(dir);
        const double c0 = processCpuMs();
        auto t0 = Clock::now();
        files = l.indexFolder(dir, corpus).number;
        auto t1 = Clock::now();
        const double c1 = processCpuMs();
        int64_t again = l.indexFolder(dir, corpus).number;
        auto t2 = Clock::now();
        const double c2 = processCpuMs();
        if (again != 0)
            std::fprintf(stderr, "rescan rewrote %lld files\n", static_cast<long long>(again));
        full.push_back(ms(t1 - t0));
        rescan.push_back(ms(t2 - t1));
        fullCpu.push_back(c1 - c0);
        rescanCpu.push_back(c2 - c1);
        std::printf("run %d\tfull_s %.3f\trescan_s %.3f\tfull_cpu_s %.3f\trescan_cpu_s %.3f\tfiles %lld\n", r + 1,
                    full.back() / 1000, rescan.back() / 1000, fullCpu.back() / 1000, rescanCpu.back() / 1000,
                    static_cast<long long>(files));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double f = median(full), s = median(rescan), fc = median(fullCpu), sc = median(rescanCpu);
    std::printf("index_full\tmedian_s %.3f\tfiles %lld\tfiles_per_s %.0f\tcpu_s %.3f\n", f / 1000,
                static_cast<long long>(files), files / (f / 1000), fc / 1000);
    std::printf("index_rescan\tmedian_s %.3f\tfraction_of_full %.4f\ttarget <0.05\t%s\tcpu_s %.3f\tcpu_fraction %.4f\n",
                s / 1000, s / f, s / f < 0.05 ? "met" : "NOT met", sc / 1000, sc / fc);
    return 0;
}

// Times only unchanged rescans of CORPUS (indexed once first when needed).
int runRescan(const char *lib, const std::string &corpus, const std::string &work, int runs) {
    Lib l(lib);
    std::string dir = work + "/rescan";
    l.indexFolder(dir, corpus);
    auto t = timeIt(runs, [&] {
        if (l.indexFolder(dir, corpus).number != 0)
            std::fprintf(stderr, "rescan rewrote files\n");
    });
    std::printf("index_rescan_only\tmedian_s %.3f\tmin_s %.3f\tcpu_s %.3f\n", t.median / 1000, t.min / 1000,
                t.cpuMedian / 1000);
    return 0;
}

// User and system CPU time of the whole process (every thread), ms.
double rusageCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// CPU spent over `seconds` while this thread sleeps and the library idles.
double idleCpuMs(int seconds) {
    const double c0 = rusageCpuMs();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return rusageCpuMs() - c0;
}

int runWatch(const char *lib, const std::string &corpus, const std::string &work, int seconds, int trials) {
    namespace fs = std::filesystem;
    Lib l(lib);
    const std::string dir = work + "/watch";
    fs::remove_all(dir);
    const int64_t files = l.indexFolder(dir, corpus).number;
    size_t folders = 1;
    std::string song;
    // Folders as the library watches them: hidden ones (the corpus's own
    // notes) are not.
    for (auto it = fs::recursive_directory_iterator(corpus); it != fs::recursive_directory_iterator(); ++it) {
        if (it->path().filename().string()[0] == '.') {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_directory())
            ++folders;
        else if (song.empty() && it->path().extension() == ".mp3")
            song = it->path().string();
    }
    if (song.empty()) {
        std::fprintf(stderr, "no mp3 in %s\n", corpus.c_str());
        return 1;
    }
    std::printf("watch_corpus\tfiles %lld\tfolders %zu\n", static_cast<long long>(files), folders);

    // The count is above 0 after the index run: the reply comes as soon as
    // the folders are watched.
    const double unwatchedMs = idleCpuMs(seconds);
    auto t0 = Clock::now();
    const double c0 = rusageCpuMs();
    int64_t count = l.wait(l.sendWaitChanges(dir, {corpus}, 0)).number;
    const double setupMs = ms(Clock::now() - t0), setupCpuMs = rusageCpuMs() - c0;
    const double watchedMs = idleCpuMs(seconds);
    std::printf("watch_setup\tms %.1f\tcpu_ms %.1f\n", setupMs, setupCpuMs);
    std::printf("watch_idle\tseconds %d\tcpu_ms_not_watching %.1f\tcpu_ms_watching %.1f\n", seconds, unwatchedMs,
                watchedMs);

    std::vector<double> added, removed;
    for (int t = 0; t < trials; ++t) {
        const std::string copy = corpus + "/bench-added-" + std::to_string(t) + ".mp3";
        int64_t port = l.sendWaitChanges(dir, {}, count);
        auto a = Clock::now();
        fs::copy_file(song, copy, fs::copy_options::overwrite_existing);
        count = l.wait(port).number;
        added.push_back(ms(Clock::now() - a));
        port = l.sendWaitChanges(dir, {}, count);
        auto r = Clock::now();
        fs::remove(copy);
        count = l.wait(port).number;
        removed.push_back(ms(Clock::now() - r));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("watch_latency\ttrials %d\tadded_median_ms %.1f\tadded_max_ms %.1f\tremoved_median_ms %.1f"
                "\ttarget <2000\t%s\n",
                trials, median(added), *std::max_element(added.begin(), added.end()), median(removed),
                *std::max_element(added.begin(), added.end()) < 2000 ? "met" : "NOT met");
    return 0;
}

int runCovers(const char *lib, const std::string &corpus, const std::string &work, size_t albums, int runs) {
    namespace fs = std::filesystem;
    // One song of each folder holding songs and an album picture (the
    // picture found by the library's rule, for the floor).
    std::vector<std::string> songs, pictures;
    const char *names[] = {"cover", "folder", "front", "album"}, *exts[] = {".jpg", ".jpeg", ".png", ".webp"};
    for (auto it = fs::recursive_directory_iterator(corpus); it != fs::recursive_directory_iterator() && songs.size() < albums; ++it) {
        if (!it->is_directory())
            continue;
        std::string song, picture;
        for (const auto &e : fs::directory_iterator(it->path()))
            if (e.path().extension() == ".mp3" || e.path().extension() == ".flac") {
                song = e.path().string();
                break;
            }
        for (const char *n : names)
            for (const char *x : exts)
                if (picture.empty() && fs::exists(it->path() / (std::string(n) + x)))
                    picture = (it->path() / (std::string(n) + x)).string();
        if (song.empty() || picture.empty())
            continue;
        songs.push_back(song);
        pictures.push_back(picture);
    }
    Lib l(lib);
    const std::string dir = work + "/covers";
    l.status(dir);
    size_t answered = 0; // replies with a picture, last round
    // One round: every request sent, then every reply awaited.
    auto round = [&] {
        std::vector<int64_t> ports;
        auto t0 = Clock::now();
        const double c0 = processCpuMs();
        for (const auto &song : songs)
            ports.push_back(l.sendFrameImage(dir, song));
        answered = 0;
        for (auto port : ports)
            answered += l.wait(port).bytes > 0 ? 1 : 0;
        return std::make_pair(ms(Clock::now() - t0), processCpuMs() - c0);
    };
    const auto first = round(); // the round that lists the folders
    std::vector<double> wall, cpu;
    for (int r = 0; r < runs; ++r) {
        auto [w, c] = round();
        wall.push_back(w);
        cpu.push_back(c);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    // The floor: the same pictures read straight from their files.
    std::vector<double> floorWall;
    for (int r = 0; r < runs; ++r) {
        auto t0 = Clock::now();
        for (const auto &p : pictures) {
            std::FILE *f = std::fopen(p.c_str(), "rb");
            if (!f)
                continue;
            char buffer[65536];
            while (std::fread(buffer, 1, sizeof buffer, f) == sizeof buffer) {
            }
            std::fclose(f);
        }
        floorWall.push_back(ms(Clock::now() - t0));
    }
    std::sort(floorWall.begin(), floorWall.end());
    if (answered != pictures.size())
        std::fprintf(stderr, "covers: %zu pictures answered, %zu found by the bench\n", answered, pictures.size());
    std::printf("covers_grid\talbums %zu\twith_picture %zu\tfirst_ms %.1f\tfirst_cpu_ms %.1f\tmedian_ms %.1f"
                "\tmedian_cpu_ms %.1f\tfloor_read_ms %.1f\n",
                songs.size(), pictures.size(), first.first, first.second, wall[wall.size() / 2], cpu[cpu.size() / 2],
                floorWall[floorWall.size() / 2]);
    return 0;
}

// Rows like a real library: ~rows/10 albums, ~rows/50 artists, 85 % audio,
// 5 % video (a fifth of them films over 45 min), 10 % pictures, 5,000 opened.
void fill(const std::string &dbPath, int rows) {
    sqlite3 *db = nullptr;
    sqlite3_open(dbPath.c_str(), &db);
    sqlite3_busy_timeout(db, 10000);
    vorlane::registerFoldedSearch(db); // the trigram index's tokenizer, for the triggers
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO media (Field1, Field2, Field3, Field4, Field5, Field6, Field7, Field8, Field9,"
                       " FieldA, FieldB, FieldC, FieldD, FieldE) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14)",
                       -1, &st, nullptr);
    const char *words[] = {"love", "night", "rain", "home", "light", "run", "dream", "fire", "water", "gone",
                           "time", "heart", "road", "sky", "stay", "city", "cold", "dance", "stone", "ghost",
                           "summer", "again", "alone", "echo", "slow", "paper", "gold", "wire", "moon", "wave",
                           "blue", "river", "garden", "mirror", "signal", "lantern", "canyon", "meadow"};
    std::mt19937 rng(7);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto name = [&](int k) {
        std::string s;
        for (int i = 0; i < k; ++i)
            s += std::string(i ? " " : "") + words[pick(38)];
        s[0] = static_cast<char>(std::toupper(s[0]));
        return s;
    };
    int albums = std::max(1, rows / 10), artists = std::max(1, rows / 50);
    std::vector<std::string> artistNames, albumNames;
    for (int i = 0; i < artists; ++i)
        artistNames.push_back(name(1 + pick(3)) + " " + std::to_string(i));
    for (int i = 0; i < albums; ++i)
        albumNames.push_back(name(1 + pick(3)) + " " + std::to_string(i));
    for (int i = 0; i < rows; ++i) {
        int album = i % albums;
        std::string aa = artistNames[static_cast<size_t>(album % artists)];
        int r = pick(100);
        std::string ext, length, title = name(1 + pick(4));
        if (r < 85) {
            ext = pick(3) ? "mp3" : "flac";
            int s = 90 + pick(330);
            length = std::to_string(s / 60) + ":" + (s % 60 < 10 ? "0" : "") + std::to_string(s % 60);
        } else if (r < 90) {
            ext = pick(2) ? "mkv" : "mp4";
            int s = pick(5) == 0 ? 2800 + pick(6000) : 1200 + pick(1500);
            char buf[32];
            if (s >= 3600)
                std::snprintf(buf, sizeof buf, "%d:%02d:%02d", s / 3600, (s / 60) % 60, s % 60);
            else
                std::snprintf(buf, sizeof buf, "%d:%02d", s / 60, s % 60);
            length = buf;
        } else {
            ext = pick(2) ? "jpg" : "png";
        }
        std::string folder = "/home/user/Music/" + aa + "/" + albumNames[static_cast<size_t>(album)];
        std::string file = std::to_string(1 + pick(14)) + " " + title + " " + std::to_string(i) + "." + ext;
        std::string path = folder + "/" + file;
        std::string search = title + " " + aa + " " + albumNames[static_cast<size_t>(album)] + " " + file;
        std::string year = std::to_string(1960 + pick(65));
        sqlite3_bind_text(st, 1, search.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, ext.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, title.c_str(), -1, SQLITE_TRANSIENT);
        if (length.empty())
            sqlite3_bind_null(st, 4);
        else
            sqlite3_bind_text(st, 4, length.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 5, year.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 6, 1 + pick(14));
        sqlite3_bind_text(st, 7, albumNames[static_cast<size_t>(album)].c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 8, aa.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 9, aa.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 10, path.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 11, folder.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 12, 3000000 + pick(5000000));
        sqlite3_bind_int64(st, 13, 1690000000000000000LL + pick(1000000000));
        if (i % (rows / 5000 ? rows / 5000 : 1) == 0)
            sqlite3_bind_int64(st, 14, 1700000000000000LL + pick(30000000) * 1000000LL);
        else
            sqlite3_bind_null(st, 14);
        if (sqlite3_step(st) != SQLITE_DONE) {
            std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(db));
            std::exit(1);
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

int durationCollation(void *, int la, const void *a, int lb, const void *b) {
    // Only needed so the floor connection can prepare the films clause; the
    // same rule as the library's (seconds, base 60).
    auto secs = [](const char *p, int n) {
        long long t = 0, part = 0;
        for (int i = 0; i < n; ++i) {
            if (p[i] == ':') { t = t * 60 + part; part = 0; }
            else part = part * 10 + (p[i] - '0');
        }
        return t * 60 + part;
    };
    long long x = secs(static_cast<const char *>(a), la), y = secs(static_cast<const char *>(b), lb);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Raw SQLite: prepare, step every row reading every column.
size_t floorRun(sqlite3 *db, const std::string &sql) {
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor prepare: %s\n", sqlite3_errmsg(db));
        std::exit(1);
    }
    size_t n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            (void)sqlite3_column_text(st, c);
        ++n;
    }
    sqlite3_finalize(st);
    return n;
}

int runQueries(const char *lib, const std::string &work, int rows, int runs, const std::vector<std::string> &only) {
    Lib l(lib);
    std::string dir = work + "/query-" + std::to_string(rows);
    // INDEX_BENCH_REUSE=1 keeps the rows of an earlier run in WORKDIR (quicker
    // when profiling; use a WORKDIR per library build).
    const bool reuse = std::getenv("INDEX_BENCH_REUSE") && std::filesystem::exists(dir + "/filled");
    if (!reuse) {
        std::filesystem::remove_all(dir);
        l.status(dir); // creates and migrates the database
        auto t0 = Clock::now();
        fill(dir + "/index.db", rows);
        std::fprintf(stderr, "filled %d rows in %.1f s\n", rows, ms(Clock::now() - t0) / 1000);
        std::fclose(std::fopen((dir + "/filled").c_str(), "w"));
    }

    const std::string cols = "id, Field3, Field2, Field7, Field9, Field4, FieldA, FieldB, Field5, Field8";
    struct Q {
        const char *name;
        std::string filter, order;
        int by;
        bool grouped;
        double targetMs; // 0: none
    };
    namespace clauses = vorlane::clauses;
    const clauses::TabQuery albums = clauses::filterTime("qp"), films = clauses::filterTime("qq"),
                            history = clauses::filterTime("cx");
    std::vector<Q> qs = {
        {"albums", albums.filter, albums.order, albums.mode, true, 50},
        {"films", films.filter, films.order, films.mode, true, 0},
        {"history", history.filter, clauses::historyOrder(), history.mode, true, 50},
        {"search_rare", clauses::search("abc"), "", 0, false, 20},
        {"search_common", clauses::search("river"), "", 0, false, 0},
        // The first page the search dialog reads.
        {"search_page_rare", clauses::searchPage("abc", 0, 100), "", 0, false, 0},
        {"search_page_common", clauses::searchPage("river", 0, 100), "", 0, false, 0},
        {"search_page_short", clauses::searchPage("r", 0, 100), "", 0, false, 0},
    };
    sqlite3 *db = nullptr;
    sqlite3_open_v2((dir + "/index.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    int on = 1;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 1, &on);
    sqlite3_create_collation(db, "DURATION", SQLITE_UTF8, nullptr, durationCollation);
    std::printf("query\tlibrary_median_ms\tlibrary_min_ms\tlibrary_cpu_ms\tfloor_median_ms\tfloor_min_ms\tfloor_cpu_ms"
                "\trows\ttarget_ms\tmedian\n");
    for (const auto &q : qs) {
        if (!only.empty() && std::find(only.begin(), only.end(), q.name) == only.end())
            continue;
        std::string sql = q.grouped ? "SELECT " + cols + " FROM media" + q.filter + " " + q.order
                                    : "SELECT " + cols + " FROM media WHERE " + q.filter;
        size_t n = 0;
        auto libT = timeIt(runs, [&] {
            Reply r = q.grouped ? l.grouped(dir, q.filter, q.order, q.by) : l.query(dir, q.filter);
            n = r.records;
        });
        size_t fr = 0;
        auto floorT = timeIt(runs, [&] { fr = floorRun(db, sql); });
        if (n != fr)
            std::fprintf(stderr, "%s: the library replied %zu records, SQLite %zu rows\n", q.name, n, fr);
        std::string target = q.targetMs > 0 ? "<" + std::to_string(static_cast<int>(q.targetMs)) : "-";
        const char *met = q.targetMs <= 0 ? "-" : libT.median < q.targetMs ? "met" : "NOT met";
        std::printf("%s\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%.2f\t%zu\t%s\t%s\n", q.name, libT.median, libT.min,
                    libT.cpuMedian, floorT.median, floorT.min, floorT.cpuMedian, fr, target.c_str(), met);
    }
    sqlite3_close(db);
    return 0;
}

// Odd files: a folder holding one 256 MB and one 1 GB sparse file of zeros
// named .mp3 (a preallocated download), indexed into a fresh data dir.
int runOdd(const char *libPath, const std::string &work) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as soon as it is taken: the old code takes minutes
    namespace fs = std::filesystem;
    const std::string root = work + "/odd-files", music = root + "/music", song = root + "/playing.mp3";
    fs::remove_all(root);
    fs::create_directories(music);
    const std::vector<std::pair<std::string, std::uintmax_t>> zeros = {{music + "/zero-256m.mp3", 256ull << 20},
                                                                       {music + "/zero-1g.mp3", 1ull << 30}};
    for (const auto &[path, size] : zeros) {
        std::fclose(std::fopen(path.c_str(), "wb"));
        fs::resize_file(path, size); // sparse: no disk used
    }
    {
        // One second of silence: 40 MPEG-1 layer III frames of 417 bytes.
        std::string frame(417, '\0');
        frame[0] = '\xFF', frame[1] = '\xFB', frame[2] = '\x90';
        FILE *f = std::fopen(song.c_str(), "wb");
        for (int i = 0; i < 40; ++i)
            std::fwrite(frame.data(), 1, frame.size(), f);
        std::fclose(f);
    }
    auto lib = std::make_unique<Lib>(libPath);
    auto send = [&](const char *entry, const std::string &a, const std::string &b) {
        int64_t p = lib->nextPort++;
        lib->fn<void (*)(int64_t, wire_uint_8_list *, wire_uint_8_list *)>(entry)(p, lib->text(a), lib->text(b));
        return p;
    };
    // Indexing, and the song being played marked 50 ms into it.
    const auto t0 = Clock::now();
    const int64_t indexing = send("wire_indexfolder", root + "/data", music);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto t1 = Clock::now();
    lib->wait(send("wire_marknget", root + "/data", song));
    const double markMs = ms(Clock::now() - t1);
    lib->wait(indexing);
    const double indexMs = ms(Clock::now() - t0);
    std::printf("odd_index\tms %.0f\n", indexMs);
    std::printf("odd_marknget_during_index\tms %.0f\n", markMs);
    for (const auto &[path, size] : zeros) {
        const auto t = Clock::now();
        int64_t p = lib->nextPort++;
        lib->fn<void (*)(int64_t, wire_uint_8_list *, int32_t)>("wire_tagimage")(p, lib->text(path), 0);
        lib->wait(p);
        std::printf("odd_tagimage_%s\tms %.0f\n", size > (256ull << 20) ? "1g" : "256m", ms(Clock::now() - t));
    }
    // Unloading while the folder is being indexed (into a fresh data dir).
    send("wire_indexfolder", root + "/data2", music);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto t2 = Clock::now();
    lib.reset();
    std::printf("odd_unload_during_index\tms %.0f\n", ms(Clock::now() - t2));
    fs::remove_all(root);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc >= 5 && std::strcmp(argv[1], "index") == 0)
        return runIndex(argv[2], argv[3], argv[4], argc > 5 ? std::atoi(argv[5]) : 3);
    if (argc >= 5 && std::strcmp(argv[1], "rescan") == 0)
        return runRescan(argv[2], argv[3], argv[4], argc > 5 ? std::atoi(argv[5]) : 10);
    if (argc >= 5 && std::strcmp(argv[1], "watch") == 0)
        return runWatch(argv[2], argv[3], argv[4], argc > 5 ? std::atoi(argv[5]) : 30, argc > 6 ? std::atoi(argv[6]) : 5);
    if (argc >= 5 && std::strcmp(argv[1], "covers") == 0)
        return runCovers(argv[2], argv[3], argv[4], argc > 5 ? static_cast<size_t>(std::atoi(argv[5])) : 200,
                         argc > 6 ? std::atoi(argv[6]) : 9);
    if (argc >= 4 && std::strcmp(argv[1], "queries") == 0)
        return runQueries(argv[2], argv[3], argc > 4 ? std::atoi(argv[4]) : 100000, argc > 5 ? std::atoi(argv[5]) : 7,
                          std::vector<std::string>(argv + std::min(argc, 6), argv + argc));
    if (argc >= 4 && std::strcmp(argv[1], "odd") == 0)
        return runOdd(argv[2], argv[3]);
    std::fprintf(stderr, "usage: index_bench index LIB CORPUS WORKDIR [RUNS]\n"
                         "       index_bench rescan LIB CORPUS WORKDIR [RUNS]\n"
                         "       index_bench watch LIB CORPUS WORKDIR [SECONDS] [TRIALS]\n"
                         "       index_bench covers LIB CORPUS WORKDIR [ALBUMS] [RUNS]\n"
                         "       index_bench queries LIB WORKDIR [ROWS] [RUNS] [QUERY...]\n"
                         "       index_bench odd LIB WORKDIR\n");
    return 2;
}
