#pragma once
// Sets TZ for one test and restores the previous value afterwards.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace orvel::test {

class ScopedTz {
public:
    explicit ScopedTz(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTz()
    {
        if (m_old)
            ::setenv("TZ", m_old->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTz(const ScopedTz&) = delete;
    ScopedTz& operator=(const ScopedTz&) = delete;

private:
    std::optional<std::string> m_old;
};

} // namespace orvel::test
