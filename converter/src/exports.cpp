// The library's five exports: C++ on the inside, plain C strings across the
// boundary (ownership rules in tagforge.h).
#include "quillmark_version.h"
#include "safe_line.h"
#include "tagforge.h"
#include "tagforge_core.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

std::string_view View(const TfString* s) {
    if (s == nullptr || s->data == nullptr)
        return {};
    return {s->data, s->length};
}

// Stores a malloc'ed copy of `value` in `result`, releasing what it held.
void Deliver(std::string_view value, TfString* result) {
    char* data = nullptr;
    if (!value.empty()) {
        data = static_cast<char*>(std::malloc(value.size() + 1));
        if (data == nullptr) {
            errno = ENOMEM;
            return;
        }
        std::memcpy(data, value.data(), value.size());
        data[value.size()] = '\0';
    }
    std::free(result->data);
    result->data = data;
    result->length = value.size();
}

}  // namespace

// Any failure inside is running out of memory (bad_alloc); nothing may
// unwind into a C caller.
extern "C" void bbcode2html(const TfString* line, TfString* result) {
    if (result == nullptr)
        return;
    try {
        // Built in the buffer the caller receives: no copy on the way out.
        const tagforge::MallocText html = tagforge::ConvertLineToMalloc(View(line));
        std::free(result->data);
        result->data = html.data;
        result->length = html.size;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
    }
}

extern "C" void Shapka(const TfString* /*arg*/, TfString* result) {
    if (result != nullptr)
        Deliver(tagforge::PageHead(), result);
}

extern "C" void Hvost(const TfString* /*arg*/, TfString* result) {
    if (result != nullptr)
        Deliver(tagforge::PageTail(), result);
}

extern "C" void bbcode2html_safe(const TfString* line, TfString* result) {
    if (result == nullptr)
        return;
    try {
        std::string safe;
        tagforge::AppendSafeLine(View(line), safe);
        Deliver(safe, result);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
    }
}

extern "C" void Shapka_safe(const TfString* /*arg*/, TfString* result) {
    if (result == nullptr)
        return;
    try {
        Deliver(tagforge::SafePageHead(), result);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
    }
}

// The library's version, readable from the file with
// `readelf -p .tagforge_version libtagforge.so`.
__attribute__((used, section(".tagforge_version"))) static const char kVersionInfo[] =
    "FileVersion=" TAGFORGE_VERSION ";ProductVersion=" TAGFORGE_VERSION;
