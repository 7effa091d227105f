#pragma once
// Owns a file descriptor: closed when the owner goes, or by Close(), which
// tells whether the system closed it cleanly (a write may only fail then).

#include <unistd.h>

namespace orvel {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { Close(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    // Closes the one held and takes fd (-1 for none).
    void Reset(int fd = -1)
    {
        Close();
        m_fd = fd;
    }
    // False when the system reports an error closing; true when none was held.
    bool Close()
    {
        if (m_fd < 0)
            return true;
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }
    bool Valid() const { return m_fd >= 0; }
    int Get() const { return m_fd; }

private:
    int m_fd = -1;
};

} // namespace orvel
