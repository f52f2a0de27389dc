// Paste as BBCode of a 1 MB HTML page, printed, never asserted: the time to
// turn it into BBCode and the memory it takes (the process's peak resident
// size before and after). The page is built of what pages copied from a
// browser hold: paragraphs, bold and italic, links, lists, coloured spans,
// a table, a script.
#include "html_to_bbcode.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace {

long PeakKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

std::string Page(std::size_t bytes) {
    std::string page = "<html><head><style>p { margin: 0 }</style></head><body>";
    for (int i = 0; page.size() < bytes; ++i) {
        page += "<p>Абзац " + std::to_string(i) +
                ": <strong>важное</strong> и <em>курсив</em>, <a href=\"https://example.org/" +
                std::to_string(i) +
                "\">ссылка</a> &amp; <span style=\"color: rgb(200, 0, 0); "
                "font-weight: 700\">красное</span>.</p>\n";
        if (i % 10 == 0)
            page +=
                "<ul><li>один</li><li>два <code>x</code></li></ul><table><tr><td>a</td>"
                "<td>b</td></tr></table><script>var x = '<b>';</script>\n";
    }
    return page + "</body></html>";
}

}  // namespace

int main() {
    const std::string page = Page(1'000'000);
    const long before = PeakKb();
    const auto start = std::chrono::steady_clock::now();
    const std::string bbcode = tagforge::reverse::html_to_bbcode(page);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long after = PeakKb();
    std::printf("page: %.2f MB of HTML -> %.2f MB of BBCode\n", double(page.size()) / 1e6,
                double(bbcode.size()) / 1e6);
    std::printf("paste as BBCode: %.1f ms\n", ms);
    std::printf(
        "memory: peak resident %ld KB before, %ld KB after (+%ld KB, %.1f times the page)\n",
        before, after, after - before, double(after - before) * 1024.0 / double(page.size()));
    return 0;
}
