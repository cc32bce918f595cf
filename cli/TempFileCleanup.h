#pragma once

#include "platform/core/AtomicFile.h"

namespace nametables {

// Removes the lister's temporary file when a signal ends the process, so that an interrupted
// run leaves nothing behind: every signal whose default action ends the process and that
// can be caught (SIGHUP, SIGINT, SIGPIPE, SIGQUIT, SIGTERM, SIGALRM, SIGPROF, SIGVTALRM,
// SIGXCPU, SIGXFSZ, SIGUSR1, SIGUSR2, SIGPOLL). The handler unlinks the armed path and
// raises the signal again with its default action, so the process still ends by that
// signal. A signal that was ignored when the program started stays ignored. The handlers
// are installed when a file is first armed.
TemporaryFileHook& SignalCleanup();

}  // namespace nametables
