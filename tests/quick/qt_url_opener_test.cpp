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

TEST(QtUrlOpenerPolicy, MailLinksAskingForAnAttachmentAreRefusedHoweverSpelled) {
  for (const char* text : {"mailto:help@example.com?subject=Hello%20there&body=Hi",
                           "mailto:help@example.com?cc=a@example.com&bcc=b@example.com",
                           "mailto:?to=help@example.com&subject=file%20a%20claim",
                           "mailto:help@example.com?body=see%20the%20attached%20file"}) {
    EXPECT_TRUE(openable(text)) << text;
  }
  for (const char* text : {"mailto:help@example.com?attach=/etc/passwd",
                           "mailto:help@example.com?subject=Hi&attachment=file:///home/user/.ssh/id_rsa",
                           "mailto:help@example.com?file=/etc/passwd",
                           "mailto:help@example.com?Attach=/etc/passwd",
                           "MAILTO:help@example.com?ATTACHMENT=/etc/passwd",
                           "mailto:help@example.com?%61ttach=/etc/passwd",
                           "mailto:help@example.com?%41TTACH=/etc/passwd",
                           "mailto:help@example.com?%2561ttach=/etc/passwd",
                           "mailto:help@example.com?subject=Hi;attach=/etc/passwd",
                           "mailto:help@example.com%3Fattach=/etc/passwd",
                           "mailto:help@example.com?%20attach%20=/etc/passwd",
                           "mailto:help@example.com?subject=a&FiLe=/etc/passwd"}) {
    EXPECT_FALSE(openable(text)) << text;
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
