// The session store file as it is read back at start, and the session and claims in it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "account/auth_store.hpp"
#include "account/session_tokens.hpp"
#include "support/file_store.hpp"

namespace {

// The store's file is the input; nothing is written.
class InputFileSystem final : public tessaline::StoreFileSystem {
 public:
  explicit InputFileSystem(std::string bytes) : bytes_(std::move(bytes)) {}
  ReadResult read(const std::filesystem::path&) override { return {ReadState::ok, bytes_, {}}; }
  tessaline::Status create_folders(const std::filesystem::path&) override { return {}; }
  tessaline::Status write_synced(const std::filesystem::path&, std::string_view) override { return {}; }
  tessaline::Status rename(const std::filesystem::path&, const std::filesystem::path&) override { return {}; }
  void sync_folder(const std::filesystem::path&) override {}

 private:
  std::string bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  AuthStoreOptions options;
  options.fs = std::make_shared<InputFileSystem>(std::string(reinterpret_cast<const char*>(data), size));
  auto store = load_auth_store("/nonexistent/cloud-auth.json", options);
  (void)store->cached_auth_state();
  (void)store->get_item(kSessionKey);
  if (auto token = stored_access_token(*store)) (void)token_needs_refresh(*token);
  (void)profile_from_session_claims(*store);
  return 0;
}
