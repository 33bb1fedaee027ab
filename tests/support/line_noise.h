#pragma once

#include <string>

#include "tests/support/intercept.h"

namespace test {

// Noise on the controller's line, which reports it as a frame error. A pty has no line errors, so
// the controller server's reads and looks at the line are taken on their way. Once the host has
// written `after`, the error hits the read of byte `atByte` of what comes back, counted from 0:
// either the last look before that read, which then reads nothing (a look that ends the block read
// before it makes that one fail instead), or the one right after it, which makes the read fail
// with that byte. The host may write `after` in one piece or in several,
// as long as they follow each other. Meanwhile each read takes one byte, so that the error lands on
// that byte and on no other. It strikes once.
class LineNoise {
public:
    enum Moment { kBeforeTheByte, kWithTheByte };

    LineNoise(const std::string& after, size_t atByte, Moment moment);

    bool HasStruck() const;

private:
    Intercept writes_;
    Intercept reads_;
    Intercept looks_;
};

}  // namespace test
