#pragma once

#include <stdexcept>
#include <string>

namespace ombrelux {

// Base of the errors the program raises and the application error display shows.
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// A text that cannot be converted to a number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

}  // namespace ombrelux
