// Figures for the web page of `kornix-utility export --html` on generated catalogues of 10,000 and 100,000
// entries at level PROFESSIONAL: the export itself, then, in headless Chromium (bench/html_page_timing.py), the
// page opened, filtered as typed and sorted by a click on a heading.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog/level.h"
#include "support/bench_tools.h"
#include "support/catalog_generator.h"
#include "support/temporary_directory.h"
#include "utility/export/catalog_export.h"

namespace {

namespace fs = std::filesystem;
using kornix::bench::Clock;
using kornix::bench::require;
using kornix::bench::secondsSince;

constexpr std::uint32_t Sizes[] = {10'000, 100'000};

fs::path exportedPage(const fs::path& scratch, std::uint32_t entries) {
  const fs::path directory = scratch / ("catalogue" + std::to_string(entries));
  fs::create_directory(directory);
  kornix::bench::generateCatalog(directory, {entries, kornix::catalog::ProfessionalLevel, 7});
  kornix::testing::CurrentDirectory in(directory);
  const fs::path page = directory / "page.html";
  const Clock::time_point start = Clock::now();
  const std::uint32_t written =
      kornix::utility::exportCatalogToFile({}, page.string(), kornix::utility::ExportFormat::Html);
  const double seconds = secondsSince(start);
  require(written > 0, "the export wrote no entry");
  std::printf("export --html:        %u entries in use of %u, %.3f s, %.1f MB\n", written, entries, seconds,
              static_cast<double>(fs::file_size(page)) / 1e6);
  return page;
}

}  // namespace

// With a directory named, the catalogues and their pages are left there and only exported.
int main(int argc, char** argv) {
  kornix::testing::TemporaryDirectory scratch;
  const fs::path directory = argc > 1 ? fs::path(argv[1]) : scratch.path();
  std::vector<std::string> command = {"python3", KORNIX_SOURCE_DIR "/bench/html_page_timing.py"};
  for (const std::uint32_t entries : Sizes) command.push_back(exportedPage(directory, entries).string());
  if (argc > 1) return 0;
  std::vector<char*> arguments;
  for (std::string& argument : command) arguments.push_back(argument.data());
  arguments.push_back(nullptr);
  std::fflush(stdout);
  const pid_t child = ::fork();
  require(child != -1, "cannot start python3");
  if (child == 0) {
    ::execvp(arguments[0], arguments.data());
    std::perror("python3");
    ::_exit(127);
  }
  int status = 0;
  require(::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0,
          "the browser timings failed");
  return 0;
}
