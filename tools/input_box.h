// The modal box in which the operator answers a message. Both forms give nothing after a cancel.
#pragma once

#include <optional>
#include <string>

std::optional<std::string> AskForText(const std::string& message, const std::string& offer);

// A decimal comma is accepted; an answer that does not begin with a number is 0.
std::optional<double> AskForNumber(const std::string& message, const std::string& offer);
