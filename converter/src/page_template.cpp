#include "tagforge_core.h"

namespace tagforge {

namespace {

// The forum's post frame: the message goes into the inner table's cell,
// which the head leaves open and the tail closes.
constexpr std::string_view kHead =
    "<html><head>\r\n"
    "\r\n"
    "<meta http-equiv=\"content-type\" content=\"text/html; charset=windows-1251\">\r\n"
    "<title></title>\r\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"css_2.css\">\r\n"
    "</head><body>\r\n"
    "<table class=\"ipbtable\" style=\"border-collapse: collapse;\" border=\"0\" "
    "cellpadding=\"3\" cellspacing=\"1\" width=\"100%\">\r\n"
    "<tbody><tr><td class=\"post2\" valign=\"top\" width=\"100%\">\r\n"
    // "Предварительный просмотр" in Windows-1251.
    "<div class=\"borderwrap\"><div class=\"formsubtitle\">"
    "\xCF\xF0\xE5\xE4\xE2\xE0\xF0\xE8\xF2\xE5\xEB\xFC\xED\xFB\xE9 "
    "\xEF\xF0\xEE\xF1\xEC\xEE\xF2\xF0</div>\r\n"
    "<div class=\"row1\"><div class=\"postcolor\">\r\n"
    "<table border=\"0\" cellpadding=\"3\" cellspacing=\"1\" width=\"100%\"><tbody><tr><td>\r\n";

constexpr std::string_view kTail =
    "\r\n</td></tr></tbody></table>\r\n"
    "</div></div></div></td></tr></tbody></table>\r\n"
    "</body></html>";

static_assert(kHead.size() == 561);
static_assert(kTail.size() == 90);

}  // namespace

std::string_view PageHead() {
    return kHead;
}
std::string_view PageTail() {
    return kTail;
}

}  // namespace tagforge
