#pragma once

#include <array>

// The six parameter IDs, the one place they are spelled. Hosts store them in
// projects and the editor attaches its controls by them, so they never change.
namespace ParameterIDs
{
inline constexpr const char* topValue = "topValue";   // "Ceiling", dB
inline constexpr const char* midValue = "midValue";   // "Threshold", dB
inline constexpr const char* lowValue = "lowValue";   // "Downlift", dB
inline constexpr const char* gain = "gain";           // "Gain", dB
inline constexpr const char* curveMode = "curveMode"; // "Linear", "Quadratic", "Bezier"
inline constexpr const char* backColor = "backColor"; // the six colour themes

// All six in host order, the order of the parameter layout.
inline constexpr std::array<const char*, 6> inHostOrder { topValue, midValue,  lowValue,
                                                          gain,     curveMode, backColor };

// The value-tree type of the saved state.
inline constexpr const char* stateType = "PARAMETERS";
} // namespace ParameterIDs
