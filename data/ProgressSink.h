#pragma once
// Progress of long steps ("Make File Index...", "Make MinMap File..."). The
// viewer shows it as a progress window, the command line on stderr; tests and
// headless callers pass the null sink.

#include <string_view>

namespace orvel {

class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    virtual void Begin(std::string_view title, int range) = 0;
    virtual void Step() = 0;
    virtual void End() = 0;
};

class NullProgressSink final : public ProgressSink {
public:
    void Begin(std::string_view, int) override {}
    void Step() override {}
    void End() override {}
};

// Ends a progress on every path out of a scope.
class ProgressScope {
public:
    ProgressScope(ProgressSink& sink, std::string_view title, int range) : m_sink(sink) { m_sink.Begin(title, range); }
    ~ProgressScope() { m_sink.End(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    void Step() { m_sink.Step(); }

private:
    ProgressSink& m_sink;
};

} // namespace orvel
