// The configuration record, the thread it is built on, and the page's grants.

#include <gtest/gtest.h>

#include <pthread.h>

#include <fstream>
#include <set>

#include "app/context.hpp"
#include "config/endpoints.hpp"
#include "app/page_grants.hpp"
#include "host/embedded_files.hpp"
#include "support/temp_dir.hpp"

namespace tessaline {
namespace {

TEST(Context, CarriesTheIdentityWindowAndPackageOfTheBuild) {
  AppContext context = generate_context(host::embedded_file_records(), Endpoints());
  EXPECT_EQ(context.config.product_name, "Tessaline");
  EXPECT_EQ(context.config.version, "2.2.1");
  EXPECT_EQ(context.config.identifier, "com.tessaline.app");
  EXPECT_EQ(context.package.name, "Tessaline");
  // The extra parentheses keep the commas inside the braces from being read as separators of the
  // macro's arguments.
  EXPECT_EQ(context.package.version, (SemanticVersion{2, 2, 1}));
  EXPECT_EQ(context.package.package_name, "tessaline");
  EXPECT_EQ(context.config.plugins.deep_link_schemes, std::vector<std::string>{"tessaline"});
  EXPECT_EQ(context.config.security.content_security_policy, std::nullopt);
  EXPECT_EQ(context.interface_files.size(), host::embedded_file_records().size());

  ASSERT_EQ(context.config.windows.size(), 1u);
  const WindowRecord* main = context.main_window();
  // Stops the test here on null, since the checks below read through the pointer.
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(main->label, "main");
  EXPECT_EQ(main->title, "Tessaline");
  EXPECT_EQ(main->page, "index.html");
  EXPECT_EQ(std::pair(main->width, main->height), std::pair(1440.0, 900.0));
  EXPECT_EQ(std::pair(main->min_width, main->min_height), std::pair(960.0, 600.0));
  // The set-up step opens it, hidden and frameless; the page-load handler shows it.
  EXPECT_FALSE(main->open_at_start);
  EXPECT_FALSE(main->visible);
  EXPECT_FALSE(main->decorations);
  EXPECT_TRUE(main->file_drop);
  EXPECT_FALSE(main->zoom_hotkeys);
  // Compares addresses: the context points at the one application table and does not hold a copy
  // with equal content.
  EXPECT_EQ(context.grants, &GrantTable::application());
}

TEST(Context, TheUpdaterTakesTheReleaseEntriesOfTheEndpointTable) {
  // The interface files play no part in the updater settings, so an empty list is enough here.
  AppContext plain = generate_context({}, Endpoints());
  // This build has no release host and an empty key.
  EXPECT_TRUE(plain.config.plugins.updater.endpoints.empty());
  EXPECT_EQ(plain.config.plugins.updater.public_key, TESSALINE_UPDATER_PUBKEY);

  TempDir temp;
  auto file = temp.path() / "endpoints.json";
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is complete before it is read back.
  std::ofstream(file) << R"({"release-manifest": "http://127.0.0.1:9/latest-stable.json", "release-public-key": "RWQkey"})";
  auto endpoints = Endpoints::from_file(file);
  ASSERT_TRUE(endpoints) << endpoints.error();
  AppContext served = generate_context({}, *endpoints);
  // The table's single release-manifest entry becomes a list with one endpoint.
  EXPECT_EQ(served.config.plugins.updater.endpoints, std::vector<std::string>{"http://127.0.0.1:9/latest-stable.json"});
  EXPECT_EQ(served.config.plugins.updater.public_key, "RWQkey");

  // A build with a key of its own trusts no other, whatever the table says.
  EXPECT_EQ(trusted_release_key("RWQbuild", *endpoints), "RWQbuild");
  EXPECT_EQ(trusted_release_key("", *endpoints), "RWQkey");
  EXPECT_EQ(trusted_release_key("", Endpoints()), "");
}

TEST(Context, TheDefaultIconIsATileOnATransparentGround) {
  AppContext context = generate_context({}, Endpoints());
  const auto& icon = context.default_icon;
  ASSERT_EQ(icon.width, 32u);
  ASSERT_EQ(icon.height, 32u);
  // Four bytes for each pixel: 32 * 32 * 4 = 4096.
  ASSERT_EQ(icon.rgba.size(), 4096u);
  // Rows are stored top to bottom without padding, and the pointer leads to the red, green, blue
  // and alpha bytes of one pixel. For (16, 3) the offset is (3 * 32 + 16) * 4 = 448.
  auto pixel = [&](int x, int y) { return &icon.rgba[(static_cast<std::size_t>(y) * 32 + x) * 4]; };
  // Corners outside the rounded tile are transparent; the tile's border is opaque white.
  for (auto [x, y] : {std::pair{0, 0}, {31, 0}, {0, 31}, {31, 31}, {2, 2}}) EXPECT_EQ(pixel(x, y)[3], 0) << x << "," << y;
  EXPECT_EQ(pixel(16, 3)[3], 255);
  EXPECT_GE(pixel(4, 27)[0], 250);
  // A faint shadow below the tile's lower edge.
  EXPECT_GT(pixel(16, 29)[3], 0);
  EXPECT_LT(pixel(16, 29)[3], 128);
  // Dark stone and a light gear on the tile.
  std::set<int> greys;
  // Counts over the 26 by 25 pixels from (3, 3) to (28, 27), using the red byte alone as the
  // brightness. Values under 110 are stone and 191 to 229 are gear; the near-white border, at 250
  // or more, falls in neither group.
  int dark = 0, light = 0;
  for (int y = 3; y < 28; ++y)
    for (int x = 3; x < 29; ++x) {
      const auto* p = pixel(x, y);
      if (p[0] < 110) {
        ++dark;
        greys.insert(p[0]);
      }
      if (p[0] > 190 && p[0] < 230) ++light;
    }
  EXPECT_GT(dark, 100);
  // The set drops repeats, so a stone painted in one flat grey would leave a single entry here,
  // however many dark pixels were counted.
  EXPECT_GT(greys.size(), 8u) << "the stone is mottled";
  EXPECT_GT(light, 20);
}

TEST(Context, TheRecordIsBuiltOnAThreadWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  // The lambda writes to a local variable by reference, and the size is read right after the call,
  // so run_on_large_stack has to finish the work before it returns.
  ASSERT_TRUE(run_on_large_stack([&] {
    pthread_attr_t attributes;
    // A GNU extension that fills in the attributes of a running thread, here the one executing the
    // lambda. It initialises the attribute object, which is why that is destroyed afterwards.
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
  }));
  // 8 << 20 is 8388608 bytes. The check is a lower bound, so a larger stack passes as well.
  EXPECT_GE(stack, std::size_t{8} << 20);
  auto built = build_context(Endpoints());
  ASSERT_TRUE(built) << built.error();
  EXPECT_EQ(built->config.version, "2.2.1");
}

TEST(SemanticVersion, ReadsThreePlainParts) {
  EXPECT_EQ(parse_semantic_version("2.2.1").value(), (SemanticVersion{2, 2, 1}));
  EXPECT_EQ(parse_semantic_version("10.0.17").value(), (SemanticVersion{10, 0, 17}));
  // Exactly three numeric parts are accepted. A zero standing alone is fine, as in 10.0.17, but a
  // leading zero as in 02 is refused, and so are an empty part and a pre-release suffix.
  for (const char* bad : {"2.2", "2.2.1.0", "02.2.1", "2.2.x", "", "2..1", "2.2.1-beta"})
    EXPECT_FALSE(parse_semantic_version(bad)) << bad;
}

// An entry is one operation of an area and may hold several records, which is why there are 140
// records for 106 entries. Each record is limited to the window "main" and to local pages. The
// totals are pinned, so granting or withdrawing an operation has to be matched by a change here.
TEST(PageGrants, TheApplicationTableHoldsItsOperationsOnceEach) {
  const auto& table = GrantTable::application();
  std::set<std::string> areas;
  std::size_t records = 0;
  for (const auto& entry : table.entries()) {
    areas.insert(entry.area);
    records += entry.records.size();
    for (const auto& record : entry.records) {
      EXPECT_TRUE(record.local_origin_only) << entry.area << "." << entry.operation;
      EXPECT_EQ(record.window_patterns, std::vector<std::string>{"main"});
    }
  }
  EXPECT_EQ(table.entries().size(), 106u);
  EXPECT_EQ(areas.size(), 13u);
  EXPECT_EQ(records, 140u);
  // Some operations are granted by more than one record; these four lookups pin how many each one
  // has.
  EXPECT_EQ(table.find("window", "is-maximized")->records.size(), 3u);
  EXPECT_EQ(table.find("shell", "open")->records.size(), 2u);
  EXPECT_EQ(table.find("event", "listen")->records.size(), 2u);
  EXPECT_EQ(table.find("window", "minimize")->records.size(), 1u);
}

TEST(PageGrants, OnlyWindowMainAtTheLocalOriginReachesTheGrantedOperations) {
  const auto& table = GrantTable::application();
  // A caller is a window label and whether its page is of a local origin. Both have to fit:
  // {"settings", true} fails on the label and {"main", false} on the origin, even for operations
  // that main may use.
  const PageCaller main{"main", true};
  struct Case {
    const char* area;
    const char* operation;
    PageCaller caller;
    bool allowed;
  } cases[] = {
      // What the interface uses.
      {"event", "listen", main, true},
      {"event", "unlisten", main, true},
      {"window", "start-dragging", main, true},
      {"window", "internal-toggle-maximize", main, true},
      {"shell", "open", main, true},
      // Another window, or a page of another origin in the view.
      {"event", "listen", {"settings", true}, false},
      {"shell", "open", {"main", false}, false},
      {"window", "start-dragging", {"main", false}, false},
      // Never granted.
      {"window", "set-title", main, false},
      {"window", "set-focus", main, false},
      {"window", "show", main, false},
      {"window", "toggle-maximize", main, false},
      {"deep-link", "register", main, false},
      {"webview", "create-webview", main, false},
      {"app", "frontend_ready", main, false},
  };
  for (const auto& c : cases) {
    auto checked = table.check(c.area, c.operation, c.caller);
    EXPECT_EQ(static_cast<bool>(checked), c.allowed)
        << c.area << "." << c.operation << " from " << c.caller.window_label << (c.caller.local_origin ? "" : " (foreign)");
    if (!checked) {
      // The refusal names the operation as area and name joined by a dot, for example
      // "window.set-title".
      EXPECT_NE(checked.error().find(std::string(c.area) + "." + c.operation), std::string::npos);
    }
  }
}

TEST(PageGrants, LocalOriginsAreTheInterfaceSchemeAndTheServingLoopbackOrigin) {
  const std::vector<std::string> local = {"tessaline-app://localhost", "http://127.0.0.1:4321"};
  struct Case {
    const char* origin;
    bool local;
  } cases[] = {
      {"tessaline-app://localhost", true},
      {"tessaline-app://localhost/index.html", true},
      {"http://127.0.0.1:4321", true},
      {"HTTP://127.0.0.1:4321/", true},
      {"http://127.0.0.1:4322", false},
      {"http://localhost:4321", false},
      {"https://127.0.0.1:4321", false},
      {"https://example.org", false},
      {"null", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_local_page_origin(c.origin, local), c.local) << c.origin;
}

}  // namespace
}  // namespace tessaline
