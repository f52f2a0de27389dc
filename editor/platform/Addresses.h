// The web and mail addresses the program carries. The forum's home page is
// both where the browser button starts the browser and what the About box's
// forum link opens.
#pragma once

namespace addresses {

inline constexpr char kForumHomePage[] = "http://forum.example.org/";
inline constexpr char kForumHostCaption[] = "FORUM.EXAMPLE.ORG";
inline constexpr char kForumSiteFrontPage[] = "http://www.example.org/";
inline constexpr char kAuthorHomePage[] = "http://quillmark.example.net/";
inline constexpr char kAuthorHostCaption[] = "quillmark.example.net";
inline constexpr char kAuthorMail[] = "mailto:author@example.net";
inline constexpr char kSecondMail[] = "mailto:quillmark@example.net";

}  // namespace addresses
