#pragma once

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace kornix::utility {

// An output stream onto an open descriptor (standard output, a device, a file being written), buffered in large
// blocks. A write that fails throws UtilityError naming the stream and the system's reason, out of whatever output
// or flush met it, so a command whose output is lost ends as failed instead of reporting success.
class DescriptorOutput : public std::ostream {
 public:
  DescriptorOutput(int descriptor, std::string name);
  // Writes what is still buffered, as far as it can; a failure here goes unreported (flush() reports it).
  ~DescriptorOutput() override;

 private:
  class Buffer : public std::streambuf {
   public:
    Buffer(int descriptor, std::string name);
    // Answers 0, or the errno of the write that failed.
    int writePending();

   protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

   private:
    void writeOut();
    void writeDirectly(const char* bytes, std::size_t count);

    int descriptor_;
    std::string name_;
    std::vector<char> bytes_;  // on the heap: an ostream on the stack keeps a small frame
  };

  Buffer buffer_;
};

}  // namespace kornix::utility
