#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace StateBlob
{
// The framework's state blob built by hand around any text: "VC2!", the 32-bit
// little-endian length, the text and one zero byte.
inline std::vector<std::uint8_t> blobAround (const std::string& text)
{
    std::vector<std::uint8_t> blob { 'V', 'C', '2', '!' };
    const auto length = static_cast<std::uint32_t> (text.size());

    for (int shift = 0; shift < 32; shift += 8)
        blob.push_back (static_cast<std::uint8_t> (length >> shift));

    blob.insert (blob.end(), text.begin(), text.end());
    blob.push_back (0);
    return blob;
}
} // namespace StateBlob
