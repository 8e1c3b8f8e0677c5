// Starts loopback fakes of hosted services for the browser tests:
//
//   fake_services [--endpoints FILE] [--reserve-port PORT] <service>…
//
// prints one line "<service> http://127.0.0.1:<port>" per fake, then "ready", and serves until
// its standard input closes or it is stopped. With --endpoints it also writes the endpoints file
// (TESSALINE_ENDPOINTS) that points the program's fixed hosts at the fakes. With --reserve-port
// it keeps that loopback port reserved for the program's fixed-port listener (Dropbox's) while it
// runs: no outgoing connection of the tests beside can take it then.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "fakes/fake_catalog.hpp"
#include "support/json.hpp"
#include "support/reserved_port.hpp"

int main(int argc, char** argv) {
  using namespace tessaline;
  using namespace tessaline::testing;
  std::string endpoints_file;
  std::vector<std::uint16_t> reserve;
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--endpoints" && i + 1 < argc) endpoints_file = argv[++i];
    else if (arg == "--reserve-port" && i + 1 < argc) reserve.push_back(static_cast<std::uint16_t>(std::stoul(argv[++i])));
    else names.push_back(arg);
  }
  const auto& catalog = fake_catalog();
  if (names.empty()) {
    std::cerr << "usage: fake_services [--endpoints FILE] [--reserve-port PORT] <service>…; services:";
    for (const auto& [name, factory] : catalog) std::cerr << ' ' << name;
    std::cerr << "\n";
    return 2;
  }

  // A connection that holds the port right now is waited out; once reserved, no new one takes it.
  std::vector<ReservedPort> reserved;
  for (const auto port : reserve) {
    reserved.emplace_back(port, std::chrono::seconds(30));
    if (reserved.back().port() == 0) {
      std::cerr << "fake_services: cannot reserve port " << port << ": another socket holds it\n";
      return 1;
    }
  }

  std::vector<std::unique_ptr<FakeService>> running;
  Json endpoints = Json::object();
  for (const auto& name : names) {
    auto found = catalog.find(name);
    if (found == catalog.end()) {
      std::cerr << "fake_services: no fake named \"" << name << "\"\n";
      return 2;
    }
    running.push_back(found->second());
    // Browser tests and benchmarks never read large bodies back; uploads of hundreds of MiB
    // would otherwise stay in the request log.
    running.back()->limit_recorded_bodies(1 << 20);
    for (const auto& [entry, address] : running.back()->endpoints()) endpoints[entry] = address;
    std::cout << name << ' ' << running.back()->base_url() << '\n';
  }
  if (!endpoints_file.empty()) {
    std::ofstream out(endpoints_file, std::ios::binary | std::ios::trunc);
    out << json::to_indented(endpoints);
    if (!out) {
      std::cerr << "fake_services: cannot write " << endpoints_file << "\n";
      return 1;
    }
  }
  std::cout << "ready" << std::endl;

  // Serve until the parent closes our standard input (or a signal ends the process).
  char buffer[256];
  while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  return 0;
}
