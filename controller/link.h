// The one link to the controller box that all Controller objects of a process share.
#pragma once

#include <atomic>
#include <mutex>

#include "controller/comm.h"

// The box sends only text, so a byte that is no text is noise, and ends the line that it is in.
inline CComm LinkPort(__FILE__, __LINE__, CComm::Noise::kEndsLine);

// Held by every operation on the link, and always taken before the port's own lock.
inline std::recursive_mutex LinkLock;

// The start-up has run, with or without success.
inline std::atomic<bool> LinkInitialized = false;

// The box is not used, and the exchanges give fixed answers.
inline std::atomic<bool> LinkOffline = false;

// Set while the start-up greets the box. Its greetings go out in a row, to finish a line that the
// box had half received, and are judged by their words, so they do not wait for the line to come
// in step; what they leave owing is still waited out before the first command after them.
inline bool LinkStartingUp = false;

// Makes the next start-up open the port and greet the box again.
inline void ForgetStartUp() {
    LinkInitialized = false;
    LinkOffline = false;
}

// Lets go of a line whose device has gone, so that the next start-up opens it again, also when
// the device comes back under the same name.
inline void LetGoOfTheLine() {
    LinkPort.Abandon();
    ForgetStartUp();
}
