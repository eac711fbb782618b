// A test's hand on the system calls of its own process (LD_PRELOAD): the
// stat family, open and openat fail with a chosen errno for paths that name a
// chosen entry; directory reads report chosen entries as DT_UNKNOWN (as many
// FUSE and network filesystems do); and the poll of a folder watch (any poll
// that waits on an inotify descriptor) can be held, so that everything done
// meanwhile reaches the watcher at once, in one batch, or overflows its queue.
//
// The test finds the controls with dlsym(RTLD_DEFAULT, "statfail_..."). With
// no rule and no hold set, every call goes straight to the C library.
//
// Thread: any; rules and the hold are guarded by one mutex.
#undef _FORTIFY_SOURCE
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// What a rule makes fail (statfail_rule's `how`).
enum {
    STATFAIL_STAT = 1,         // a stat of the named entry itself
    STATFAIL_OPEN = 2,         // an open of the named entry itself
    STATFAIL_BELOW = 4,        // any stat or open of a path below it
    STATFAIL_UNKNOWN_TYPE = 8, // directory reads give the entry (and, with BELOW, all below it) as DT_UNKNOWN
};

#define MAX_RULES 16
struct rule {
    char name[NAME_MAX + 1];
    int err;
    int how;
};

static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_released = PTHREAD_COND_INITIALIZER;
static struct rule g_rules[MAX_RULES];
static int g_count;         // rules in use; read without the lock as a fast path
static int g_hold;          // polls on inotify descriptors wait while set
static int g_held;          // threads waiting in such a poll now

__attribute__((visibility("default"))) int statfail_rule(const char *name, int err, int how) {
    pthread_mutex_lock(&g_lock);
    int ok = g_count < MAX_RULES && strlen(name) <= NAME_MAX;
    if (ok) {
        strcpy(g_rules[g_count].name, name);
        g_rules[g_count].err = err;
        g_rules[g_count].how = how;
        __atomic_store_n(&g_count, g_count + 1, __ATOMIC_RELEASE);
    }
    pthread_mutex_unlock(&g_lock);
    return ok ? 0 : -1;
}

__attribute__((visibility("default"))) void statfail_clear(void) {
    pthread_mutex_lock(&g_lock);
    __atomic_store_n(&g_count, 0, __ATOMIC_RELEASE);
    pthread_mutex_unlock(&g_lock);
}

__attribute__((visibility("default"))) void statfail_hold_watch(int on) {
    pthread_mutex_lock(&g_lock);
    __atomic_store_n(&g_hold, on, __ATOMIC_RELEASE);
    if (!on)
        pthread_cond_broadcast(&g_released);
    pthread_mutex_unlock(&g_lock);
}

__attribute__((visibility("default"))) int statfail_held(void) {
    pthread_mutex_lock(&g_lock);
    int held = g_held;
    pthread_mutex_unlock(&g_lock);
    return held;
}

// The path of an open descriptor (its /proc link), or "" when unknown.
static void fd_path(int fd, char *out, size_t size) {
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, out, size - 1);
    out[n > 0 ? n : 0] = '\0';
}

// The whole path `path` names relative to `dirfd`.
static void resolve(int dirfd, const char *path, char *out, size_t size) {
    if (path[0] == '/') {
        snprintf(out, size, "%s", path);
        return;
    }
    char dir[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (!getcwd(dir, sizeof dir))
            dir[0] = '\0';
    } else {
        fd_path(dirfd, dir, sizeof dir);
    }
    snprintf(out, size, path[0] ? "%s/%s" : "%s", dir, path);
}

// Whether the rule named `name` with a flag of `how` names a part of `full`:
// its last part (`self`) or one before it (`below`).
static int matches(const char *full, const struct rule *r, int self, int below) {
    size_t len = strlen(r->name);
    for (const char *p = full; *p;) {
        while (*p == '/')
            ++p;
        const char *end = strchr(p, '/');
        size_t part = end ? (size_t)(end - p) : strlen(p);
        if (part == len && memcmp(p, r->name, len) == 0) {
            const char *rest = p + part;
            while (*rest == '/')
                ++rest;
            if (*rest == '\0' ? (r->how & self) != 0 : (r->how & below) != 0)
                return 1;
        }
        if (!end)
            break;
        p = end;
    }
    return 0;
}

// The errno a call on `path` (relative to `dirfd`) is to fail with, or 0.
static int failure(int dirfd, const char *path, int self) {
    if (__atomic_load_n(&g_count, __ATOMIC_ACQUIRE) == 0 || !path)
        return 0;
    char full[PATH_MAX];
    resolve(dirfd, path, full, sizeof full);
    int err = 0;
    pthread_mutex_lock(&g_lock);
    for (int i = 0; i < g_count && !err; ++i)
        if (g_rules[i].err && matches(full, &g_rules[i], self, STATFAIL_BELOW))
            err = g_rules[i].err;
    pthread_mutex_unlock(&g_lock);
    return err;
}

#define REAL(name) ((__typeof__(&name))real_symbol(#name))
static void *real_symbol(const char *name) { return dlsym(RTLD_NEXT, name); }

#define FAIL_OR(dirfd, path, self, call)                                                                               \
    do {                                                                                                               \
        int err_ = failure((dirfd), (path), (self));                                                                   \
        if (err_) {                                                                                                    \
            errno = err_;                                                                                              \
            return -1;                                                                                                 \
        }                                                                                                              \
        return call;                                                                                                   \
    } while (0)

