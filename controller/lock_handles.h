// Holds on the link's lock that last across calls, known to their owners by a number.
#pragma once

// Waits for the lock. The handle is never 0.
int RequestLinkLock();

// Does nothing unless the handle is a live one of the calling thread.
void ReleaseLinkLock(int handle);
