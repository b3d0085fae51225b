#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Arbitrary bytes decoded into a session of the block function: block after block of
// hostile samples (NaN, infinities, denormals, the largest magnitudes) under working
// settings that change between blocks, including the values the editor stores for a moment
// (0 dB in all four settings while it is built, the threshold clamped to -3 dB while it
// paints) and values no control can produce at all. After every block each output sample
// must be finite and within 1.5 times the largest gain factor, the three level values
// finite, and the block must not have allocated.
//
// Input format (little-endian; a read past the end gives zeros, so every input decodes):
//   u8 header        bit 0: mono layout, else stereo; bit 1: prepareToPlay before the first block
//   block records until the input is used up (at most maxBlocks), each:
//   u8 changes       bits 0 to 3: a new ceiling, threshold, downlift, gain setting follows,
//                    in this order; bit 4: a new curve mode follows; bit 5: then all four dB
//                    settings 0.0 (an editor being built); bit 6: then a threshold above -3 dB
//                    becomes -3 dB (an editor painting); bit 7: a host call follows
//   dB setting       u8 kind, then by kind % 4:
//                      0: u16 step: minimum + (step % steps) * 0.01 within the reachable range
//                      1: u8 index into the setting's edge values (modulo their count)
//                      2: f32, any value at all (a gain above +12 dB counts as +12 dB)
//                      3: f32, the fraction part of its magnitude scaled into the reachable range
//   curve mode       u8: below 252 the item number 1 + value % 3, else an i32, any number
//   host call        u8: even prepareToPlay, odd releaseResources
//   u16 length       the block's samples, value % (maxBlockSize + 1)
//   signal, once per channel, u8 kind, then by kind % 4:
//                      0: one f32 per sample
//                      1: u8 scale, then one s16 per sample times (scale + 1) / 32 / 32768
//                      2: u8 amplitude (/ 32), u8 period (+ 2 samples), u8 count, then count
//                         times u16 position (modulo the length) and u8 hostile value index
//                      3: one f32 for every sample
//
// Reachable ranges, dB: ceiling -33 to 0, threshold -36 to 0 (0 while an editor is built),
// downlift 0 to 6, gain -12 to 12.
namespace FuzzInputs
{
inline constexpr int maxBlocks = 256;
inline constexpr int maxBlockSize = 4096; // samples

// The calling thread's allocation count so far; the check compares it around each block.
using AllocationCount = std::uint64_t (*)();

// Runs one input through a fresh processor. Returns an empty string when every check
// held, else a description of the first one that failed.
std::string
    checkProcessInput (const std::uint8_t* data, std::size_t size, AllocationCount allocationsOnThisThread);

// The largest magnitude an output sample can have: the clamp of 1.5 times the gain
// factor of +12 dB, the top of the gain parameter (about 5.97).
float largestOutputMagnitude();
} // namespace FuzzInputs
