#pragma once

#include "spectrograph/serial_line.h"

// Brings the spectrograph on an open line into command mode, from whatever state it is in.
bool WakeUp(SerialLine& line);
