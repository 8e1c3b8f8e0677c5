#pragma once

// The replies of the hosted connection service that keeps the account's storage connection:
// the reply itself, the account's connection row and short-lived provider access. Only read,
// from reply bodies: objects only, a member given twice fails, unknown members are skipped.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/settings_records.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline {

// The service's stored connection; members keep the table's snake_case names.
struct AccountConnection {
  std::optional<ByosProvider> provider;
  std::optional<std::string> provider_subject;
  std::uint64_t revision = 0;
  std::string status;
  std::optional<std::string> connected_at;
  bool operator==(const AccountConnection&) const = default;
};

// Provider access handed out with a reply.
struct AccessCredentials {
  std::string access_token;
  std::int64_t expires_at = 0;
  bool operator==(const AccessCredentials&) const = default;
};

struct ConnectionReply {
  bool success = false;
  std::optional<std::string> code;
  std::optional<AccountConnection> connection;
  std::optional<AccessCredentials> credentials;
  std::optional<std::string> auth_url;
  bool revocation_pending = false;
  bool operator==(const ConnectionReply&) const = default;
};

// One value with only white space after it.
Result<ConnectionReply> read_connection_reply(std::string_view body);

const json::Record<AccountConnection>& json_record(json::Tag<AccountConnection>);
const json::Record<AccessCredentials>& json_record(json::Tag<AccessCredentials>);
const json::Record<ConnectionReply>& json_record(json::Tag<ConnectionReply>);

}  // namespace tessaline
