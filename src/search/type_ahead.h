#pragma once

namespace kornix::search {

// When a long job looks for keys typed ahead (F8, F9, Esc): at the first entry after it starts or resumes, then
// at every 512th entry. The terminal is asked only then, so a scan costs no system call and no screen update
// per entry, and a key still stops it within a fraction of a millisecond of work.
class TypeAheadCheck {
 public:
  static constexpr int Interval = 512;

  // Whether to look now.
  bool due() {
    if (countdown_ > 0) {
      --countdown_;
      return false;
    }
    countdown_ = Interval - 1;
    return true;
  }
  // Look at the next entry (the job resumes after showing something).
  void soon() { countdown_ = 0; }

 private:
  int countdown_ = 0;
};

}  // namespace kornix::search
