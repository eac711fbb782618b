/*
 * utils: the media index library, as a plain C ABI.
 *
 * This header is compiled by both sides: the library (index/) and the
 * application's bridge client (app/bridge/), which opens the library at run
 * time by file name and resolves every symbol below by name.
 *
 * Calling pattern
 *   1. The client passes its post function once: store_dart_post_cobject(fn).
 *   2. The client allocates argument memory with the three allocators below,
 *      fills it, and calls a wire_ entry point with a 64-bit reply port first.
 *   3. The entry point returns at once; the work runs on the library's own
 *      threads. When it is done, the library calls fn(port, &reply) exactly
 *      once for that call, from any of its threads.
 *
 * Ownership
 *   - Argument memory (byte lists, text lists, boxed StringFile) handed to an
 *     entry point belongs to the library from that moment; the library frees it.
 *     Memory allocated but never passed is the client's to leak.
 *   - A reply (utils_reply and everything it points to) belongs to the library.
 *     The post function must copy what it needs before it returns; the library
 *     frees the reply afterwards. The post function's return value is ignored.
 *
 * Texts are UTF-8 without a terminating zero inside byte lists; paths are the
 * native path texts (on Windows converted to wide characters inside).
 */
#ifndef VORLANE_UTILS_H
#define VORLANE_UTILS_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#  if defined(UTILS_BUILDING_LIBRARY)
#    define UTILS_API __declspec(dllexport)
#  else
#    define UTILS_API __declspec(dllimport)
#  endif
#else
#  define UTILS_API __attribute__((visibility("default")))
#endif

/* ---- argument shapes ---------------------------------------------------- */

/* A byte list: `len` bytes at `ptr`. A text is its UTF-8 encoding, no zero. */
typedef struct wire_uint_8_list {
    uint8_t *ptr;
    int32_t len;
} wire_uint_8_list;

/* A text list: `len` slots at `ptr`, slot i holds the byte list of text i. */
typedef struct wire_StringList {
    wire_uint_8_list **ptr;
    int32_t len;
} wire_StringList;

/* A boxed StringFile: the byte lists of content, then path. */
typedef struct wire_StringFile {
    wire_uint_8_list *content;
    wire_uint_8_list *path;
} wire_StringFile;

/* ---- reply values ------------------------------------------------------- */

typedef enum utils_value_kind {
    UTILS_NULL = 0,
    UTILS_BOOL = 1,
    UTILS_INT64 = 2,
    UTILS_DOUBLE = 3,
    UTILS_TEXT = 4,   /* UTF-8 at as.data, as.len bytes, no terminating zero */
    UTILS_BYTES = 5,  /* encoded bytes (pictures) at as.data, as.len bytes */
    UTILS_ARRAY = 6   /* as.array.len values at as.array.items */
} utils_value_kind;

typedef struct utils_value {
    int32_t kind; /* utils_value_kind */
    union {
        bool boolean;
        int64_t int64;
        double real;
        struct {
            const uint8_t *data;
            int64_t len;
        } bytes; /* UTILS_TEXT and UTILS_BYTES */
        struct {
            const struct utils_value *items;
            int64_t len;
        } array;
    } as;
} utils_value;

/* One reply per call: success(value) or error(code, message, details). */
typedef struct utils_reply {
    int32_t is_error;      /* 0: success, `value` holds the result */
    utils_value value;     /* success value (UTILS_NULL for "nothing") */
    const char *code;      /* error only: zero-terminated UTF-8 */
    const char *message;   /* error only: zero-terminated UTF-8 */
    utils_value details;   /* error only: any value, UTILS_NULL when none */
} utils_reply;

/* The client's post function. May be called from any thread. */
typedef bool (*utils_post_fn)(int64_t port, const utils_reply *reply);

/* Grouping modes of wire_get_group_list_indexes. */
enum { UTILS_BY_NONE = 0, UTILS_BY_DATE = 1, UTILS_BY_GROUP = 2 };

/* ---- records as reply arrays ---------------------------------------------
 * IXD:          [id int, title, extra1, album, artist, sideNote, path, extra2,
 *                extraList array, detail, albumArtist, caption]   (12 values)
 * NamedGroup:   [name text, items array of IXD]                     (2)
 * GroupedList:  [names array of text, groups array of NamedGroup]   (2)
 * astatus:      [label1 text, count1 int, label2 text, count2 int]  (4)
 * StringFile:   [content text, path text]                           (2)
 */

/* ---- allocators (the library frees what is passed to it) ---------------- */

UTILS_API wire_uint_8_list *new_uint_8_list_0(int32_t len);
UTILS_API wire_StringList *new_StringList_0(int32_t len);
UTILS_API wire_StringFile *new_box_autoadd_string_file_0(void);

/* Stores the post function used for every reply. Call before any wire_. */
UTILS_API void store_dart_post_cobject(utils_post_fn post);

/* ---- entry points: each returns at once and replies once on `port_` ----- */

