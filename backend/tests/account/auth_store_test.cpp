#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "account/auth_store.hpp"
#include "platform/secret_store.hpp"
#include "support/failing_store_fs.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

namespace fs = std::filesystem;
using testing::mode_of;
using testing::read_file;
using testing::write_file;

const std::string kToken = R"({"access_token":"eyJ.SECRET-ACCESS.sig","refresh_token":"SECRET-REFRESH"})";

CloudAuthState signed_in_as(std::string id) {
  return {.configured = true,
          .authenticated = true,
          .profile = CloudAccountProfile{.id = std::move(id), .username = "ann", .display_name = "Ann"}};
}

// Every byte under a folder, to look for token text anywhere.
std::string everything_under(const fs::path& folder) {
  std::string all;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) all += read_file(entry.path());
  return all;
}

// A keyring that refuses to keep anything.
class RefusingKeyring : public platform::SecretStore {
 public:
  platform::SecretStoreKind kind() const override { return platform::SecretStoreKind::Keyring; }
  Result<std::optional<std::string>> get(const std::string&) override { return std::optional<std::string>{}; }
  Status set(const std::string&, const std::string&) override { return fail("the collection is locked"); }
  Status remove(const std::string&) override { return ok(); }
};

class AuthStoreTest : public ::testing::Test {
 protected:
  fs::path data() const { return dir_.path() / "data"; }
  fs::path file() const { return data() / "cloud-auth.json"; }
  std::shared_ptr<AuthStorage> load(std::shared_ptr<platform::SecretStore> secrets = nullptr,
                                    std::shared_ptr<StoreFileSystem> fs = nullptr) {
    return load_auth_store(file(), {.secrets = std::move(secrets), .fs = std::move(fs)});
  }

  TempDir dir_;
};

TEST_F(AuthStoreTest, TheFileIsIndentedSortedOwnerOnlyAndEndsWithoutALineBreak) {
  auto store = load();
  EXPECT_FALSE(fs::exists(file()));  // reading never writes
  EXPECT_EQ(store->get_item(kSessionKey), std::nullopt);
  EXPECT_EQ(store->cached_auth_state(), std::nullopt);

  store->set_item(kSessionKey, "tok");
  EXPECT_EQ(read_file(file()),
            "{\n  \"cachedAuthState\": null,\n  \"values\": {\n    \"tessaline_cloud_auth\": \"tok\"\n  }\n}");
  EXPECT_EQ(mode_of(file()), 0600u);
  EXPECT_EQ(mode_of(data()), 0700u);
  EXPECT_FALSE(fs::exists(data() / "cloud-auth.json.tmp"));

  store->set_item("zeta", "1");
  store->set_item("alpha", "2");
  store->set_cached_auth_state(CloudAuthState{.configured = true, .error = "Offline"});
  EXPECT_EQ(read_file(file()),
            "{\n  \"cachedAuthState\": {\n    \"authenticated\": false,\n    \"configured\": true,\n"
            "    \"error\": \"Offline\",\n    \"profile\": null\n  },\n  \"values\": {\n    \"alpha\": \"2\",\n"
            "    \"tessaline_cloud_auth\": \"tok\",\n    \"zeta\": \"1\"\n  }\n}");

  store->remove_item("absent");
  store->remove_item("zeta");
  store->set_cached_auth_state(std::nullopt);
  auto again = load();
  EXPECT_EQ(again->get_item("alpha"), "2");
  EXPECT_EQ(again->get_item("zeta"), std::nullopt);
  EXPECT_EQ(again->cached_auth_state(), std::nullopt);
}

TEST_F(AuthStoreTest, ACachedStateReadsBackWithItsProfile) {
  auto store = load();
  CloudAuthState state = signed_in_as("u1");
  state.profile->email = "ann@x.y";
  state.profile->avatar_preset = "ice";
  store->set_cached_auth_state(state);
  EXPECT_EQ(load()->cached_auth_state(), state);
}

