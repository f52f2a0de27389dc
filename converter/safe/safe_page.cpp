/*
 * Builds the safe head and each line in one string, so either call invalidates the view returned
 * before.
 */
#include "safe_page.h"

#include "tagforge_core.h"

namespace tagforge {

std::string_view SafePageMaker::Head() {
    made_ = SafePageHead();
    return made_;
}

std::string_view SafePageMaker::Line(std::string& line) {
    // AppendSafeLine appends, so the previous text must go first.
    made_.clear();
    AppendSafeLine(line, made_);
    return made_;
}

std::string_view SafePageMaker::Tail() {
    return PageTail();
}

}  // namespace tagforge
