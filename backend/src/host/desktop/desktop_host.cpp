#include "host/desktop/desktop_host.hpp"

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <atomic>

#include <fmt/format.h>

#include "app/app.hpp"
#include "host/desktop/gtk_window.hpp"
#include "host/desktop/main_queue.hpp"
#include "host/embedded_files.hpp"
#include "host/page_operations.hpp"
#include "platform/known_folders.hpp"
#include "platform/shell_open.hpp"
#include "shell/local_file.hpp"
#include "shell/window_events.hpp"
#include "support/freed_memory.hpp"
#include "support/json.hpp"
#include "support/log.hpp"
#include "support/url.hpp"

namespace tessaline::host {
namespace {

// How near the edge of the frameless window a press starts a resize.
constexpr int kResizeBorder = 6;

// Marks presses on the drag region (the element itself, not its children) for the window.
constexpr const char* kPageScript = R"JS(
(() => {
  const attribute = 'data-tessaline-drag-region';
  document.addEventListener('mousedown', (event) => {
    if (event.button !== 0) return;
    const target = event.target;
    if (!(target instanceof Element) || !target.hasAttribute(attribute)) return;
    event.preventDefault();
    const host = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tessalineHost;
    const operation = event.detail >= 2 ? 'internal-toggle-maximize' : 'start-dragging';
    if (host) host.postMessage({ area: 'window', operation, args: {} }).catch(() => {});
  }, true);
})();
)JS";

GInputStream* stream_of(std::string bytes) {
  GBytes* data = g_bytes_new(bytes.data(), bytes.size());
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  g_bytes_unref(data);
  return stream;
}

// A file slice as a stream that the view reads a block at a time.
struct SliceStream {
  GInputStream parent_instance;
  std::shared_ptr<const FileSlice>* slice;
  std::uint64_t at;
};
struct SliceStreamClass {
  GInputStreamClass parent_class;
};

G_DEFINE_TYPE(SliceStream, slice_stream, G_TYPE_INPUT_STREAM)

gssize slice_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*, GError** error) {
  auto* self = reinterpret_cast<SliceStream*>(stream);
  const std::int64_t got = (*self->slice)->read(self->at, static_cast<char*>(buffer), count);
  if (got < 0) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "the file could not be read");
    return -1;
  }
  self->at += static_cast<std::uint64_t>(got);
  return static_cast<gssize>(got);
}

void slice_stream_finalize(GObject* object) {
  delete reinterpret_cast<SliceStream*>(object)->slice;
  G_OBJECT_CLASS(slice_stream_parent_class)->finalize(object);
}

void slice_stream_class_init(SliceStreamClass* klass) {
  G_INPUT_STREAM_CLASS(klass)->read_fn = slice_stream_read;
  G_OBJECT_CLASS(klass)->finalize = slice_stream_finalize;
}

void slice_stream_init(SliceStream* self) {
  self->slice = nullptr;
  self->at = 0;
}

GInputStream* stream_of(std::shared_ptr<const FileSlice> slice) {
  auto* stream = static_cast<SliceStream*>(g_object_new(slice_stream_get_type(), nullptr));
  stream->slice = new std::shared_ptr<const FileSlice>(std::move(slice));
  return G_INPUT_STREAM(stream);
}

void finish_with_stream(WebKitURISchemeRequest* request, int status,
                        const std::vector<std::pair<std::string, std::string>>& headers, GInputStream* stream,
                        gint64 length) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
  webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), nullptr);
  SoupMessageHeaders* soup_headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : headers) {
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0)
      webkit_uri_scheme_response_set_content_type(response, value.c_str());
    soup_message_headers_append(soup_headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, soup_headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void finish_request(WebKitURISchemeRequest* request, int status,
                    const std::vector<std::pair<std::string, std::string>>& headers, std::string body) {
  gint64 length = static_cast<gint64>(body.size());
  finish_with_stream(request, status, headers, stream_of(std::move(body)), length);
}

void finish_local_file(WebKitURISchemeRequest* request, LocalFileResponse response) {
  if (!response.file) {
    finish_request(request, response.status, response.headers, std::move(response.body));
    return;
  }
  const auto length = static_cast<gint64>(response.file->size());
  finish_with_stream(request, response.status, response.headers, stream_of(std::move(response.file)), length);
}

std::string js_string(std::string_view text) { return json::to_compact(Json(std::string(text))); }

}  // namespace

