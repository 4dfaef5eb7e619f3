#pragma once
// The program's whole run as main runs it: the message handler, the application and its
// arguments, the window, the end on SIGTERM, SIGINT or SIGHUP through the normal closing
// path, the event loop and the teardown. GUI thread (the process's main thread).

#include <functional>

class CQuavoro3Dlg;

// Returns the exit status. windowMade (optional) is called once with the window right
// after its construction, before the event loop runs: a way in for tests that drive the
// program as it is.
int RunQuavoro(int argc, char** argv, const std::function<void(CQuavoro3Dlg&)>& windowMade = {});