TEST_F(AuthStoreTest, AFileThatDoesNotLoadCompletelyIsKeptAsCorruptBeforeTheNextSave) {
  const std::string profile_without_admin =
      R"({"id":"u","email":null,"emailVerified":true,"username":"a","displayName":"A","avatarPreset":null,)"
      R"("avatarUrl":null,"isPrivate":false,"createdAt":"","updatedAt":""})";
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> kept;  // values that survive
    bool cached;
  };
  const Case cases[] = {
      {"a value that is no text", R"({"cachedAuthState":null,"values":{"keep":"yes","n":5}})", {"keep"}, false},
      {"a profile without isAdmin",
       R"({"cachedAuthState":{"configured":true,"authenticated":true,"profile":)" + profile_without_admin +
           R"(},"values":{"keep":"yes"}})",
       {"keep"},
       false},
      {"a member of the state given twice",
       R"({"cachedAuthState":{"configured":true,"configured":true,"authenticated":false},"values":{"keep":"yes"}})",
       {"keep"},
       false},
      {"not JSON", "cachedAuthState = none", {}, false},
      {"not an object", "[]", {}, false},
      {"values that are no object", R"({"cachedAuthState":null,"values":["keep"]})", {}, false},
      {"bytes that are no UTF-8", "{\"cachedAuthState\":null,\"values\":{\"keep\":\"\xff\"}}", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(data());
    write_file(file(), c.bytes);
    auto store = load();
    for (const auto& key : c.kept) EXPECT_EQ(store->get_item(key), "yes");
    EXPECT_EQ(store->get_item("n"), std::nullopt);
    EXPECT_EQ(store->cached_auth_state().has_value(), c.cached);
    EXPECT_FALSE(fs::exists(data() / "cloud-auth.json.corrupt"));  // loading alone writes nothing
    store->set_item("after", "x");
    EXPECT_EQ(read_file(data() / "cloud-auth.json.corrupt"), c.bytes);
    auto reloaded = load();
    EXPECT_EQ(reloaded->get_item("after"), "x");
    for (const auto& key : c.kept) EXPECT_EQ(reloaded->get_item(key), "yes");
  }
}

TEST_F(AuthStoreTest, AFileThatLoadsCompletelyGetsNoCorruptCopy) {
  write_file(file(), R"({"cachedAuthState":null,"values":{"a":"1"},"extra":[1,2]})");
  auto store = load();
  store->set_item("b", "2");
  EXPECT_FALSE(fs::exists(data() / "cloud-auth.json.corrupt"));
  EXPECT_EQ(load()->get_item("a"), "1");
}

TEST_F(AuthStoreTest, AFailedWriteKeepsTheOldFileAndLogsOneLineWithoutTheToken) {
  auto failing = std::make_shared<testing::FailingFileSystem>();
  auto store = load(nullptr, failing);
  store->set_item("first", "1");
  const std::string before = read_file(file());

  failing->fail_rename = true;
  ::testing::internal::CaptureStderr();
  store->set_item(kSessionKey, kToken);
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_file(file()), before);
  EXPECT_EQ(store->get_item(kSessionKey), kToken);  // memory keeps the change
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("[auth]"), std::string::npos) << log;
  EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;

  failing->fail_rename = false;
  store->set_item("later", "2");
  auto reloaded = load();
  EXPECT_EQ(reloaded->get_item(kSessionKey), kToken);
  EXPECT_EQ(reloaded->get_item("later"), "2");
}

TEST_F(AuthStoreTest, ConcurrentChangesLeaveTheFileEqualToMemory) {
  auto store = load();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) store->set_item("k" + std::to_string(t * 25 + i), std::to_string(i));
    });
  for (auto& thread : threads) thread.join();
  auto reloaded = load();
  for (int k = 0; k < 200; ++k) {
    auto key = "k" + std::to_string(k);
    EXPECT_EQ(reloaded->get_item(key), store->get_item(key)) << key;
    EXPECT_EQ(reloaded->get_item(key), std::to_string(k % 25)) << key;
  }
}

TEST_F(AuthStoreTest, WithAKeyringTokensLeaveTheDataFolder) {
  auto keyring = std::make_shared<platform::MemorySecretStore>();
  auto store = load(keyring);
  store->set_item(kSessionKey, kToken);
  store->set_item(kPendingVerificationKey, R"({"access_token":"SECRET-PENDING","refresh_token":"x"})");
  store->set_item(kPendingSignupKey, R"({"data":{},"uid":"u1"})");
  store->set_cached_auth_state(signed_in_as("u1"));

  EXPECT_EQ(everything_under(data()).find("SECRET"), std::string::npos);
  const std::string text = read_file(file());
  EXPECT_NE(text.find("\"tessaline_cloud_auth\": \"\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"tessaline_pending_verification\": \"\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"uid\\\":\\\"u1\\\""), std::string::npos) << text;  // the pending sign-up is no token
  EXPECT_EQ(keyring->contents().at("cloud-auth.json/tessaline_cloud_auth"), kToken);

  auto restarted = load(keyring);
  EXPECT_EQ(restarted->get_item(kSessionKey), kToken);
  EXPECT_EQ(restarted->cached_auth_state(), signed_in_as("u1"));

  // Ending the session removes the item too.
  restarted->remove_item(kSessionKey);
  EXPECT_FALSE(keyring->contents().contains("cloud-auth.json/tessaline_cloud_auth"));
  EXPECT_EQ(load(keyring)->get_item(kSessionKey), std::nullopt);
}

