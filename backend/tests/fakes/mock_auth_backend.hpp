#pragma once

// A GoogleMock double of the account back-end interface, for the account service's tests.

#include <gmock/gmock.h>

#include "account/auth_backend.hpp"

namespace tessaline::testing {

class MockAuthBackend : public AuthBackend {
 public:
  MOCK_METHOD(AuthResult<Json>, call_rpc, (std::string_view function, const Json& parameters), (override));
  MOCK_METHOD(AuthResult<std::optional<AuthUser>>, get_user, (), (override));
  MOCK_METHOD(AuthResult<std::optional<AuthUser>>, sign_in_with_password,
              (std::string_view email, std::string_view password), (override));
  MOCK_METHOD(AuthResult<std::optional<AuthUser>>, sign_in_with_username,
              (std::string_view username, std::string_view password), (override));
  MOCK_METHOD(AuthResult<SignUpResult>, sign_up,
              (std::string_view email, std::string_view password, const SignUpOptions& options), (override));
  MOCK_METHOD(AuthResult<void>, sign_out, (), (override));
  MOCK_METHOD(AuthResult<void>, reauthenticate, (), (override));
  MOCK_METHOD(AuthResult<void>, update_user, (const UserAttributes& attributes), (override));
  MOCK_METHOD(AuthResult<void>, verify_otp, (const OtpVerification& verification), (override));
  MOCK_METHOD(AuthResult<void>, send_password_reset, (std::string_view email, std::string_view redirect_to),
              (override));
  MOCK_METHOD(AuthResult<void>, resend_verification, (std::string_view email, std::string_view redirect_to),
              (override));
  MOCK_METHOD(AuthResult<std::string>, sign_in_url, (std::string_view provider, std::string_view redirect_to),
              (override));
  MOCK_METHOD(AuthResult<std::string>, link_identity_url, (std::string_view provider, std::string_view redirect_to),
              (override));
  MOCK_METHOD(AuthResult<std::vector<LinkedIdentity>>, linked_identities, (), (override));
  MOCK_METHOD(AuthResult<void>, exchange_code, (std::string_view code), (override));
  MOCK_METHOD(std::optional<BrowserSignInReceiver>, take_browser_sign_in, (), (override));
  MOCK_METHOD(bool, uses_email_links, (), (const, override));
  MOCK_METHOD(AuthResult<bool>, check_email_verification, (), (override));
  MOCK_METHOD(AuthResult<void>, set_session,
              (std::string_view access_token, std::optional<std::string_view> refresh_token), (override));
  MOCK_METHOD(AuthResult<std::optional<Json>>, get_profile, (std::string_view user_id), (override));
  MOCK_METHOD(AuthResult<void>, create_profile, (const Json& row), (override));
  MOCK_METHOD(AuthResult<Json>, update_profile, (std::string_view user_id, const Json& changes), (override));
  MOCK_METHOD(AuthResult<void>, upload_avatar,
              (std::string_view bucket, std::string_view path, std::string bytes, const AvatarUploadOptions& options),
              (override));
  MOCK_METHOD(AuthResult<void>, delete_avatar, (std::string_view bucket, const std::vector<std::string>& paths),
              (override));
  MOCK_METHOD(std::string, avatar_public_url, (std::string_view bucket, std::string_view path), (const, override));
  MOCK_METHOD(AuthResult<AuthUser>, token_user, (std::string_view access_token), (override));
  MOCK_METHOD(AuthResult<bool>, renew_session, (), (override));

  // As the back end does when the service proves the session gone.
  void end_session(const AuthError& reason) { session_ended(reason); }
};

}  // namespace tessaline::testing
