#pragma once

// The one entry through which the interface reaches the back end: a fixed list of named
// commands, each with its camelCase JSON arguments, routed to the handlers that the
// command families bind.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/json.hpp"
#include "support/result.hpp"

namespace tessaline {

struct Services;
class TaskPool;

enum class ArgType { Text, Bool, Number, Any, TextList, Record, RecordList, Map, ByteList, List };
// List: an array of any JSON values.

struct ArgSpec {
  std::string key;
  ArgType type;
  bool optional = false;
  std::string record;  // record name for Record / RecordList ("struct <name>")
};

struct CommandSpec {
  std::string name;
  std::string area;  // the part of the system the command belongs to, for "unavailable" replies
  std::vector<ArgSpec> args;
};

// The complete list of commands with their arguments, in table order.
const std::vector<CommandSpec>& command_specs();

// Reads the named arguments of one invocation with the table's error texts.
class CommandArgs {
 public:
  CommandArgs(std::string_view command, const Json& object) : command_(command), object_(object) {}

  const Json& object() const { return object_; }
  std::string_view command() const { return command_; }

  // Raw value of a key, or nullptr when absent.
  const Json* find(std::string_view key) const;

  template <class T>
  Result<T> get(std::string_view key) const {
    const Json* value = find(key);
    if (value == nullptr) return fail(missing(key));
    auto decoded = json::decode<T>(*value);
    if (!decoded) return fail(wrap(key, decoded.error()));
    return decoded;
  }

  // Absent and null both mean "not given".
  template <class T>
  Result<std::optional<T>> opt(std::string_view key) const {
    const Json* value = find(key);
    if (value == nullptr || value->is_null()) return std::optional<T>{};
    auto decoded = json::decode<T>(*value);
    if (!decoded) return fail(wrap(key, decoded.error()));
    return std::optional<T>(std::move(*decoded));
  }

  std::string missing(std::string_view key) const;
  std::string wrap(std::string_view key, std::string_view reason) const;

 private:
  std::string command_;
  const Json& object_;
};

struct CommandContext {
  Services& services;
  std::string_view command;
};

using CommandHandler = std::function<Result<Json>(CommandContext&, const CommandArgs&)>;
using CommandReply = std::function<void(Result<Json>)>;

class CommandTable {
 public:
  CommandTable(Services& services, TaskPool& pool);

  // Binds the body of a listed command. Binding a name that is not listed is a programming error.
  void bind(std::string_view name, CommandHandler handler);
  bool is_bound(std::string_view name) const;

  // Routes one invocation. Returns false (and never calls reply) for an unknown name;
  // the host then answers not_found_text(name). Otherwise reply is called exactly once.
  bool route(std::string_view name, Json args, CommandReply reply);

  // Routes and waits for the reply; an unknown name gives the not-found text.
  Result<Json> call(std::string_view name, Json args = Json::object());

  static std::string not_found_text(std::string_view name);

 private:
  struct Entry {
    const CommandSpec* command;
    CommandHandler handler;
  };
  Result<Json> run(const Entry& entry, const Json& args);

  Services& services_;
  TaskPool& pool_;
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace tessaline
