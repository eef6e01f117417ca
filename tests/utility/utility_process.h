#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kornix::testing {

// The real kornix-utility of the build, run as a process of its own in a directory.
class UtilityProcess {
 public:
  struct Options {
    std::optional<rlim_t> fileSizeLimit;  // as `ulimit -f` gives it, in bytes
  };

  // Starts `kornix-utility ARGUMENTS...` in `directory`, its standard output and error kept.
  UtilityProcess(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                 Options options = {});
  ~UtilityProcess();
  UtilityProcess(const UtilityProcess&) = delete;
  UtilityProcess& operator=(const UtilityProcess&) = delete;

  pid_t id() const { return pid_; }
  void signal(int number) const;

  struct Ended {
    bool exited = false;
    int status = 0;  // the exit status, or the signal that ended it
    std::string out;
    std::string err;
  };
  // Waits for the end (killing the process after a minute).
  Ended wait();

 private:
  pid_t pid_ = -1;
  std::filesystem::path output_;
};

// Runs kornix-utility to its end.
UtilityProcess::Ended runUtility(const std::filesystem::path& directory, const std::vector<std::string>& arguments,
                                 UtilityProcess::Options options = {});

}  // namespace kornix::testing
