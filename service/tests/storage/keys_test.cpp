#include <gtest/gtest.h>

#include "storage/sdk_key_hash.h"
#include "storage_test.h"

namespace orvane::service::storage {
namespace {

using KeysTest = StoreTest;

constexpr const char* firstKey = "sk_live_4f9a8c2e71b04d6a9e3f5c1b";
constexpr const char* secondKey = "sk_live_0d3c6b9a2f8e41c7b5a6d9e0";

TEST_P(KeysTest, KeysAreKeptHashedAndAnswerOnlyWhileLive) {
  const App app = store->createApp("demo-app", "Demo");
  const SdkKeyInfo first = store->addSdkKey(app.id, firstKey, "iOS");
  store->addSdkKey(app.id, secondKey, "Android");

  SqlResult stored = rawConnection()->run("SELECT key_hash, prefix FROM sdk_keys ORDER BY id");
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored.text(0, 0), hashSdkKey(firstKey));
  EXPECT_EQ(stored.text(0, 0).find(firstKey), std::string::npos);
  EXPECT_EQ(stored.text(0, 1), "sk_liv");

  EXPECT_EQ(store->appForSdkKey(firstKey)->key, "demo-app");
  EXPECT_FALSE(store->appForSdkKey("sk_live_4f9a8c2e71b04d6a9e3f5c1c"));
  EXPECT_FALSE(store->appForSdkKey(""));
  EXPECT_FALSE(store->appForSdkKey(hashSdkKey(firstKey)));  // the stored hash is no key

  EXPECT_TRUE(store->revokeSdkKey(app.id, first.id));
  EXPECT_FALSE(store->appForSdkKey(firstKey));
  EXPECT_EQ(store->appForSdkKey(secondKey)->id, app.id);

  const auto keys = store->sdkKeys(app.id);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].label, "iOS");
  EXPECT_TRUE(keys[0].revokedAt);
  EXPECT_FALSE(keys[1].revokedAt);
}

TEST_P(KeysTest, RevocationStaysWithinItsApp) {
  const App app = store->createApp("demo-app", "Demo");
  const App other = store->createApp("other-app", "Other");
  const SdkKeyInfo key = store->addSdkKey(app.id, firstKey, "iOS");
  EXPECT_FALSE(store->revokeSdkKey(other.id, key.id));
  EXPECT_FALSE(store->revokeSdkKey(app.id, key.id + 100));
  EXPECT_EQ(store->appForSdkKey(firstKey)->id, app.id);
}

TEST_P(KeysTest, DuplicatesAreRefusedWithAReason) {
  const App app = store->createApp("demo-app", "Demo");
  const App other = store->createApp("other-app", "Other");
  store->addSdkKey(app.id, firstKey, "iOS");
  EXPECT_THROW(store->addSdkKey(other.id, firstKey, "copy"), StoreError);
  EXPECT_THROW(store->createApp("demo-app", "Again"), StoreError);
  EXPECT_THROW(store->addSdkKey(app.id + 100, secondKey, "nobody's"), StoreError);
  EXPECT_EQ(store->apps().size(), 2u);
  EXPECT_EQ(store->appForSdkKey(firstKey)->id, app.id);
}

INSTANTIATE_TEST_SUITE_P(Engines, KeysTest, ::testing::ValuesIn(test_support::storeEnginesForTests()),
                         test_support::engineName);

}  // namespace
}  // namespace orvane::service::storage
