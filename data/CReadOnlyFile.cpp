/*
 * Wraps one read-only descriptor. Open refuses anything that is not a regular file, and Size and
 * ReadAt work through fstat and pread on that descriptor. Moves hand the descriptor over and leave
 * -1 behind, so only one object closes it.
 */
#include "data/CReadOnlyFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace orvel {

CReadOnlyFile::CReadOnlyFile(CReadOnlyFile&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}

// The self-move guard keeps Close from shutting the descriptor that is being kept.
CReadOnlyFile& CReadOnlyFile::operator=(CReadOnlyFile&& other) noexcept
{
    if (this != &other) {
        Close();
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

bool CReadOnlyFile::Open(const std::string& path)
{
    Close();
    // O_NONBLOCK: a FIFO named like a data file must not hang the open; it is
    // then refused as not a regular file.
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0)
        return false;
    struct stat st {};
    // On failure the descriptor is closed, so IsOpen reports false.
    if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    return true;
}

void CReadOnlyFile::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

std::uint64_t CReadOnlyFile::Size() const
{
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0 || st.st_size < 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

std::size_t CReadOnlyFile::ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const
{
    if (m_fd < 0)
        return 0;
    std::size_t done = 0;
    while (done < out.size()) {
        // pread reads at an explicit offset without moving a file position, which is why ReadAt
        // can be const.
        const ssize_t n = ::pread(m_fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        // An interrupted read is retried. A result of 0 (end of file) or an error ends the loop
        // with the count read so far.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace orvel
