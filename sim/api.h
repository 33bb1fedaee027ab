#pragma once

// Marks what tests and the demo host may call in KorvexSim.dll directly. The linker imports these
// without being told, so the mark is the same on both sides. No exception may cross the border.
#define SIM_API [[gnu::dllexport]]