std::vector<std::string> paths_from_uri_list(const std::string& uri_list) {
  std::vector<std::string> paths;
  gchar** uris = g_uri_list_extract_uris(uri_list.c_str());
  for (gchar** uri = uris; uri && *uri; ++uri) {
    if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  g_strfreev(uris);
  return paths;
}

struct DesktopHost::State {
  App& app;
  DesktopOptions options;
  const WindowRecord* window_record = nullptr;
  std::shared_ptr<MainQueue> queue = std::make_shared<MainQueue>();
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitWebContext* context = nullptr;
  std::shared_ptr<GtkWindowPort> port;
  std::shared_ptr<GtkFileDialogs> dialogs;
  std::unique_ptr<PageOperations> page_operations;
  GMainLoop* loop = nullptr;
  std::atomic<int> exit_code{0};
  bool loaded = false;
  std::uint64_t subscription = 0;
  // The last press on the view, for starting a move with the drag region.
  guint press_button = 0;
  double press_x = 0, press_y = 0;
  guint32 press_time = 0;
  bool dragging_over = false;
  bool dropping = false;

  State(App& a, DesktopOptions o) : app(a), options(std::move(o)) {}

  void quit(int code) {
    exit_code = code;
    if (loop && g_main_loop_is_running(loop)) g_main_loop_quit(loop);
  }

  // The origin of the page in the view, and whether it is the interface's own.
  PageCaller caller() const {
    const std::string label = window_record ? window_record->label : "main";
    const gchar* uri = view ? webkit_web_view_get_uri(view) : nullptr;
    const std::vector<std::string> local = {std::string(kAppScheme) + "://localhost"};
    return PageCaller{label, uri && is_local_page_origin(uri, local)};
  }

  void page_event(const char* name, const Json& detail) {
    if (!view) return;
    // Drops reach a page that listens to them.
    if (!page_operations || !page_operations->listening(kDragDropEvent)) return;
    std::string script = fmt::format("window.dispatchEvent(new CustomEvent({}, {{detail: {}}}));", js_string(name),
                                     json::to_compact(detail));
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  void deliver_event(std::string_view name, const Json& payload) {
    if (!page_operations || !page_operations->listening(name)) return;
    std::string script = fmt::format("window.__tessalineDispatch && window.__tessalineDispatch({}, {});",
                                     js_string(name), json::to_compact(payload));
    queue->post([this, script = std::move(script)](bool ran) {
      if (ran && view) webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    });
  }

  // ---- schemes
  static void on_app_scheme(WebKitURISchemeRequest* request, gpointer) {
    auto asset = resolve_asset(webkit_uri_scheme_request_get_path(request));
    if (!asset) {
      finish_request(request, 404, {{"Content-Type", "text/plain; charset=utf-8"}}, "Not Found");
      return;
    }
    bool page = asset->key == "/index.html";
    finish_request(request, 200,
                   {{"Content-Type", asset->mime},
                    {"Cache-Control", page ? "no-cache" : "max-age=31536000, immutable"},
                    {"X-Content-Type-Options", "nosniff"}},
                   std::move(asset->bytes));
  }

  static void on_local_file_scheme(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<State*>(data);
    LocalFileRequest local;
    local.uri = webkit_uri_scheme_request_get_uri(request);
    // The headers are copied now: the request is only touched again on the main thread.
    std::vector<std::pair<std::string, std::string>> headers;
    if (SoupMessageHeaders* soup_headers = webkit_uri_scheme_request_get_http_headers(request)) {
      SoupMessageHeadersIter iter;
      soup_message_headers_iter_init(&iter, soup_headers);
      const char* name = nullptr;
      const char* value = nullptr;
      while (soup_message_headers_iter_next(&iter, &name, &value)) headers.emplace_back(name, value);
    }
    local.header = [headers](std::string_view name) -> std::optional<std::string> {
      for (const auto& [key, value] : headers)
        if (g_ascii_strcasecmp(key.c_str(), std::string(name).c_str()) == 0) return value;
      return std::nullopt;
    };
    g_object_ref(request);
    Services* services = &self->app.services();
    auto queue = self->queue;
    auto work = [services, queue, request, local = std::move(local)] {
      LocalFileResponse response = serve_local_file(*services, local);
      auto shared = std::make_shared<LocalFileResponse>(std::move(response));
      if (!queue->post([request, shared](bool ran) {
            if (ran) finish_local_file(request, std::move(*shared));
            g_object_unref(request);
          })) {
        // The loop has ended; the request goes with the process.
      }
    };
    // Files are read on a blocking worker so a large one does not stall the window.
    if (!services->blocking || !services->blocking->post(work)) work();
  }

  // ---- commands
  static gboolean on_command(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer data) {
    auto* self = static_cast<State*>(data);
    gchar* text = jsc_value_to_json(value, 0);
    auto parsed = json::parse_text(text ? text : "null");
    g_free(text);
    if (!parsed || !parsed->is_object() || !parsed->contains("command") || !(*parsed)["command"].is_string()) {
      webkit_script_message_reply_return_error_message(reply, "a command message needs a command name");
      return TRUE;
    }
    std::string name = (*parsed)["command"].get<std::string>();
    Json args = parsed->contains("args") && (*parsed)["args"].is_object() ? (*parsed)["args"] : Json::object();
    JSCContext* context = jsc_value_get_context(value);
    g_object_ref(context);
    webkit_script_message_reply_ref(reply);
    auto queue = self->queue;
    auto answer = [queue, context, reply](Result<Json> result) {
      auto shared = std::make_shared<Result<Json>>(std::move(result));
      queue->post([context, reply, shared](bool ran) mutable {
        if (ran) {
          if (*shared) {
            std::string json_text = json::to_compact(**shared);
            shared.reset();
            JSCValue* reply_value = jsc_value_new_from_json(context, json_text.c_str());
            webkit_script_message_reply_return_value(reply, reply_value);
            g_object_unref(reply_value);
            // The reply's JSON tree is gone by now.
            if (json_text.size() >= kLargeReplyBytes) give_back_freed_memory();
          } else {
            webkit_script_message_reply_return_error_message(reply, shared->error().c_str());
          }
        }
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
      });
    };
    if (!self->app.commands().route(name, std::move(args), answer)) answer(fail(CommandTable::not_found_text(name)));
    return TRUE;
  }

  // The page's calls of the host's own operations, checked against its grants.
  static gboolean on_host_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                  gpointer data) {
    auto* self = static_cast<State*>(data);
    gchar* text = jsc_value_to_json(value, 0);
    auto parsed = json::parse_text(text ? text : "null");
    g_free(text);
    Result<Json> result = fail("a host message needs an area and an operation");
    if (parsed && parsed->is_object() && parsed->contains("area") && (*parsed)["area"].is_string() &&
        parsed->contains("operation") && (*parsed)["operation"].is_string() && self->page_operations) {
      Json args = parsed->contains("args") ? (*parsed)["args"] : Json::object();
      result = self->page_operations->call(self->caller(), (*parsed)["area"].get<std::string>(),
                                           (*parsed)["operation"].get<std::string>(), args);
    }
    if (result) {
      std::string json_text = json::to_compact(*result);
      JSCValue* reply_value = jsc_value_new_from_json(jsc_value_get_context(value), json_text.c_str());
      webkit_script_message_reply_return_value(reply, reply_value);
      g_object_unref(reply_value);
    } else {
      webkit_script_message_reply_return_error_message(reply, result.error().c_str());
    }
    return TRUE;
  }

  void start_dragging() {
    if (window && press_button != 0)
      gtk_window_begin_move_drag(GTK_WINDOW(window), static_cast<gint>(press_button), static_cast<gint>(press_x),
                                 static_cast<gint>(press_y), press_time);
  }

  // ---- pointer: presses for the drag region, resizing at the borders
  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* self = static_cast<State*>(data);
    self->press_button = event->button;
    self->press_x = event->x_root;
    self->press_y = event->y_root;
    self->press_time = event->time;
    if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS || !self->window) return FALSE;
    if (self->port && self->port->is_maximized().value_or(false)) return FALSE;
    int width = gtk_widget_get_allocated_width(self->window);
    int height = gtk_widget_get_allocated_height(self->window);
    bool left = event->x < kResizeBorder, right = event->x >= width - kResizeBorder;
    bool top = event->y < kResizeBorder, bottom = event->y >= height - kResizeBorder;
    if (!left && !right && !top && !bottom) return FALSE;
    GdkWindowEdge edge = top ? (left ? GDK_WINDOW_EDGE_NORTH_WEST : right ? GDK_WINDOW_EDGE_NORTH_EAST : GDK_WINDOW_EDGE_NORTH)
                             : bottom ? (left ? GDK_WINDOW_EDGE_SOUTH_WEST
                                              : right ? GDK_WINDOW_EDGE_SOUTH_EAST : GDK_WINDOW_EDGE_SOUTH)
                                      : (left ? GDK_WINDOW_EDGE_WEST : GDK_WINDOW_EDGE_EAST);
    gtk_window_begin_resize_drag(GTK_WINDOW(self->window), edge, static_cast<gint>(event->button),
                                 static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
    return TRUE;
  }

  // ---- dropped files
  Json drag_position(gint x, gint y) {
    // The page divides by its pixel ratio, as it would for physical pixels.
    double scale = view ? gtk_widget_get_scale_factor(GTK_WIDGET(view)) : 1;
    return Json{{"x", x * scale}, {"y", y * scale}};
  }

  static gboolean on_drag_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer data) {
    auto* self = static_cast<State*>(data);
    Json detail = self->drag_position(x, y);
    detail["kind"] = self->dragging_over ? "over" : "enter";
    self->dragging_over = true;
    self->page_event("tessaline:file-drag", detail);
    return FALSE;
  }

  static void on_drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
    auto* self = static_cast<State*>(data);
    if (!self->dragging_over) return;
    self->dragging_over = false;
    if (!self->dropping) self->page_event("tessaline:file-drag", Json{{"kind", "leave"}});
  }

  static gboolean on_drag_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint, gpointer data) {
    auto* self = static_cast<State*>(data);
    self->dropping = true;
    Json detail = self->drag_position(x, y);
    detail["kind"] = "drop";
    self->page_event("tessaline:file-drag", detail);
    return FALSE;
  }

  static void on_drag_data(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* selection, guint, guint,
                           gpointer data) {
    auto* self = static_cast<State*>(data);
    if (!self->dropping) return;
    self->dropping = false;
    self->dragging_over = false;
    gchar** uris = gtk_selection_data_get_uris(selection);
    std::string uri_list;
    for (gchar** uri = uris; uri && *uri; ++uri) uri_list += std::string(*uri) + "\r\n";
    g_strfreev(uris);
    std::vector<std::string> paths = paths_from_uri_list(uri_list);
    if (!paths.empty()) self->page_event("tessaline:file-drop", Json{{"paths", paths}});
  }

  // ---- navigation: the page never leaves the app; web links open in the browser
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
    auto* self = static_cast<State*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
      return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    auto url = Url::parse(uri ? uri : "");
    bool app_page = url && url->scheme() == kAppScheme;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && (app_page || (url && url->href() == "about:blank")))
      return FALSE;
    bool asked = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
                 webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    if (asked) (void)open_new_window_address(self->app.services(), uri ? uri : "");
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }

  // window.open and other scripted new windows: web addresses go to the browser, no view is made.
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    auto* self = static_cast<State*>(data);
    const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    (void)open_new_window_address(self->app.services(), uri ? uri : "");
    return nullptr;
  }

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<State*>(data);
    // A new page listens to nothing until it asks.
    if (event == WEBKIT_LOAD_COMMITTED && self->page_operations) self->page_operations->forget_listeners();
    if (event != WEBKIT_LOAD_FINISHED) return;
    self->loaded = true;
    on_page_load(self->app.services());
  }

  static void on_destroy(GtkWidget*, gpointer data) {
    auto* self = static_cast<State*>(data);
    self->window = nullptr;
    self->view = nullptr;
    if (self->port) self->port->forget_window();
    // The application ends with its only window.
    self->quit(self->exit_code);
  }
};

