#include "records/connection_records.hpp"

namespace tessaline {

using json::Absent;

const json::Record<AccountConnection>& json_record(json::Tag<AccountConnection>) {
  static const auto record = json::Record<AccountConnection>("AccountConnection")
                                 .optional("provider", &AccountConnection::provider, Absent::null)
                                 .optional("provider_subject", &AccountConnection::provider_subject, Absent::null)
                                 .required("revision", &AccountConnection::revision)
                                 .required("status", &AccountConnection::status)
                                 .optional("connected_at", &AccountConnection::connected_at, Absent::null)
                                 .objects_only();
  return record;
}

const json::Record<AccessCredentials>& json_record(json::Tag<AccessCredentials>) {
  static const auto record = json::Record<AccessCredentials>("AccessCredentials")
                                 .required("accessToken", &AccessCredentials::access_token)
                                 .required("expiresAt", &AccessCredentials::expires_at)
                                 .objects_only();
  return record;
}

const json::Record<ConnectionReply>& json_record(json::Tag<ConnectionReply>) {
  static const auto record = json::Record<ConnectionReply>("ConnectionReply")
                                 .defaulted("success", &ConnectionReply::success)
                                 .optional("code", &ConnectionReply::code, Absent::null)
                                 .optional("connection", &ConnectionReply::connection, Absent::null)
                                 .optional("credentials", &ConnectionReply::credentials, Absent::null)
                                 .optional("authUrl", &ConnectionReply::auth_url, Absent::null)
                                 .defaulted("revocationPending", &ConnectionReply::revocation_pending)
                                 .objects_only();
  return record;
}

Result<ConnectionReply> read_connection_reply(std::string_view body) {
  return json::read_text<ConnectionReply>(body, {.duplicates = json::Duplicates::reject});
}

}  // namespace tessaline
