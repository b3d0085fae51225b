#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace FuzzInputs
{
// Reads a fuzz input front to back. Past the end every read gives zeros, so any byte
// string, however short, decodes to something: the decoders never fail.
class ByteReader
{
public:
    ByteReader (const std::uint8_t* dataToRead, std::size_t sizeInBytes) noexcept
        : data (dataToRead)
        , size (sizeInBytes)
    {
    }

    bool isExhausted() const noexcept { return position >= size; }

    std::uint8_t u8() noexcept { return position < size ? data[position++] : 0; }

    // Little-endian, like the host's machine and the seed files.
    std::uint16_t u16() noexcept
    {
        const auto low = u8();
        return static_cast<std::uint16_t> (low | (u8() << 8));
    }

    std::uint32_t u32() noexcept
    {
        const std::uint32_t low = u16();
        return low | (static_cast<std::uint32_t> (u16()) << 16);
    }

    std::int32_t i32() noexcept
    {
        const auto bits = u32();
        std::int32_t value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

    // Any bit pattern: NaNs, infinities, denormals and the largest magnitudes included.
    float f32() noexcept
    {
        const auto bits = u32();
        float value;
        std::memcpy (&value, &bits, sizeof (value));
        return value;
    }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t position = 0;
};
} // namespace FuzzInputs
