/*
 * Checks three parts of the sign-in interface without a network: the error built for an
 * unsupported feature, the one-shot channel that carries a browser sign-in outcome, and the mock
 * that takes a back end's place. The channel's sender moves to the listening side while the test
 * waits on the receiver, so either an outcome or the sender's end finishes the wait.
 */
#include <gtest/gtest.h>

#include <thread>

#include "account/auth_backend.hpp"
#include "fakes/mock_auth_backend.hpp"

namespace tessaline {
namespace {

using ::testing::Return;

TEST(AuthBackend, RefusalsNameTheFeatureWithTheUnsupportedCode) {
  AuthError refusal = unsupported_feature("Email confirmation codes");
  EXPECT_EQ(refusal.message, "Email confirmation codes is not available with the new sign-in service yet.");
  EXPECT_EQ(refusal.code, "unsupported");
  EXPECT_EQ(refusal.details, std::nullopt);
  EXPECT_FALSE(refusal.transport);
}

TEST(AuthBackend, ABrowserSignInOutcomeArrivesOnceOrNotAtAll) {
  auto delivered = make_browser_sign_in_channel();
  std::thread listener([sender = std::move(delivered.sender)]() mutable {
    sender.send(auth_fail(AuthError::plain("Google sign-in was cancelled.")));
    sender.send({});  // a later outcome is dropped
  });
  auto outcome = delivered.receiver.wait();
  listener.join();
  ASSERT_TRUE(outcome.has_value());
  // Two layers: the outer optional says whether an outcome arrived, the inner one whether sign-in
  // succeeded. Both are asserted before error() is read.
  ASSERT_FALSE(outcome->has_value());
  EXPECT_EQ(outcome->error().message, "Google sign-in was cancelled.");

  // A listener that ends without an outcome (cancelled by a newer sign-in) reports nothing.
  auto abandoned = make_browser_sign_in_channel();
  { BrowserSignInSender gone = std::move(abandoned.sender); }
  // The sender died with the block above, so wait() returns empty instead of blocking.
  EXPECT_EQ(abandoned.receiver.wait(), std::nullopt);
}

TEST(AuthBackend, TheDoubleStandsInForABackEnd) {
  ::testing::StrictMock<testing::MockAuthBackend> mock;
  EXPECT_CALL(mock, uses_email_links()).WillOnce(Return(true));
  EXPECT_CALL(mock, verify_otp(::testing::_))
      .WillOnce(Return(auth_fail(unsupported_feature("Email confirmation codes"))));
  EXPECT_CALL(mock, get_user()).WillOnce(Return(auth_fail(AuthError::transport_failure("Could not connect"))));
  AuthBackend& backend = mock;
  EXPECT_TRUE(backend.uses_email_links());
  EXPECT_EQ(backend.verify_otp({.type = OtpType::signup, .token_hash = "h"}).error().code, "unsupported");
  EXPECT_TRUE(backend.get_user().error().transport);
}

}  // namespace
}  // namespace tessaline
