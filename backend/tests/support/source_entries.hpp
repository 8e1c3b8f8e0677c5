#pragma once

// Install sources held in memory for tests of inspection and planning: entry lists built from
// paths and contents, as a folder or archive scan would have produced them.

#include <string>
#include <utility>
#include <vector>

#include "installer/archive.hpp"
#include "installer/records.hpp"
#include "support/json.hpp"

namespace tessaline::testing {

// A path ending in "/" is a folder; every other path is a file with the given content.
std::vector<installer::SourceEntry> source_entries(const std::vector<std::pair<std::string, std::string>>& files);
installer::SharedEntries shared_entries(const std::vector<std::pair<std::string, std::string>>& files);

// The eight-byte PNG signature followed by a few bytes: enough for a signature check.
std::string png_bytes();
// The start of a JPEG file.
std::string jpeg_bytes();

// A manifest that passes inspection: format_version 2, `type` modules ("resources", "data",
// "skin_pack"), with header and module UUIDs derived from `seed` (1 to 9).
Json pack_manifest(const std::string& name, const std::string& type, int seed = 1);
std::string pack_manifest_text(const std::string& name, const std::string& type, int seed = 1);

// "11111111-1111-4111-8111-111111111111" and the like.
std::string test_uuid(int digit);

}  // namespace tessaline::testing
