// The account commands: the account state, sign-up, sign-in and sign-out, the username check,
// e-mail verification, password reset and change, the profile and its avatar, the sidebar's
// identity, sign-in callbacks, browser sign-in and linked identities, and the built-in avatars.
//
// Every outcome is a reply record with a message the interface shows unchanged; only arguments
// that do not read fail the call. The commands that change the sign-in state send
// "auth:state-changed" after their reply is ready, as each says.

#include "account/auth_callbacks.hpp"
#include "account/auth_service.hpp"
#include "account/auth_validation.hpp"
#include "account/avatar_image.hpp"
#include "account/browser_sign_in.hpp"
#include "account/avatar_presets.hpp"
#include "account/profile_commands.hpp"
#include "account/profile_rows.hpp"
#include "app/app.hpp"
#include "app/command_table.hpp"
#include "commands/commands.hpp"
#include "platform/file_dialogs.hpp"
#include "shell/local_file.hpp"
#include "support/log.hpp"
#include "support/text.hpp"

namespace tessaline {
namespace {

// Shared by the check before sign-up and by the conflict errors of the sign-up itself, so the user
// reads the same text whichever notices first.
constexpr std::string_view kUsernameTaken = "That username is already taken.";
constexpr std::string_view kSignedInToChangePassword = "You must be signed in to change your password.";
constexpr std::string_view kSixDigits = "Verification code must be a 6-digit number.";
constexpr std::string_view kCodeRequired = "Verification code is required.";

// The service has to be in the managed state before a command runs, as the pointer is dereferenced
// without a test.
AuthService& auth_of(CommandContext& context) { return *context.services.managed.state<AuthService>(); }

AuthActionReply failure_reply(std::string_view message) { return AuthActionReply::failure(std::string(message)); }
AuthActionReply not_configured() { return failure_reply(kNotConfiguredText); }

Json reply_json(const AuthActionReply& reply) { return json::encode(reply); }

// The first failing rule's text.
template <class... Checks>
std::optional<std::string> first_failure(Checks&&... checks) {
  // The comma fold runs the checks from left to right, and once `found` is set the later ones are
  // not called. With a bad e-mail address and a bad password, only the e-mail's text comes back,
  // so the order of the arguments decides which message the user sees.
  std::optional<std::string> found;
  ((found = found ? found : checks()), ...);
  return found;
}

// The e-mail just requested may come back as a callback link carrying tokens for its address. The
// identity-toolkit back end never sends tokens by e-mail, so nothing waits for one there.
void remember_email(AuthService& auth, EmailCallbackKind kind, std::string_view address) {
  if (auth.uses_email_links()) return;
  auth.pending_callbacks().register_email(kind, address);
}

// ------------------------------------------------------------------ username availability

struct Availability {
  // Three states matter here. An empty optional does not compare equal to false, so the `== false`
  // test in sign_up stops on a definite "taken" but lets a check that failed go on to the back
  // end.
  std::optional<bool> available;  // none: the check failed with `message`
  std::string message;
};

Json username_argument(const std::string& username) { return Json{{"p_username", username}}; }

// Asks the availability procedure first and falls back to the older address lookup only when that
// call fails. Missing configuration and an invalid name are answered without a request.
Availability check_username(AuthService& auth, std::string_view username) {
  if (!auth.configured()) return {std::nullopt, std::string(kNotConfiguredText)};
  if (auto invalid = validate_username(username)) return {std::nullopt, *invalid};
  const std::string name = text::trim(username);
  AuthBackend& backend = *auth.backend();
  auto free = backend.call_rpc("is_username_available", username_argument(name));
  // A reply that is not a boolean counts as taken, so only an explicit true reports the name as
  // free.
  if (free) return {free->is_boolean() && free->get<bool>(), {}};
  // The older lookup: no address behind the name means it is free.
  auto email = backend.call_rpc("get_email_by_username", username_argument(name));
  // Null or an empty string means free; any other value, even one of an unexpected type, means
  // taken.
  if (email) return {email->is_null() || (email->is_string() && email->get_ref<const std::string&>().empty()), {}};
  // Both calls failed; the message is the first call's, not the fallback's.
  return {std::nullopt, free.error().message};
}

UsernameAvailabilityReply username_availability(AuthService& auth, std::string_view username) {
  Availability result = check_username(auth, username);
  // `available` is false here as well, so a caller has to look at `success` to tell "could not
  // check" from "taken".
  if (!result.available) return {.success = false, .available = false, .message = std::move(result.message)};
  return {.success = true, .available = *result.available};
}

// ------------------------------------------------------------------ sign-up, sign-in, sign-out

AuthActionReply sign_up(AuthService& auth, const CloudSignUpInput& input) {
  // Nothing reaches the back end until the configuration and all four fields have passed.
  if (!auth.configured()) return not_configured();
  if (auto invalid = first_failure([&] { return validate_email(input.email); },
                                   [&] { return validate_username(input.username); },
                                   [&] { return validate_display_name(input.display_name); },
                                   [&] { return validate_password(input.password); }))
    return failure_reply(*invalid);
  const std::string username = text::trim(input.username);
  const std::string display_name = text::trim(input.display_name);

  // Only a definite "taken" stops here; a name taken meanwhile fails the sign-up itself.
  if (check_username(auth, username).available == false) return failure_reply(kUsernameTaken);

  // A preset that does not normalize is replaced by the default instead of failing the sign-up.
  const std::string preset = normalize_avatar_preset(input.avatar_preset).value_or(std::string(kDefaultAvatarPreset));
  SignUpOptions options{
      .email_redirect_to = auth.link_redirect_address(),
      .data = Json{{"username", username}, {"display_name", display_name}, {"avatar_preset", preset}},
  };
  AuthBackend& backend = *auth.backend();
  auto result = backend.sign_up(text::trim(input.email), input.password, options);
  // Another user can take the name between the check and this call; that conflict is given the
  // same text as the check's own answer.
  if (!result) return failure_reply(is_username_conflict(result.error()) ? kUsernameTaken : result.error().message);
  // ensure_profile needs a session. When the back end opens none until the address is confirmed,
  // this step is skipped here, and sign_in ensures the profile later.
  if (result->session) {
    auto profile = ensure_profile(backend, *result->session);
    if (!profile) return failure_reply(is_username_conflict(profile.error()) ? kUsernameTaken : profile.error().message);
  }

  CloudAuthState state = auth.reload_account_state();
  // True without a session, and also with one whose user has no confirmation time. A session that
  // comes without a user record counts as needing no verification.
  const bool verify = !result->session || (result->user && !result->user->email_confirmed_at);
  // The confirmation link of this sign-up may come back as a callback.
  if (verify) remember_email(auth, EmailCallbackKind::signup, input.email);
  // The signed-in wording needs both conditions: a session that the reloaded state does not show
  // as authenticated still gets the "please verify" text.
  AuthActionReply reply = AuthActionReply::ok(!verify && state.authenticated
                                                  ? "Account created and signed in successfully."
                                                  : "Account created. Please verify your email when ready.");
  reply.profile = state.profile;
  reply.requires_email_verification = verify;
  if (verify) reply.verification_method = auth.link_verification_method();
  return reply;
}

AuthActionReply sign_in(AuthService& auth, const CloudSignInInput& input) {
  if (!auth.configured()) return not_configured();
  if (auto invalid = validate_sign_in_identifier(input.email)) return failure_reply(*invalid);
  // Judged as typed: a password of blanks is a password.
  if (input.password.empty()) return failure_reply("Password is required.");
  const std::string identifier = text::trim(input.email);
  AuthBackend& backend = *auth.backend();
  // An "@" anywhere makes the identifier an e-mail address; without one it goes to the username
  // sign-in. Both get the trimmed identifier but the password exactly as typed.
  auto result = identifier.find('@') != std::string::npos
                    ? backend.sign_in_with_password(identifier, input.password)
                    : backend.sign_in_with_username(identifier, input.password);
  if (!result) {
    // Only this error code also asks for verification, so the interface can offer that step; other
    // errors carry just their message.
    if (result.error().code == "email_not_confirmed") {
      AuthActionReply reply = failure_reply(result.error().message);
      reply.requires_email_verification = true;
      reply.verification_method = auth.link_verification_method();
      return reply;
    }
    return failure_reply(result.error().message);
  }
  // The call can succeed without giving a session, and then there is nothing to ensure a profile
  // for.
  if (*result) {
    if (auto profile = ensure_profile(backend, **result); !profile) return failure_reply(profile.error().message);
  }
  // Reloaded only after the profile has been ensured, so that the state and the reply's profile
  // can include it.
  CloudAuthState state = auth.reload_account_state();
  AuthActionReply reply = AuthActionReply::ok("Signed in successfully.");
  reply.profile = state.profile;
  // Without a profile this is false: the flag is raised only when a profile is there and says the
  // address is unverified.
  reply.requires_email_verification = state.profile && !state.profile->email_verified;
  // A confirmed address needs its confirmation link no more.
  if (state.profile && state.profile->email_verified) auth.pending_callbacks().end_email(EmailCallbackKind::signup);
  return reply;
}

AuthActionReply sign_out(AuthService& auth) {
  if (!auth.configured()) return not_configured();
  // Signing out never depends on the server: an offline user must be able to leave.
  if (auto out = auth.backend()->sign_out(); !out) {
    logf("[auth] sign-out: the server did not confirm it: {}", out.error().message);
    // Removes the stored session by hand, since the back end reported failure. It has to happen
    // before the reload below, which would otherwise still find the session.
    auth.store().remove_item(kSessionKey);
  }
  // No link requested before may sign anybody in after the user left.
  auth.pending_callbacks().clear();
  (void)auth.reload_account_state();
  return AuthActionReply::ok("Signed out successfully.");
}

// ------------------------------------------------------------------ e-mail verification

AuthActionReply resend_verification(AuthService& auth, std::string_view email) {
  if (!auth.configured()) return not_configured();
  // The trimmed copy decides whether an address was given at all: a field of blanks counts as none
  // for the link back end, while elsewhere it goes on to validation and fails there.
  const std::string address = text::trim(email);
  // The link back end resends for its pending verification and needs no address.
  if (!(auth.uses_email_links() && address.empty())) {
    if (auto invalid = validate_email(email)) return failure_reply(*invalid);
  }
  if (auto sent = auth.backend()->resend_verification(address, auth.link_redirect_address()); !sent)
    return failure_reply(sent.error().message);
  // Registered only after the send succeeded, so a failed request leaves no callback expected.
  remember_email(auth, EmailCallbackKind::signup, address);
  AuthActionReply reply = AuthActionReply::ok("Verification email sent.");
  reply.verification_method = auth.link_verification_method();
  return reply;
}

AuthActionReply verify_email_code(AuthService& auth, const CloudEmailVerificationInput& input) {
  if (!auth.configured()) return not_configured();
  const std::string email = text::trim(input.email);
  if (auto invalid = validate_email(email)) return failure_reply(*invalid);
  // White space is dropped before the tests below, so a code pasted as "123 456" can pass as six
  // digits.
  const std::string code = remove_white_space(input.verification_code);
  if (code.empty()) return failure_reply(kCodeRequired);
  if (!is_six_digit_code(code)) return failure_reply(kSixDigits);

  AuthBackend& backend = *auth.backend();
  std::optional<std::string> last_error;
  bool verified = false;
  // The same code is tried as an e-mail code and then as a sign-up code, because the input does
  // not say which kind was sent. The first type accepted ends the loop.
  for (OtpType type : {OtpType::email, OtpType::signup}) {
    auto result = backend.verify_otp({.type = type, .email = email, .token = code});
    if (result) {
      verified = true;
      break;
    }
    last_error = result.error().message;
  }
  // last_error is set whenever this line is reached, as each round either verifies or records its
  // message. When both types fail, the user sees the second one's text.
  if (!verified) return failure_reply(*last_error);
  auth.pending_callbacks().end_email(EmailCallbackKind::signup);
  // The code opened a session; the user signs in with the password afterwards.
  (void)backend.sign_out();
  (void)auth.reload_account_state();
  AuthActionReply reply = AuthActionReply::ok("Email verified successfully. Please sign in to continue.");
  reply.requires_email_verification = false;
  return reply;
}

// The reply, and whether it is one that announces the new state.
std::pair<AuthActionReply, bool> check_email_verification(AuthService& auth) {
  if (!auth.configured()) return {not_configured(), false};
  auto checked = auth.backend()->check_email_verification();
  // The check itself failed, so nothing is known about the address and the verification flag is
  // not set, unlike the "not yet" answer below.
  if (!checked) return {failure_reply(checked.error().message), false};
  // The question was answered, and the answer is no. The reply is a failure that keeps the
  // interface on the verification step, and no state change is announced.
  if (!*checked) {
    AuthActionReply reply = failure_reply("Your email isn't verified yet. Open the link we sent, then try again.");
    reply.requires_email_verification = true;
    reply.verification_method = auth.link_verification_method();
    return {reply, false};
  }
  // Ended as soon as the address is known to be verified, so this holds even when the sign-in
  // below turns out to have failed.
  auth.pending_callbacks().end_email(EmailCallbackKind::signup);
  CloudAuthState state = auth.reload_account_state();
  // Verified and signed in are separate outcomes. The state's own error is preferred here, with
  // the fixed text used only when it has none.
  if (!state.authenticated)
    return {failure_reply(state.error.value_or("Your email is verified, but signing in failed. Please sign in again.")),
            false};
  AuthActionReply reply = AuthActionReply::ok("Email verified. You're signed in.");
  reply.profile = state.profile;
  reply.requires_email_verification = false;
  return {reply, true};
}

// ------------------------------------------------------------------ password reset and change

AuthActionReply send_password_reset(AuthService& auth, std::string_view email) {
  if (!auth.configured()) return not_configured();
  if (auto invalid = validate_email(email)) return failure_reply(*invalid);
  if (auto sent = auth.backend()->send_password_reset(text::trim(email), auth.link_redirect_address()); !sent)
    return failure_reply(sent.error().message);
  // Registered as recovery and not as sign-up, so that ending one kind, as the confirm commands
  // do, names only that kind.
  remember_email(auth, EmailCallbackKind::recovery, email);
  AuthActionReply reply = AuthActionReply::ok("Password reset email sent.");
  reply.verification_method = auth.link_verification_method();
  return reply;
}

// The order matters: update_user is given only the new password, so the recovery code has to be
// accepted by verify_otp first. Both fields are validated before that, which keeps a rejected
// password from using up the code.
AuthActionReply confirm_password_reset(AuthService& auth, const CloudPasswordResetConfirmInput& input) {
  if (!auth.configured()) return not_configured();
  if (auto invalid = first_failure([&] { return validate_email(input.email); },
                                   [&] { return validate_password(input.new_password); }))
    return failure_reply(*invalid);
  // There is no separate message for a missing code here: an empty one fails the six-digit test
  // and gets that text.
  const std::string code = remove_white_space(input.verification_code);
  if (!is_six_digit_code(code)) return failure_reply(kSixDigits);
  AuthBackend& backend = *auth.backend();
  // The address that was validated is the one sent: trimmed.
  if (auto verified = backend.verify_otp({.type = OtpType::recovery, .email = text::trim(input.email), .token = code});
      !verified)
    return failure_reply(verified.error().message);
  // The code has done what the e-mailed link would have.
  auth.pending_callbacks().end_email(EmailCallbackKind::recovery);
  // A failure at this point comes after the code was accepted and the recovery callback was ended,
  // and it returns without reloading the state.
  if (auto updated = backend.update_user({.password = input.new_password}); !updated)
    return failure_reply(updated.error().message);
  (void)auth.reload_account_state();
  return AuthActionReply::ok("Password has been reset successfully.");
}

// Proves the current password by signing in with it, then takes one of two ways. With e-mail links
// the password is changed at once; otherwise a code is mailed and confirm_password_change finishes
// the job. The new password is not kept between the two commands, so the second has to bring it
// again.
AuthActionReply request_password_change_code(AuthService& auth, const CloudPasswordChangeRequestInput& input) {
  if (!auth.configured()) return not_configured();
  if (input.current_password.empty()) return failure_reply("Current password is required.");
  if (auto invalid = validate_password(input.new_password)) return failure_reply(*invalid);
  // Compared exactly as typed, so two passwords that differ only in a blank count as different.
  if (input.new_password == input.current_password)
    return failure_reply("New password must be different from your current password.");
  auto user = auth.current_user();
  if (!user) return failure_reply(user.error().message);
  // The address is needed as well as the user, because the password is checked through an e-mail
  // sign-in.
  if (!*user || !(*user)->email) return failure_reply(kSignedInToChangePassword);

  AuthBackend& backend = *auth.backend();
  // Whatever went wrong, the user learns only that the password did not check out.
  if (auto checked = backend.sign_in_with_password(*(*user)->email, input.current_password); !checked)
    return failure_reply("Current password is incorrect.");
  if (auth.uses_email_links()) {
    if (auto updated = backend.update_user({.password = input.new_password}); !updated)
      return failure_reply(updated.error().message);
    (void)auth.reload_account_state();
    AuthActionReply reply = AuthActionReply::ok("Password changed successfully.");
    // Tells the interface that no code or link step follows, since the change is already done.
    reply.verification_method = VerificationMethod::none;
    return reply;
  }
  // Asks the back end to mail the code that comes back as the nonce in confirm_password_change.
  if (auto sent = backend.reauthenticate(); !sent) return failure_reply(sent.error().message);
  return AuthActionReply::ok("A verification code was sent to your email. Enter it to complete password change.");
}

// Second half of the change started by request_password_change_code. The current password is not
// asked for again; the mailed code takes its place.
AuthActionReply confirm_password_change(AuthService& auth, const CloudPasswordChangeConfirmInput& input) {
  if (!auth.configured()) return not_configured();
  if (auto invalid = validate_password(input.new_password)) return failure_reply(*invalid);
  // Unlike the other code commands, this one checks only that something is left after removing
  // white space; the back end judges the rest.
  const std::string code = remove_white_space(input.verification_code);
  if (code.empty()) return failure_reply(kCodeRequired);
  auto user = auth.current_user();
  if (!user) return failure_reply(user.error().message);
  // Only a user is required here, not an address, as no e-mail sign-in takes place.
  if (!*user) return failure_reply(kSignedInToChangePassword);
  // The password and the code go in one call, so the back end accepts or refuses them together.
  if (auto updated = auth.backend()->update_user({.password = input.new_password, .nonce = code}); !updated)
    return failure_reply(updated.error().message);
  (void)auth.reload_account_state();
  return AuthActionReply::ok("Password changed successfully.");
}

// Sends the new password alone, with no code and no current password, so the change applies to
// whatever session the back end holds. The account state is not reloaded afterwards.
AuthActionReply change_password(AuthService& auth, std::string_view new_password) {
  if (!auth.configured()) return not_configured();
  if (auto invalid = validate_password(new_password)) return failure_reply(*invalid);
  if (auto updated = auth.backend()->update_user({.password = std::string(new_password)}); !updated)
    return failure_reply(updated.error().message);
  return AuthActionReply::ok("Password changed successfully.");
}

// ------------------------------------------------------------------ binding

// A command whose every outcome is followed by "auth:state-changed" before the reply goes out.
template <class Body>
CommandHandler announcing(Body body) {
  // The body is copied into the handler, which outlives the registering call. A reply that reports
  // failure still emits the event; only an argument that does not read returns before it.
  return [body](CommandContext& context, const CommandArgs& args) -> Result<Json> {
    AuthService& auth = auth_of(context);
    auto reply = body(auth, args);
    if (!reply) return fail(std::move(reply.error()));
    auth.emit_auth_state_changed();
    return reply_json(*reply);
  };
}

// The counterpart of announcing: the same argument and reply handling, but the wrapper emits no
// event.
template <class Body>
CommandHandler quiet(Body body) {
  return [body](CommandContext& context, const CommandArgs& args) -> Result<Json> {
    auto reply = body(auth_of(context), args);
    if (!reply) return fail(std::move(reply.error()));
    return reply_json(*reply);
  };
}

// Reads one argument, then runs the body with it.
template <class Arg, class Body>
auto with_arg(std::string_view key, Body body) {
  // Only a view of the key is kept, so the key must outlive the handler; the string literals
  // passed below do. The result takes the service and the arguments, which is the shape both
  // announcing and quiet expect of a body.
  return [key, body](AuthService& auth, const CommandArgs& args) -> Result<AuthActionReply> {
    auto value = args.get<Arg>(key);
    // This error passes through the wrapper as a failed call, in contrast to a validation failure,
    // which is an ordinary reply with a message.
    if (!value) return fail(std::move(value.error()));
    return body(auth, *value);
  };
}

}  // namespace

// Binds each command name to its handler. Most are a plain function wrapped by with_arg to read
// its argument, then by announcing or quiet to settle the event. Handlers written out in full
// either return another kind of reply or emit on a condition of their own.
void register_account_commands(CommandTable& table) {
  table.bind("auth_get_state", [](CommandContext& context, const CommandArgs&) -> Result<Json> {
    return json::encode(auth_of(context).get_auth_state());
  });
  table.bind("auth_uses_email_links", [](CommandContext& context, const CommandArgs&) -> Result<Json> {
    return Json(auth_of(context).uses_email_links());
  });
  // Written out because the reply is not an AuthActionReply, which is what the wrappers encode.
  table.bind("auth_check_username_availability", [](CommandContext& context, const CommandArgs& args) -> Result<Json> {
    auto username = args.get<std::string>("username");
    if (!username) return fail(std::move(username.error()));
    return json::encode(username_availability(auth_of(context), *username));
  });

  table.bind("auth_sign_up", announcing(with_arg<CloudSignUpInput>("input", sign_up)));
  table.bind("auth_sign_in", announcing(with_arg<CloudSignInInput>("input", sign_in)));
  // sign_out takes no arguments, so a lambda adapts it to the two-parameter body that announcing
  // calls.
  table.bind("auth_sign_out", announcing([](AuthService& auth, const CommandArgs&) -> Result<AuthActionReply> {
               return sign_out(auth);
             }));

  // Sending an e-mail leaves the sign-in state as it was, so there is nothing to announce.
  table.bind("auth_resend_verification", quiet(with_arg<std::string>("email", resend_verification)));
  table.bind("auth_verify_email_code", announcing(with_arg<CloudEmailVerificationInput>("input", verify_email_code)));
  // Neither wrapper fits, because the event depends on the outcome: it is sent only when the check
  // ended with the user signed in.
  table.bind("auth_check_email_verification", [](CommandContext& context, const CommandArgs&) -> Result<Json> {
    AuthService& auth = auth_of(context);
    auto [reply, announce] = check_email_verification(auth);
    if (announce) auth.emit_auth_state_changed();
    return reply_json(reply);
  });

  table.bind("auth_send_password_reset", quiet(with_arg<std::string>("email", send_password_reset)));
  table.bind("auth_confirm_password_reset",
             announcing(with_arg<CloudPasswordResetConfirmInput>("input", confirm_password_reset)));
  table.bind("auth_request_password_change_code",
             quiet(with_arg<CloudPasswordChangeRequestInput>("input", request_password_change_code)));
  table.bind("auth_confirm_cloud_password_change",
             announcing(with_arg<CloudPasswordChangeConfirmInput>("input", confirm_password_change)));
  table.bind("auth_change_password", quiet(with_arg<std::string>("newPassword", change_password)));

  table.bind("auth_update_profile", announcing(with_arg<CloudProfileUpdates>("updates", update_account_profile)));
  // Has two kinds of ending: a choice or conversion that stops early returns its own reply without
  // an event, while an attempted upload is announced whether or not it succeeded.
  table.bind("auth_upload_avatar", [](CommandContext& context, const CommandArgs&) -> Result<Json> {
    AuthService& auth = auth_of(context);
    // The picture is chosen and converted before anything else is asked; its own failures
    // change nothing and announce nothing.
    platform::CancellingFileDialogs none;
    // `none` is declared outside the conditional because the reference may bind to it and has to
    // stay valid through prepare_avatar_png.
    platform::FileDialogs& dialogs = context.services.dialogs ? *context.services.dialogs : none;
    auto prepared = prepare_avatar_png(dialogs, auth.clock());
    // The Json alternative is a finished reply and is returned as it is; past this line the
    // variant holds the picture.
    if (auto* local = std::get_if<Json>(&prepared)) return std::move(*local);
    auto& avatar = std::get<AvatarPng>(prepared);
    AuthActionReply reply = upload_account_avatar(auth, std::move(avatar.png), "image/png", avatar.version);
    auth.emit_auth_state_changed();
    return reply_json(reply);
  });
  table.bind("identity_get_active", [](CommandContext& context, const CommandArgs&) -> Result<Json> {
    auto identity = identity_get_active(auth_of(context), inbuilt_avatar_dir(context.services));
    // Having no active identity is not an error: the interface receives a JSON null.
    return identity ? json::encode(*identity) : Json(nullptr);
  });
  table.bind("auth_handle_callback", [](CommandContext& context, const CommandArgs& args) -> Result<Json> {
    auto url = args.get<std::string>("rawUrl");
    if (!url) return fail(std::move(url.error()));
    AuthService& auth = auth_of(context);
    AuthCallbackResult result = process_auth_callback(auth, *url);
    // A callback that did not succeed is still returned as a result, but without the event.
    if (result.success) auth.emit_auth_state_changed();
    return json::encode(result);
  });

  // Browser sign-in: the reply carries the address to open; the outcome comes later as
  // "auth:callback" from the waiter (identity toolkit) or from the deep link (hosted back end).
  for (const auto& [name, action] : {std::pair{"auth_start_google_sign_in", &kGoogleSignIn},
                                     std::pair{"auth_start_xbox_sign_in", &kXboxSignIn}}) {
    // `action` is captured by value, as the pair it comes from is gone once the loop ends. It
    // points at a namespace-level constant, so the copied pointer stays usable whenever the
    // command runs.
    table.bind(name, [action](CommandContext& context, const CommandArgs&) -> Result<Json> {
      AuthService& auth = auth_of(context);
      AuthActionReply reply = start_browser_sign_in(auth, *action);
      // The waiter is started only once the sign-in has begun; after a failed start there is no
      // outcome to wait for.
      if (reply.success) spawn_browser_sign_in_waiter(auth, std::string(action->success));
      return reply_json(reply);
    });
  }
  for (const auto& [name, action] : {std::pair{"auth_connect_google_identity", &kGoogleLink},
                                     std::pair{"auth_connect_xbox_identity", &kXboxLink}}) {
    table.bind(name, [action](CommandContext& context, const CommandArgs&) -> Result<Json> {
      AuthService& auth = auth_of(context);
      AuthActionReply reply = start_identity_link(auth, *action);
      if (reply.success) spawn_browser_sign_in_waiter(auth, std::string(action->success));
      // Linking emits the event at once, even for a failed start, whereas the browser sign-in
      // above emits nothing from its handler.
      auth.emit_auth_state_changed();
      return reply_json(reply);
    });
  }
  table.bind("auth_get_linked_identities", [](CommandContext& context, const CommandArgs&) -> Result<Json> {
    return json::encode(get_linked_identities(auth_of(context)));
  });

  // Needs no account service: the list is built from the avatar directory alone, so it does not
  // depend on the back end being configured.
  table.bind("avatars_get_built_in", [](CommandContext& context, const CommandArgs&) -> Result<Json> {
    return json::encode(collect_built_in_avatars(inbuilt_avatar_dir(context.services)));
  });
}

}  // namespace tessaline