DesktopHost::DesktopHost(App& app, DesktopOptions options) : state_(std::make_unique<State>(app, std::move(options))) {}

DesktopHost::~DesktopHost() {
  State& s = *state_;
  s.app.events().unsubscribe(s.subscription);
  s.queue->close();
  if (s.dialogs) s.dialogs->cancel_all();
  if (s.window) gtk_widget_destroy(s.window);
  if (s.port) s.port->disconnect_settings();
  if (s.context) g_object_unref(s.context);
  if (s.loop) g_main_loop_unref(s.loop);
}

bool DesktopHost::init_toolkit() {
  static bool ready = [] {
    g_set_prgname(platform::kAppIdentifier);
    return static_cast<bool>(gtk_init_check(nullptr, nullptr));
  }();
  return ready;
}

Status DesktopHost::start() {
  if (!init_toolkit()) return fail("no display to open the window on");
  State& s = *state_;
  Services& services = s.app.services();
  const AppContext* app_context = services.context.get();
  s.window_record = app_context ? app_context->main_window() : nullptr;
  if (!s.window_record) return fail("the configuration has no window to open");
  const WindowRecord& record = *s.window_record;
  s.page_operations = std::make_unique<PageOperations>(
      services, PageOperations::WindowActions{.start_dragging = [state = &s] { state->start_dragging(); },
                                              .toggle_maximize = [state = &s] {
                                                if (state->port) state->port->toggle_maximize();
                                              }});

  WebKitWebsiteDataManager* data = nullptr;
  if (s.options.ephemeral) {
    data = webkit_website_data_manager_new_ephemeral();
  } else {
    std::string base = (platform::app_data_dir() / "webview").string();
    std::string cache = (platform::temp_dir() / "tessaline-webview-cache").string();
    if (const char* xdg_cache = g_get_user_cache_dir()) cache = std::string(xdg_cache) + "/" + platform::kAppIdentifier;
    data = webkit_website_data_manager_new("base-data-directory", base.c_str(), "base-cache-directory", cache.c_str(),
                                           nullptr);
  }
  s.context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_register_uri_scheme(s.context, kAppScheme, State::on_app_scheme, &s, nullptr);
  webkit_web_context_register_uri_scheme(s.context, "local-file", State::on_local_file_scheme, &s, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(s.context);
  for (const char* scheme : {kAppScheme, "local-file"}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  g_signal_connect(content, "script-message-with-reply-received::tessaline", G_CALLBACK(State::on_command), &s);
  g_signal_connect(content, "script-message-with-reply-received::tessalineHost", G_CALLBACK(State::on_host_message),
                   &s);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "tessaline", nullptr);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "tessalineHost", nullptr);
  WebKitUserScript* script = webkit_user_script_new(kPageScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);

  s.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", s.context, "user-content-manager", content,
                                        nullptr));
  g_object_unref(content);
  WebKitSettings* settings = webkit_web_view_get_settings(s.view);
  // Every new-window request reaches the policy decision, which opens none.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, TRUE);
  webkit_settings_set_enable_developer_extras(settings, g_getenv("TESSALINE_DEVTOOLS") != nullptr);

  s.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(s.window);
  gtk_window_set_title(window, record.title.c_str());
  gtk_window_set_decorated(window, record.decorations);
  gtk_window_set_resizable(window, record.resizable);
  gtk_window_set_default_size(window, static_cast<int>(record.width), static_cast<int>(record.height));
  GdkGeometry hints {};
  hints.min_width = static_cast<int>(record.min_width);
  hints.min_height = static_cast<int>(record.min_height);
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  // Windows without an icon of their own show the record's default icon.
  const WindowIcon& icon = app_context->default_icon;
  if (icon.rgba.size() == std::size_t{icon.width} * icon.height * 4) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_data(icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8,
                                                 static_cast<int>(icon.width), static_cast<int>(icon.height),
                                                 static_cast<int>(icon.width * 4), nullptr, nullptr);
    gtk_window_set_default_icon(pixbuf);
    g_object_unref(pixbuf);
  }
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(s.view));

  g_signal_connect(s.window, "destroy", G_CALLBACK(State::on_destroy), &s);
  g_signal_connect(s.view, "button-press-event", G_CALLBACK(State::on_button_press), &s);
  if (record.file_drop) {
    g_signal_connect(s.view, "drag-motion", G_CALLBACK(State::on_drag_motion), &s);
    g_signal_connect(s.view, "drag-leave", G_CALLBACK(State::on_drag_leave), &s);
    g_signal_connect(s.view, "drag-drop", G_CALLBACK(State::on_drag_drop), &s);
    g_signal_connect(s.view, "drag-data-received", G_CALLBACK(State::on_drag_data), &s);
  }
  g_signal_connect(s.view, "decide-policy", G_CALLBACK(State::on_decide_policy), &s);
  g_signal_connect(s.view, "create", G_CALLBACK(State::on_create), &s);
  g_signal_connect(s.view, "load-changed", G_CALLBACK(State::on_load_changed), &s);

  s.port = std::make_shared<GtkWindowPort>(s.queue, window, s.view, [state = &s](int code) { state->quit(code); });
  open_main_window(services, s.port);
  s.dialogs = std::make_shared<GtkFileDialogs>(s.queue);
  services.dialogs = s.dialogs;
  s.subscription = s.app.events().subscribe(
      [state = &s](std::string_view name, const Json& payload) { state->deliver_event(name, payload); });
  if (s.options.on_window_ready) s.options.on_window_ready();

  // Hidden until the page has loaded (on_page_load shows it).
  gtk_widget_realize(s.window);
  gtk_widget_show(GTK_WIDGET(s.view));
  std::string page = std::string(kAppScheme) + "://localhost/" + record.page;
  webkit_web_view_load_uri(s.view, page.c_str());
  return ok();
}

int DesktopHost::run() {
  State& s = *state_;
  if (!s.window) return s.exit_code;
  s.loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(s.loop);
  s.queue->close();
  if (s.dialogs) s.dialogs->cancel_all();
  return s.exit_code;
}

GtkWidget* DesktopHost::window() const { return state_->window; }
WebKitWebView* DesktopHost::view() const { return state_->view; }
bool DesktopHost::page_loaded() const { return state_->loaded; }
bool DesktopHost::page_listens(std::string_view event) const {
  return state_->page_operations && state_->page_operations->listening(event);
}

int run_desktop(App& app, DesktopOptions options) {
  DesktopHost host(app, std::move(options));
  if (auto started = host.start(); !started) {
    log_line(fmt::format("Failed to setup app: error encountered during setup hook: {}", started.error()));
    return 101;
  }
  return host.run();
}

}  // namespace tessaline::host

// The program loads this library only when it opens a window, and finds this by name.
extern "C" [[gnu::visibility("default")]] int tessaline_run_desktop(tessaline::App* app,
                                                                   tessaline::host::DesktopOptions* options) {
  return tessaline::host::run_desktop(*app, std::move(*options));
}
