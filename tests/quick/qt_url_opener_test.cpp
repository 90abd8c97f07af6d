#include <orvane/quick/platform/qt_url_opener.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::quick {
namespace {

bool openable(const char* text, const std::vector<std::string>& hostSchemes = {}) {
  auto url = Url::parse(text);
  return url && isOpenableOutsideApp(*url, hostSchemes);
}

TEST(QtUrlOpenerPolicy, OnlyWebMailPhoneAndTheHostsListedSchemesPass) {
  for (const char* text :
       {"https://example.com/offer?id=7", "HTTP://Example.com", "mailto:help@example.com", "tel:+15551234"}) {
    EXPECT_TRUE(openable(text)) << text;
  }
  EXPECT_TRUE(openable("myapp://offer/7", {"myapp"}));
  EXPECT_TRUE(openable("MyApp://offer/7", {"MYAPP"}));
  for (const char* text : {"file:///etc/passwd",
                           "FILE:///C:/Windows",
                           "file://host/share",
                           "qrc:/OrvaneStories/qmldir",
                           "javascript:alert(1)",
                           "JavaScript:alert(1)",
                           "data:text/html,<script>alert(1)</script>",
                           "blob:https://example.com/1",
                           "about:blank",
                           "content://media/1",
                           "smb://server/share",
                           "example.com/offer",
                           "//example.com/offer",
                           "/offer/7",
                           "offer",
                           "https:offer",
                           "http:///path",
                           "ms-msdt:/id%20PCWDiagnostic",
                           "search-ms:query=invoice&crumb=location:%5C%5Cevil%5Cshare",
                           "sftp://evil.example/payload",
                           "intent://scan/#Intent;scheme=zxing;end",
                           "myapp://offer/7",
                           "http://user:pass@example.com/",
                           "https://user@example.com/offer",
                           "https://:@example.com/",
                           "ssh://example.com"}) {
    EXPECT_FALSE(openable(text, {"otherapp"})) << text;
  }
}

TEST(QtUrlOpener, OnlyLinksThePolicyPassesReachTheSystemAndRefusalsAreLogged) {
  std::vector<QUrl> opened;
  std::vector<std::string> logged;
  QtUrlOpener opener([&](const QUrl& url) { opened.push_back(url); }, {"myapp"},
                     [&](std::string_view line) { logged.emplace_back(line); });
  opener.open(*Url::parse("file:///etc/passwd"));
  opener.open(*Url::parse("ms-msdt:/id%20PCWDiagnostic"));
  opener.open(*Url::parse("https://user:secret@example.com/"));
  opener.open(*Url::parse("https://example.com/a%20b?x=1"));
  opener.open(*Url::parse("myapp://offer/7"));

  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].toString(QUrl::FullyEncoded), "https://example.com/a%20b?x=1");
  EXPECT_EQ(opened[1].toString(QUrl::FullyEncoded), "myapp://offer/7");
  ASSERT_EQ(logged.size(), 3u);
  EXPECT_NE(logged[1].find("ms-msdt"), std::string::npos);
  EXPECT_EQ(logged[2].find("secret"), std::string::npos) << "no credentials in the log";
}

}  // namespace
}  // namespace orvane::quick
