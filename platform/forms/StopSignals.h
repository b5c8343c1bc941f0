#pragma once
// The signals by which a desktop or a terminal asks a program to end, turned
// into a request that the event loop delivers.
#include <functional>

namespace platform {

// From now on SIGTERM, SIGHUP and SIGINT no longer end the process: each calls
// `request` from the event loop (signals that come together call it once). A
// signal ignored when the program started (nohup, a background job) stays
// ignored. Installs once; later calls change nothing. Needs the Qt application.
void WatchStopSignals(std::function<void()> request);

}  // namespace platform
