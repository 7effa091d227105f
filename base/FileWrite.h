#pragma once
// Whole writes to a file descriptor: retried after interrupts and short
// writes, false on any error (a full disk included).

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>
#include <unistd.h>

namespace orvel {

// write(data + done, size - done, done) returns what one system call wrote.
template <typename Write>
bool WriteWhole(Write write, const std::uint8_t* data, std::size_t size)
{
    for (std::size_t done = 0; done < size;) {
        const ssize_t n = write(data + done, size - done, done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

inline bool WriteAll(int fd, const std::uint8_t* data, std::size_t size)
{
    return WriteWhole([fd](const std::uint8_t* p, std::size_t n, std::size_t) { return ::write(fd, p, n); }, data, size);
}

inline bool WriteAllAt(int fd, std::uint64_t offset, const std::uint8_t* data, std::size_t size)
{
    return WriteWhole([fd, offset](const std::uint8_t* p, std::size_t n, std::size_t done) {
        return ::pwrite(fd, p, n, static_cast<off_t>(offset + done));
    }, data, size);
}

} // namespace orvel
