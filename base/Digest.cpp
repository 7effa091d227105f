/*
 * Wraps one OpenSSL EVP digest algorithm and one reusable context. The constructor fetches the
 * algorithm and starts the first digest; Update feeds bytes; Final writes the result and restarts
 * the context, so one object can hash input after input. HexText and Sha256Hex build on it.
 */
#include "base/Digest.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace orvel {

Digest::Digest(const char* algorithm)
    : m_md(EVP_MD_fetch(nullptr, algorithm, nullptr)), m_ctx(EVP_MD_CTX_new()), m_size(0)
{
    // The destructor does not run when the constructor throws, so whichever part was made is freed
    // here.
    if (!m_md || !m_ctx) {
        EVP_MD_CTX_free(m_ctx);
        EVP_MD_free(m_md);
        throw std::runtime_error(std::string(algorithm) + " is not available");
    }
    m_size = static_cast<std::size_t>(EVP_MD_get_size(m_md));
    Reset();
}

Digest::~Digest()
{
    EVP_MD_CTX_free(m_ctx);
    EVP_MD_free(m_md);
}

void Digest::Reset()
{
    if (EVP_DigestInit_ex(m_ctx, m_md, nullptr) != 1)
        throw std::runtime_error("digest start failed");
}

void Digest::Update(const std::uint8_t* data, std::size_t size)
{
    // A zero size is skipped and never reaches OpenSSL.
    if (size > 0 && EVP_DigestUpdate(m_ctx, data, size) != 1)
        throw std::runtime_error("digest update failed");
}

void Digest::Final(std::uint8_t* out)
{
    unsigned int length = 0;
    // out must hold Size() bytes, 32 for SHA-256; any other length is treated as a failure.
    if (EVP_DigestFinal_ex(m_ctx, out, &length) != 1 || length != m_size)
        throw std::runtime_error("digest end failed");
    Reset();
}

std::vector<std::uint8_t> Digest::Final()
{
    std::vector<std::uint8_t> out(m_size);
    Final(out.data());
    return out;
}

std::string HexText(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        // High nibble first: byte 0x9f gives "9f".
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

std::string Sha256Hex(std::span<const std::uint8_t> bytes)
{
    Digest sha("SHA256");
    sha.Update(bytes);
    return HexText(sha.Final());
}

} // namespace orvel
