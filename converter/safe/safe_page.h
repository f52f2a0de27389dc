// The safe page for a PageWriter: the safe head, safe lines, the normal tail.
#pragma once

#include "preview_page.h"
#include "safe_line.h"

#include <string>
#include <string_view>

namespace tagforge {

class SafePageMaker : public PageMaker {
public:
    std::string_view Head() override;
    std::string_view Line(std::string& line) override;
    std::string_view Tail() override;

private:
    std::string made_;
};

}  // namespace tagforge
