#include "account/access_token_source.hpp"

#include "support/text.hpp"

namespace tessaline {
namespace {

bool sendable(std::string_view value) {
  for (unsigned char c : value)
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  return true;
}

}  // namespace

http::HttpResult<http::Response> send_renewing_once(const http::Client& client, http::Request request,
                                                    AccessTokenSource& tokens, std::string_view token,
                                                    bool (*refused)(const http::Response&),
                                                    const std::function<bool(std::string_view)>& acceptable) {
  auto response = client.send(request);
  if (!response || !refused(*response) || !sendable(token)) return response;
  auto renewed = tokens.renewed_access_token(token);
  if (!renewed || !sendable(*renewed) || (acceptable && !acceptable(*renewed))) return response;
  std::erase_if(request.headers, [](const auto& header) { return text::ascii_iequals(header.first, "Authorization"); });
  request.header("Authorization", "Bearer " + *renewed);
  return client.send(request);
}

bool is_unauthorized(const http::Response& response) { return response.status == 401; }

}  // namespace tessaline
