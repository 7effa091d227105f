#include "decode/GsmAcmCodec.h"

#include <algorithm>
#include <array>

#include <gsm.h>

#include "base/ByteReader.h"

namespace orvel {

namespace {

constexpr int kFrameSamples = kGsmSamplesPerBlock / 2;
// In WAV49 packing the first frame of a block takes 32 bytes and half of the
// 33rd, which the second frame shares: the decoder reads the second frame
// from byte 33, the encoder writes it from byte 32.
constexpr std::size_t kSecondFrameIn = 33;
constexpr std::size_t kSecondFrameOut = 32;
constexpr int kMaxSampleRate = 48000;

gsm_state* CreateWav49()
{
    gsm_state* state = gsm_create();
    int on = 1;
    if (state != nullptr && gsm_option(state, GSM_OPT_WAV49, &on) < 0) {
        gsm_destroy(state);   // a libgsm built without WAV49 support
        return nullptr;
    }
    return state;
}

// libgsm flips between the two frame kinds of a block on every frame; a chunk
// always starts with the first kind, whatever the chunk before left behind.
void StartBlockAtFirstFrame(gsm_state* state)
{
    int first = 0;
    gsm_option(state, GSM_OPT_FRAME_INDEX, &first);
}

} // namespace

void GsmAcmCodec::GsmDeleter::operator()(gsm_state* state) const { gsm_destroy(state); }

int GsmAcmCodec::Open(int sampleRate, int bitsPerSample)
{
    Close();
    if (bitsPerSample != 16 || sampleRate <= 0 || sampleRate > kMaxSampleRate || sampleRate % kGsmSamplesPerBlock != 0)
        return 0;
    GsmHandle decoder(CreateWav49());
    GsmHandle encoder(CreateWav49());
    if (!decoder || !encoder)
        return 0;
    m_decoder = std::move(decoder);
    m_encoder = std::move(encoder);
    m_sampleRate = sampleRate;
    return 1;
}

void GsmAcmCodec::Close()
{
    m_decoder.reset();
    m_encoder.reset();
    m_sampleRate = 0;
}

std::size_t GsmAcmCodec::BlocksPerSecond() const { return static_cast<std::size_t>(m_sampleRate / kGsmSamplesPerBlock); }

std::size_t GsmAcmCodec::SecondBytes() const { return static_cast<std::size_t>(m_sampleRate) * sizeof(std::int16_t); }

std::size_t GsmAcmCodec::Decode(const std::uint8_t* chunk, std::size_t chunkSize, std::uint8_t* output)
{
    if (!IsOpen() || chunk == nullptr || output == nullptr)
        return 0;
    const std::size_t blocks = std::min(chunkSize / kGsmBlockBytes, BlocksPerSecond());
    if (blocks == 0)
        return 0;
    StartBlockAtFirstFrame(m_decoder.get());
    // libgsm takes non-const input: each block goes through a copy.
    std::array<gsm_byte, kGsmBlockBytes> block{};
    std::array<gsm_signal, kGsmSamplesPerBlock> samples{};
    std::uint8_t* out = output;
    for (std::size_t b = 0; b < blocks; ++b) {
        std::copy_n(chunk + b * kGsmBlockBytes, kGsmBlockBytes, block.begin());
        if (gsm_decode(m_decoder.get(), block.data(), samples.data()) != 0 ||
            gsm_decode(m_decoder.get(), block.data() + kSecondFrameIn, samples.data() + kFrameSamples) != 0)
            return 0;
        for (const gsm_signal s : samples) {
            PutU16(out, static_cast<std::uint16_t>(s));
            out += sizeof(std::int16_t);
        }
    }
    return static_cast<std::size_t>(out - output);
}

std::size_t GsmAcmCodec::Encode(const std::int16_t* samples, std::size_t sampleCount, std::uint8_t* output)
{
    if (m_encoder == nullptr || samples == nullptr || output == nullptr)
        return 0;
    const std::size_t blocks = std::min(sampleCount / kGsmSamplesPerBlock, BlocksPerSecond());
    StartBlockAtFirstFrame(m_encoder.get());
    std::array<gsm_signal, kGsmSamplesPerBlock> block{};
    for (std::size_t b = 0; b < blocks; ++b) {
        std::copy_n(samples + b * kGsmSamplesPerBlock, kGsmSamplesPerBlock, block.begin());
        std::uint8_t* out = output + b * kGsmBlockBytes;
        gsm_encode(m_encoder.get(), block.data(), out);
        gsm_encode(m_encoder.get(), block.data() + kFrameSamples, out + kSecondFrameOut);
    }
    return blocks * kGsmBlockBytes;
}

} // namespace orvel
