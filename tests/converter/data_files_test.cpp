// The pictures the converter names ship with the program, and the smiley
// files offer only codes the converter knows.
#include "pass_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace tagforge {
namespace {

// Returns the file's raw bytes. A file that can't be opened gives an empty string, which both
// tests check for before looking at the contents. Binary mode keeps the "\r\n" in the PNG
// signature from being translated.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kData = QUILLMARK_SOURCE_DIR "/data/";

TEST(DataFiles, EveryPictureTheConverterNamesIsARealPicture) {
    // The group captures the path without its leading "../", so "../allsmilies/001.gif" is looked
    // up as "allsmilies/001.gif" under kData. regex_match has to cover the whole replacement, so
    // an extra attribute or stray text fails too.
    const std::regex element("<img src=\"\\.\\./([a-z]+/[^\"]+)\" border=\"0\">");
    for (std::size_t i = 0; i < kSmileyPassCount; ++i) {
        // The match results point into this string, so it must be a named object that outlives m.
        const std::string replacement(kPassTable[i].replacement);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(replacement, m, element)) << replacement;
        const std::string path = m[1];
        const std::string bytes = ReadFile(kData + path);
        SCOPED_TRACE(path);
        ASSERT_FALSE(bytes.empty()) << "missing";
        if (path.ends_with(".gif"))
            EXPECT_TRUE(bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a"));
        else
            EXPECT_TRUE(bytes.starts_with("\x89PNG\r\n\x1A\n"));
    }
}

TEST(DataFiles, SmileyFilesOfferOnlyTheConvertersCodes) {
    std::set<std::string> codes;
    // Relies on the smiley passes standing first in kPassTable.
    for (std::size_t i = 0; i < kSmileyPassCount; ++i)
        codes.emplace(kPassTable[i].pattern);
    const std::regex href("href=\"([^\"]*)\"");
    for (const char* file : {"Program/Proimg_default.mlt", "Program/Proimg_all.mlt"}) {
        const std::string html = ReadFile(kData + file);
        ASSERT_FALSE(html.empty()) << file;
        std::set<std::string> offered;
        for (auto it = std::sregex_iterator(html.begin(), html.end(), href);
             it != std::sregex_iterator(); ++it) {
            std::string target = (*it)[1];
            // Attribute values may escape characters as entities.
            for (const auto& [entity, ch] :
                 {std::pair{"&amp;", "&"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}})
                for (std::size_t at; (at = target.find(entity)) != std::string::npos;)
                    target.replace(at, std::string(entity).size(), ch);
            EXPECT_TRUE(codes.count(target)) << file << ": " << target;
            offered.insert(target);
        }
        EXPECT_FALSE(offered.empty()) << file;
        // Both files may offer only known codes, but this one must offer all of them: a code added
        // to the table and not to this file fails here.
        if (std::string(file) == "Program/Proimg_all.mlt")
            EXPECT_EQ(offered, codes);
    }
}

}  // namespace
}  // namespace tagforge
