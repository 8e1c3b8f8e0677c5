#pragma once

// Command tests run a whole application set up in a test folder.

#include <filesystem>
#include <memory>
#include <string>

#include "app/app.hpp"
#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline::testing {

// An application whose data folder lies below `root` (root/appdata/com.tessaline.app), with the
// default services and no game folder set.
Result<std::unique_ptr<App>> create_test_app(const std::filesystem::path& root);

// A reply as compact JSON, or "error: <text>", so that failures show what came back.
std::string reply_text(const Result<Json>& reply);

}  // namespace tessaline::testing
