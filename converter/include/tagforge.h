/*
 * tagforge: turns forum BBCode into the forum's HTML, one line at a time.
 *
 * The library exports exactly three functions. Each takes one string and
 * delivers one string:
 *
 *   bbcode2html  one line of BBCode  -> that line as HTML
 *   Shapka       any string (unused) -> the fixed head of the preview page
 *   Hvost        any string (unused) -> the fixed tail of the preview page
 *
 * Strings
 *   A TfString is a single-byte (Windows-1251) string that carries its length
 *   and may hold any byte, NUL included. The empty string is
 *   { data = NULL, length = 0 }.
 *
 * Ownership
 *   - The argument belongs to the caller and is only read; it is byte-identical
 *     after the call. A NULL argument pointer is read as the empty string.
 *   - `result` points to a string variable of the caller's. The function first
 *     builds the new string, then releases whatever `result` held with the C
 *     library's free(), then stores the new string there. `result` may alias
 *     the argument. A NULL `result` pointer makes the call do nothing.
 *   - A stored non-empty string is allocated with malloc() and has a NUL byte
 *     after its last byte (not counted in `length`), for convenience. An empty
 *     result is stored as { NULL, 0 }.
 *   - The caller owns the stored string and releases it with free(). Program
 *     and library therefore must share one C library allocator, which every
 *     process on this platform does.
 *   - So a caller may keep one TfString, zero-initialised, and pass it as the
 *     result of call after call; each call releases the previous string.
 *
 * Errors
 *   Every argument yields a result. If memory runs out, `result` is left
 *   exactly as it was and errno is set to ENOMEM.
 *
 * Threads
 *   The functions share no mutable state; any number may run at once.
 *
 * Trust
 *   The result is HTML for trusted input; it is not sanitised. HTML typed or
 *   pasted into a line passes through as HTML (a <script> element runs), and
 *   some tag forms make attributes that run script or load from elsewhere
 *   ("[img]x\" onerror=\"...[/img]" gives an event handler). Never show the
 *   result to others as it is: pass it through an HTML sanitiser first, or
 *   use the command-line tool's --safe page, which is made for that.
 */
#ifndef TAGFORGE_H
#define TAGFORGE_H

#include <stddef.h>

#if defined(TAGFORGE_BUILDING)
#define TAGFORGE_API __attribute__((visibility("default")))
#else
#define TAGFORGE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TfString {
    char* data;
    size_t length;
} TfString;

/* Converts one line of BBCode (the caller appends "<br>" where it wants one). */
TAGFORGE_API void bbcode2html(const TfString* line, TfString* result);

/* The head of the preview page: 561 bytes, every line ending in CR LF. */
TAGFORGE_API void Shapka(const TfString* arg, TfString* result);

/* The tail of the preview page: 90 bytes, starting with CR LF, no line end at its end. */
TAGFORGE_API void Hvost(const TfString* arg, TfString* result);

#ifdef __cplusplus
}
#endif

#endif /* TAGFORGE_H */
