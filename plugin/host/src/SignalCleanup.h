#pragma once

namespace kelvane::host {

// The temporary files that a stop by SIGTERM or SIGINT must not leave behind: while a file is
// registered, the signal removes it before the host ends as the signal would end it.

// Installs the handlers; called once, when the host starts.
void installSignalCleanup();

// Registers a file's name, which must stay valid until it is unregistered. Returns the slot to give
// back, or -1 when every slot is taken (the file is then only removed as usual).
int registerForCleanup(const char* path);

void unregisterForCleanup(int slot);

} // namespace kelvane::host
