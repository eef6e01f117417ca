/*
 * Turns a signal into a polled flag: the handler only stores the signal's number, and the work
 * calls stopWhenAsked() between its steps, which throws once the flag is set.
 */
#include "utility/stop_signals.h"

namespace kornix::utility {

namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void askToStop(int signal) { stopRequested = signal; }

}  // namespace

StopSignals::StopSignals() {
  // Clears a request left by an earlier guard, which would otherwise stop the new work at its
  // first look.
  stopRequested = 0;
  struct sigaction asking {};
  asking.sa_handler = askToStop;
  asking.sa_flags = SA_RESTART;  // the work looks at the request between its steps
  sigemptyset(&asking.sa_mask);
  for (std::size_t i = 0; i < Caught.size(); ++i) {
    ::sigaction(Caught[i], nullptr, &previous_[i]);
    // previous_ is filled for an ignored signal too, so the destructor can restore all three
    // alike.
    if (previous_[i].sa_handler != SIG_IGN) ::sigaction(Caught[i], &asking, nullptr);
  }
}

StopSignals::~StopSignals() {
  for (std::size_t i = 0; i < Caught.size(); ++i) ::sigaction(Caught[i], &previous_[i], nullptr);
}

int StopSignals::requested() { return stopRequested; }

void stopWhenAsked() {
  if (const int signal = StopSignals::requested()) throw StoppedBySignal(signal);
}

const char* signalName(int signal) {
  switch (signal) {
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    default: return "a signal";
  }
}

}  // namespace kornix::utility
