#pragma once
// A failure the command line reports as one line on stderr with a non-zero
// exit: 1 for bad input or data, 2 for a wrong command line.

#include <stdexcept>
#include <string>

namespace orvel::cli {

class CliError : public std::runtime_error {
public:
    explicit CliError(const std::string& message, int exitCode = 1)
        : std::runtime_error(message), m_exitCode(exitCode)
    {
    }
    int ExitCode() const { return m_exitCode; }

private:
    int m_exitCode;
};

class UsageError : public CliError {
public:
    explicit UsageError(const std::string& message) : CliError(message, 2) {}
};

} // namespace orvel::cli
