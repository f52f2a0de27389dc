// Batch mode: many messages, each to its own page in one folder, converted
// on every core.
#pragma once

#include "preview_page.h"

#include <string>
#include <vector>

namespace tagforge::tool {

// The page's file name for an input: its own name with the extension
// replaced by ".html" ("a/post.txt" -> "post.html", "notes" -> "notes.html").
std::string PageName(const std::string& inputPath);

// Converts every file into `outDir` (made if missing) on as many threads as
// there are cores. A file that fails is reported on standard error and the
// others go on; a failed page leaves nothing behind (it is written under a
// temporary name and renamed when complete), nor does SIGINT, SIGTERM or
// SIGHUP in the middle. An input whose page would be that input itself (the
// same device and inode) is refused. Returns the exit status: 0 when every
// file was converted, 1 otherwise. `safe` writes the safe pages.
int RunBatch(const std::string& outDir, const std::vector<std::string>& inputs, PageParts parts,
             bool safe);

}  // namespace tagforge::tool
