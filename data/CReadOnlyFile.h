#pragma once
// A data file opened for reading only. Backup folders are evidence: no code
// path of the viewer opens a data file in any other mode.

#include <cstdint>
#include <span>
#include <string>

namespace orvel {

class CReadOnlyFile {
public:
    CReadOnlyFile() = default;
    explicit CReadOnlyFile(const std::string& path) { Open(path); }
    ~CReadOnlyFile() { Close(); }
    CReadOnlyFile(const CReadOnlyFile&) = delete;
    CReadOnlyFile& operator=(const CReadOnlyFile&) = delete;
    CReadOnlyFile(CReadOnlyFile&& other) noexcept;
    CReadOnlyFile& operator=(CReadOnlyFile&& other) noexcept;

    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

    // Size in bytes, 0 when closed or unknown.
    std::uint64_t Size() const;

    // Reads up to out.size() bytes at offset; returns the count read (short at
    // the end of the file, 0 on error).
    std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> out) const;

    // True only when all of out was read.
    bool ReadExact(std::uint64_t offset, std::span<std::uint8_t> out) const
    {
        return ReadAt(offset, out) == out.size();
    }

private:
    int m_fd = -1;
};

} // namespace orvel
