// What the hosted account service answers: error replies, JSON replies with their user and
// linked identities, and the start address of a browser sign-in (the first line is the
// redirect's Location, the rest the body); a stored session as the back end loads it; and a
// row of the synced backup settings table.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "account/auth_backend_supabase.hpp"
#include "account/session_tokens.hpp"
#include "backup/providers/provider.hpp"
#include "settings/settings.hpp"
#include "support/http_client.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tessaline;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = text.find('\n');
  const std::string location(text.substr(0, cut));
  const std::string body(cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1));

  for (long status : {200L, 302L, 401L}) {
    http::Response reply{.status = status, .headers = {{"location", location}}, .body = std::string(text)};
    (void)supabase_error_message(reply);
    (void)authorize_reply_url(reply);
    reply.body = body;
    (void)authorize_reply_url(reply);
    if (auto value = supabase_json_reply(http::Response{.status = status, .body = std::string(text)})) {
      (void)user_from_reply(*value);
      if (value->is_object())
        if (auto list = value->find("identities"); list != value->end() && list->is_array())
          for (const auto& element : *list) (void)identity_from_value(element);
    }
  }
  (void)read_stored_session(text);
  // A row of the synced backup settings table: read strictly, and a row that reads writes back
  // to the same settings.
  if (auto row = json::parse_text(text)) {
    if (auto settings = read_byos_settings_row(*row))
      if (read_byos_settings_row(serialize_byos_cloud_settings("u", *settings)) != settings) std::abort();
    (void)backup::provider_error_message(406, text);
  }
  return 0;
}