int stat(const char *path, struct stat *st) { FAIL_OR(AT_FDCWD, path, STATFAIL_STAT, REAL(stat)(path, st)); }
int lstat(const char *path, struct stat *st) { FAIL_OR(AT_FDCWD, path, STATFAIL_STAT, REAL(lstat)(path, st)); }
int stat64(const char *path, struct stat64 *st) { FAIL_OR(AT_FDCWD, path, STATFAIL_STAT, REAL(stat64)(path, st)); }
int lstat64(const char *path, struct stat64 *st) { FAIL_OR(AT_FDCWD, path, STATFAIL_STAT, REAL(lstat64)(path, st)); }
int fstatat(int dirfd, const char *path, struct stat *st, int flags) {
    FAIL_OR(dirfd, path, STATFAIL_STAT, REAL(fstatat)(dirfd, path, st, flags));
}
int fstatat64(int dirfd, const char *path, struct stat64 *st, int flags) {
    FAIL_OR(dirfd, path, STATFAIL_STAT, REAL(fstatat64)(dirfd, path, st, flags));
}
int statx(int dirfd, const char *path, int flags, unsigned int mask, struct statx *st) {
    FAIL_OR(dirfd, path, STATFAIL_STAT, REAL(statx)(dirfd, path, flags, mask, st));
}

static mode_t mode_arg(int flags, va_list ap) {
    return (flags & O_CREAT) || (flags & __O_TMPFILE) == __O_TMPFILE ? (mode_t)va_arg(ap, int) : 0;
}
int open(const char *path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_arg(flags, ap);
    va_end(ap);
    FAIL_OR(AT_FDCWD, path, STATFAIL_OPEN, REAL(open)(path, flags, mode));
}
int open64(const char *path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_arg(flags, ap);
    va_end(ap);
    FAIL_OR(AT_FDCWD, path, STATFAIL_OPEN, REAL(open64)(path, flags, mode));
}
int openat(int dirfd, const char *path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_arg(flags, ap);
    va_end(ap);
    FAIL_OR(dirfd, path, STATFAIL_OPEN, REAL(openat)(dirfd, path, flags, mode));
}
int openat64(int dirfd, const char *path, int flags, ...) {
    va_list ap;
    va_start(ap, flags);
    mode_t mode = mode_arg(flags, ap);
    va_end(ap);
    FAIL_OR(dirfd, path, STATFAIL_OPEN, REAL(openat64)(dirfd, path, flags, mode));
}
int __open_2(const char *path, int flags) { FAIL_OR(AT_FDCWD, path, STATFAIL_OPEN, REAL(open)(path, flags)); }
int __open64_2(const char *path, int flags) { FAIL_OR(AT_FDCWD, path, STATFAIL_OPEN, REAL(open64)(path, flags)); }
int __openat_2(int dirfd, const char *path, int flags) {
    FAIL_OR(dirfd, path, STATFAIL_OPEN, REAL(openat)(dirfd, path, flags));
}
int __openat64_2(int dirfd, const char *path, int flags) {
    FAIL_OR(dirfd, path, STATFAIL_OPEN, REAL(openat64)(dirfd, path, flags));
}

// Whether an entry read from the folder `dir` is to be given as DT_UNKNOWN.
static int unknown_type(const char *dir, const char *name) {
    char full[PATH_MAX];
    snprintf(full, sizeof full, "%s/%s", dir, name);
    for (int i = 0; i < g_count; ++i)
        if (matches(full, &g_rules[i], STATFAIL_UNKNOWN_TYPE,
                    (g_rules[i].how & STATFAIL_UNKNOWN_TYPE) ? STATFAIL_BELOW : 0))
            return 1;
    return 0;
}

ssize_t getdents64(int fd, void *buffer, size_t length) {
    ssize_t got = REAL(getdents64)(fd, buffer, length);
    if (got <= 0 || __atomic_load_n(&g_count, __ATOMIC_ACQUIRE) == 0)
        return got;
    char dir[PATH_MAX];
    fd_path(fd, dir, sizeof dir);
    pthread_mutex_lock(&g_lock);
    for (ssize_t at = 0; at < got;) {
        struct dirent64 *e = (struct dirent64 *)((char *)buffer + at);
        at += e->d_reclen;
        if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0 && unknown_type(dir, e->d_name))
            e->d_type = DT_UNKNOWN;
    }
    pthread_mutex_unlock(&g_lock);
    return got;
}

static int is_inotify(int fd) {
    char target[64];
    fd_path(fd, target, sizeof target);
    return strcmp(target, "anon_inode:inotify") == 0;
}

// Waits while the hold is set when `fds` has an inotify descriptor.
static void hold_if_watch(const struct pollfd *fds, nfds_t n) {
    if (!__atomic_load_n(&g_hold, __ATOMIC_ACQUIRE))
        return;
    int watch = 0;
    for (nfds_t i = 0; i < n && !watch; ++i)
        watch = fds[i].fd >= 0 && is_inotify(fds[i].fd);
    if (!watch)
        return;
    pthread_mutex_lock(&g_lock);
    ++g_held;
    while (g_hold)
        pthread_cond_wait(&g_released, &g_lock);
    --g_held;
    pthread_mutex_unlock(&g_lock);
}

int poll(struct pollfd *fds, nfds_t n, int timeout) {
    hold_if_watch(fds, n);
    return REAL(poll)(fds, n, timeout);
}
int __poll_chk(struct pollfd *fds, nfds_t n, int timeout, size_t size) {
    (void)size;
    hold_if_watch(fds, n);
    return REAL(poll)(fds, n, timeout);
}
