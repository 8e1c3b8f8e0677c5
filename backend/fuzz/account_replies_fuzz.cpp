// What the account services send: connection and error replies, the auth state (also as the
// account listener reads it), the loopback redirect's target (the text after the first line
// break is the awaited state), and the stored session with the claims of its access token.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "account/auth_store.hpp"
#include "account/auth_validation.hpp"
#include "account/session_tokens.hpp"
#include "app/account_listener.hpp"
#include "backup/connection/connection_client.hpp"
#include "records/account_records.hpp"
#include "records/connection_records.hpp"

namespace {

// Every key holds the input.
class InputStorage final : public tessaline::AuthStorage {
 public:
  explicit InputStorage(std::string_view text) : text_(text) {}
  std::optional<std::string> get_item(std::string_view) override { return std::string(text_); }
  void set_item(std::string_view, std::string) override {}
  void remove_item(std::string_view) override {}
  std::optional<tessaline::CloudAuthState> cached_auth_state() override { return std::nullopt; }
  void set_cached_auth_state(std::optional<tessaline::CloudAuthState>) override {}

 private:
  std::string_view text_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)read_connection_reply(text);
  (void)backup::token_subject(text);
  (void)read_api_error_payload(text);
  (void)read_cloud_auth_state(text);
  (void)read_account_state_change(text);

  const std::size_t cut = text.find('\n');
  const std::string_view target = text.substr(0, cut);
  const std::string_view state = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
  (void)parse_loopback_query(target, state);

  if (auto session = read_stored_session(text); session && session->access_token)
    (void)token_needs_refresh(*session->access_token);
  (void)token_needs_refresh(text);
  InputStorage storage(text);
  (void)stored_access_token(storage);
  (void)profile_from_session_claims(storage);
  return 0;
}
