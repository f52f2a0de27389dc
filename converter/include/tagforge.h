/*
 * tagforge: turns forum BBCode into the forum's HTML, one line at a time.
 *
 * The library exports exactly five functions. Each takes one string and
 * delivers one string:
 *
 *   bbcode2html       one line of BBCode  -> that line as HTML
 *   Shapka            any string (unused) -> the fixed head of the preview page
 *   Hvost             any string (unused) -> the fixed tail of the preview page
 *   bbcode2html_safe  one line of BBCode  -> that line as safe HTML (see Trust)
 *   Shapka_safe       any string (unused) -> the head of the safe page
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
 *   bbcode2html, Shapka and Hvost give HTML for trusted input; it is not
 *   sanitised. HTML typed or pasted into a line passes through as HTML (a
 *   <script> element runs), and some tag forms make attributes that run
 *   script or load from elsewhere ("[img]x\" onerror=\"...[/img]" gives an
 *   event handler). Never show their result to others as it is.
 *
 *   bbcode2html_safe and Shapka_safe are made for showing any message to
 *   anyone; a page of Shapka_safe, bbcode2html_safe for each line and Hvost
 *   is what `tagforge --safe` writes. Whatever the line holds, the safe line:
 *   - shows the line's own HTML as the text it is ("<" becomes "&lt;");
 *   - holds only the elements the tags write (a, b, blockquote, div, i, img,
 *     input, li, ol, span, strike, u, ul), each with only the attributes the
 *     tags write, every value checked and quoted: no event handler (the
 *     offtopic button has no onclick), addresses http, https, mailto (links
 *     only) or relative, styles only the forms the tags write (a colour is
 *     one of the palette's 32 names or #rrggbb; sizes are the size box's 8
 *     to 36 pt; no "transparent", no display other than the offtopic's);
 *   - drops an attribute that fails its check and keeps the text after it;
 *   - holds no C0 control byte but the tab;
 *   - closes every element it opens before its end, so nothing it holds
 *     spills into the next line or the next message on the same page (a
 *     quote or code block spanning lines is closed at each line's end);
 *   - ends in "<br>" (the caller appends none).
 *   The safe head is Shapka's head with a Content-Security-Policy declared
 *   first that allows no script at all, no frame, form or base address, and
 *   nothing from elsewhere but pictures. Remote pictures ([img] addresses)
 *   stay allowed: showing one tells its server that the page was shown.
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

/* Converts one line of BBCode, without its line break, to safe HTML (see
 * Trust): the elements it opens closed, then "<br>". The caller appends
 * nothing; an empty line gives "<br>". */
TAGFORGE_API void bbcode2html_safe(const TfString* line, TfString* result);

/* The head of the safe page: Shapka's head with the Content-Security-Policy
 * declared right after "<html><head>" CR LF, every line ending in CR LF.
 * The safe page's tail is Hvost's. */
TAGFORGE_API void Shapka_safe(const TfString* arg, TfString* result);

#ifdef __cplusplus
}
#endif

#endif /* TAGFORGE_H */
