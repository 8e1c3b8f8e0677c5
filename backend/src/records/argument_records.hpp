#pragma once

// Record arguments of the command table by the record's name, so that a command whose body is
// bound later still reads its arguments exactly as the body will.

#include <optional>
#include <string_view>

#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline {

// The outcome of reading `value` as the named record; nothing when that record is not listed.
std::optional<Status> read_argument_record(std::string_view record, const Json& value);

}  // namespace tessaline
