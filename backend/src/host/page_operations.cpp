#include "host/page_operations.hpp"

#include <fmt/format.h>

#include "app/app.hpp"
#include "platform/shell_open.hpp"
#include "shell/shell_links.hpp"

namespace tessaline::host {

PageOperations::PageOperations(Services& services, WindowActions actions)
    : services_(services), actions_(std::move(actions)) {}

Status PageOperations::check(const PageCaller& caller, std::string_view area, std::string_view operation) const {
  const GrantTable& grants = services_.context && services_.context->grants ? *services_.context->grants
                                                                              : GrantTable::application();
  return grants.check(area, operation, caller);
}

Result<Json> PageOperations::call(const PageCaller& caller, std::string_view area, std::string_view operation,
                                  const Json& args) {
  if (auto allowed = check(caller, area, operation); !allowed) return fail(std::move(allowed.error()));

  auto text_arg = [&](const char* key) -> Result<std::string> {
    if (!args.is_object() || !args.contains(key) || !args[key].is_string())
      return fail(fmt::format("{}.{} needs the text `{}`", area, operation, key));
    return args[key].get<std::string>();
  };

  if (area == grant_area::kEvent && (operation == "listen" || operation == "unlisten")) {
    auto event = text_arg("event");
    if (!event) return fail(std::move(event.error()));
    std::lock_guard lock(mutex_);
    if (operation == "listen") {
      ++listeners_[*event];
    } else if (auto found = listeners_.find(*event); found != listeners_.end() && --found->second <= 0) {
      listeners_.erase(found);
    }
    return Json();
  }
  if (area == grant_area::kShell && operation == "open") {
    auto address = text_arg("path");
    if (!address) return fail(std::move(address.error()));
    // Without a scope of its own, shell opening takes its default rule.
    if (!may_open_externally(*address)) return fail("Not allowed to open path " + *address);
    auto shell = services_.shell;
    if (!shell) return fail("shell opening is not available");
    if (auto opened = shell->open_url(*address); !opened) return fail(std::move(opened.error()));
    return Json();
  }
  if (area == grant_area::kWindow && operation == "start-dragging" && actions_.start_dragging) {
    actions_.start_dragging();
    return Json();
  }
  if (area == grant_area::kWindow && operation == "internal-toggle-maximize" && actions_.toggle_maximize) {
    actions_.toggle_maximize();
    return Json();
  }
  return fail(fmt::format("{}.{} is not provided by this host", area, operation));
}

bool PageOperations::listening(std::string_view event) const {
  std::lock_guard lock(mutex_);
  return listeners_.contains(event);
}

void PageOperations::forget_listeners() {
  std::lock_guard lock(mutex_);
  listeners_.clear();
}

}  // namespace tessaline::host
