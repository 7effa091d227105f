#pragma once
// Message digests from OpenSSL's EVP interface (a well-kept library, not our
// own): MD5 for the coefficient watermark, SHA-256 for export manifests. One
// context is reused across digests, since making one costs more than hashing
// a small input.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct evp_md_st;
struct evp_md_ctx_st;

namespace orvel {

class Digest {
public:
    // "MD5", "SHA256"; throws std::runtime_error when OpenSSL lacks it.
    explicit Digest(const char* algorithm);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    // Starts a new digest (the constructor starts the first).
    void Reset();
    void Update(const std::uint8_t* data, std::size_t size);
    void Update(std::span<const std::uint8_t> data) { Update(data.data(), data.size()); }
    // Ends the digest into out (Size() bytes) and starts the next.
    void Final(std::uint8_t* out);
    std::vector<std::uint8_t> Final();
    std::size_t Size() const { return m_size; }

private:
    evp_md_st* m_md;
    evp_md_ctx_st* m_ctx;
    std::size_t m_size;
};

// Lower-case hexadecimal text of bytes ("9f86d0...").
std::string HexText(std::span<const std::uint8_t> bytes);

// SHA-256 of bytes as lower-case hexadecimal text.
std::string Sha256Hex(std::span<const std::uint8_t> bytes);

} // namespace orvel
