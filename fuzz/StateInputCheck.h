#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Arbitrary bytes handed to setStateInformation, as a host does with whatever a project file
// holds. The restore must return (no crash, no hang) and afterwards:
// - a blob that is not ours (no state tree of the right type in the framework's XML block)
//   changes nothing: parameters, state tree and working settings stay as they were;
// - every parameter is finite and within its range, the choices whole numbers, and the
//   working settings hold the parameters' values;
// - the state survives a save and restore unchanged: the saved blob, restored into a fresh
//   processor, is taken, gives the same parameters bit for bit and saves as the same bytes,
//   and restored into the processor that saved it changes nothing.
namespace FuzzInputs
{
// Runs one input through a processor in a known non-default state. Returns an empty
// string when every check held, else a description of the first one that failed.
std::string checkStateInput (const std::uint8_t* data, std::size_t size);
} // namespace FuzzInputs
