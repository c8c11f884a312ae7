#pragma once

/// The two roles of `veltoapp`: each entry brings the process-wide services up in order, runs its manager's
/// main loop and takes the services down in the reverse order.

/// The process's exit status.
enum ExitStatus : int {
    kExitStopped = 1,      // the main loop ran and was stopped
    kExitStartFailed = 2,  // the process could not start; a line says why
};

int SupervisorMain(int argc, char** argv);
int ApplicationMain(int argc, char** argv);
/// The start-up banner, straight to standard output.
void PrintBanner(const char* product);
/// Asks the engine for a garbage collection; main loop thread.
void RequestEngineGC();
