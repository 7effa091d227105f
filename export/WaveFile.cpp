#include "export/WaveFile.h"
#include "base/FileWrite.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "base/ByteReader.h"

namespace orvel {

namespace {

constexpr std::uint32_t kFormatChunkBytes = 16;
constexpr std::uint32_t kRiffSizeOffset = 4;
constexpr std::uint32_t kDataSizeOffset = 40;
// The RIFF size counts everything after its own field.
constexpr std::uint32_t kRiffOverhead = WaveFile::kHeaderBytes - 8;

bool PutAt(int fd, std::uint32_t offset, std::uint32_t value)
{
    std::uint8_t bytes[4];
    PutU32(bytes, value);
    return WriteAllAt(fd, offset, bytes, sizeof bytes);
}

} // namespace

WaveFile::~WaveFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

WaveFileError WaveFile::Create(const std::string& path, std::uint32_t sampleRate)
{
    if (m_fd >= 0)
        return WaveFileError::AlreadyOpen;
    if (sampleRate == 0 || sampleRate > 0x7FFFFFFFu)
        return WaveFileError::BadRate;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST ? WaveFileError::FileExists : WaveFileError::CannotCreate;
    m_fd = fd;
    m_dataBytes = 0;

    std::array<std::uint8_t, kHeaderBytes> header{};
    std::memcpy(&header[0], "RIFF", 4);
    std::memcpy(&header[8], "WAVE", 4);
    std::memcpy(&header[12], "fmt ", 4);
    PutU32(&header[16], kFormatChunkBytes);
    PutU16(&header[20], 1);               // PCM
    PutU16(&header[22], 1);               // mono
    PutU32(&header[24], sampleRate);
    PutU32(&header[28], sampleRate * 2);  // bytes a second
    PutU16(&header[32], 2);               // block align
    PutU16(&header[34], 16);              // bits a sample
    std::memcpy(&header[36], "data", 4);
    // The sizes at 4 and 40 stay 0 until Close.
    return WriteAll(m_fd, header.data(), header.size()) ? WaveFileError::None : WaveFileError::WriteFailed;
}

WaveFileError WaveFile::CheckAppend(std::size_t bytes) const
{
    if (m_fd < 0)
        return WaveFileError::NotOpen;
    if (bytes % 2 != 0)
        return WaveFileError::OddSize;
    if (bytes > UINT32_MAX - kRiffOverhead - m_dataBytes)
        return WaveFileError::TooLarge;
    return WaveFileError::None;
}

WaveFileError WaveFile::Append(std::span<const std::uint8_t> samples)
{
    if (const WaveFileError e = CheckAppend(samples.size()); e != WaveFileError::None)
        return e;
    if (!WriteAll(m_fd, samples.data(), samples.size()))
        return WaveFileError::WriteFailed;
    m_dataBytes += static_cast<std::uint32_t>(samples.size());
    return WaveFileError::None;
}

WaveFileError WaveFile::AppendSilence(std::size_t bytes)
{
    if (const WaveFileError e = CheckAppend(bytes); e != WaveFileError::None)
        return e;
    static constexpr std::array<std::uint8_t, 4096> kZeros{};
    for (std::size_t left = bytes; left > 0;) {
        const std::size_t n = std::min(left, kZeros.size());
        if (!WriteAll(m_fd, kZeros.data(), n))
            return WaveFileError::WriteFailed;
        m_dataBytes += static_cast<std::uint32_t>(n);
        left -= n;
    }
    return WaveFileError::None;
}

WaveFileError WaveFile::Close()
{
    if (m_fd < 0)
        return WaveFileError::NotOpen;
    const bool sized = PutAt(m_fd, kRiffSizeOffset, kRiffOverhead + m_dataBytes) &&
                       PutAt(m_fd, kDataSizeOffset, m_dataBytes);
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    return sized && closed ? WaveFileError::None : WaveFileError::WriteFailed;
}

} // namespace orvel