/* -> texts: music, pictures and videos folders, then the data base folder. */
UTILS_API void wire_list_of_folders(int64_t port_);
/* -> IXD list of the folder's media, from a bounded walk (no index needed). */
UTILS_API void wire_list_of_groups(int64_t port_, wire_uint_8_list *folder);
/* -> IXD list: SELECT ... FROM media WHERE <query>; one read-only statement. */
UTILS_API void wire_getindexbyquery(int64_t port_, wire_uint_8_list *data_dir,
                                    wire_uint_8_list *query);
/* -> GroupedList: SELECT ... FROM media <filter> <order>, grouped by `by`. */
UTILS_API void wire_get_group_list_indexes(int64_t port_, wire_uint_8_list *data_dir,
                                           wire_uint_8_list *filter,
                                           wire_uint_8_list *order, int32_t by,
                                           int32_t year);
/* -> IXD of the file, indexed first when needed; marks it opened (FieldE). */
UTILS_API void wire_marknget(int64_t port_, wire_uint_8_list *data_dir,
                             wire_uint_8_list *path);
/* -> int: files added or updated under the folder (recursive, incremental). */
UTILS_API void wire_indexfolder(int64_t port_, wire_uint_8_list *data_dir,
                                wire_uint_8_list *folder);
/* -> int: files of `paths` (inside `folder`) added or updated. */
UTILS_API void wire_indexfromlist(int64_t port_, wire_uint_8_list *data_dir,
                                  wire_uint_8_list *folder, wire_StringList *paths);
/* -> text: the item's text slot, "" when unset. */
UTILS_API void wire_getinfo(int64_t port_, wire_uint_8_list *data_dir, int32_t id);
/* -> null: the item's text slot holds `info`. */
UTILS_API void wire_setinfo(int64_t port_, wire_uint_8_list *data_dir, int32_t id,
                            wire_uint_8_list *info);
/* -> int: where the user stopped the video at `path` (milliseconds), kept
 *    by its item id; 0 when none is kept or the index does not hold it. */
UTILS_API void wire_getresume(int64_t port_, wire_uint_8_list *data_dir,
                              wire_uint_8_list *path);
/* -> array of [id, position, length] (ints, milliseconds): every kept place. */
UTILS_API void wire_resumeplaces(int64_t port_, wire_uint_8_list *data_dir);
/* -> null: keeps `position` of `length` for item `id` (so the place follows
 *    its file through renames, as the text slot does); a position or length
 *    of 0 or less forgets the place. */
UTILS_API void wire_setresume(int64_t port_, wire_uint_8_list *data_dir, int32_t id,
                              int64_t position, int64_t length);
/* -> bytes: the cover picture from the file's tags, empty when none. */
UTILS_API void wire_tagimage(int64_t port_, wire_uint_8_list *path, int32_t reserved);
/* -> bytes: the picture shown for a file without one in its tags:
 *    video: a frame (cached on disk);
 *    audio (by extension): its album folder's picture, the first of cover,
 *      folder, front, album (names in that order, then extensions jpg, jpeg,
 *      png, webp; any case) found in the file's own folder, as stored;
 *    empty for anything else and when there is none. */
UTILS_API void wire_frameimageascache(int64_t port_, wire_uint_8_list *data_dir,
                                      wire_uint_8_list *path, int32_t reserved);
/* -> StringFile: stored content ("" when new) and the path to save to. */
UTILS_API void wire_get_file(int64_t port_, wire_uint_8_list *data_dir,
                             wire_uint_8_list *name);
/* -> text: writes content atomically to path (inside the data directory). */
UTILS_API void wire_save_file(int64_t port_, wire_StringFile *file);
/* -> astatus: what the index holds. */
UTILS_API void wire_status(int64_t port_, wire_uint_8_list *data_dir);

/* -> int: the index's change count for data_dir, once it is above `since`.
 * The count starts at 0 when the library is loaded and goes up each time a
 * write to that index adds, changes or removes media rows (indexing runs of
 * wire_indexfolder / wire_indexfromlist, a new file indexed by wire_marknget,
 * and the folder watch below) -- not for the opened mark (FieldE) nor text slots.
 * A run that writes nothing does not move it. Replies at once when the count is
 * already above `since` (so pass the last value you got; 0 at first).
 * `folders`: when not empty, from this call on these folders are watched
 * (recursively; the set replaces the one watched before for this data_dir).
 * A file added, removed, renamed or rewritten (retagged) under them is brought
 * into the index shortly after (coalesced, well under 2 s), by indexing just
 * what changed -- never a full rescan of the library. A folder created or moved
 * in is indexed and watched; one deleted or moved out loses its rows.
 * Pending calls are answered with an error "cancelled" when the library unloads.
 *
 * The folders are watched before the count is compared: a change made after
 * a reply to a call that named them is seen. Watching does not index what
 * changed before it began: to miss nothing, start watching, then index the
 * folders (wire_indexfolder). Paths under the folders are taken as they are
 * written, links below them are not followed (as in wire_indexfolder). */
UTILS_API void wire_wait_changes(int64_t port_, wire_uint_8_list *data_dir,
                                 wire_StringList *folders, int64_t since);

#ifdef __cplusplus
}
#endif

#endif /* VORLANE_UTILS_H */