TEST_F(AuthStoreTest, AnEmptyTokenWithoutItsItemReadsAbsent) {
  write_file(file(), R"({"cachedAuthState":null,"values":{"tessaline_cloud_auth":"","other":""}})");
  auto store = load(std::make_shared<platform::MemorySecretStore>());
  EXPECT_EQ(store->get_item(kSessionKey), std::nullopt);
  EXPECT_EQ(store->get_item("other"), "");  // only token keys live elsewhere
}

TEST_F(AuthStoreTest, APlainTokenMovesToTheKeyringAtTheNextSave) {
  write_file(file(), R"({"cachedAuthState":null,"values":{"tessaline_cloud_auth":"SECRET-OLD"}})");
  auto keyring = std::make_shared<platform::MemorySecretStore>();
  auto store = load(keyring);
  EXPECT_EQ(store->get_item(kSessionKey), "SECRET-OLD");
  EXPECT_TRUE(keyring->contents().empty());  // loading writes nothing
  store->set_item("unrelated", "1");
  EXPECT_EQ(keyring->contents().at("cloud-auth.json/tessaline_cloud_auth"), "SECRET-OLD");
  EXPECT_EQ(read_file(file()).find("SECRET"), std::string::npos);
  EXPECT_EQ(load(keyring)->get_item(kSessionKey), "SECRET-OLD");
}

TEST_F(AuthStoreTest, TheTwoStoreFilesNeverShareAnItem) {
  auto keyring = std::make_shared<platform::MemorySecretStore>();
  auto hosted = load_auth_store(data() / "cloud-auth.json", {.secrets = keyring});
  auto firebase = load_auth_store(data() / "cloud-auth-firebase.json", {.secrets = keyring});
  hosted->set_item(kSessionKey, "SECRET-HOSTED");
  firebase->set_item(kSessionKey, "SECRET-FIREBASE");
  firebase->remove_item(kSessionKey);
  EXPECT_EQ(keyring->contents(),
            (std::map<std::string, std::string>{{"cloud-auth.json/tessaline_cloud_auth", "SECRET-HOSTED"}}));
  EXPECT_EQ(load_auth_store(data() / "cloud-auth.json", {.secrets = keyring})->get_item(kSessionKey), "SECRET-HOSTED");
  EXPECT_EQ(load_auth_store(data() / "cloud-auth-firebase.json", {.secrets = keyring})->get_item(kSessionKey),
            std::nullopt);
}

TEST_F(AuthStoreTest, ARefusingKeyringKeepsTheTokenInTheFile) {
  auto keyring = std::make_shared<RefusingKeyring>();
  auto store = load(keyring);
  ::testing::internal::CaptureStderr();
  store->set_item(kSessionKey, kToken);
  store->set_item("again", "1");
  const std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("tessaline_cloud_auth"), std::string::npos) << log;
  EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
  EXPECT_EQ(mode_of(file()), 0600u);
  EXPECT_EQ(load(keyring)->get_item(kSessionKey), kToken);  // the session survives a restart
}

TEST_F(AuthStoreTest, OwnerOnlyFilesAreNoKeyring) {
  auto files = std::make_shared<platform::FileSecretStore>(dir_.path() / "secrets");
  auto store = load(files);
  store->set_item(kSessionKey, kToken);
  EXPECT_FALSE(fs::exists(dir_.path() / "secrets"));
  EXPECT_EQ(load(files)->get_item(kSessionKey), kToken);
}

TEST_F(AuthStoreTest, TheConfigurationChoosesTheFile) {
  AppEnvConfig hosted;
  AppEnvConfig firebase{.api_url = "https://api.example", .firebase_api_key = "k"};
  AppEnvConfig half{.api_url = "https://api.example"};
  EXPECT_EQ(auth_store_file_name(hosted), "cloud-auth.json");
  EXPECT_EQ(auth_store_file_name(half), "cloud-auth.json");
  EXPECT_EQ(auth_store_file_name(firebase), "cloud-auth-firebase.json");

  auto store = open_auth_store(data(), firebase);
  EXPECT_FALSE(fs::exists(data()));  // no file, no folder until a first change
  store->set_item("a", "1");
  EXPECT_TRUE(fs::exists(data() / "cloud-auth-firebase.json"));
  EXPECT_FALSE(fs::exists(data() / "cloud-auth.json"));
}

}  // namespace
}  // namespace tessaline
