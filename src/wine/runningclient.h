// Whether a client program of a folder is running: its window on the display (found by its
// exact title, owned by a process whose executable is Tavi.exe or TaviQ.exe), or, without a
// display, a process started as that program (a bare name, its path, or its Windows form
// under Wine). Every writer of the client's files asks this first.
#pragma once
#include <string>

#include "common/target.h"

// The running client's kind, or None. clientFolder ends in '/'.
ClientKind RunningClientOf(const std::string& clientFolder);
