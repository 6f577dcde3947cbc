// Desktop entries of ours that no longer start anything: their Wine prefix or their client
// is gone (a prefix deleted or a client removed without the registration being undone).
#pragma once
#include <string>
#include <vector>

#include "desktop/desktopentry.h"

// The entries of OwnDesktopEntries() that exist, run our script, and whose script names a
// prefix that is not usable or a program that is no file when its Windows path is read
// through that prefix's drives. A script that cannot be read or is not in our form counts as
// stale too. Nothing is started: this reads a few files.
std::vector<OwnDesktopEntry> FindStaleDesktopEntries();
